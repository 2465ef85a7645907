// The control base, buttons and switches, kick button, meter, digits and splash screen, on a
// frame without a native view.

#include "ControlSupport.h"

#include "CKickButton.h"
#include "COnOffButton.h"
#include "CRockerSwitch.h"
#include "CSpecialDigit.h"
#include "CSplashScreen.h"
#include "CSwitches.h"
#include "CVuMeter.h"
#include "CAnimKnob.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GUI;

namespace {

// A control with nothing of its own.
struct PlainControl : CControl {
    using CControl::CControl;
    // Drawing only clears the dirty flag, so a rendered frame leaves the control clean.
    void draw(CDrawContext*) override { setDirty(false); }
    CView* newCopy() const override { return new PlainControl(*this); }
};

class ControlTest : public testing::Test {
protected:
    // Listener and editor write to one log, so a single list shows the order of control and frame
    // calls; the frame is 400 by 300 with no native view and uses the recording editor.
    ControlTest() : listener(log), editor(log), frame(new CFrame(CRect(0, 0, 400, 300), nullptr, &editor)) {}
    // The tests never forget controls they add through add(); forgetting the frame here is the
    // only release those controls get from the test.
    ~ControlTest() override { frame->forget(); }

    template <class C>
    C* add(C* control)
    {
        frame->addView(control);
        return control;
    }
    // press, drag and release call the control's mouse handlers directly, without the frame's hit
    // testing or modifier handling; press uses the left button unless told otherwise.
    CMouseEventResult press(CControl* c, long h, long v, long buttons = kButtonLeft)
    {
        CPoint p(h, v);
        return c->onMouseDown(p, buttons);
    }
    void drag(CControl* c, long h, long v, long buttons = kButtonLeft)
    {
        CPoint p(h, v);
        c->onMouseMoved(p, buttons);
    }
    void release(CControl* c, long h, long v)
    {
        CPoint p(h, v);
        c->onMouseUp(p, kButtonLeft);
    }

    ControlLog log;
    RecordingListener listener;
    RecordingEditor editor;
    CFrame* frame;
};

} // namespace

TEST_F(ControlTest, FreshControlDefaults)
{
    PlainControl c(CRect(0, 0, 10, 10));
    EXPECT_EQ(c.getValue(), 0.0f);
    EXPECT_EQ(c.getMin(), 0.0f);
    EXPECT_EQ(c.getMax(), 1.0f);
    EXPECT_EQ(c.getDefaultValue(), 0.5f);
    EXPECT_EQ(c.getWheelInc(), 0.1f);
    EXPECT_TRUE(c.isDirty());
    EXPECT_EQ(c.getDoubleClickDelay(), 500);
    c.setDirty(false);
    EXPECT_FALSE(c.isDirty());
    // setDirty(true) leaves the old value at 0, so after setValue(-1) the control is still dirty.
    c.setValue(-1.0f);
    c.setDirty(true);
    EXPECT_EQ(c.getOldValue(), 0.0f);
    EXPECT_TRUE(c.isDirty());
    // setDirty(false) brings the old value up to the value, and a NaN never compares equal to it.
    c.setValue(NAN);
    c.setDirty(false);
    EXPECT_TRUE(c.isDirty());   // a NaN differs from everything
}

TEST_F(ControlTest, BounceValueClampsIntoTheRange)
{
    PlainControl c(CRect(0, 0, 10, 10));
    // Values above 1 or below 0 come back as the bounds; values inside stay as they are.
    for (auto [in, out] : {std::pair{1.5f, 1.0f}, std::pair{-0.2f, 0.0f}, std::pair{0.3f, 0.3f}}) {
        c.setValue(in);
        c.bounceValue();
        EXPECT_EQ(c.getValue(), out);
    }
}

