// Scroll views and scrollbars on a frame without a native view; the repeat timer on a fake clock.

#include "ControlSupport.h"
#include "ProbeViews.h"

#include "CGUITimer.h"
#include "CScrollView.h"

#include "Clock.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace GUI;
namespace rl = platform::runloop;

namespace {

// Notes the value and the fake time of each change, and runs an optional action on it.
struct TimedListener : CControlListener {
    // Records the value and the fake-clock time before running the action. An action that checks
    // values.size() therefore counts the current change too.
    void valueChanged(CControl* control) override
    {
        values.push_back(control->getValue());
        timesMs.push_back(rl::nowMilliseconds());
        if (action)
            action(control);
    }
    std::vector<float> values;
    std::vector<std::int64_t> timesMs;
    // Left empty unless a test sets it; an empty function is skipped.
    std::function<void(CControl*)> action;
};

// Each test gets a fresh 500 by 500 recording frame that owns every view added to it. One listener
// is shared by all bars.
class ScrollTest : public testing::Test {
protected:
    ScrollTest() : frame(new RecordingFrame(CRect(0, 0, 500, 500))) {}
    ~ScrollTest() override
    {
        frame->forget();
        // Checked after the frame and its views are gone. Every test must end with each repeat
        // timer stopped, and destroying a view must stop its timer.
        EXPECT_EQ(rl::RunLoop::current().timerCount(), 0u);
    }
    // The run loop pumped every millisecond of the fake clock.
    void run(long ms)
    {
        // The clock moves forward one millisecond before each pump, so a timer fires at the first
        // whole millisecond at or after its due time.
        for (long t = 0; t < ms; ++t) {
            clock.advance(1);
            rl::RunLoop::current().pump();
        }
    }
    CScrollbar* addBar(const CRect& size, CScrollbar::ScrollbarDirection direction, const CRect& scrollSize)
    {
        // Tag 7. The frame takes the bar, so removing it from the frame releases it.
        auto* bar = new CScrollbar(size, &listener, 7, direction, scrollSize);
        frame->addView(bar);
        return bar;
    }
    CMouseEventResult press(CView* view, CPoint where, long buttons = kButtonLeft)
    {
        // onMouseDown takes the point by reference, so a local copy is passed.
        return view->onMouseDown(where, buttons);
    }

    rl::ScopedFakeClock clock;
    TimedListener listener;
    RecordingFrame* frame;
};

} // namespace

// The bar is 100 long. Content four times that length gives a scroller of 25, twice gives 50.
// Content of 100 or less, including zero and negative lengths, gives no scroller.
TEST_F(ScrollTest, ScrollerIsTheShownPartOfTheContent)
{
    struct Case {
        long content;
        long scroller;
    };
    const Case cases[] = {{400, 25}, {200, 50}, {100, 0}, {60, 0}, {0, 0}, {-50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "content " << c.content);
        auto* bar = addBar(CRect(0, 0, 16, 100), CScrollbar::kVertical, CRect(0, 0, 16, c.content));
        EXPECT_EQ(bar->getScrollerLength(), c.scroller);
        // Without a scroller the bar takes no press.
        if (c.scroller == 0) {
            EXPECT_EQ(press(bar, CPoint(8, 50)), kMouseHandledNoTracking);
        }
        // Removing the bar releases it, so each case starts with an empty frame.
        frame->removeView(bar);
    }
    // Neither measuring the scroller nor a refused press may change a value.
    EXPECT_TRUE(listener.values.empty());
}

