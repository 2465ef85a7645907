#pragma once
// For the RTAS editor's test programs: the plan's data folder for the engines, and the skins
// from the built RTAS bundle's resources.

#include "BundleLink.h"
#include "RtasFormFixture.h"

namespace rtaseditortest {

class EditorEnvironment : public engineform::PlanDataEnvironment {
public:
    void SetUp() override
    {
        PlanDataEnvironment::SetUp();
        GUI::overrideBundleFolder(RDX_RTAS_BUNDLE_DIR);
    }
    void TearDown() override
    {
        GUI::overrideBundleFolder("");
        PlanDataEnvironment::TearDown();
    }
};

} // namespace rtaseditortest
