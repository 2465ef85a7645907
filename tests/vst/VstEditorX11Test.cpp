// The built shared object's editor in a Linux host's X window, as a desktop host shows it: the
// record announces it, its rectangle answers before any window, an XTest click on Play writes
// the parameter, a host's parameter change moves the knob in the window's pixels, a resting
// pointer brings the knob's tooltip, and rdx-vsthost's screenshot equals editor-snapshot's
// picture of the same state. The shared object reads the installed data folder.
#include "GtkScript.h"
#include "TestDisplay.h"

#include "EditorLayout.h"
#include "EditorWindow.h"
#include "ERect.h"
#include "FramePng.h"
#include "ImageSurface.h"
#include "MainPath.h"
#include "MenuLayout.h"
#include "PinnedLibraries.h"
#include "TestFiles.h"
#include "VstHost.h"
#include "VstOpcodes.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cctype>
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

// A host that opens again without closing gets one editor: the first one's window (and the
// views and X connection behind it) went with it. A new connection may reuse the old window's id.
TEST_F(BuiltEditor, ASecondOpenWithoutACloseReplacesTheEditor)
{
    ASSERT_NE(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(window))), 0);
    idleFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(idleUntil([&] {
        const std::vector<xcb_window_t> children = host.children(window);
        return children.size() == 1 && host.isViewable(children.front());
    })) << host.children(window).size() << " editor windows";
    plugin->dispatch(effEditClose);
    EXPECT_TRUE(idleUntil([&] { return host.children(window).empty(); })) << "a window outlived the close";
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

// The editor's option menus pop up as X menu windows: a strip's Out menu (a pop-up with its
// current entry over the control) and the Midi Mapping menu (a pull-down under it). The host
// idles the editor, whose idle runs the menu; a second thread on a connection of its own plays
// the user: it clicks the control, waits for the menu window, reads its place and chooses.
namespace metrics = platform::x11::menuMetrics;

// The middle of entry index of a menu window of count equal rows (root coordinates).
std::pair<int, int> rowMiddle(const TestDisplay::Placed& w, int count, int index)
{
    const int rowHeight = (w.height - 2 * metrics::border - 2 * metrics::padding) / count;
    return {w.x + w.width / 2, w.y + metrics::border + metrics::padding + rowHeight * index + rowHeight / 2};
}

struct EditorMenu {
    const char* name;
    Rect control;    // in the frame
    int parameter;
    int entries;
    bool popUp;
};

const EditorMenu kickOut{"Kick Out", stripRect(0, kOutColumn), 26, 8, true};
const EditorMenu perc2Out{"Perc2 Out", stripRect(7, kOutColumn), 75, 8, true};
const EditorMenu midiMapping{"Midi Mapping", placeRect(mappingMenu), 76, 2, false};

class BuiltEditorMenus : public BuiltEditor {
protected:
    // Clicks the menu's control as the user, checks where its window opens, runs choose on it
    // and waits for it to close, while this thread idles the editor.
    void openAndChoose(const EditorMenu& m, int current,
                       const std::function<void(TestDisplay&, const TestDisplay::Placed&)>& choose)
    {
        // Plain names, not a structured binding: the lambdas below capture them (C++17).
        const std::pair<int, int> screen = host.size(host.root());
        const int screenWidth = screen.first;
        const int screenHeight = screen.second;
        std::atomic<bool> done{false};
        std::thread user([&] {
            TestDisplay d;
            if (!d.ok()) {
                ADD_FAILURE() << "no second connection";
                done = true;
                return;
            }
            d.click(1, hostX + (m.control.left + m.control.right) / 2, hostY + (m.control.top + m.control.bottom) / 2);
            const std::vector<TestDisplay::Placed> shown = d.waitForMenuWindows(1);
            if (shown.size() != 1u) {
                ADD_FAILURE() << "no menu window came";
                done = true;
                return;
            }
            const TestDisplay::Placed& w = shown[0];
            EXPECT_GE(w.x, 0);
            EXPECT_GE(w.y, 0);
            EXPECT_LE(w.x + w.width, screenWidth);
            EXPECT_LE(w.y + w.height, screenHeight);
            EXPECT_EQ(w.x, hostX + m.control.left) << "at the control's left";
            EXPECT_GE(w.width, m.control.right - m.control.left) << "at least as wide as the control";
            if (m.popUp) {
                const int middle = rowMiddle(w, m.entries, current).second;
                EXPECT_GE(middle, hostY + m.control.top) << "the current entry over the control";
                EXPECT_LT(middle, hostY + m.control.bottom) << "the current entry over the control";
            } else {
                EXPECT_EQ(w.y, hostY + m.control.bottom) << "under the control";
            }
            choose(d, w);
            EXPECT_TRUE(d.waitForMenuWindows(0).empty() && d.menuWindows().empty()) << "the menu closes";
            done = true;
        });
        const bool ended = idleUntil([&] { return done.load(); }, std::chrono::milliseconds(30000));
        user.join();
        EXPECT_TRUE(ended);
    }
};

