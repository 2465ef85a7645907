// Knobs: the value of a point, the drag modes, wheel and arrows, film-strip frames.

#include "ControlSupport.h"

#include "CAnimKnob.h"
#include "CKnob.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

class KnobTest : public testing::Test {
protected:
    // Members are initialised in declaration order, so log exists before the listener and editor
    // that are given it. The knob sits at (100, 100) to (200, 200) with tag 9 and no bitmaps. Only
    // the frame is released in the destructor; the knob is not released on its own.
    KnobTest() : listener(log), editor(log), frame(new CFrame(CRect(0, 0, 300, 300), nullptr, &editor))
    {
        knob = new CKnob(CRect(100, 100, 200, 200), &listener, 9, nullptr, nullptr, CPoint());
        frame->addView(knob);
    }
    ~KnobTest() override { frame->forget(); }

    // Press at (h, v) of the frame, then drag by (dh, dv) with the buttons given.
    void pressAndDrag(long h, long v, long dh, long dv, long buttons)
    {
        CPoint p(h, v);
        knob->onMouseDown(p, buttons);
        CPoint q(h + dh, v + dv);
        knob->onMouseMoved(q, buttons);
    }
    void release()
    {
        // Ends any drag. The point and buttons passed are not part of what the tests check.
        CPoint p(0, 0);
        knob->onMouseUp(p, 0);
    }

    ControlLog log;
    RecordingListener listener;
    RecordingEditor editor;
    CFrame* frame;
    CKnob* knob;
};

} // namespace