TEST_F(ScrollTest, BarValuesBecomeScrollOffsets)
{
    EventLog log;
    // A window of exactly 100 (no frame) over content 400 high and wide.
    auto* vertical = new CScrollView(CRect(0, 0, 116, 100), CRect(0, 0, 100, 400), frame,
                                     CScrollView::kVerticalScrollbar | CScrollView::kNoFrame);
    auto* probe = new ProbeView(CRect(10, 20, 30, 40), "v", &log);
    vertical->addView(probe);
    frame->addView(vertical);
    // With kNoFrame the window is exactly the 100 the view has left beside its 16 wide bar.
    ASSERT_EQ(vertical->getScrollContainer()->getViewSize().height(), 100);
    EXPECT_EQ(vertical->getNbViews(), 1) << "the bar is not content";
    EXPECT_EQ(vertical->getView(0), probe);

    struct Case {
        float value;
        long y;
    };
    // The offset is the value times the excess: 400 - 100 = 300, so 0.5 gives 150.
    for (const Case& c : {Case{1.0f, 300}, Case{0.5f, 150}, Case{0.0f, 0}}) {
        vertical->getVerticalScrollbar()->setValue(c.value);
        vertical->valueChanged(vertical->getVerticalScrollbar());
        EXPECT_EQ(vertical->getScrollOffset().v, c.y);
        EXPECT_EQ(probe->getViewSize().top, 20 - c.y) << "the content moves up";
        EXPECT_EQ(probe->getMouseableArea().top, 20 - c.y);
    }

    auto* horizontal = new CScrollView(CRect(0, 200, 100, 216), CRect(0, 0, 400, 16), frame,
                                       CScrollView::kHorizontalScrollbar | CScrollView::kNoFrame);
    auto* wide = new ProbeView(CRect(350, 0, 390, 10), "h", &log);
    horizontal->addView(wide);
    frame->addView(horizontal);
    horizontal->getHorizontalScrollbar()->setValue(1.0f);
    horizontal->valueChanged(horizontal->getHorizontalScrollbar());
    // The horizontal offset is reported negative, unlike the vertical one: value 1.0 over an
    // excess of 400 - 100 gives -300.
    EXPECT_EQ(horizontal->getScrollOffset().h, -300);
    // 350 - 300 = 50.
    EXPECT_EQ(wide->getViewSize().left, 50) << "the content moves left by the excess";
}

TEST_F(ScrollTest, HeldBesideTheScrollerStepsAtOnceAfter250ThenEvery80)
{
    // Area 100 (the view inset by 2), scroller 26: steps of 0.26 toward the mouse at y 95.
    auto* bar = addBar(CRect(0, 0, 20, 104), CScrollbar::kVertical, CRect(0, 0, 20, 416));
    ASSERT_EQ(bar->getScrollerLength(), 26);
    // The scroller starts at the top, 2 to 28, so y 95 is below it and each step raises the value.
    EXPECT_EQ(press(bar, CPoint(10, 95)), kMouseHandled);
    run(1000);
    // Steps give 0.26, 0.52 and 0.78. The fourth is clamped to 1.0, and then the scroller covers y
    // 95, so no further step comes in the remaining time.
    ASSERT_EQ(listener.values.size(), 4u);
    EXPECT_FLOAT_EQ(listener.values[0], 0.26f);
    EXPECT_FLOAT_EQ(listener.values[3], 1.0f);
    EXPECT_TRUE(bar->getScrollerRect().top <= 95 && 95 <= bar->getScrollerRect().bottom)
        << "the scroller reached the mouse";
    // The first step happens on the press itself, before the clock has moved.
    EXPECT_EQ(listener.timesMs[0], 0);
    EXPECT_EQ(listener.timesMs[1], 250);
    for (std::size_t i = 2; i < listener.timesMs.size(); ++i) {
        // 80 ms in single precision is a little more than 80 ms: the pump after it.
        const auto step = listener.timesMs[i] - listener.timesMs[i - 1];
        EXPECT_TRUE(step == 80 || step == 81) << "step " << i << " after " << step << " ms";
    }
    CPoint where(10, 95);
    // Releasing stops the repeat, so the fixture finds no timer left.
    bar->onMouseUp(where, kButtonLeft);
}

