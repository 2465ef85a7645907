// Tooltips on a headless frame: the support's states driven by mouse moves and a fake clock
// pumped every 10 ms, and the tooltip window they show and fade.

#include "NativeSupport.h"

#include "CGUITimer.h"
#include "CTooltipSupport.h"
#include "CocoaTooltipWindow.h"
#include "NativeRunLoop.h"

#include "Clock.h"
#include "RunLoop.h"
#include "ImageSurface.h"
#include "TooltipWindow.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace GUI;
using platform::headless::TooltipWindow;
using platform::headless::tooltipWindows;

namespace {

CView* tooltipBox(const CRect& size, const char* text)
{
    auto* view = new CView(size);
    if (text)
        view->setAttribute(kCViewTooltipAttribute, long(std::strlen(text) + 1), text);
    return view;
}

// A 200 x 150 frame at the top left of the host's view, with boxes:
//   a (30, 40, 90, 60) "Alpha", b (100, 40, 160, 60) "Beta", plain (30, 90, 90, 110) without a
//   tooltip, empty (100, 90, 160, 110) with an empty one.
class TooltipTest : public testing::Test {
protected:
    TooltipTest()
    {
        frame = new CFrame(CRect(0, 0, 200, 150), &place.host, nullptr);
        a = tooltipBox(CRect(30, 40, 90, 60), "Alpha");
        b = tooltipBox(CRect(100, 40, 160, 60), "Beta");
        plain = tooltipBox(CRect(30, 90, 90, 110), nullptr);
        empty = new CView(CRect(100, 90, 160, 110));
        empty->setAttribute(kCViewTooltipAttribute, 0, nullptr);
        for (CView* v : {a, b, plain, empty})
            frame->addView(v);
        support = new CTooltipSupport(frame, 1000);
    }
    ~TooltipTest() override
    {
        if (support)
            support->forget();
        frame->forget();
        EXPECT_TRUE(tooltipWindows().empty());
        EXPECT_EQ(platform::runloop::RunLoop::current().timerCount(), 0u);
    }

    void move(long h, long v)
    {
        CPoint where(h, v);
        frame->onMouseMoved(where, 0);
    }
    void click(long h, long v)
    {
        CPoint where(h, v);
        frame->onMouseDown(where, kButtonLeft);
        frame->onMouseUp(where, kButtonLeft);
    }
    // Idles every 10 ms for ms milliseconds, as a host's editor idle would.
    void run(long ms)
    {
        for (long t = 0; t < ms; t += 10) {
            clock.advance(10);
            runNativeEventLoop();
            frame->idle();
        }
    }
    // The frame's tooltip window as the platform shows it; null when none is on screen.
    const TooltipWindow* shown() const
    {
        for (const TooltipWindow* w : tooltipWindows())
            if (w->isOnScreen())
                return w;
        return nullptr;
    }
    // Rests on a until its tooltip is visible and settled (1000 ms, then the 100 ms after).
    void showA()
    {
        move(50, 50);
        run(1000);
        ASSERT_NE(shown(), nullptr);
        run(110);
        ASSERT_EQ(support->getState(), CTooltipSupport::kVisible);
    }
    CocoaTooltipWindow* windowObject() const
    {
        CocoaTooltipWindow* w = nullptr;
        long size = 0;
        frame->getAttribute(kTooltipWindowAttribute, sizeof(w), &w, size);
        return w;
    }

    platform::runloop::ScopedFakeClock clock;
    HostPlace place;
    CFrame* frame;
    CView* a;
    CView* b;
    CView* plain;
    CView* empty;
    CTooltipSupport* support;
};

} // namespace

TEST_F(TooltipTest, ViewWithoutOrWithEmptyTooltipNeverStartsTheTimer)
{
    for (auto at : {CPoint(50, 100), CPoint(120, 100)}) {
        move(at.h, at.v);
        EXPECT_FALSE(support->getTimer()->isRunning());
        run(1500);
        EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
    }
    EXPECT_TRUE(tooltipWindows().empty());
}

TEST_F(TooltipTest, ShowsAfterTheDelay)
{
    move(50, 50);
    EXPECT_EQ(support->getState(), CTooltipSupport::kShowing);
    run(990);
    EXPECT_EQ(shown(), nullptr);
    run(10);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->text(), "Alpha");
    EXPECT_EQ(support->getState(), CTooltipSupport::kJustShown);
}

TEST_F(TooltipTest, SmallMovesKeepItLargerOnesFadeIt200msLater)
{
    struct Case {
        long dh;
        long dv;
        bool keeps;
    };
    const Case cases[] = {{-2, -2, true}, {1, 1, true}, {-2, 1, true}, {1, -2, true}, {0, 0, true},
                          {2, 0, false}, {0, 2, false}, {-3, 0, false}, {0, -3, false}, {2, -3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dh << ", " << c.dv);
        move(5, 5);   // off the boxes: any tooltip fades
        run(400);
        showA();
        move(50 + c.dh, 50 + c.dv);
        run(200);
        EXPECT_NE(support->getState(), CTooltipSupport::kHidden);
        EXPECT_NEAR(shown()->alphaValue(), 0.95, 1e-9);
        // The 200 ms timer is 0.2000000030 s long: it fires on the next idle.
        run(10);
        EXPECT_EQ(support->getState() == CTooltipSupport::kVisible, c.keeps);
        if (!c.keeps) {
            EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
            ASSERT_NE(windowObject(), nullptr);
            EXPECT_TRUE(windowObject()->isFading());
        }
    }
}

