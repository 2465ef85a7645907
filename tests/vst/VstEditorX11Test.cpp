// The built shared object's editor in a Linux host's X window, as a desktop host shows it: the
// record announces it, its rectangle answers before any window, an XTest click on Play writes
// the parameter, a host's parameter change moves the knob in the window's pixels, a resting
// pointer brings the knob's tooltip, and rdx-vsthost's screenshot equals editor-snapshot's
// picture of the same state. The shared object reads the installed data folder.
#include "TestDisplay.h"

#include "EditorLayout.h"
#include "EditorWindow.h"
#include "ERect.h"
#include "FramePng.h"
#include "ImageSurface.h"
#include "MainPath.h"
#include "TestFiles.h"
#include "VstHost.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace editorlayout;
using rdx::vsthost::HostedPlugin;
using rdx::vsthost::PluginLibrary;
using x11test::TestDisplay;

const std::string vsthostTool = RDX_VSTHOST_TOOL;
const std::string snapshotTool = RDX_EDITOR_SNAPSHOT;

bool installedContent()
{
    return std::filesystem::exists(getMainPath() + "/data/SetupData.xml");
}

#define REQUIRE_DISPLAY_AND_CONTENT()                                                                  \
    X11TEST_REQUIRE_DISPLAY();                                                                         \
    if (!installedContent()) {                                                                         \
        if (std::getenv("CI"))                                                                         \
            FAIL() << "no content in the data folder " << getMainPath();                               \
        GTEST_SKIP() << "no content in the data folder " << getMainPath() << ": run scripts/setup";    \
    }

// The frame-point centre of a main control.
std::pair<int, int> centreOf(MainControl c)
{
    const Rect r = placeRect(mainControls[c]);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The plug-in as a host holds it: resumed, pre-rolled (the kit in), its editor opened in a
// top-level window of the test host at (hostX, hostY) on the root.
class BuiltEditor : public testing::Test {
protected:
    static constexpr int hostX = 60;
    static constexpr int hostY = 40;

    void SetUp() override
    {
        REQUIRE_DISPLAY_AND_CONTENT();
        ASSERT_TRUE(host.ok());
        library = std::make_unique<PluginLibrary>(rdx::vsthost::builtPluginPath());
        plugin = std::make_unique<HostedPlugin>(library->entry());
        plugin->setSampleRate(44100.0f);
        plugin->setBlockSize(512);
        plugin->resume();
        rdx::vsthost::preRoll(*plugin);
        window = host.createWindow(hostX, hostY, kWindowWidth, kWindowHeight);
        ASSERT_NE(window, 0u);
        host.moveTo(2, 2);
        ASSERT_NE(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(window))), 0);
        ASSERT_TRUE(idleUntil([&] { return child() != 0 && host.isViewable(child()); }));
    }

    void TearDown() override
    {
        if (plugin)
            plugin->dispatch(effEditClose);
        plugin.reset();
        library.reset();
        if (window)
            host.destroyWindow(window);
    }

    xcb_window_t child()
    {
        const std::vector<xcb_window_t> children = host.children(window);
        return children.empty() ? 0 : children.front();
    }
    // The host's editor idle every 10 ms until done answers true, for at most limit.
    bool idleUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(4000))
    {
        return x11test::pollUntil(
            [&] {
                host.sync();
                plugin->dispatch(effEditIdle);
                return done();
            },
            limit);
    }
    void idleFor(std::chrono::milliseconds time)
    {
        idleUntil([] { return false; }, time);
    }
    std::unique_ptr<platform::draw::ImageSurface> shown() { return rdx::vsthost::windowImage(host.connection(), child()); }

    TestDisplay host;
    xcb_window_t window = 0;
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<HostedPlugin> plugin;
};

bool sameRegion(const platform::draw::ImageSurface& a, const platform::draw::ImageSurface& b, const Rect& r)
{
    return rdx::differingPixels(a, b, r.left, r.top, r.right, r.bottom) == 0;
}

TEST(BuiltEditorRecord, AnnouncesTheEditorAndItsRectangleBeforeAnyWindow)
{
    if (!installedContent())
        GTEST_SKIP() << "no content in the data folder " << getMainPath();
    PluginLibrary library(rdx::vsthost::builtPluginPath());
    HostedPlugin plugin(library.entry());
    EXPECT_NE(plugin.effect().flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 600);
    EXPECT_EQ(rect->right, 780);
}

TEST_F(BuiltEditor, AClickOnPlayWritesTheParameter)
{
    EXPECT_EQ(host.size(child()), std::make_pair(kWindowWidth, kWindowHeight));
    plugin->recordEdits = true;
    const auto [x, y] = centreOf(kPlayStopButton);
    host.click(1, hostX + x, hostY + y);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(7) == 1.0f; })) << "Play is still off";
    bool automated = false;
    for (const HostedPlugin::Edit& edit : plugin->edits())
        automated |= edit.opcode == audioMasterAutomate && edit.index == 7 && edit.value == 1.0f;
    EXPECT_TRUE(automated);
}