TEST_F(ControlTest, DefaultValueClickOnlyWithLeftAndCommandAlone)
{
    auto* c = add(new PlainControl(CRect(0, 0, 10, 10), &listener, 7));
    c->setValue(0.3f);
    // Left alone, or left with command and shift, resets nothing and tells no one; only left with
    // command alone resets.
    EXPECT_FALSE(c->checkDefaultValue(kButtonLeft));
    EXPECT_FALSE(c->checkDefaultValue(kButtonLeft | kModifierCommand | kModifierShift));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(c->getValue(), 0.3f);
    EXPECT_TRUE(c->checkDefaultValue(kButtonLeft | kModifierCommand));
    EXPECT_EQ(c->getValue(), 0.5f);
    // The reset to 0.5 sits inside begin and end edit on the listener, with the frame's edit
    // bracket nested inside that, and gives the control the focus.
    EXPECT_EQ(log, (ControlLog{"begin", "frame begin 7", "changed 0.5", "frame end 7", "end"}));
    EXPECT_EQ(frame->getFocusView(), c);
}

TEST_F(ControlTest, ClassNameChains)
{
    // isTypeOf walks the class chain: the knob is also a CKnob, a CControl and a CView, the
    // vertical switch is not a CKnob, and a null name matches nothing.
    CAnimKnob knob(CRect(0, 0, 10, 10), nullptr, 0, nullptr, CPoint());
    CVerticalSwitch vswitch(CRect(0, 0, 10, 10), nullptr, 0, nullptr, CPoint());
    for (const char* name : {"CAnimKnob", "CKnob", "CControl", "CView"})
        EXPECT_TRUE(knob.isTypeOf(name)) << name;
    EXPECT_TRUE(vswitch.isTypeOf("CVerticalSwitch"));
    EXPECT_TRUE(vswitch.isTypeOf("CControl"));
    EXPECT_FALSE(vswitch.isTypeOf("CKnob"));
    EXPECT_FALSE(vswitch.isTypeOf(nullptr));
    CView* copy = knob.newCopy();
    EXPECT_STREQ(copy->getClassName(), "CAnimKnob");
    copy->forget();
}

TEST_F(ControlTest, ModifierClickTakenByTheListenerNeverReachesTheControl)
{
    auto* button = add(new COnOffButton(CRect(0, 0, 20, 20), &listener, 1, nullptr));
    listener.modifierAnswer = 1;
    CPoint p(5, 5);
    // A press through the frame asks the listener first; an answer of 1 takes the click, so the
    // button never sees it.
    frame->onMouseDown(p, kButtonRight);
    EXPECT_EQ(log, (ControlLog{"modifier 8"}));
    EXPECT_EQ(button->getValue(), 0.0f);
    listener.modifierAnswer = 0;
    log.clear();
    // With an answer of 0 the listener is still asked about the shift click, but the press then
    // reaches the button and turns it on.
    frame->onMouseDown(p, kButtonLeft | kModifierShift);
    EXPECT_EQ(log.front(), "modifier 18");
    EXPECT_EQ(button->getValue(), 1.0f);
}

