// The built plug-in as a host finds it: the bundle's layout, the one exported symbol, and the
// shared object loaded, scanned and played through the host library. The shared object reads the
// installed data folder (its own copy of the data-folder lookup; no override of this program
// reaches it): the tests that create a plug-in need content there and say so when it is absent.
#include "VstHost.h"

#include "MainPath.h"
#include "PinnedLibraries.h"
#include "TestFiles.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using rdx::vsthost::HostedPlugin;
using rdx::vsthost::PluginLibrary;

const std::string pluginPath = rdx::vsthost::builtPluginPath();

// The data folder the shared object will read, or empty when it holds no content.
std::string installedContent()
{
    const std::string folder = getMainPath();
    if (fs::exists(folder + "/data/SetupData.xml") && fs::exists(folder + "/data/100.mid"))
        return folder;
    return std::string();
}

#define REQUIRE_INSTALLED_CONTENT()                                                                      \
    if (installedContent().empty())                                                                      \
    GTEST_SKIP() << "no content in the data folder " << getMainPath()                                    \
                 << " (the built plug-in reads only that folder): run scripts/setup to install it"

TEST(VstBundle, SharedObjectSitsInTheBundlesArchitectureFolder)
{
    utsname machine{};
    ASSERT_EQ(::uname(&machine), 0);
    const fs::path so(pluginPath);
    EXPECT_EQ(so.filename(), "BrennicRitmovaDrumVST.so");
    EXPECT_EQ(so.parent_path().filename(), std::string(machine.machine) + "-linux");
    const fs::path contents = so.parent_path().parent_path();
    EXPECT_EQ(contents.filename(), "Contents");
    EXPECT_EQ(contents.parent_path().filename(), "BrennicRitmovaDrumVST.vst");
    EXPECT_TRUE(fs::is_regular_file(so));
    EXPECT_TRUE(fs::is_directory(contents / "Resources"));
}

TEST(VstBundle, ExportsOnlyTheEntries)
{
    int status = 0;
    const std::string listing = testfiles::runCommand("nm -D --defined-only '" + pluginPath + "'", status);
    ASSERT_EQ(status, 0) << "nm failed on " << pluginPath;
    std::set<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    // The VST 2 entry and the Audio Unit wrapper's two.
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "AUWrapEntry", "AUWrapViewEntry"}));
}

TEST(VstBundle, LoadsWithEveryLibraryResolved)
{
    PluginLibrary library(pluginPath);
    EXPECT_NE(library.entry(), nullptr);
    void* handle = ::dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(::dlsym(handle, "_Z20createEffectInstancePFlP7AEffectiilPvfE"), nullptr)
        << "the factory stays hidden";
    ::dlclose(handle);
}

TEST(VstBundle, AnswersAsTheInstrument)
{
    REQUIRE_INSTALLED_CONTENT();
    PluginLibrary library(pluginPath);
    HostedPlugin plugin(library.entry());
    EXPECT_EQ(plugin.effect().numOutputs, 16);
    EXPECT_EQ(plugin.effect().numParams, 77);
    EXPECT_EQ(plugin.text(effGetEffectName), "Brennic Ritmova Drum");
    EXPECT_EQ(plugin.text(effGetParamName, 76), "Mapping");
    EXPECT_EQ(plugin.dispatch(effGetVendorVersion), 1240);
}

// A host scan: create, query, close, 200 times in a row; every other time with a render.
TEST(VstBundle, TwoHundredScansInARow)
{
    REQUIRE_INSTALLED_CONTENT();
    PluginLibrary library(pluginPath);
    for (int i = 0; i < 200; ++i) {
        HostedPlugin plugin(library.entry());
        ASSERT_EQ(plugin.text(effGetEffectName), "Brennic Ritmova Drum") << "scan " << i;
        if (i % 2 == 1) {
            plugin.setSampleRate(44100.0f);
            plugin.setBlockSize(256);
            plugin.resume();
            plugin.queueMidi(10, 0x99, 36, 100);
            plugin.process(256);
            plugin.process(256);
        }
    }
}

