/*
 * Tests bn::messageBox, which takes (text, title) and passes them to the handler installed with
 * platform::setAlertHandler in the order (title, text). Null pointers arrive as empty strings.
 * Calls from another thread reach the same handler, and with the default handler in place the call
 * writes "title: text" to standard error and returns. RecordAlerts installs a recording handler
 * for its lifetime and puts the previous one back.
 */
#include "MessageBox.h"

#include "Alert.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Alert = std::pair<std::string, std::string>;  // title, text

// Records every alert shown while it lives, and puts the previous handler back.
class RecordAlerts {
public:
    RecordAlerts() {
        // The list is guarded by a mutex because WorksFromAnotherThread calls the handler from a
        // thread other than the test's.
        previous_ = platform::setAlertHandler([this](const std::string& title, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            alerts_.emplace_back(title, text);
        });
    }
    // Restoring the saved handler brings back the default, as RemovingTheHandlerRestoresTheDefault
    // checks after the object goes out of scope.
    ~RecordAlerts() { platform::setAlertHandler(std::move(previous_)); }
    std::vector<Alert> alerts() {
        // Returns a copy taken under the lock, so the caller can compare it while the handler is
        // still installed.
        std::lock_guard<std::mutex> lock(mutex_);
        return alerts_;
    }

private:
    platform::AlertHandler previous_;
    std::mutex mutex_;
    std::vector<Alert> alerts_;
};

TEST(MessageBox, ReachesTheInstalledHandlerWithTitleAndText) {
    RecordAlerts record;
    bn::messageBox("Unable to find some samples. Please re-install Brennic Ritmova Drum.", "ERROR");
    // Both null pointers arrive at the handler as empty strings.
    bn::messageBox(nullptr, nullptr);
    const std::vector<Alert> expected{
        {"ERROR", "Unable to find some samples. Please re-install Brennic Ritmova Drum."}, {"", ""}};
    EXPECT_EQ(record.alerts(), expected);
}

TEST(MessageBox, WorksFromAnotherThread) {
    RecordAlerts record;
    std::thread loader([] { bn::messageBox("KitData::addKit: The kit name does already exist : Kit", "Error"); });
    loader.join();
    const std::vector<Alert> expected{{"Error", "KitData::addKit: The kit name does already exist : Kit"}};
    EXPECT_EQ(record.alerts(), expected);
}

TEST(MessageBox, DefaultWritesToStandardErrorAndReturns) {
    testing::internal::CaptureStderr();
    bn::messageBox("Cannot open the kit description", "Error");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "Error: Cannot open the kit description\n");
}

TEST(MessageBox, RemovingTheHandlerRestoresTheDefault) {
    {
        RecordAlerts record;
    }
    testing::internal::CaptureStderr();
    bn::messageBox("text", "title");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "title: text\n");
}

}  // namespace