// Content of 4160 makes each step small, so the repeat could not reach the mouse in this time.
// Within 300 ms only the press step and the 250 ms step happen.
TEST_F(ScrollTest, ReleaseStopsTheRepeat)
{
    auto* bar = addBar(CRect(0, 0, 20, 104), CScrollbar::kVertical, CRect(0, 0, 20, 4160));
    press(bar, CPoint(10, 95));
    run(300);
    const std::size_t steps = listener.values.size();
    EXPECT_EQ(steps, 2u);
    CPoint where(10, 95);
    EXPECT_EQ(bar->onMouseUp(where, kButtonLeft), kMouseHandled);
    // The timer is gone as soon as the mouse is released, not at its next firing.
    EXPECT_EQ(rl::RunLoop::current().timerCount(), 0u);
    run(500);
    EXPECT_EQ(listener.values.size(), steps);
}

// Each of these presses is refused without tracking. No timer starts, so half a second of run loop
// changes nothing.
TEST_F(ScrollTest, RightAndModifiedClicksAreRefused)
{
    auto* bar = addBar(CRect(0, 0, 20, 104), CScrollbar::kVertical, CRect(0, 0, 20, 416));
    for (long buttons : {long(kButtonRight), long(kButtonLeft | kModifierShift), long(kButtonLeft | kModifierCommand),
                         long(kButtonMiddle)}) {
        SCOPED_TRACE(buttons);
        EXPECT_EQ(press(bar, CPoint(10, 95), buttons), kMouseHandledNoTracking);
    }
    run(500);
    EXPECT_TRUE(listener.values.empty());
    EXPECT_EQ(bar->getValue(), 0.0f);
}

// The press at x 10 lands on the scroller, so it starts a drag and moves nothing yet. The move to
// 47 is 37 pixels over the range of 74, giving 0.5. Moves far beyond either end clamp to 1.0 and
// 0.0, which makes three changes in all.
TEST_F(ScrollTest, DraggingTheScrollerFollowsTheMouse)
{
    auto* bar = addBar(CRect(0, 0, 104, 20), CScrollbar::kHorizontal, CRect(0, 0, 416, 20));
    // Scroller at x 2 .. 28; range 100 - 26 = 74.
    EXPECT_EQ(press(bar, CPoint(10, 10)), kMouseHandled);
    CPoint to(47, 12);
    EXPECT_EQ(bar->onMouseMoved(to, kButtonLeft), kMouseHandled);
    EXPECT_FLOAT_EQ(bar->getValue(), 37.0f / 74.0f);
    CPoint far(500, 10);
    bar->onMouseMoved(far, kButtonLeft);
    EXPECT_EQ(bar->getValue(), 1.0f);
    CPoint back(-500, 10);
    bar->onMouseMoved(back, kButtonLeft);
    EXPECT_EQ(bar->getValue(), 0.0f);
    EXPECT_EQ(listener.values.size(), 3u);
    bar->onMouseUp(back, kButtonLeft);
    EXPECT_EQ(rl::RunLoop::current().timerCount(), 0u) << "a drag starts no timer";
}

TEST_F(ScrollTest, WheelMovesByTheIncrement)
{
    struct Case {
        CScrollbar::ScrollbarDirection direction;
        CMouseWheelAxis axis;
        long buttons;
        float value;
    };
    // A distance of 1 moves by 0.05, or by 0.005 with shift. The vertical wheel lowers a vertical
    // bar's value but raises a horizontal bar's. The horizontal wheel lowers a horizontal bar's.
    const Case cases[] = {{CScrollbar::kVertical, kWheelVertical, 0, 0.45f},
                          {CScrollbar::kVertical, kWheelVertical, kModifierShift, 0.495f},
                          {CScrollbar::kHorizontal, kWheelVertical, 0, 0.55f},
                          {CScrollbar::kHorizontal, kWheelHorizontal, 0, 0.45f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " axis " << c.axis << " buttons " << c.buttons);
        auto* bar = addBar(CRect(0, 0, 100, 100), c.direction, CRect(0, 0, 400, 400));
        bar->setValue(0.5f);
        bar->setDirty(false);
        EXPECT_TRUE(bar->onWheel(CPoint(5, 5), c.axis, 1.0f, c.buttons));
        EXPECT_FLOAT_EQ(bar->getValue(), c.value);
        // With the mouse disabled the wheel is refused. The total of 4 changes below shows it also
        // changed nothing.
        bar->setMouseEnabled(false);
        EXPECT_FALSE(bar->onWheel(CPoint(5, 5), c.axis, 1.0f, c.buttons));
        frame->removeView(bar);
    }
    EXPECT_EQ(listener.values.size(), 4u);
}