TEST_F(BuiltEditorMenus, ChoicesByKeyboardAndMouseWriteTheParameter)
{
    using Placed = TestDisplay::Placed;
    const auto keys = [](std::vector<std::uint32_t> keysyms) {
        return [keysyms](TestDisplay& d, const Placed&) {
            for (std::uint32_t k : keysyms)
                d.typeKeysym(k);
        };
    };
    const auto clickEntry = [](int count, int index) {
        return [count, index](TestDisplay& d, const Placed& w) {
            const auto [x, y] = rowMiddle(w, count, index);
            d.moveTo(x, y - 2);
            d.click(1, x, y);
        };
    };
    struct Case {
        const char* name;
        const EditorMenu& menu;
        int from;   // the entry chosen before
        std::function<void(TestDisplay&, const Placed&)> user;
        int to;     // the entry chosen after
    };
    const Case cases[] = {
        {"Down, Down and Return", kickOut, 0, keys({XKB_KEY_Down, XKB_KEY_Down, XKB_KEY_Return}), 2},
        {"End, Up and space", kickOut, 3, keys({XKB_KEY_End, XKB_KEY_Up, XKB_KEY_space}), 6},
        {"a click on entry 5", perc2Out, 1, clickEntry(8, 5), 5},
        {"Escape", kickOut, 3, keys({XKB_KEY_Escape}), 3},
        {"Down, Down and Return", midiMapping, 0, keys({XKB_KEY_Down, XKB_KEY_Down, XKB_KEY_Return}), 1},
        {"a click on entry 0", midiMapping, 1, clickEntry(2, 0), 0},
        {"a click outside", midiMapping, 1, [](TestDisplay& d, const Placed&) { d.click(1, 1200, 1000); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu.name) + ": " + c.name);
        const float steps = float(c.menu.entries - 1);
        plugin->setParameter(c.menu.parameter, float(c.from) / steps);
        idleFor(std::chrono::milliseconds(100));
        const auto before = shown();
        ASSERT_TRUE(before);
        plugin->recordEdits = true;
        plugin->clearEdits();
        openAndChoose(c.menu, c.from, c.user);
        plugin->recordEdits = false;
        EXPECT_FLOAT_EQ(plugin->getParameter(c.menu.parameter), float(c.to) / steps);
        // The control shows its new entry's title (the Midi Mapping menu draws its own).
        std::unique_ptr<platform::draw::ImageSurface> after;
        const bool redrawn = idleUntil(
            [&] {
                after = shown();
                return after && !sameRegion(*before, *after, c.menu.control);
            },
            std::chrono::milliseconds(c.from == c.to ? 300 : 4000));
        EXPECT_EQ(redrawn, c.from != c.to);
        int automated = 0;
        for (const HostedPlugin::Edit& edit : plugin->edits())
            automated += edit.opcode == audioMasterAutomate && edit.index == c.menu.parameter;
        EXPECT_EQ(automated, c.from == c.to ? 0 : 1) << "the host is told of a change only";
    }
}

