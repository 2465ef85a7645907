#pragma once
// For the RTAS form's test programs: the plan's data folder as the engines' main path for the
// whole program, and blocks of host channels in single precision.

#include "EngineFormPlan.h"
#include "TempFolder.h"

#include "Alert.h"
#include "MainPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engineform {

class PlanDataEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>();
        writePlanData(folder_->path());
        bn::overrideMainPath(folder_->path());
        platform::setAlertHandler([](const std::string&, const std::string&) {});
    }
    void TearDown() override
    {
        platform::setAlertHandler({});
        bn::overrideMainPath("");
        folder_.reset();
    }
    std::string folder() const { return folder_->path(); }

private:
    std::unique_ptr<TempFolder> folder_;
};

} // namespace engineform