// The main job through the shared object: after a host's pre-roll the kit plays, a note and
// the rhythm on the internal clock.
TEST(VstBundle, PlaysAfterAPreRoll)
{
    REQUIRE_INSTALLED_CONTENT();
    constexpr int block = 512;
    PluginLibrary library(pluginPath);
    HostedPlugin plugin(library.entry());
    plugin.setSampleRate(48000.0f);
    plugin.setBlockSize(block);
    plugin.resume();
    plugin.setParameter(11, 0.0f);  // "Humanize"
    plugin.setParameter(5, 1.0f);   // "Internal Bpm" Active
    EXPECT_GE(rdx::vsthost::preRoll(plugin), 400);

    auto loudest = [&](int blocks) {
        double peak = 0.0;
        for (int b = 0; b < blocks; ++b) {
            plugin.process(block);
            for (int c = 0; c < plugin.outputCount(); ++c)
                for (int i = 0; i < block; ++i)
                    peak = std::max(peak, std::fabs(plugin.output(c)[i]));
        }
        return peak;
    };
    EXPECT_EQ(loudest(4), 0.0) << "silent until something plays";
    plugin.queueMidi(100, 0x99, 36, 110);
    EXPECT_GT(loudest(4), 0.01) << "the kick note";
    loudest(400);
    plugin.setParameter(7, 1.0f);  // "Play"
    EXPECT_GT(loudest(200), 0.01) << "the rhythm";
}

// A host at real-time pace with "Instrument" and then "Natural / Processed" automated sends their
// unchanged values before every block: the kit is heard as soon as without automation. A load
// started again at every block would never get its keys handed over (the installed kit takes
// longer to read than a block lasts), and the plug-in would stay silent for as long as the host
// plays.
TEST(VstBundle, AKitAutomatedInRealTimeIsHeardAsAPlainLoadIs)
{
    REQUIRE_INSTALLED_CONTENT();
    constexpr int block = 512;
    const auto deadline = std::chrono::seconds(20);   // generous: the kit loads in well under one
    PluginLibrary library(pluginPath);
    for (const bool automated : {false, true}) {
        SCOPED_TRACE(automated ? "kit re-sent before every block" : "no automation");
        HostedPlugin plugin(library.entry());
        plugin.processLevel.store(kVstProcessLevelRealtime);
        plugin.setSampleRate(44100.0f);
        plugin.setBlockSize(block);
        plugin.resume();
        std::atomic<bool> heard{false};
        {
            rdx::vsthost::RenderThread audio(plugin, true, [&](HostedPlugin& p, long b) {
                for (int c = 0; b > 0 && c < p.outputCount(); ++c)
                    for (int i = 0; i < block; ++i)
                        if (p.output(c)[i] != 0.0)
                            heard.store(true);
                if (automated) {
                    p.setParameter(1, 0.0f);    // "Instrument": drum set 0
                    p.setParameter(19, 1.0f);   // "Natural / Processed": processed
                }
                p.queueMidi(0, 0x99, 36, 100);
            });
            const auto start = std::chrono::steady_clock::now();
            while (!heard.load() && std::chrono::steady_clock::now() - start < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(heard.load()) << "silent for " << deadline.count() << " s";
    }
}

// Two copies of the same code in one host, loaded into the global namespace, as some hosts do:
// each keeps its own symbols, and closing one leaves the other playing.
TEST(VstBundle, TwoCopiesInOneHostKeepApart)
{
    REQUIRE_INSTALLED_CONTENT();
    testfiles::TempFolder folder;
    const std::string copies[2] = {folder.file("first.so"), folder.file("second.so")};
    void* handles[2] = {};
    for (int i = 0; i < 2; ++i) {
        fs::copy_file(pluginPath, copies[i]);
        handles[i] = ::dlopen(copies[i].c_str(), RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(handles[i], nullptr) << ::dlerror();
    }
    {
        PluginLibrary first(copies[0]);
        PluginLibrary second(copies[1]);
        ASSERT_NE(first.entry(), second.entry());
        auto a = std::make_unique<HostedPlugin>(first.entry());
        auto b = std::make_unique<HostedPlugin>(second.entry());
        for (HostedPlugin* p : {a.get(), b.get()}) {
            p->setSampleRate(44100.0f);
            p->setBlockSize(128);
            p->resume();
        }
        a->setParameter(6, 1.0f);
        EXPECT_EQ(a->text(effGetParamDisplay, 6), "320");
        EXPECT_EQ(b->text(effGetParamDisplay, 6), "120") << "the second copy has its own parameters";
        a.reset();
        b->process(128);
        EXPECT_EQ(b->text(effGetProgramName), "Preset 0");
    }
    for (void* handle : handles)
        ::dlclose(handle);
}

}  // namespace
