/*
 * Tests an alert layer that shows modal alerts one at a time, on whatever thread calls showAlert,
 * through a window function installed with setAlertWindow. StandInWindow records each text and how
 * its alert closed, keeps show() blocked until release() or the layer's dismissed() check ends it,
 * and flags any overlap; showInStandIn forwards to the global pointer that the fixture sets in
 * SetUp and clears in TearDown. Tests call showAlert on worker threads and sync with waitOnScreen
 * before releasing. An AlertStop, bound to a thread by AlertStopScope, ends that thread's alert,
 * and alerts that never show go to standard error as "TITLE: text". An installed alert handler
 * takes the alert before the window.
 */
#include "Alert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A window that stands in for the X11 one: it records what it shows, holds each alert until the
// test lets it go or the layer dismisses it, and notes whether two alerts ever overlapped.
struct StandInWindow {
    // Guards every field below; show() holds it except while waiting on changed, which lets
    // release() and waitOnScreen run meanwhile.
    std::mutex mutex;
    // Notified on every change to onScreen or released, so the show loop and waitOnScreen both
    // re-check.
    std::condition_variable changed;
    std::vector<std::string> shown;     // texts, in the order they went on screen
    std::vector<std::string> closedBy;  // "user" or "dismissed", per alert
    std::string onScreen;               // empty: none
    // A counter, not a flag: a release() that arrives before an alert is on screen is kept and
    // closes the next alert at once.
    int released = 0;                   // alerts the "user" may close
    // Set when show() is entered while another text is still on screen, meaning the layer let two
    // alerts into the window together.
    bool overlapped = false;
    // False makes show() return false without recording anything, which the layer must treat as
    // having no display.
    bool canShow = true;

    // Returns true once the alert has closed, by a release, a dismissal or the 20 s limit; returns
    // false only when canShow is false.
    bool show(const std::string& text, const std::function<bool()>& dismissed)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!canShow)
            return false;
        if (!onScreen.empty())
            overlapped = true;
        onScreen = text;
        shown.push_back(text);
        changed.notify_all();
        // The layer promises to ask dismissed() often; a stand-in that gives up after 20 s keeps
        // a broken layer from hanging the test.
        const auto end = std::chrono::steady_clock::now() + 20s;
        // Waits in 10 ms slices instead of with a predicate because dismissed() can turn true
        // without anyone notifying changed; polling catches it within about 10 ms.
        while (released == 0 && !dismissed() && std::chrono::steady_clock::now() < end)
            changed.wait_for(lock, 10ms);
        // A pending release wins over a dismissal, so an alert that is both released and dismissed
        // is logged as closed by the user.
        closedBy.push_back(released > 0 ? "user" : dismissed() ? "dismissed" : "gave up");
        if (released > 0)
            --released;
        // Clearing onScreen and notifying lets a waitOnScreen for the next text wake, and keeps
        // the overlap check in show() accurate.
        onScreen.clear();
        changed.notify_all();
        return true;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++released;
        changed.notify_all();
    }
    // The predicate form rides out spurious wakeups; it returns false only when limit passes
    // without text on screen.
    bool waitOnScreen(const std::string& text, std::chrono::milliseconds limit = 5000ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return onScreen == text; });
    }
};

// Global because showInStandIn is a free function with no user data through which to reach the
// fixture's window.
StandInWindow* standIn = nullptr;

// The title is ignored; only the text is recorded and compared.
bool showInStandIn(const std::string&, const std::string& text, const std::function<bool()>& dismissed)
{
    return standIn->show(text, dismissed);
}

class AlertLayer : public testing::Test {
protected:
    void SetUp() override
    {
        // The pointer is set before the window function is installed, and TearDown uninstalls
        // before clearing it, so an alert never reaches a null standIn.
        standIn = &window_;
        platform::setAlertWindow(&showInStandIn);
    }
    void TearDown() override
    {
        platform::setAlertWindow(nullptr);
        standIn = nullptr;
    }
    StandInWindow window_;
};

TEST_F(AlertLayer, WindowShowsTheAlertAndTheCallReturnsWhenTheUserClosesIt)
{
    // Atomic because the loader thread writes it while the main thread reads it.
    std::atomic<bool> returned{false};
    std::thread loader([&] {
        platform::showAlert("ERROR", "Unable to find some samples. Please re-install Brennic Ritmova Drum.");
        returned = true;
    });
    ASSERT_TRUE(window_.waitOnScreen("Unable to find some samples. Please re-install Brennic Ritmova Drum."));
    // Gives a call that wrongly returned early time to set returned before the check.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(returned) << "modal: the call waits for the user";
    window_.release();
    loader.join();
    EXPECT_TRUE(returned);
}