TEST_F(ControlTest, OnOffButtonFlipsAndReportsAroundTheIdleWorkByStyle)
{
    CBitmap* strip = stripBitmap(*frame, 20, 20, 2);
    struct Case {
        long style;
        float before;
        float after;
        ControlLog told;
    };
    // Style 0 runs the idle work before reporting, style 1 after reporting, and style 2 flips the
    // value but reports nothing, only idling.
    const Case cases[] = {
        {0, 0.7f, 1.0f, {"idle", "begin", "frame begin 3", "changed 1", "frame end 3", "end"}},
        {1, 0.7f, 1.0f, {"begin", "frame begin 3", "changed 1", "frame end 3", "end", "idle"}},
        {0, 1.0f, 0.0f, {"idle", "begin", "frame begin 3", "changed 0", "frame end 3", "end"}},
        {2, 0.0f, 1.0f, {"idle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto* button = add(new COnOffButton(CRect(0, 0, 20, 20), &listener, 3, strip, c.style));
        button->setValue(c.before);
        // Any nonzero value shows the second image, the on half.
        EXPECT_EQ(shownImage(frame, 10, 10), c.before == 0.0f ? 0 : 1);   // 0.7 draws the on half
        log.clear();
        EXPECT_EQ(press(button, 5, 5), kMouseHandledNoTracking);
        EXPECT_EQ(button->getValue(), c.after);
        EXPECT_EQ(log, c.told);
        log.clear();
        // A right click is not handled and changes nothing.
        EXPECT_EQ(press(button, 5, 5, kButtonRight), kMouseNotHandled);
        EXPECT_TRUE(log.empty());
        frame->removeView(button);
    }
    strip->forget();
}

TEST_F(ControlTest, VerticalSwitchMapsBandsToPositions)
{
    CBitmap* strip = stripBitmap(*frame, 20, 100, 4);
    auto* sw = add(new CVerticalSwitch(CRect(10, 0, 30, 100), &listener, 4, strip, CPoint()));
    EXPECT_EQ(sw->getPositionCount(), 4);
    EXPECT_EQ(sw->getDefaultValue(), 0.0f);
    // Four positions over a height of 100 give bands of 25: v 0 .. 24 is 0, 25 .. 49 is 1/3, 50 ..
    // 74 is 2/3 and 75 .. 99 is 1; presses above or below the control clamp to 0 or 1.
    const std::pair<long, float> cases[] = {{0, 0.0f},       {24, 0.0f},       {25, 1.0f / 3}, {49, 1.0f / 3},
                                            {50, 2.0f / 3},  {74, 2.0f / 3},   {75, 1.0f},     {99, 1.0f},
                                            {-40, 0.0f},     {180, 1.0f}};
    for (auto [v, value] : cases) {
        SCOPED_TRACE(v);
        press(sw, 15, v);
        EXPECT_FLOAT_EQ(sw->getValue(), value);
        release(sw, 15, v);
    }
    press(sw, 15, 10);
    // A drag maps the pointer the same way and clamps past the control's end.
    drag(sw, 15, 60);
    EXPECT_FLOAT_EQ(sw->getValue(), 2.0f / 3);
    drag(sw, 15, 500);
    EXPECT_FLOAT_EQ(sw->getValue(), 1.0f);
    release(sw, 15, 500);
    // 0.5 of three steps is 1.5, and image 2 is shown, so a half step goes up.
    sw->setValue(0.5f);
    EXPECT_EQ(shownImage(frame, 20, 50), 2);
    strip->forget();
}

TEST_F(ControlTest, DegenerateSwitchesNeitherDivideByZeroNorMove)
{
    CBitmap* strip = stripBitmap(*frame, 20, 20, 3);
    // A zero-height control; a one-position and a zero-position switch.
    auto* flat = add(new CVerticalSwitch(CRect(0, 0, 20, 0), &listener, 1, strip, CPoint()));
    auto* one = add(new CVerticalSwitch(CRect(30, 0, 50, 20), &listener, 2, 1, 20, 1, strip, CPoint()));
    auto* none = add(new CHorizontalSwitch(CRect(60, 0, 80, 20), &listener, 3, 1, 20, 0, strip, CPoint()));
    auto* flatKnob = add(new CAnimKnob(CRect(90, 0, 110, 0), &listener, 4, strip, CPoint()));
    auto* zeroKnob = add(new CAnimKnob(CRect(120, 0, 140, 20), &listener, 5, 3, 0, strip, CPoint()));
    // None of the three moves: the flat switch has no height to divide, and the others have at
    // most one position.
    for (CControl* c : {static_cast<CControl*>(flat), static_cast<CControl*>(one), static_cast<CControl*>(none)}) {
        press(c, c->getViewSize().left + 5, 10);
        drag(c, c->getViewSize().left + 5, 15);
        EXPECT_EQ(c->getValue(), 0.0f) << c->getClassName();
        release(c, 0, 0);
    }
    one->setValue(1.0f);
    zeroKnob->setValue(0.7f);
    flatKnob->setValue(0.7f);
    // A one-position switch shows its first image, even at value 1.
    EXPECT_EQ(shownImage(frame, 40, 10), 0);
    EXPECT_EQ(shownImage(frame, 130, 10), 0);   // image height 0: the first frame
    strip->forget();

    // A meter of fewer than 1 LED shows as one of 1 LED: fully lit at 0.52, dark at 0.4.
    CBitmap* on = stripBitmap(*frame, 40, 10, 1);
    for (long leds : {0L, 1L}) {
        auto* meter = add(new CVuMeter(CRect(150, 0, 190, 10), on, nullptr, leds, 1));
        for (auto [level, lit] : {std::pair{0.52f, true}, std::pair{0.4f, false}}) {
            SCOPED_TRACE(testing::Message() << leds << " LEDs at " << level);
            meter->setValue(level);
            // Setting the old value to the level as well stops the meter from falling towards it
            // over several redraws, so one render shows the level itself.
            meter->setOldValue(level);
            // invalid marks the whole frame for redraw, so each render repaints the meter.
            frame->invalid();
            const auto picture = rdx::renderFrame(frame);
            EXPECT_EQ(picture->pixel(150, 5).blue == 200, lit);
            EXPECT_EQ(picture->pixel(189, 5).blue == 200, lit);
        }
        frame->removeView(meter);
    }
    on->forget();
}

TEST_F(ControlTest, RockerPressDragOutReleaseAndWheel)
{
    CBitmap* strip = stripBitmap(*frame, 20, 20, 3);
    auto* rocker = add(new CRockerSwitch(CRect(0, 0, 20, 20), &listener, 6, strip, CPoint()));
    // At -1 the rocker shows its first image.
    rocker->setValue(-1.0f);
    EXPECT_EQ(shownImage(frame, 10, 10), 0);
    rocker->setValue(0.0f);
    rocker->setDirty(false);
    log.clear();
    // A press in the top half gives -1, dragging outside gives back the value held at the press,
    // the bottom half gives 1, and the release returns to 0; each change is reported within one
    // begin and end pair.
    press(rocker, 10, 5);   // top half
    EXPECT_EQ(rocker->getValue(), -1.0f);
    EXPECT_EQ(shownImage(frame, 10, 10), 0);
    drag(rocker, 10, 60);   // out: the value at the press
    EXPECT_EQ(rocker->getValue(), 0.0f);
    drag(rocker, 10, 15);   // bottom half
    EXPECT_EQ(rocker->getValue(), 1.0f);
    release(rocker, 10, 15);
    EXPECT_EQ(rocker->getValue(), 0.0f);
    EXPECT_EQ(shownImage(frame, 10, 10), 1);
    EXPECT_EQ(log, (ControlLog{"begin", "frame begin 6", "changed -1", "changed 0", "changed 1", "frame end 6", "end"}));
    log.clear();
    // A wheel step of 1 reports -1 and then 0, again as one edit.
    rocker->onWheel(CPoint(10, 10), 1.0f, 0);
    EXPECT_EQ(log, (ControlLog{"begin", "frame begin 6", "changed -1", "changed 0", "frame end 6", "end"}));
    strip->forget();
}

TEST_F(ControlTest, KickButtonTellsOneThenZeroOnlyWhenReleasedInside)
{
    CBitmap* strip = stripBitmap(*frame, 20, 20, 2);
    auto* kick = add(new CKickButton(CRect(0, 0, 20, 20), &listener, 8, strip, CPoint()));
    // Held inside, the kick button shows its second image; dragged outside, its first.
    press(kick, 10, 10);
    EXPECT_EQ(shownImage(frame, 10, 10), 1);
    drag(kick, 50, 50);
    EXPECT_EQ(shownImage(frame, 10, 10), 0);
    // Released outside it reports only 0; released inside it reports 1 and then 0.
    release(kick, 50, 50);
    EXPECT_EQ(log, (ControlLog{"begin", "frame begin 8", "changed 0", "frame end 8", "end"}));
    log.clear();
    press(kick, 10, 10);
    release(kick, 10, 10);
    EXPECT_EQ(log, (ControlLog{"begin", "frame begin 8", "changed 1", "changed 0", "frame end 8", "end"}));
    EXPECT_EQ(press(kick, 10, 10, kButtonRight), kMouseNotHandled);
    strip->forget();
}

TEST_F(ControlTest, MeterFallsOverAboutAHundredRedrawsAndRoundsToLeds)
{
    CBitmap* on = stripBitmap(*frame, 96, 10, 1);
    auto* meter = add(new CVuMeter(CRect(0, 0, 96, 10), on, nullptr, 48, 1));
    // With a decrease step of 0.01 a fall from 1 to 0 takes about 100 redraws; the loop ends once
    // the meter is clean, and 1000 redraws is a guard against a meter that stays dirty.
    meter->setDecreaseStepValue(0.01f);
    meter->setValue(1.0f);
    rdx::renderFrame(frame);
    meter->setValue(0.0f);
    int redraws = 0;
    while (meter->isDirty() && redraws < 1000) {
        rdx::renderFrame(frame);
        ++redraws;
    }
    EXPECT_GE(redraws, 99);
    EXPECT_LE(redraws, 102);
    // 48 LEDs over 96 pixels: 0.52 * 48 = 24.96 lights 25 LEDs, while exactly 24 lights 24.
    for (auto [level, lit] : {std::pair{0.52f, 25}, std::pair{0.5f, 24}}) {
        SCOPED_TRACE(level);
        meter->setValue(level);
        meter->setOldValue(level);
        const auto picture = rdx::renderFrame(frame);
        // 2 pixels per LED: lit up to x = 2 * lit.
        EXPECT_EQ(picture->pixel(2 * lit - 1, 5).blue, 200);
        EXPECT_NE(picture->pixel(2 * lit, 5).blue, 200);
    }
    on->forget();
}

TEST_F(ControlTest, SpecialDigitShowsLeadingZerosAndClampsAtItsMaximum)
{
    struct Case {
        long digits;
        float value;
        std::vector<long> shown;
    };
    // Values get leading zeros, values too large for the digits clamp to all nines, negatives show
    // zeros, and the digit count is kept between 1 and 7.
    const Case cases[] = {{5, 123, {0, 0, 1, 2, 3}},
                          {5, 123456, {9, 9, 9, 9, 9}},
                          {3, -5, {0, 0, 0}},
                          {12, 42, {0, 0, 0, 0, 0, 4, 2}},   // kept to 7 digits
                          {0, 7, {7}}};                      // kept to 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        CSpecialDigit digit(CRect(0, 0, 70, 10), nullptr, 0, 0, c.digits, nullptr, nullptr, 10, 10, nullptr);
        digit.setValue(c.value);
        long shown[CSpecialDigit::maxDigits] = {};
        digit.digits(shown);
        EXPECT_EQ(std::vector<long>(shown, shown + c.shown.size()), c.shown);
    }
    const long xs[] = {0, 12, 24};
    CBitmap* strip = stripBitmap(*frame, 10, 10, 10);
    // Value 507 over three digits at x 0, 12 and 24; each digit shows the strip image of the same
    // number.
    auto* digit = add(new CSpecialDigit(CRect(0, 40, 40, 60), nullptr, 0, 507, 3, xs, nullptr, 10, 10, strip));
    EXPECT_EQ(shownImage(frame, 5, 45), 5);    // no y positions: the size's top
    EXPECT_EQ(shownImage(frame, 17, 45), 0);
    EXPECT_EQ(shownImage(frame, 29, 45), 7);
    (void)digit;
    strip->forget();
}

TEST_F(ControlTest, SplashScreenCycleAndRefusal)
{
    CBitmap* picture = stripBitmap(*frame, 100, 50, 1);
    CRect area(50, 50, 150, 100);
    CPoint offset;
    auto* splash = add(new CSplashScreen(CRect(0, 0, 20, 20), &listener, 20, picture, area, offset));
    // Only a left press inside the control opens the splash; a right button or a point outside
    // fails the hit test.
    EXPECT_EQ(press(splash, 5, 5, kButtonRight), kMouseNotHandled);
    EXPECT_FALSE(splash->hitTest(CPoint(5, 5), kButtonRight));
    EXPECT_FALSE(splash->hitTest(CPoint(50, 5), kButtonLeft));
    EXPECT_EQ(press(splash, 5, 5), kMouseHandledNoTracking);
    // Opening makes the splash's own view the frame's modal view and sets the value to 1; a left
    // click in that view closes it and sets 0, so the listener hears 1 and then 0.
    EXPECT_EQ(frame->getModalView(), splash->getModalView());
    EXPECT_EQ(shownImage(frame, 100, 75), 0);
    CPoint inside(100, 75);
    // A right click on the modal view is not handled and leaves it open.
    EXPECT_EQ(frame->onMouseDown(inside, kButtonRight), kMouseNotHandled);
    frame->onMouseDown(inside, kButtonLeft);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(splash->getValue(), 0.0f);
    EXPECT_EQ(log, (ControlLog{"changed 1", "changed 0"}));

    // Refused: another modal view is there.
    log.clear();
    auto* other = new PlainControl(CRect(0, 0, 5, 5));
    // With another view already modal, the press sets the value to 1 but opens nothing and tells
    // the listener nothing.
    frame->setModalView(other);
    press(splash, 5, 5);
    EXPECT_EQ(splash->getValue(), 1.0f);
    EXPECT_TRUE(log.empty());
    frame->setModalView(nullptr);
    other->forget();
    picture->forget();
}

TEST_F(ControlTest, ASplashScreenDestroyedWhileShowingTakesItsViewAway)
{
    CBitmap* picture = stripBitmap(*frame, 100, 50, 1);
    CRect area(50, 50, 150, 100);
    CPoint offset;
    auto* splash = add(new CSplashScreen(CRect(0, 0, 20, 20), &listener, 20, picture, area, offset));
    press(splash, 5, 5);
    CView* modal = splash->getModalView();
    ASSERT_EQ(frame->getModalView(), modal);
    modal->remember();   // kept alive past the splash screen
    // Removing the splash screen while its view is modal clears the frame's modal view, detaches
    // that view and drops its listener.
    frame->removeView(splash, true);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_FALSE(modal->isAttached());
    EXPECT_EQ(static_cast<CControl*>(modal)->getListener(), nullptr);
    log.clear();
    CPoint inside(100, 75);
    frame->onMouseDown(inside, kButtonLeft);   // reaches no view and no listener
    EXPECT_TRUE(log.empty());
    // Once the splash screen is gone, only the test's own reference on the view remains.
    EXPECT_EQ(modal->getNbReference(), 1);
    modal->forget();
    picture->forget();
}

TEST_F(ControlTest, RemoveAllWithTheSplashOpenReleasesNothingTwice)
{
    CBitmap* picture = stripBitmap(*frame, 100, 50, 1);
    CRect area(50, 50, 150, 100);
    CPoint offset;
    auto* splash = add(new CSplashScreen(CRect(0, 0, 20, 20), &listener, 20, picture, area, offset));
    // The extra reference keeps the splash screen alive after removeAll, so the test forgets it
    // last.
    splash->remember();
    press(splash, 5, 5);
    CView* modal = splash->getModalView();
    ASSERT_EQ(frame->getModalView(), modal);
    EXPECT_EQ(modal->getNbReference(), 2);   // the splash screen's and the frame's
    // removeAll drops the frame's reference on the modal view along with the views it removes.
    frame->removeAll(true);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(modal->getNbReference(), 1);   // still the splash screen's
    splash->forget();   // drops it: AddressSanitizer sees a second release
    picture->forget();
}
