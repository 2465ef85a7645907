// A data folder for test programs that build whole engines but test no content: a rhythm of
// one variation and a kit description without kits. The engines' kit requests fail on their
// loader threads; their message boxes are kept out of the test output.

#include "EngineData.h"
#include "TempFolder.h"

#include "Alert.h"
#include "MainPath.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DefaultEngineData : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>();
        enginetest::writeRhythm(folder_->path(), "100", {{{0, 36}}});
        enginetest::writeKits(folder_->path(), {});
        bn::overrideMainPath(folder_->path());
        platform::setAlertHandler([](const std::string&, const std::string&) {});
    }
    void TearDown() override
    {
        platform::setAlertHandler({});
        bn::overrideMainPath("");
        folder_.reset();
    }

private:
    std::unique_ptr<TempFolder> folder_;
};

testing::Environment* const defaultEngineData = testing::AddGlobalTestEnvironment(new DefaultEngineData);

} // namespace
