// The text controls, option menu, film strips and sliders, labelled: value displays at 0.5
// (framed), 12.345 (3D in edge), with a red drop shadow and with no text; a text label; a closed
// text edit; an option menu of "1-2" to "15-16" on "3-4"; an 11-frame movie bitmap at 0.45; a
// movie button at 1; an open auto-animation on its third frame; sliders at 0.25 (vertical, value
// 0 at the bottom) and 0.75 (horizontal, value 0 at the left).
//
// The places below are also in tests/gui/scenes/check_scene.py.

#include "SceneBitmaps.h"
#include "SceneHost.h"
#include "SceneViews.h"
#include "Scenes.h"

#include "CBitmap.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "CMovieBitmap.h"
#include "COptionMenu.h"
#include "CParamDisplay.h"
#include "CSlider.h"
#include "CTextEdit.h"

#include <string>

namespace scene {

namespace {

using namespace GUI;

constexpr CColor paper{250, 250, 250, 255};
constexpr CColor ink{0, 0, 0, 255};
constexpr CColor edge{60, 60, 140, 255};

// Black text on white, framed in dark blue.
template <class D>
D* styled(D* display)
{
    display->setBackColor(paper);
    display->setFontColor(ink);
    display->setFrameColor(edge);
    return display;
}

// Drops the creator's reference on each bitmap once the controls hold theirs.
struct Bitmaps {
    ~Bitmaps()
    {
        for (CBitmap* b : {movie, button, animation, handle, verticalTrack, horizontalTrack})
            if (b)
                b->forget();
    }
    CBitmap* movie = stripBitmap(20, 20, 11);
    CBitmap* button = stripBitmap(20, 20, 2);
    CBitmap* animation = stripBitmap(20, 20, 6);
    CBitmap* handle = sliderHandle(20, 20);
    CBitmap* verticalTrack = sliderTrack(20, 120);
    CBitmap* horizontalTrack = sliderTrack(120, 20);
};

void buildTextMenus(CFrame* frame)
{
    frame->setBackgroundColor(CColor{230, 230, 230, 255});
    Bitmaps b;

    auto* framed = styled(new CParamDisplay(CRect(20, 26, 110, 46)));
    framed->setValue(0.5f);
    placeWithCaption(frame, framed, "display 0.5");
    auto* inEdge = styled(new CParamDisplay(CRect(130, 26, 220, 46), nullptr, k3DIn));
    inEdge->setValue(12.345f);
    placeWithCaption(frame, inEdge, "3D in 12.345");
    auto* shadow = styled(new CParamDisplay(CRect(240, 26, 330, 46), nullptr, kShadowText));
    shadow->setFont(kNormalFontVeryBig);
    shadow->setValue(0.5f);
    placeWithCaption(frame, shadow, "shadow");
    auto* noText = styled(new CParamDisplay(CRect(350, 26, 440, 46), nullptr, kNoTextStyle));
    noText->setValue(0.5f);
    placeWithCaption(frame, noText, "no text");
    placeWithCaption(frame, styled(new CTextLabel(CRect(460, 26, 530, 46), "Label")), "label");

    placeWithCaption(frame, styled(new CTextEdit(CRect(20, 84, 120, 104), nullptr, 1, "Edit me")), "text edit");
    auto* menu = styled(new COptionMenu(CRect(140, 84, 230, 104), nullptr, 2));
    for (int i = 1; i <= 15; i += 2)
        menu->addEntry((std::to_string(i) + "-" + std::to_string(i + 1)).c_str());
    menu->setValue(1.0f);
    placeWithCaption(frame, menu, "menu");
    auto* movie = new CMovieBitmap(CRect(250, 84, 270, 104), nullptr, 3, b.movie, CPoint());
    movie->setValue(0.45f);
    placeWithCaption(frame, movie, "movie 0.45");
    auto* button = new CMovieButton(CRect(350, 84, 370, 104), nullptr, 4, b.button, CPoint());
    button->setValue(1.0f);
    placeWithCaption(frame, button, "button 1");
    auto* animation = new CAutoAnimation(CRect(450, 84, 470, 104), nullptr, 5, b.animation, CPoint());
    animation->openWindow();
    animation->nextPixmap();
    animation->nextPixmap();
    placeWithCaption(frame, animation, "animation");

    auto* vertical = new CVerticalSlider(CRect(20, 140, 40, 260), nullptr, 6, CPoint(0, 0), 120, b.handle,
                                         b.verticalTrack, CPoint(), kBottom);
    vertical->setValue(0.25f);
    placeWithCaption(frame, vertical, "slider 0.25");
    auto* horizontal = new CHorizontalSlider(CRect(140, 140, 260, 160), nullptr, 7, CPoint(0, 0), 120, b.handle,
                                             b.horizontalTrack, CPoint(), kLeft);
    horizontal->setValue(0.75f);
    placeWithCaption(frame, horizontal, "slider 0.75");
}

void actTextMenus(SceneHost& host)
{
    host.idleFor(100);
}

} // namespace

const Scene textMenusScene{"text-menus", CRect(0, 0, 540, 280), &buildTextMenus, &actTextMenus};

} // namespace scene