TEST_F(KnobTest, ValueFromPointSplitsTheDeadZoneInItsMiddle)
{
    struct Case {
        long h;
        long v;
        float value;
    };
    // Points are local to the knob, with the centre at (50, 50). Each quarter turn covers a third
    // of the range: left is 1/6, top 1/2 and right 5/6. Just either side of the bottom, the value
    // clamps to 0 on the left half and to 1 on the right half.
    const Case cases[] = {{100, 50, 0.8333333f}, {50, 0, 0.5f}, {49, 100, 0.0f}, {51, 100, 1.0f}, {0, 50, 1.0f / 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        CPoint p(c.h, c.v);
        EXPECT_NEAR(knob->valueFromPoint(p), c.value, 1e-5);
    }
    // The handle sits about 47 pixels from the centre: on the lower-left diagonal at 0, at the top
    // at 0.5 and on the lower-right diagonal at 1.
    for (auto [value, h, v] : {std::tuple{0.0f, 17L, 83L}, std::tuple{0.5f, 50L, 3L}, std::tuple{1.0f, 83L, 83L}}) {
        knob->setValue(value);
        CPoint p;
        knob->valueToPoint(p);
        EXPECT_EQ(p.h, h) << value;
        EXPECT_EQ(p.v, v) << value;
    }
}

TEST_F(KnobTest, LinearDragFollowsTheKnobModeAndAltSwapsIt)
{
    struct Case {
        long mode;
        long buttons;
        bool linear;
    };
    // Mode 2 drags linearly unless alt is held; mode 0 drags circularly unless alt is held; mode 1
    // without alt is not linear.
    const Case cases[] = {{2, kButtonLeft, true},
                          {2, kButtonLeft | kModifierOption, false},
                          {0, kButtonLeft, false},
                          {0, kButtonLeft | kModifierOption, true},
                          {1, kButtonLeft, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " buttons " << c.buttons);
        editor.knobMode = c.mode;
        knob->setValue(0.0f);
        // From straight above the centre (circular: 0.5), 100 up (linear: +0.5).
        pressAndDrag(150, 140, 0, -100, c.buttons);
        // A linear drag of 100 pixels gives 0.5, so 200 pixels cover the full range.
        EXPECT_NEAR(knob->getValue(), 0.5f, 1e-5);
        // Then 40 right: linear +0.2; circular, the angle of (190, 40) from the centre.
        CPoint q(190, 40);
        knob->onMouseMoved(q, c.buttons);
        if (c.linear) {
            EXPECT_NEAR(knob->getValue(), 0.7f, 1e-5);
        } else {
            // The frame point (190, 40) minus the knob's origin (100, 100). It lies outside the
            // knob, but its angle still gives a value.
            CPoint local(90, -60);
            EXPECT_NEAR(knob->getValue(), knob->valueFromPoint(local), 1e-6);
        }
        release();
    }
}

TEST_F(KnobTest, ShiftSlowsTheLinearDragWithoutAJump)
{
    editor.knobMode = 2;
    pressAndDrag(150, 150, 0, -100, kButtonLeft | kModifierShift);
    // With shift held from the press, 100 pixels give only 1/3, so 300 pixels cover the range.
    EXPECT_NEAR(knob->getValue(), 1.0f / 3, 1e-5);
    release();

    knob->setValue(0.0f);
    pressAndDrag(150, 150, 0, -50, kButtonLeft);
    EXPECT_NEAR(knob->getValue(), 0.25f, 1e-5);
    CPoint same(150, 100);
    knob->onMouseMoved(same, kButtonLeft | kModifierShift);   // same place: ignored
    // The move on which shift changes still goes at the old rate; the next ones at the new.
    CPoint further(151, 100);
    knob->onMouseMoved(further, kButtonLeft | kModifierShift);
    // One pixel to the right adds 1/200, the unshifted rate, so horizontal motion counts too.
    EXPECT_NEAR(knob->getValue(), 0.25f + 1.0f / 200, 1e-5);
    CPoint more(151, 70);
    knob->onMouseMoved(more, kButtonLeft | kModifierShift);
    // From here, 30 pixels upward at the shifted rate of 300 pixels per range add 0.1.
    EXPECT_NEAR(knob->getValue(), 0.25f + 1.0f / 200 + 30.0f / 300, 1e-5);
    release();
}

TEST_F(KnobTest, CircularDragAcrossTheDeadZoneKeepsTheMaximum)
{
    editor.knobMode = 0;
    knob->setValue(1.0f);
    // Local point (60, 99), just right of the bottom, which reads as 1.
    pressAndDrag(160, 199, 0, 0, kButtonLeft);   // the dead zone's maximum half
    EXPECT_EQ(knob->getValue(), 1.0f);
    CPoint across(140, 199);                     // its minimum half
    knob->onMouseMoved(across, kButtonLeft);
    // (40, 99) alone reads as 0, yet the drag keeps 1, so it does not jump across the bottom gap.
    EXPECT_EQ(knob->getValue(), 1.0f);
    release();
}

TEST_F(KnobTest, WheelAndArrowsStepAndStayInRange)
{
    struct Step {
        const char* name;
        bool wheel;
        float distance;   // wheel distance or arrow step sign
        unsigned char virt;
        bool shift;
        float expected;   // from 0.5
    };
    // From 0.5, each wheel unit or arrow moves by 0.1, or by 0.01 with shift. Twenty wheel units
    // clamp at 1. The names give the arrow meant by each virtual code.
    const Step steps[] = {{"wheel up", true, 1, 0, false, 0.6f},        {"wheel down shift", true, -1, 0, true, 0.49f},
                          {"wheel far", true, 20, 0, false, 1.0f},       {"left", false, 0, 11, false, 0.4f},
                          {"up shift", false, 0, 12, true, 0.51f},       {"right", false, 0, 13, false, 0.6f},
                          {"down", false, 0, 14, false, 0.4f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        knob->setValue(0.5f);
        // Clearing the dirty flag and the log lets each step check only its own notifications.
        knob->setDirty(false);
        log.clear();
        if (s.wheel) {
            EXPECT_TRUE(knob->onWheel(CPoint(150, 150), s.distance, s.shift ? long(kModifierShift) : 0L));
        } else {
            // The fields are character, virtual code and modifier; 1 in the modifier means shift.
            VstKeyCode key{0, s.virt, std::uint8_t(s.shift ? 1 : 0)};
            EXPECT_EQ(knob->onKeyDown(key), 1);
        }
        EXPECT_NEAR(knob->getValue(), s.expected, 1e-6);
        // Every step is wrapped in a begin and an end notification.
        EXPECT_EQ(log.front(), "begin");
        EXPECT_EQ(log.back(), "end");
    }
    VstKeyCode other{'a', 0, 0};
    // A plain character key is not handled and returns -1.
    EXPECT_EQ(knob->onKeyDown(other), -1);
}

TEST_F(KnobTest, AnimatedKnobPicksWholeFrames)
{
    // A strip of 31 frames, each 20 x 20.
    CBitmap* strip = stripBitmap(*frame, 20, 20, 31);
    auto* anim = new CAnimKnob(CRect(0, 0, 20, 20), &listener, 10, strip, CPoint());
    frame->addView(anim);
    EXPECT_EQ(anim->getImageCount(), 31);
    struct Case {
        float value;
        bool inverse;
        long frame;
    };
    // The frame is the value times 30, truncated and clamped: 0.5 gives 15, 0.999 gives 29 (29.97)
    // and -0.3 gives 0. Inverse shows frame 30 for value 0.
    const Case cases[] = {{0.5f, false, 15}, {1.0f, false, 30}, {-0.3f, false, 0}, {0.0f, true, 30}, {0.999f, false, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.inverse ? " inverse" : ""));
        anim->setInverseBitmap(c.inverse);
        anim->setValue(c.value);
        EXPECT_EQ(shownImage(frame, 10, 10), c.frame);
    }
    anim->setValue(0.5f);
    // Rendering clears the dirty flag, so the next two checks see only what setValue marks.
    rdx::renderFrame(frame);
    anim->setValue(0.5001f);   // less than a pixel on the circle
    EXPECT_FALSE(anim->isDirty());
    anim->setValue(0.6f);
    // 0.6 moves the handle by at least a pixel and marks the knob dirty.
    EXPECT_TRUE(anim->isDirty());
    strip->forget();
}

TEST(ConvertPoint2Angle, QuartersAndTheirMiddles)
{
    CPoint centre(50, 50);
    // 64 units per degree, counter-clockwise from the right with v growing downward: up is 5760,
    // left 11520 and down 17280. The diagonals are multiples of 2880, within the tolerance of 1.
    const std::tuple<long, long, long> cases[] = {{50, 10, 5760}, {50, 90, 17280}, {10, 50, 11520}, {90, 50, 0},
                                                  {90, 10, 2879}, {10, 10, 8640},  {10, 90, 14399}, {90, 90, 20160}};
    for (auto [h, v, angle] : cases) {
        CPoint p(h, v);
        EXPECT_NEAR(convertPoint2Angle(centre, p), angle, 1) << h << "," << v;
    }
}
