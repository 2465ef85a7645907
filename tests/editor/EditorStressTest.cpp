// The editor opened and closed over and over while the plug-in plays on a render thread: meter
// and tempo events every block, parameters automated from that thread, kits swapping on the
// loader thread, and now and then a second open with no close between. Run under
// ThreadSanitizer (RDX_TSAN=1 scripts/test) and AddressSanitizer too.
#include "EditorFixture.h"

#include "BundleLink.h"
#include "CFrame.h"
#include "FixtureKit.h"
#include "FramePng.h"
#include "HeadlessView.h"
#include "ImageSurface.h"
#include "MainPath.h"
#include "RhythmInfo.h"
#include "ToolkitGlobals.h"
#include "VstOpcodes.h"
#include "VstPluginMain.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int openCloseCycles = 40;
#else
constexpr int openCloseCycles = 200;
#endif

constexpr int playIndex = 7;
constexpr int internalBpmIndex = 5;
constexpr int bpmIndex = 6;
constexpr int volumeIndex = 4;
constexpr int naturalProcessedIndex = 19;

// The fixture data folder with its kit under a second name too (the Natural one of the same
// drum set), so that switching Natural / Processed swaps kits on the loader thread.
std::string twoKitFolder()
{
    const std::string folder = testing::TempDir() + "/rdx-editor-stress-" + std::to_string(::getpid());
    vsttest::writeFixtureDataFolder(folder);
    const std::string xmlPath = folder + "/data/SetupData.xml";
    std::ifstream in(xmlPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    const std::size_t kitStart = xml.find("  <Kit>");
    const std::size_t end = xml.find("</SetupData>");
    if (kitStart == std::string::npos || end == std::string::npos)
        throw std::runtime_error("unexpected fixture " + xmlPath);
    std::string copy = xml.substr(kitStart, end - kitStart);
    for (std::size_t at = copy.find(g_kitInfo[6]); at != std::string::npos; at = copy.find(g_kitInfo[6], at + 1))
        copy.replace(at, g_kitInfo[6].size(), g_kitInfo[0]);
    xml.insert(end, copy);
    std::ofstream(xmlPath, std::ios::binary | std::ios::trunc) << xml;
    return folder;
}

TEST(EditorStress, OpenAndCloseWhileThePluginPlaysAndKitsSwap)
{
    const std::string folder = twoKitFolder();
    bn::overrideMainPath(folder);
    GUI::overrideBundleFolder(RDX_VST_BUNDLE);
    rdx::vsthost::HostedPlugin plugin(&VSTPluginMain);
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(256);
    plugin.resume();
    plugin.setParameter(playIndex, 1.0f);
    plugin.setParameter(internalBpmIndex, 1.0f);
    ASSERT_NE(editortest::editorOf(plugin), nullptr);
    const long viewsBefore = GUI::gNbCView;
    {
        // The render thread is the host's audio thread and its automation thread at once.
        rdx::vsthost::RenderThread render(plugin, false, [](rdx::vsthost::HostedPlugin& p, long block) {
            p.setParameter(volumeIndex, float(block % 50) / 50.0f);
            if (block % 16 == 0)
                p.setParameter(bpmIndex, float(block % 64) / 64.0f);
            if (block % 200 == 100)
                p.setParameter(naturalProcessedIndex, float(block / 200 % 2));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
        GUI::HostPlace place;
        for (int cycle = 0; cycle < openCloseCycles; ++cycle) {
            ASSERT_NE(plugin.dispatch(effEditOpen, 0, 0, &place.host), 0) << "cycle " << cycle;
            if (cycle % 4 == 1) {
                // A host that lost track opens again without a close: the open editor goes.
                ASSERT_NE(plugin.dispatch(effEditOpen, 0, 0, &place.host), 0) << "cycle " << cycle;
            }
            for (int pass = 0; pass < 3; ++pass) {
                plugin.dispatch(effEditIdle);
                platform::headless::display(GUI::nativeViewOf(editortest::editorOf(plugin)->getFrame()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(rdx::renderFrame(editortest::editorOf(plugin)->getFrame())) << "cycle " << cycle;
            plugin.dispatch(effEditClose);
            ASSERT_EQ(GUI::gNbCView, viewsBefore) << "cycle " << cycle;
        }
        EXPECT_GT(render.blocks(), openCloseCycles);
    }
    // What the editor shows after all that is what the plug-in holds.
    GUI::HostPlace place;
    ASSERT_NE(plugin.dispatch(effEditOpen, 0, 0, &place.host), 0);
    plugin.dispatch(effEditIdle);
    CommonEditor* editor = editortest::editorOf(plugin);
    EXPECT_FLOAT_EQ(editor->getControl(editorlayout::kVolumeKnob)->getValue(), plugin.getParameter(volumeIndex));
    EXPECT_NE(editor->getTempoText(), "0.0 BPM");
    EXPECT_NE(editor->getMemoryText(), "0.0 MB");
    plugin.dispatch(effEditClose);
    std::filesystem::remove_all(folder);
}

} // namespace
