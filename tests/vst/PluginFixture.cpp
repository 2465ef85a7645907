/*
 * Gives the in-process tests one fixture content folder per process and plug-ins hosted through
 * VSTPluginMain on that folder. A function-local static builds the folder on first use and its
 * destructor removes it at exit.
 */
#include "PluginFixture.h"

#include "FixtureKit.h"
#include "MainPath.h"
#include "PluginProcess.h"
#include "VstEffect.h"
#include "VstPluginMain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace vsttest {

namespace {

struct Folder {
    Folder()
    {
        // The process id keeps parallel test programs apart, and remove_all clears leftovers from
        // an earlier run with the same id.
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
    // Set again on every call, so a test that changed the data folder gets the fixture back.
    bn::overrideMainPath(folder.path);
    return folder.path;
}

std::unique_ptr<rdx::vsthost::HostedPlugin> makePlugin()
{
    fixtureFolder();
    return std::make_unique<rdx::vsthost::HostedPlugin>(&VSTPluginMain);
}

VstEffect& effectOf(rdx::vsthost::HostedPlugin& plugin)
{
    auto* effect = dynamic_cast<VstEffect*>(static_cast<AudioEffect*>(plugin.effect().object));
    if (!effect)
        throw std::logic_error("not a VstEffect");
    return *effect;
}

PluginProcess& engineOf(rdx::vsthost::HostedPlugin& plugin)
{
    return *effectOf(plugin).getEngine();
}

}  // namespace vsttest
