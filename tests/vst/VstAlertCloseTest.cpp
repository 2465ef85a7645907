// Closing the plug-in while its loader shows a message box: the box goes and effClose returns at
// once, never waiting on the user. The fixture kit lacks its snare's sample; the window is a
// stand-in that stays up until the user (never, here) or the plug-in dismisses it.
#include "FixtureKit.h"
#include "VstHost.h"

#include "Alert.h"
#include "MainPath.h"
#include "VstPluginMain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using rdx::vsthost::HostedPlugin;

struct ShownAlerts {
    std::mutex mutex;
    std::condition_variable changed;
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
        alerts.changed.notify_all();
    }
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!dismissed() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    std::lock_guard<std::mutex> lock(alerts.mutex);
    alerts.onScreen = false;
    return true;
}

class VstAlertClose : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = (std::filesystem::path(testing::TempDir()) / ("rdx-vst-alert-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(folder_);
        vsttest::writeFixtureDataFolder(folder_);
        // A pair of mono files holds each sample; its left half is gone.
        ASSERT_TRUE(std::filesystem::remove(folder_ + "/samples/fixture/snare.wav-L"));
        bn::overrideMainPath(folder_);
        platform::setAlertWindow(&showUntilDismissed);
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

TEST_F(VstAlertClose, ClosingWhileTheLoaderShowsABoxDismissesItAndReturnsAtOnce)
{
    auto plugin = std::make_unique<HostedPlugin>(&VSTPluginMain);
    plugin->setSampleRate(44100.0f);
    plugin->setBlockSize(512);
    plugin->resume();
    ShownAlerts& alerts = shownAlerts();
    const auto limit = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        plugin->process(512);
        std::lock_guard<std::mutex> lock(alerts.mutex);
        if (alerts.onScreen || std::chrono::steady_clock::now() > limit)
            break;
    }
    {
        std::lock_guard<std::mutex> lock(alerts.mutex);
        ASSERT_TRUE(alerts.onScreen) << "the missing sample is shown";
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(alerts.texts[0].rfind("ERROR: ", 0), 0u) << alerts.texts[0];
        EXPECT_NE(alerts.texts[0].find("snare.wav"), std::string::npos) << alerts.texts[0];
    }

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
    std::lock_guard<std::mutex> lock(alerts.mutex);
    EXPECT_FALSE(alerts.onScreen);
    EXPECT_EQ(alerts.texts.size(), 1u) << "no box shows once the plug-in is closing";
    EXPECT_EQ(written, "ERROR: Unable to find some samples. Please re-install Brennic Ritmova Drum.\n")
        << "the box that never showed is not lost";
}

}  // namespace