TEST_F(ScrollTest, WheelOverTheScrollViewReachesItsBar)
{
    auto* view = new CScrollView(CRect(0, 0, 116, 100), CRect(0, 0, 100, 400), frame,
                                 CScrollView::kVerticalScrollbar | CScrollView::kNoFrame);
    frame->addView(view);
    // The frame passes the wheel at (50, 50) down to the scroll view's vertical bar. A distance of
    // -2 gives 2 × 0.05 = 0.1, and the offset is 0.1 × 300 = 30.
    EXPECT_TRUE(frame->onWheel(CPoint(50, 50), kWheelVertical, -2.0f, 0));
    EXPECT_FLOAT_EQ(view->getVerticalScrollbar()->getValue(), 0.1f);
    EXPECT_EQ(view->getScrollOffset().v, 30);
    // The scroll view has no horizontal bar to take this axis, so it returns false.
    EXPECT_FALSE(view->onWheel(CPoint(50, 50), kWheelHorizontal, 1.0f, 0)) << "no horizontal bar";
}

TEST_F(ScrollTest, BarGoneDuringTheRepeatIsNeverCalledAgain)
{
    // Removed by its container between two steps.
    auto* bar = addBar(CRect(0, 0, 20, 104), CScrollbar::kVertical, CRect(0, 0, 20, 4160));
    // Only the press step comes within 100 ms. The next step would be at 250.
    press(bar, CPoint(10, 95));
    run(100);
    frame->removeView(bar);
    // Removing the bar from its container must stop its timer at once, not at its next firing.
    EXPECT_EQ(rl::RunLoop::current().timerCount(), 0u);
    run(500);
    EXPECT_EQ(listener.values.size(), 1u);

    // Removed by the listener inside a timer step.
    auto* second = addBar(CRect(0, 0, 20, 104), CScrollbar::kVertical, CRect(0, 0, 20, 4160));
    // The third value is the 330 ms step, so the bar is removed from inside its own timer
    // callback.
    listener.action = [this](CControl* control) {
        if (listener.values.size() == 3)
            frame->removeView(control);
    };
    press(second, CPoint(10, 95));
    run(1000);
    // Removing the bar from inside its own timer callback must stop the repeat, with no further
    // value after it.
    EXPECT_EQ(listener.values.size(), 3u);
    EXPECT_EQ(rl::RunLoop::current().timerCount(), 0u);
}