TEST_F(TooltipTest, MovesInTheFirst100msAfterShowingDoNotCount)
{
    move(50, 50);
    run(1000);
    ASSERT_EQ(support->getState(), CTooltipSupport::kJustShown);
    move(55, 52);   // 5 pixels: would hide a settled tooltip
    run(50);
    move(58, 52);
    run(60);
    EXPECT_EQ(support->getState(), CTooltipSupport::kVisible);
    run(500);
    EXPECT_EQ(support->getState(), CTooltipSupport::kVisible);
    EXPECT_NEAR(shown()->alphaValue(), 0.95, 1e-9);
}

TEST_F(TooltipTest, AnotherTooltipEnteredWhileHidingShows50msLater)
{
    showA();
    move(120, 50);   // exits a, enters b
    EXPECT_EQ(support->getState(), CTooltipSupport::kShowing);
    run(50);
    EXPECT_EQ(shown()->text(), "Alpha");
    // 50 ms in single precision is a little longer: the next idle.
    run(10);
    EXPECT_EQ(shown()->text(), "Beta");
    EXPECT_EQ(support->getState(), CTooltipSupport::kJustShown);
}

TEST_F(TooltipTest, LeavingOrClickingBeforeTheDelayCancels)
{
    for (bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "click" : "leave");
        move(50, 50);
        run(500);
        if (byClick)
            click(50, 50);
        else
            move(5, 5);
        EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
        EXPECT_FALSE(support->getTimer()->isRunning());
        run(1500);
        EXPECT_EQ(shown(), nullptr);
        move(5, 5);
    }
}

TEST_F(TooltipTest, ClickOnAShownTooltipFadesItAtOnce)
{
    showA();
    click(50, 50);
    EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
    ASSERT_NE(windowObject(), nullptr);
    EXPECT_TRUE(windowObject()->isFading());
    run(1500);   // stays down while the mouse rests
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(TooltipTest, ViewRemovedWhilePendingIsNeverReadAgain)
{
    move(50, 50);
    run(500);
    frame->removeView(a);   // released: only AddressSanitizer sees a later read
    EXPECT_EQ(support->getHoverView(), nullptr);
    run(1500);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
}

TEST_F(TooltipTest, WindowSitsCentredUnderTheViewOnTheStatusLevel)
{
    move(50, 50);
    run(1000);
    const TooltipWindow* w = shown();
    ASSERT_NE(w, nullptr);
    // a's bottom left (30, 60) in the frame: the frame's view at (20, 10) in a window at
    // (100, 50) on the screen puts it at (150, 120).
    const double width = w->fittingWidth();
    EXPECT_GT(width, 10);
    EXPECT_DOUBLE_EQ(w->frame().x, 150 + (60 - width) * 0.5);
    EXPECT_DOUBLE_EQ(w->frame().y, 124);
    EXPECT_DOUBLE_EQ(w->frame().width, width);
    EXPECT_DOUBLE_EQ(w->frame().height, w->fittingHeight());
    EXPECT_DOUBLE_EQ(w->alphaValue(), 0.95);
    EXPECT_EQ(w->level(), 25);
    ASSERT_NE(w->image(), nullptr);
    const auto corner = w->image()->pixel(0, 0);
    EXPECT_EQ(corner.red, 255);
    EXPECT_EQ(corner.green, 245);
    EXPECT_EQ(corner.blue, 194);
}

TEST_F(TooltipTest, FadeTakes19StepsThenTheWindowAndItsAttributeGo)
{
    showA();
    click(50, 50);
    std::vector<double> alphas;
    for (int i = 0; i < 40 && windowObject(); ++i) {
        run(10);
        if (const TooltipWindow* w = shown())
            alphas.push_back(w->alphaValue());
    }
    EXPECT_EQ(windowObject(), nullptr);
    EXPECT_TRUE(tooltipWindows().empty());
    // From 0.95, 18 steps leave it at 0.90 .. 0.05; the 19th removes it.
    ASSERT_FALSE(alphas.empty());
    EXPECT_NEAR(alphas.front(), 0.95, 1e-9);
    EXPECT_NEAR(alphas.back(), 0.05, 1e-9);
    std::vector<double> steps;
    for (std::size_t i = 0; i < alphas.size(); ++i)
        if (i == 0 || alphas[i] != alphas[i - 1])
            steps.push_back(alphas[i]);
    EXPECT_EQ(steps.size(), 19u);
    long size = 0;
    EXPECT_FALSE(frame->getAttributeSize(kTooltipWindowAttribute, size));
}

TEST_F(TooltipTest, NewTooltipDuringTheFadeReusesTheWindow)
{
    showA();
    move(120, 50);   // to b, a fades when the 200 ms pass
    run(210);
    move(50, 50);    // back to a within its 200 ms: 50 ms later
    CocoaTooltipWindow* first = windowObject();
    ASSERT_NE(first, nullptr);
    run(100);
    EXPECT_EQ(windowObject(), first);
    ASSERT_NE(shown(), nullptr);
    EXPECT_NEAR(shown()->alphaValue(), 0.95, 1e-9);
    EXPECT_FALSE(first->isFading());
    EXPECT_EQ(tooltipWindows().size(), 1u);
}

TEST_F(TooltipTest, DestroyingTheSupportRemovesTheWindowAtOnce)
{
    showA();
    support->forget();
    support = nullptr;
    EXPECT_TRUE(tooltipWindows().empty());
    EXPECT_EQ(windowObject(), nullptr);
    EXPECT_EQ(frame->getMouseObserver(), nullptr);
}
