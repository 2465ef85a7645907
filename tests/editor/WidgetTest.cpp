// The editor's switch and kick button on their own, pressed through their mouse handlers.
#include "BNKickButton.h"
#include "CVerticalSwitchEx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Listener that keeps every value reported through valueChanged and counts begin and end edits, so
// tests can check both the values sent and that each gesture is closed.
struct Heard : CControlListener {
    void valueChanged(GUI::CControl* control) override { values.push_back(control->getValue()); }
    void controlBeginEdit(GUI::CControl*) override { ++begins; }
    void controlEndEdit(GUI::CControl*) override { ++ends; }
    std::vector<float> values;
    int begins = 0;
    int ends = 0;
};

// Button state passed to the mouse handlers as a plain left click.
constexpr long left = GUI::kButtonLeft;

// The Rhythm switch's place and band: 36 positions over 526 pixels from 18 below its top.
struct RhythmSwitch {
    // The rectangle's top of 44 is the y that pressAt adds its offset to, and 526 and 18 are the
    // band's length and its start below the top.
    RhythmSwitch()
        : control(new CVerticalSwitchEx(GUI::CRect(5, 44, 95, 594), &heard, 16, 36, 550, 36, nullptr, origin, 526, 18))
    {
    }
    // The fixture holds the switch only through this pointer and releases it with forget.
    ~RhythmSwitch() { control->forget(); }
    int pressAt(long below)
    {
        // x = 50 lies inside the control's 5..95 width; only the vertical offset from the top (44)
        // changes between calls.
        GUI::CPoint where(50, 44 + below);
        control->onMouseDown(where, left);
        control->onMouseUp(where, left);
        // 36 positions give 35 steps, so value * 35 rounded is the position index.
        return int(std::lround(control->getValue() * 35));
    }
    // origin and heard are declared before control, so they are already initialized when control's
    // initializer takes heard's address and origin.
    GUI::CPoint origin{0, 0};
    Heard heard;
    CVerticalSwitchEx* control;
};

TEST(CVerticalSwitchEx, PositionsShareTheBandWhateverTheImageHeight)
{
    RhythmSwitch s;
    const double slice = 526.0 / 36;
    struct Case {
        long below;
        int position;
    };
    // Presses outside the control also clamp: -30 is above the rectangle and 600 lands at y = 644,
    // below its bottom at 594. Inside, 18 + 263 gives 263 / 14.61 = 18 slices.
    const Case cases[] = {
        {-30, 0}, {0, 0}, {18, 0}, {long(18 + slice) + 1, 1}, {18 + 263, 18}, {543, 35}, {544, 35}, {600, 35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.pressAt(c.below), c.position) << c.below;
}

TEST(CVerticalSwitchEx, AMoveBeforeAnyPressHasItsStep)
{
    RhythmSwitch s;
    // A move with no press before it still maps y to a step: 263 pixels into the band is step 18.
    GUI::CPoint where(50, 44 + 18 + 526 / 2);
    EXPECT_EQ(s.control->onMouseMoved(where, left), GUI::kMouseHandled);
    EXPECT_EQ(std::lround(s.control->getValue() * 35), 18);
}

TEST(CVerticalSwitchEx, ADefaultValueClickJumpsAndEndsTheGesture)
{
    RhythmSwitch s;
    // Moves the switch to step 13 (200 / 14.61), away from the 0.5 default, so the jump can be
    // seen.
    s.pressAt(18 + 200);
    s.control->setDefaultValue(0.5f);
    // Clears what the first press reported, so only the default-value click is checked.
    s.heard = Heard();
    GUI::CPoint where(50, 44 + 18);
    // The default click is answered with no tracking, so no drag follows it.
    EXPECT_EQ(s.control->onMouseDown(where, left | GUI::kModifierCommand), GUI::kMouseHandledNoTracking);
    EXPECT_FLOAT_EQ(s.control->getValue(), 0.5f);
    EXPECT_EQ(s.heard.values, std::vector<float>{0.5f});
    // The switch's gesture, with the default-value click's own inside it: every one closed.
    EXPECT_GE(s.heard.begins, 1);
    // Begins and ends must match, whether the switch and the default click each open a gesture or
    // share one.
    EXPECT_EQ(s.heard.begins, s.heard.ends);
    // Without the left button: not handled, nothing heard.
    s.heard = Heard();
    // A right-button press is refused before any value is reported.
    EXPECT_EQ(s.control->onMouseDown(where, GUI::kButtonRight), GUI::kMouseNotHandled);
    EXPECT_TRUE(s.heard.values.empty());
}

TEST(BNKickButton, TellsThePressAndTheRelease)
{
    Heard heard;
    GUI::CPoint origin(0, 0);
    // The pad is created with new and released with forget at the end of the test.
    auto* pad = new BNKickButton(GUI::CRect(663, 316, 759, 346), &heard, 6, nullptr, origin);
    GUI::CPoint inside(700, 330);
    // The press alone already reports 1; the release then reports 0.
    EXPECT_EQ(pad->onMouseDown(inside, left), GUI::kMouseHandled);
    EXPECT_EQ(heard.values, std::vector<float>{1.0f});
    pad->onMouseUp(inside, left);
    EXPECT_EQ(heard.values, (std::vector<float>{1.0f, 0.0f}));
    // One press and release form a single gesture: one begin and one end.
    EXPECT_EQ(heard.begins, 1);
    EXPECT_EQ(heard.ends, 1);

    // Another button: refused, nothing heard, no gesture left open.
    heard = Heard();
    // A right-button press is refused and must not open a gesture that no release would close.
    EXPECT_EQ(pad->onMouseDown(inside, GUI::kButtonRight), GUI::kMouseNotHandled);
    EXPECT_TRUE(heard.values.empty());
    EXPECT_EQ(heard.begins, 0);
    pad->forget();
}

} // namespace
