// The value controls, labelled: on/off buttons at 0 and 1, a 4-position switch at 2/3, a rocker
// at -1, handle knobs at 0.5 and 0, a 31-frame knob at 0.5, a held kick button, a 48-LED meter
// settled at 0.52, five digits at 123 and a splash control; "controls-splash" also clicks the
// splash control, which shows its picture in the display area.
//
// The places below are also in tests/gui/scenes/check_scene.py.

#include "SceneBitmaps.h"
#include "SceneHost.h"
#include "SceneViews.h"
#include "Scenes.h"

#include "CAnimKnob.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "CKickButton.h"
#include "CKnob.h"
#include "COnOffButton.h"
#include "CRockerSwitch.h"
#include "CSpecialDigit.h"
#include "CSplashScreen.h"
#include "CSwitches.h"
#include "CVuMeter.h"

namespace scene {

namespace {

using namespace GUI;

// Drops the creator's reference on each bitmap once the controls hold theirs.
struct Bitmaps {
    ~Bitmaps()
    {
        for (CBitmap* b : {onOff, switch4, rocker, knobBack, anim, kick, ledsOn, ledsOff, digits, splash})
            if (b)
                b->forget();
    }
    CBitmap* onOff = stripBitmap(40, 20, 2);
    CBitmap* switch4 = stripBitmap(40, 20, 4);
    CBitmap* rocker = stripBitmap(40, 20, 3);
    CBitmap* knobBack = knobBackground(50);
    CBitmap* anim = knobFrames(50, 31);
    CBitmap* kick = stripBitmap(40, 20, 2);
    CBitmap* ledsOn = ledStrip(192, 12, 48, true);
    CBitmap* ledsOff = ledStrip(192, 12, 48, false);
    CBitmap* digits = digitStrip(16, 24);
    CBitmap* splash = splashPicture(320, 120, "Splash picture");
};

void buildControls(CFrame* frame)
{
    frame->setBackgroundColor(CColor{230, 230, 230, 255});
    Bitmaps b;

    auto* off = new COnOffButton(CRect(20, 26, 60, 46), nullptr, 1, b.onOff);
    placeWithCaption(frame, off, "off");
    auto* on = new COnOffButton(CRect(80, 26, 120, 46), nullptr, 2, b.onOff);
    on->setValue(1.0f);
    placeWithCaption(frame, on, "on");
    auto* sw = new CVerticalSwitch(CRect(140, 26, 180, 46), nullptr, 3, 4, 20, 4, b.switch4, CPoint());
    sw->setValue(2.0f / 3.0f);
    placeWithCaption(frame, sw, "switch 2/3");
    auto* rocker = new CRockerSwitch(CRect(200, 26, 240, 46), nullptr, 4, b.rocker, CPoint());
    rocker->setValue(-1.0f);
    placeWithCaption(frame, rocker, "rocker -1");
    auto* half = new CKnob(CRect(260, 26, 310, 76), nullptr, 5, b.knobBack, nullptr, CPoint());
    half->setValue(0.5f);
    placeWithCaption(frame, half, "knob 0.5");
    auto* zero = new CKnob(CRect(330, 26, 380, 76), nullptr, 6, b.knobBack, nullptr, CPoint());
    placeWithCaption(frame, zero, "knob 0");
    auto* anim = new CAnimKnob(CRect(400, 26, 450, 76), nullptr, 7, b.anim, CPoint());
    anim->setValue(0.5f);
    placeWithCaption(frame, anim, "31 frames");
    placeWithCaption(frame, new CKickButton(CRect(470, 26, 510, 46), nullptr, 8, b.kick, CPoint()), "kick held");

    auto* meter = new CVuMeter(CRect(20, 114, 212, 126), b.ledsOn, b.ledsOff, 48, 1);
    meter->setDecreaseStepValue(0.01f);
    meter->setValue(0.52f);
    placeWithCaption(frame, meter, "meter 0.52");
    const long xs[] = {240, 258, 276, 294, 312};
    const long ys[] = {114, 114, 114, 114, 114};
    placeWithCaption(frame, new CSpecialDigit(CRect(240, 114, 328, 138), nullptr, 9, 123, 5, xs, ys, 16, 24, b.digits),
          "digits 123");
    frame->addView(new LabelBox(CRect(360, 114, 440, 134), CColor{250, 250, 250, 255}, "About"));
    CRect area(200, 160, 520, 280);
    CPoint offset;
    auto* splash = new CSplashScreen(CRect(360, 114, 440, 134), nullptr, 20, b.splash, area, offset);
    placeWithCaption(frame, splash, "splash");
}

void actControls(SceneHost& host)
{
    host.press(490, 36);   // the kick button, held
    host.idleFor(1000);    // the meter falls from full to 0.52
}

void actControlsSplash(SceneHost& host)
{
    host.click(400, 124);
    host.idleFor(1000);
}

} // namespace

const Scene controlsScene{"controls", CRect(0, 0, 540, 300), &buildControls, &actControls};
const Scene controlsSplashScene{"controls-splash", CRect(0, 0, 540, 300), &buildControls, &actControlsSplash};

} // namespace scene
