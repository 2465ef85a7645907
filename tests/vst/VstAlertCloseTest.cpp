// Closing the plug-in while its loader shows a message box: the box goes and effClose returns at
// once, never waiting on the user. The fixture kit lacks its snare's sample. The window is a
// stand-in that stays up until the user (never, here) or the plug-in dismisses it; built with
// RDX_ALERT_X11 (an x11 test) it is the X11 alert window itself, which must not wait on its
// display either.
#include "FixtureKit.h"
#include "VstHost.h"

#include "Alert.h"
#include "MainPath.h"
#include "RhythmInfo.h"
#include "VstPluginMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#ifdef RDX_ALERT_X11
#include "AlertWindow.h"
#include "SilentDisplay.h"
#endif

namespace {

using namespace std::chrono_literals;
using rdx::vsthost::HostedPlugin;

#ifdef RDX_ALERT_X11
// The X11 alert window, which gives up after 30 s as if the user had answered, so that a plug-in
// that never dismisses its box fails the test instead of hanging it.
bool showUntilDismissed(const std::string& title, const std::string& text, const std::function<bool()>& dismissed)
{
    const auto end = std::chrono::steady_clock::now() + 30s;
    return platform::x11::showAlertWindow(title, text,
                                          [&] { return dismissed() || std::chrono::steady_clock::now() > end; });
}

bool alertOnScreen()
{
    return platform::x11::shownAlertWindow() != 0;
}
#else
struct ShownAlerts {
    std::mutex mutex;
    std::vector<std::string> texts;
    bool onScreen = false;
};

ShownAlerts& shownAlerts()
{
    static ShownAlerts alerts;
    return alerts;
}

// Stays up until dismissed; after 30 s it gives up, so that a plug-in that never dismisses its
// box fails the test instead of hanging it.
bool showUntilDismissed(const std::string& title, const std::string& text, const std::function<bool()>& dismissed)
{
    ShownAlerts& alerts = shownAlerts();
    {
        std::lock_guard<std::mutex> lock(alerts.mutex);
        alerts.texts.push_back(title + ": " + text);
        alerts.onScreen = true;
    }
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!dismissed() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    std::lock_guard<std::mutex> lock(alerts.mutex);
    alerts.onScreen = false;
    return true;
}

bool alertOnScreen()
{
    std::lock_guard<std::mutex> lock(shownAlerts().mutex);
    return shownAlerts().onScreen;
}
#endif

const platform::AlertWindow alertWindow = &showUntilDismissed;

class VstAlertClose : public testing::Test {
protected:
    void SetUp() override
    {
#ifdef RDX_ALERT_X11
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI"))
                FAIL() << "no DISPLAY: run the x11 tests under xvfb-run";
            GTEST_SKIP() << "no DISPLAY";
        }
#endif
        folder_ = (std::filesystem::path(testing::TempDir()) / ("rdx-vst-alert-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(folder_);
        vsttest::writeFixtureDataFolder(folder_);
        // A pair of mono files holds each sample; its left half is gone.
        ASSERT_TRUE(std::filesystem::remove(folder_ + "/samples/fixture/snare.wav-L"));
        // Every rhythm file is there, so that the only box is the loader's: a missing one would
        // be told by the engine's constructor, on this thread, before any load.
        const std::string first = folder_ + "/data/" + g_rhythmInfo[0].identifier + ".mid";
        for (const RhythmInfo& rhythm : g_rhythmInfo)
            if (rhythm.identifier != g_rhythmInfo[0].identifier)
                std::filesystem::copy_file(first, folder_ + "/data/" + rhythm.identifier + ".mid");
        bn::overrideMainPath(folder_);
        platform::setAlertWindow(alertWindow);
    }
    void TearDown() override
    {
        platform::setAlertWindow(nullptr);
        bn::overrideMainPath("");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

bool anySound(const HostedPlugin& plugin, int frames)
{
    for (int c = 0; c < plugin.outputCount(); ++c)
        for (int i = 0; i < frames; ++i)
            if (plugin.output(c)[i] != 0.0)
                return true;
    return false;
}

std::unique_ptr<HostedPlugin> startPlugin()
{
    auto plugin = std::make_unique<HostedPlugin>(&VSTPluginMain);
    plugin->setSampleRate(44100.0f);
    plugin->setBlockSize(512);
    plugin->resume();
    return plugin;
}

const char* const reinstallLine = "ERROR: Unable to find some samples. Please re-install Brennic Ritmova Drum.\n";

void closeWhileTheLoaderShowsABox()
{
    auto plugin = startPlugin();
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!alertOnScreen() && std::chrono::steady_clock::now() < limit)
        plugin->process(512);
    ASSERT_TRUE(alertOnScreen()) << "the missing sample is shown";
#ifndef RDX_ALERT_X11
    {
        std::lock_guard<std::mutex> lock(shownAlerts().mutex);
        ASSERT_EQ(shownAlerts().texts.size(), 1u);
        const std::string& shown = shownAlerts().texts[0];
        EXPECT_EQ(shown.rfind("ERROR: ", 0), 0u) << shown;
        EXPECT_NE(shown.find("snare.wav"), std::string::npos) << shown;
    }
#endif

    // While the box is up the rest of the kit plays.
    plugin->queueMidi(0, 0x99, 36, 110);
    plugin->process(512);
    EXPECT_TRUE(anySound(*plugin, 512));

    const auto began = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    plugin.reset();   // effClose
    const auto took = std::chrono::steady_clock::now() - began;
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000) << "effClose waited on the box (ms)";
    EXPECT_FALSE(alertOnScreen());
#ifndef RDX_ALERT_X11
    std::lock_guard<std::mutex> lock(shownAlerts().mutex);
    EXPECT_EQ(shownAlerts().texts.size(), 1u) << "no box shows once the plug-in is closing";
#endif
    EXPECT_EQ(written, reinstallLine) << "the box that never showed is not lost";
}

// One name per program: ctest keeps the two apart.
#ifdef RDX_ALERT_X11
using VstAlertCloseX11 = VstAlertClose;
TEST_F(VstAlertCloseX11, ClosingWhileTheLoaderShowsABoxDismissesItAndReturnsAtOnce)
#else
TEST_F(VstAlertClose, ClosingWhileTheLoaderShowsABoxDismissesItAndReturnsAtOnce)
#endif
{
    closeWhileTheLoaderShowsABox();
}

#ifdef RDX_ALERT_X11
// The loader's box waits on a display that trickles (a byte every 400 ms once the first 20 KB after
// its set-up answer have passed: never silent for the display's time limit), in the middle of
// the alert connection's making: effClose still returns at once, and the boxes that never showed
// go to standard error.
TEST_F(VstAlertCloseX11, ClosingWhileTheLoadersBoxWaitsOnATricklingDisplayReturnsAtOnce)
{
    using x11test::SilentDisplay;
    constexpr std::size_t freely = 20000;
    const std::string display = std::getenv("DISPLAY");
    // The fake display's own set-up with the real server may go unanswered on a loaded machine
    // (its patience runs out, and the box goes to standard error at once): then it runs again.
    bool ran = false;
    for (int attempt = 0; attempt < 3 && !ran; ++attempt) {
        SilentDisplay trickling(SilentDisplay::Answer::relay,
                                {{freely, SilentDisplay::asTheyCome}, {SilentDisplay::forEver, {1, 400ms}}});
        ASSERT_TRUE(trickling.ok());
        ::setenv("DISPLAY", trickling.name().c_str(), 1);
        testing::internal::CaptureStderr();
        auto plugin = startPlugin();
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (trickling.passed() < freely && std::chrono::steady_clock::now() < limit)
            plugin->process(512);
        ran = trickling.passed() >= freely;
        if (ran)
            std::this_thread::sleep_for(1s);   // well into the trickle
        const bool firstShown = alertOnScreen();   // a display of a smaller answer may have got that far
        const auto began = std::chrono::steady_clock::now();
        plugin.reset();   // effClose
        const auto took = std::chrono::steady_clock::now() - began;
        const std::string written = testing::internal::GetCapturedStderr();
        ::setenv("DISPLAY", display.c_str(), 1);
        if (!ran)
            continue;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2500)
            << "effClose waited on the display (ms)";
        if (!firstShown) {
            EXPECT_NE(written.find("snare.wav"), std::string::npos) << "the box that never showed is not lost";
        }
        const std::string last = reinstallLine;
        EXPECT_EQ(written.substr(written.size() - std::min(written.size(), last.size())), last) << written;
    }
    EXPECT_TRUE(ran) << "the fake display never passed its first " << freely << " bytes";
}
#endif

}  // namespace
