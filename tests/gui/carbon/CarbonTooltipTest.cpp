// Tooltips of the Carbon build as help tags: the support's states driven by mouse moves sent to
// the frame's window and a fake clock, and the tag the stand-in records.

#include "CFrame.h"
#include "CGUITimer.h"
#include "CTooltipSupport.h"
#include "CView.h"

#include "CarbonTest.h"
#include "Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace GUI;

// A frame at (10, 20) of a compositing window whose content lies at (100, 50) on the screen,
// with a box "Alpha" at (30, 40, 90, 60) of the frame and a plain box beside it.
class CarbonTooltips : public ::testing::Test {
protected:
    void SetUp() override
    {
        CarbonResetRecords();
        window = CarbonNewWindow(kWindowCompositingAttribute, 100, 50, 300, 200, "tips");
        frame = new CFrame(CRect(10, 20, 210, 120), window, nullptr);
        alpha = new CView(CRect(30, 40, 90, 60));
        const char text[] = "Alpha";
        alpha->setAttribute(kCViewTooltipAttribute, long(sizeof text), text);
        frame->addView(alpha);
        frame->addView(new CView(CRect(100, 40, 160, 60)));
        support = new CTooltipSupport(frame, 1000);
    }
    void TearDown() override
    {
        support->forget();
        frame->forget();
        CarbonDisposeWindow(window);
        CarbonResetRecords();
    }
    // The mouse at (h, v) of the frame, as the window reports a move.
    void move(long h, long v) { CarbonSendMouse(window, 5, double(h + 10), double(v + 20), 0, 0, 0); }
    // ms milliseconds of the host's event loop in 10 ms turns.
    void run(long ms)
    {
        for (long t = 0; t < ms; t += 10)
            RunCurrentEventLoop(0.010);
    }
    void showAlpha()
    {
        move(50, 50);
        run(1000);
        ASSERT_TRUE(CarbonHelpTagShown());
        run(110);
        ASSERT_EQ(support->getState(), CTooltipSupport::kVisible);
    }

    platform::runloop::ScopedFakeClock clock;
    WindowRef window = nullptr;
    CFrame* frame = nullptr;
    CView* alpha = nullptr;
    CTooltipSupport* support = nullptr;
};

TEST_F(CarbonTooltips, TheTagShowsTheTextOverTheViewInGlobalCoordinatesAfterTheDelay)
{
    move(50, 50);
    run(990);
    EXPECT_FALSE(CarbonHelpTagShown());
    run(20);
    ASSERT_TRUE(CarbonHelpTagShown());
    EXPECT_STREQ(CarbonHelpTagText(), "Alpha");
    // Window content (100, 50) + frame (10, 20) + view (30, 40, 90, 60).
    const Rect r = CarbonHelpTagRect();
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 110);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 130);
    EXPECT_EQ(support->getState(), CTooltipSupport::kJustShown);
    run(110);
    EXPECT_EQ(support->getState(), CTooltipSupport::kVisible);
    EXPECT_FALSE(support->getTimer()->isRunning());
    EXPECT_EQ(CarbonHelpTagShowCount(), 1);
}

TEST_F(CarbonTooltips, LeavingWhileWaitingShowsNothing)
{
    move(50, 50);
    run(500);
    move(130, 50);
    EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
    EXPECT_FALSE(support->getTimer()->isRunning());
    run(2000);
    EXPECT_EQ(CarbonHelpTagShowCount(), 0);
    EXPECT_FALSE(CarbonHelpTagShown());
}

TEST_F(CarbonTooltips, LeavingWhileShownHidesTheTag200MsLater)
{
    showAlpha();
    move(130, 50);
    EXPECT_EQ(support->getState(), CTooltipSupport::kHiding);
    run(190);
    EXPECT_TRUE(CarbonHelpTagShown());
    run(20);
    EXPECT_FALSE(CarbonHelpTagShown());
    EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
    EXPECT_FALSE(support->getTimer()->isRunning());
    EXPECT_EQ(support->getTimer()->getFireTime(), 1000);
}

TEST_F(CarbonTooltips, APressHidesTheTagAtOnce)
{
    showAlpha();
    CarbonSendMouse(window, 1, 60, 70, 1, 1, 0);
    EXPECT_FALSE(CarbonHelpTagShown());
    EXPECT_EQ(support->getState(), CTooltipSupport::kHidden);
    EXPECT_FALSE(support->getTimer()->isRunning());
    CarbonSendMouse(window, 2, 60, 70, 1, 1, 0);
    run(2000);
    EXPECT_EQ(CarbonHelpTagShowCount(), 1);
}

TEST_F(CarbonTooltips, OnlyTheTimerMessageIsAnswered)
{
    EXPECT_EQ(support->notify(nullptr, "another message"), kMessageUnknown);
    EXPECT_EQ(support->notify(nullptr, CGUITimer::kMsgTimer), kMessageNotified);
}

} // namespace