// A path as a file URI: bytes other than unreserved ones and "/" percent-encoded.
std::string fileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The editor's drag labels hand their rhythm file to another program by XDND: a press on the
// label, a move onto a GTK 3 window (an XDND target not ours) and a release there drop the
// file's URI. Rhythm 0 with variation index 2 is ".../data/10003.mid", with fill index 1
// ".../data/10026.mid"; the file exists and python3-mido reads it.
TEST_F(BuiltEditor, ADragFromALabelDropsItsRhythmFileOnAGtkWindow)
{
    struct Case {
        MainControl label;
        int parameter;   // the variation or the fill chosen
        int index;
        const char* file;
    };
    const Case cases[] = {
        {kVariationLabel, 2, 2, "10003.mid"},
        {kFillLabel, 3, 1, "10026.mid"},
    };
    plugin->setParameter(0, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        plugin->setParameter(c.parameter, float(c.index) / 23.0f);
        idleFor(std::chrono::milliseconds(100));
        x11test::GtkWindow target(RDX_GTK_SCRIPTS "/gtk_drop_target.py", 900, 300, 20);
        ASSERT_TRUE(target.waitFor("READY")) << "python3-gi and gir1.2-gtk-3.0 show the drop target";
        idleFor(std::chrono::milliseconds(200));
        const auto [x, y] = centreOf(c.label);
        host.moveTo(hostX + x, hostY + y);
        idleFor(std::chrono::milliseconds(50));
        host.button(1, true);
        idleFor(std::chrono::milliseconds(50));
        const int fromX = hostX + x + 8;
        const int fromY = hostY + y + 4;
        host.moveTo(fromX, fromY);
        for (int step = 1; step <= 10; ++step) {
            host.moveTo(fromX + (1050 - fromX) * step / 10, fromY + (400 - fromY) * step / 10);
            idleFor(std::chrono::milliseconds(30));
        }
        idleFor(std::chrono::milliseconds(200));
        host.button(1, false);
        ASSERT_TRUE(idleUntil([&] { return !target.line("RECEIVED").empty(); }, std::chrono::milliseconds(10000)))
            << "the GTK window received a drop";
        const std::string path = getMainPath() + "/data/" + c.file;
        EXPECT_EQ(target.line("RECEIVED"), "RECEIVED text/uri-list '" + fileUri(path) + "\\r\\n'\n");
        EXPECT_TRUE(std::filesystem::exists(path));
        const testfiles::Outcome read = testfiles::runProgram(
            "/usr/bin/python3 -c 'import mido,sys; print(len(mido.MidiFile(sys.argv[1]).tracks))' " +
            testfiles::shellQuoted(path));
        EXPECT_EQ(read.status, 0) << read.output;
        idleFor(std::chrono::milliseconds(300));
    }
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

// Waits until rdx-vsthost's top-level window holds the editor's view, mapped: input sent
// before it would go to the bare window.
bool waitForHostedEditor(TestDisplay& d)
{
    xcb_connection_t* c = d.connection();
    return x11test::pollUntil(
        [&] {
            for (xcb_window_t w : d.children(d.root())) {
                xcb_get_property_reply_t* p =
                    xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
                const std::string name =
                    p ? std::string(static_cast<const char*>(xcb_get_property_value(p)), std::size_t(xcb_get_property_value_length(p)))
                      : std::string();
                std::free(p);
                if (name != "rdx-vsthost")
                    continue;
                const std::vector<xcb_window_t> inside = d.children(w);
                if (!inside.empty() && d.isViewable(inside.front()))
                    return true;
            }
            return false;
        },
        std::chrono::milliseconds(30000));
}

TEST_F(BuiltEditorTools, XdotoolsClickOnPlayReachesThePlugin)
{
    TestDisplay display;
    ASSERT_TRUE(display.ok());
    x11test::BackgroundProgram vsthost(vsthostTool + " --editor --seconds 6 --print-param 7");
    ASSERT_TRUE(waitForHostedEditor(display));
    const auto [x, y] = centreOf(kPlayStopButton);
    const Outcome r = run("xdotool search --sync --name '^rdx-vsthost$' mousemove --window %1 " + std::to_string(x) +
                          " " + std::to_string(y) + " click 1 >/dev/null; xwininfo -root -tree");
    const std::string output = vsthost.finish();
    EXPECT_NE(output.find("parameter 7 \"Play\": 1 \"Active\""), std::string::npos) << output;
    const std::size_t host = r.output.find("\"rdx-vsthost\": ()  780x600");
    ASSERT_NE(host, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(has no name): ()  780x600+0+0", host), std::string::npos) << r.output;
}

// The two menus of the editor in rdx-vsthost's window, chosen with xdotool as a user would: a
// click on the Kick strip's Out menu, Down, Down and Return picks its third entry ("5-6", 2/7);
// the Midi Mapping menu the same way picks "V-Drums" (1). The editor's view and each menu
// window are waited for before the input goes.
TEST_F(BuiltEditorTools, XdotoolChoosesInTheOutAndMidiMappingMenus)
{
    TestDisplay display;
    ASSERT_TRUE(display.ok());
    x11test::BackgroundProgram vsthost(vsthostTool + " --editor --seconds 15 --print-param 26 --print-param 76");
    ASSERT_TRUE(waitForHostedEditor(display));
    for (const EditorMenu* m : {&kickOut, &midiMapping}) {
        SCOPED_TRACE(m->name);
        const int x = (m->control.left + m->control.right) / 2;
        const int y = (m->control.top + m->control.bottom) / 2;
        if (m == &kickOut) {
            EXPECT_EQ(x, 594);
            EXPECT_EQ(y, 68);
        }
        Outcome r = run("xdotool search --sync --name '^rdx-vsthost$' mousemove --window %1 " + std::to_string(x) + " " +
                        std::to_string(y) + " click 1");
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(display.waitForMenuWindows(1).size(), 1u) << "the menu opens";
        r = run("xdotool key Down Down Return");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(display.waitForMenuWindows(0).empty() && display.menuWindows().empty()) << "the menu closes";
    }
    const std::string output = vsthost.finish();
    // Entry 2 of the Out menu, "5-6": 2/7.
    EXPECT_NE(output.find("parameter 26 \"Kick Out\": 0.285714 "), std::string::npos) << output;
    EXPECT_NE(output.find("parameter 76 \"Mapping\": 1 "), std::string::npos) << output;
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