TEST_F(ScrollTest, MakeRectVisibleOnBothAxes)
{
    EventLog log;
    // Window 100 x 100 at (1, 1) inside the frame line; content 400 x 400.
    auto* view = new CScrollView(CRect(0, 0, 118, 118), CRect(0, 0, 400, 400), frame,
                                 CScrollView::kVerticalScrollbar | CScrollView::kHorizontalScrollbar, 17);
    auto* probe = new ProbeView(CRect(250, 250, 280, 270), "p", &log);
    auto* corner = new ProbeView(CRect(5, 8, 25, 28), "c", &log);
    view->addView(probe);
    view->addView(corner);
    frame->addView(view);
    ASSERT_EQ(view->getScrollContainer()->getViewSize(), CRect(1, 1, 101, 101));

    // Below and right of the window: brought in at the bottom right (the window counts one
    // pixel of frame line on either side horizontally).
    view->makeRectVisible(probe->getViewSize());
    EXPECT_EQ(probe->getViewSize().bottom, 100);
    EXPECT_EQ(probe->getViewSize().right, 102);
    // Moving the probe's bottom from 270 to 100 is 170 down. Moving its right from 280 to 102 is
    // 178 across. Each value is its shift over the excess of 400 - 100.
    EXPECT_EQ(view->getScrollOffset(), CPoint(-178, 170));
    EXPECT_FLOAT_EQ(view->getVerticalScrollbar()->getValue(), 170.0f / 300.0f);
    EXPECT_FLOAT_EQ(view->getHorizontalScrollbar()->getValue(), 178.0f / 300.0f);

    // Above and left: brought in at the top left.
    view->makeRectVisible(corner->getViewSize());
    // The corner at (5, 8) is brought to the window's top left, so the offsets are exactly its
    // left and top.
    EXPECT_EQ(view->getScrollOffset(), CPoint(-5, 8));
    EXPECT_EQ(corner->getViewSize().top, 0);
    EXPECT_EQ(corner->getViewSize().left, 0);

    // Inside: nothing moves.
    const CPoint before = view->getScrollOffset();
    view->makeRectVisible(CRect(10, 10, 50, 50));
    EXPECT_EQ(view->getScrollOffset(), before);
}

TEST_F(ScrollTest, ContainerSizeKeepsTheVisibleAreaOrStartsOver)
{
    auto* view = new CScrollView(CRect(0, 0, 116, 100), CRect(0, 0, 100, 400), frame,
                                 CScrollView::kVerticalScrollbar | CScrollView::kNoFrame);
    frame->addView(view);
    CScrollbar* bar = view->getVerticalScrollbar();
    bar->setValue(0.5f);
    view->valueChanged(bar);
    ASSERT_EQ(view->getScrollOffset().v, 150);

    // 400 -> 700 with the area kept: the same offset, 150 of 600.
    view->setContainerSize(CRect(0, 0, 100, 700), true);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.25f);
    EXPECT_EQ(view->getScrollOffset().v, 150);
    EXPECT_EQ(bar->getScrollerLength(), 14);

    // As long as the window (0 / 0 otherwise), or shorter: back to the start.
    for (long length : {100L, 60L}) {
        bar->setValue(0.5f);
        view->setContainerSize(CRect(0, 0, 100, length), true);
        EXPECT_EQ(bar->getValue(), 0.0f) << length;
        EXPECT_EQ(view->getScrollOffset().v, 0) << length;
    }
}

TEST_F(ScrollTest, ClassesAndCopies)
{
    auto* view = new CScrollView(CRect(0, 0, 116, 100), CRect(0, 0, 100, 400), frame,
                                 CScrollView::kVerticalScrollbar);
    EXPECT_STREQ(view->getClassName(), "CScrollView");
    EXPECT_TRUE(view->isTypeOf("CViewContainer"));
    EXPECT_STREQ(view->getScrollContainer()->getClassName(), "CScrollContainer");
    EXPECT_TRUE(view->getVerticalScrollbar()->isTypeOf("CControl"));
    EXPECT_FALSE(view->getVerticalScrollbar()->isTypeOf("CViewContainer"));

    auto* copy = static_cast<CScrollView*>(view->newCopy());
    ASSERT_NE(copy->getVerticalScrollbar(), nullptr);
    EXPECT_NE(copy->getVerticalScrollbar(), view->getVerticalScrollbar());
    EXPECT_EQ(copy->getVerticalScrollbar()->getListener(), static_cast<CControlListener*>(copy));
    EXPECT_EQ(copy->getHorizontalScrollbar(), nullptr);
    // CScrollView's own count earlier saw only the content. The container's count also includes
    // the bar.
    EXPECT_EQ(copy->CViewContainer::getNbViews(), 2) << "the bar and the content";
    copy->forget();
    view->forget();
}