TEST_F(AlertLayer, AlertsFromSeveralThreadsShowOneAtATimeInTheOrderTheyCame)
{
    std::thread first([] { platform::showAlert("ERROR", "first"); });
    ASSERT_TRUE(window_.waitOnScreen("first"));
    std::thread second([] { platform::showAlert("ERROR", "second"); });
    // Lets second reach the layer before third starts, so their expected order is fixed.
    std::this_thread::sleep_for(50ms);
    std::thread third([] { platform::showAlert("Error", "third"); });
    // Gives second and third time to wrongly reach the window before shown is checked.
    std::this_thread::sleep_for(100ms);
    {
        // shown is written inside show() on other threads, so reading it needs the window's lock.
        std::lock_guard<std::mutex> lock(window_.mutex);
        EXPECT_EQ(window_.shown, std::vector<std::string>{"first"}) << "the others wait their turn";
    }
    window_.release();
    ASSERT_TRUE(window_.waitOnScreen("second"));
    window_.release();
    ASSERT_TRUE(window_.waitOnScreen("third"));
    window_.release();
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(window_.shown, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(window_.overlapped);
}

TEST_F(AlertLayer, DismissingAStopClosesItsThreadsAlertAndSkipsTheOnesToCome)
{
    platform::AlertStop stop;
    std::atomic<bool> returned{false};
    // Capture starts before the thread so the skipped second alert's text is caught.
    testing::internal::CaptureStderr();
    std::thread loader([&] {
        // The scope lasts for the whole thread function, so both alerts belong to stop.
        const platform::AlertStopScope scope(stop);
        platform::showAlert("ERROR", "The sample file cannot be read : kick.wav");
        platform::showAlert("ERROR", "Unable to find some samples. Please re-install Brennic Ritmova Drum.");
        returned = true;
    });
    ASSERT_TRUE(window_.waitOnScreen("The sample file cannot be read : kick.wav"));
    const auto start = std::chrono::steady_clock::now();
    // The window notices dismissed() within one 10 ms slice; the 5 s limit below sits well under
    // the window's 20 s give-up, so passing shows the layer ended the wait.
    stop.dismiss();
    loader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window_.closedBy, std::vector<std::string>{"dismissed"});
    EXPECT_EQ(window_.shown.size(), 1u) << "the second box never showed";
    EXPECT_EQ(written, "ERROR: Unable to find some samples. Please re-install Brennic Ritmova Drum.\n")
        << "a box dismissed before it showed is not lost";
}

TEST_F(AlertLayer, DismissingAStopReleasesItsAlertWaitingBehindAnother)
{
    platform::AlertStop stop;
    // This thread has no scope, so dismissing stop cannot touch its alert.
    std::thread other([] { platform::showAlert("Error", "another plug-in's box"); });
    ASSERT_TRUE(window_.waitOnScreen("another plug-in's box"));
    testing::internal::CaptureStderr();
    std::thread loader([&] {
        const platform::AlertStopScope scope(stop);
        platform::showAlert("ERROR", "waiting");
    });
    // Lets the loader's alert queue up behind the one on screen before the dismissal.
    std::this_thread::sleep_for(100ms);
    stop.dismiss();
    loader.join();   // returns while the other box is still on screen
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: waiting\n");
    window_.release();
    other.join();
    EXPECT_EQ(window_.shown, std::vector<std::string>{"another plug-in's box"});
}

TEST_F(AlertLayer, AlertsOfOtherThreadsAndLaterScopesAreNotDismissed)
{
    platform::AlertStop stop;
    // Dismissed before any scope uses it: an alert on a thread without a scope still shows and
    // waits for the user.
    stop.dismiss();
    std::thread unrelated([] { platform::showAlert("Error", "not in the scope"); });
    ASSERT_TRUE(window_.waitOnScreen("not in the scope"));
    window_.release();
    unrelated.join();
    // After reset the same stop no longer dismisses, so an alert in a new scope shows normally;
    // closedBy then holds two user closes.
    stop.reset();
    std::thread loader([&] {
        const platform::AlertStopScope scope(stop);
        platform::showAlert("ERROR", "after a reset");
    });
    ASSERT_TRUE(window_.waitOnScreen("after a reset"));
    window_.release();
    loader.join();
    EXPECT_EQ(window_.closedBy, (std::vector<std::string>{"user", "user"}));
}

TEST_F(AlertLayer, WithoutADisplayTheTextGoesToStandardErrorAtOnce)
{
    // With show() returning false, showAlert returns at once on this thread and writes the text
    // with its title prefix and a newline.
    window_.canShow = false;
    testing::internal::CaptureStderr();
    platform::showAlert("ERROR", "Unable to find some samples. Please re-install Brennic Ritmova Drum.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Unable to find some samples. Please re-install Brennic Ritmova Drum.\n");
}

TEST_F(AlertLayer, AnInstalledHandlerComesBeforeTheWindow)
{
    std::vector<std::string> handled;
    // setAlertHandler hands back the handler it replaces; restoring it right after keeps later
    // alerts going to the window. The handler runs before the window is asked, as the empty shown
    // list checks.
    const platform::AlertHandler previous =
        platform::setAlertHandler([&](const std::string& title, const std::string& text) { handled.push_back(title + "|" + text); });
    platform::showAlert("Error", "Cannot open the kit description");
    platform::setAlertHandler(previous);
    EXPECT_EQ(handled, std::vector<std::string>{"Error|Cannot open the kit description"});
    EXPECT_TRUE(window_.shown.empty());
}

} // namespace