TEST_F(BuiltEditor, AHostParameterChangeMovesTheKnobOnScreen)
{
    idleFor(std::chrono::milliseconds(200));
    const auto before = shown();
    ASSERT_TRUE(before);
    plugin->setParameter(4, 0.25f);
    const Rect knob = placeRect(mainControls[kVolumeKnob]);
    const Rect rhythm = placeRect(mainControls[kRhythmSwitch]);
    std::unique_ptr<platform::draw::ImageSurface> after;
    EXPECT_TRUE(idleUntil([&] {
        after = shown();
        return after && !sameRegion(*before, *after, knob);
    })) << "the Volume knob did not move";
    ASSERT_TRUE(after);
    EXPECT_TRUE(sameRegion(*before, *after, rhythm));
}

// The tooltip windows on the root: viewable override-redirect windows of the tooltip type.
std::vector<TestDisplay::Placed> tooltips(TestDisplay& host)
{
    xcb_connection_t* c = host.connection();
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : 0;
        std::free(reply);
        return a;
    };
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE"), tooltip = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    std::vector<TestDisplay::Placed> out;
    for (xcb_window_t w : host.children(host.root())) {
        if (!host.isViewable(w))
            continue;
        xcb_get_property_reply_t* p = xcb_get_property_reply(c, xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 8), nullptr);
        const bool isTooltip = p && xcb_get_property_value_length(p) >= 4 &&
                               *static_cast<xcb_atom_t*>(xcb_get_property_value(p)) == tooltip;
        std::free(p);
        if (!isTooltip)
            continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (g)
            out.push_back({w, g->x, g->y, g->width, g->height});
        std::free(g);
    }
    return out;
}

TEST_F(BuiltEditor, ARestingPointerShowsTheKnobsTooltip)
{
    const Rect knob = placeRect(mainControls[kVolumeKnob]);
    const auto [x, y] = centreOf(kVolumeKnob);
    host.moveTo(hostX + x, hostY + y);
    const auto rested = std::chrono::steady_clock::now();
    ASSERT_TRUE(idleUntil([&] { return !tooltips(host).empty(); }, std::chrono::milliseconds(5000))) << "within 5 s";
    EXPECT_GE(std::chrono::steady_clock::now() - rested, std::chrono::milliseconds(1000)) << "not before the delay";
    const TestDisplay::Placed tip = tooltips(host).front();
    EXPECT_NEAR(tip.x + tip.width / 2.0, hostX + (knob.left + knob.right) / 2.0, 1.0) << "centred under the knob";
    EXPECT_EQ(tip.y, hostY + knob.bottom + 4) << "4 pixels below it";

    host.moveTo(2, 2);
    EXPECT_TRUE(idleUntil([&] { return tooltips(host).empty(); }, std::chrono::milliseconds(5000))) << "faded and gone";
}

using testfiles::Outcome;

Outcome run(const std::string& command)
{
    return testfiles::runProgram(command);
}

class BuiltEditorTools : public testing::Test {
protected:
    void SetUp() override { REQUIRE_DISPLAY_AND_CONTENT(); }
};

TEST_F(BuiltEditorTools, TheHostsScreenshotIsEditorSnapshotsPicture)
{
    testfiles::TempFolder folder;
    const std::string shot = folder.file("shot.png"), picture = folder.file("snapshot.png");
    Outcome r = run(vsthostTool + " --editor --seconds 3 --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.output;
    r = run(snapshotTool + " --out " + picture);
    ASSERT_EQ(r.status, 0) << r.output;
    const auto a = rdx::readPicture(shot), b = rdx::readPicture(picture);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width(), kWindowWidth);
    ASSERT_EQ(a->height(), kWindowHeight);
    ASSERT_EQ(b->width(), kWindowWidth);
    ASSERT_EQ(b->height(), kWindowHeight);
    EXPECT_EQ(rdx::differingPixels(*a, *b, 0, 0, kWindowWidth, kWindowHeight), 0);
}

TEST_F(BuiltEditorTools, XdotoolsClickOnPlayReachesThePlugin)
{
    const auto [x, y] = centreOf(kPlayStopButton);
    const Outcome r = run(vsthostTool + " --editor --seconds 6 --print-param 7 & " +
                          "xdotool search --sync --name '^rdx-vsthost$' mousemove --window %1 " + std::to_string(x) +
                          " " + std::to_string(y) + " click 1 >/dev/null; sleep 0.5; xwininfo -root -tree; wait");
    EXPECT_NE(r.output.find("parameter 7 \"Play\": 1 \"Active\""), std::string::npos) << r.output;
    const std::size_t host = r.output.find("\"rdx-vsthost\": ()  780x600");
    ASSERT_NE(host, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(has no name): ()  780x600+0+0", host), std::string::npos) << r.output;
}

} // namespace

namespace {

// A host with no X display: the editor is announced and its rectangle answers, but it does not
// open; the plug-in plays on.
TEST(BuiltEditorWithoutDisplay, OpenAnswersZero)
{
    if (!installedContent())
        GTEST_SKIP() << "no content in the data folder " << getMainPath();
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    {
        PluginLibrary library(rdx::vsthost::builtPluginPath());
        HostedPlugin plugin(library.entry());
        plugin.setSampleRate(44100.0f);
        plugin.setBlockSize(256);
        plugin.resume();
        EXPECT_NE(plugin.effect().flags & effFlagsHasEditor, 0);
        ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
        EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(0x200001))), 0);
        plugin.dispatch(effEditIdle);
        plugin.dispatch(effEditClose);
        plugin.process(256);
    }
    if (!saved.empty())
        ::setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
