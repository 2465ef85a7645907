#include "PluginFixture.h"

#include "FixtureKit.h"
#include "MainPath.h"
#include "VstPluginMain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace vsttest {

namespace {

struct Folder {
    Folder()
    {
        path = (std::filesystem::path(testing::TempDir()) / ("rdx-vst-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(path);
        writeFixtureDataFolder(path);
        bn::overrideMainPath(path);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const std::string& fixtureFolder()
{
    static Folder folder;
    bn::overrideMainPath(folder.path);
    return folder.path;
}

std::unique_ptr<rdx::vsthost::HostedPlugin> makePlugin()
{
    fixtureFolder();
    return std::make_unique<rdx::vsthost::HostedPlugin>(&VSTPluginMain);
}

}  // namespace vsttest
