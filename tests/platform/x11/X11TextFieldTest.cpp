// Text edits of a frame in an X window open a text field window on the X server that takes the
// keyboard: xdotool types into it (from a second thread, while the main thread pumps the
// frame's events) with a keymap that holds every keysym typed (us with dead keys, and Turkish
// as a second group), NumLock on.

#include "FramePump.h"
#include "TestDisplay.h"

#include "EditorWindow.h"
#include "SystemWindow.h"
#include "X11Windows.h"

#include "CFontDesc.h"
#include "CFrame.h"
#include "CTextEdit.h"
#include "ImageSurface.h"
#include "Utf8Text.h"

#include <xcb/xcb.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace GUI;
using x11test::TestDisplay;
using std::chrono::milliseconds;

namespace {

struct EditListener : CControlListener {
    void valueChanged(CControl* control) override
    {
        auto* edit = static_cast<CTextEdit*>(control);
        told.push_back({edit, edit->getText(), edit->isReturnPressed()});
    }
    struct Told {
        CTextEdit* edit;
        std::string text;
        bool returnPressed;
    };
    std::vector<Told> told;
};

// Runs a command line of xdotool (or setxkbmap); true when it succeeded.
bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct Keymap {
    std::string layout = "us";
    std::string variant;
};

// The server's layouts and variants as setxkbmap reports them.
Keymap currentKeymap()
{
    Keymap keymap;
    std::string& layout = keymap.layout;
    std::string& variant = keymap.variant;
    if (FILE* query = popen("setxkbmap -query 2>/dev/null", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, query)) {
            std::string text(line);
            const auto value = [&] {
                std::string v = text.substr(text.find(':') + 1);
                v.erase(0, v.find_first_not_of(" \t"));
                v.erase(v.find_last_not_of(" \t\n") + 1);
                return v;
            };
            if (text.rfind("layout:", 0) == 0)
                layout = value();
            else if (text.rfind("variant:", 0) == 0)
                variant = value();
        }
        pclose(query);
    }
    return keymap;
}

std::string setxkbmapArguments(const Keymap& keymap)
{
    return "-layout '" + keymap.layout + "' -variant '" + keymap.variant + "'";
}

class X11TextField : public testing::Test {
protected:
    static constexpr int hostX = 100;
    static constexpr int hostY = 80;

    static void SetUpTestSuite()
    {
        if (!x11test::hasDisplay())
            return;
        // A server started without -noreset (xvfb-run's way) resets, keymap included, when its
        // last client leaves, which setxkbmap is when no other connection is open: one stays
        // open for the suite.
        keeper = xcb_connect(nullptr, nullptr);
        savedKeymap = new std::string(setxkbmapArguments(currentKeymap()));
        keymapLoaded = run("setxkbmap -layout us,tr -variant intl, -option ''");
    }
    static void TearDownTestSuite()
    {
        if (savedKeymap)
            run("setxkbmap " + *savedKeymap + " -option ''");
        delete savedKeymap;
        savedKeymap = nullptr;
        if (keeper)
            xcb_disconnect(keeper);
        keeper = nullptr;
    }

    void SetUp() override
    {
        X11TEST_REQUIRE_DISPLAY();
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(keymapLoaded) << "setxkbmap (x11-xkb-utils) could not load the test keymap";
        const Keymap loaded = currentKeymap();
        ASSERT_EQ(loaded.layout, "us,tr") << "the server still has the test keymap";
        ASSERT_EQ(loaded.variant, "intl,");
        // This xdotool types letters beyond Latin-1 as Unicode keysyms and looks for them in the
        // first group and its first two levels only; missing, it maps them for a moment, which a client reading its events
        // later cannot follow. They get keys of their own for the tests' length.
        for (std::uint32_t keysym : {0x100011Fu, 0xFCu, 0x100015Fu})   // ğ, ü, ş
            ASSERT_NE(host.strokeFor(keysym).keycode, 0);
        setNumLock();
        hostWindow = host.createWindow(hostX, hostY, 320, 220);
        ASSERT_NE(hostWindow, 0u);
        frame = new CFrame(CRect(0, 0, 320, 220), reinterpret_cast<void*>(std::uintptr_t(hostWindow)), nullptr);
        first = new CTextEdit(CRect(20, 30, 220, 50), &listener, 1, "");
        second = new CTextEdit(CRect(20, 70, 220, 90), &listener, 2, "");
        for (CTextEdit* edit : {first, second}) {
            edit->setFont(kNormalFont);
            edit->setBackColor(CColor{255, 255, 255, 255});
            edit->setFontColor(CColor{0, 0, 0, 255});
            frame->addView(edit);
        }
        ASSERT_NE(viewWindow(), 0u);
        ASSERT_TRUE(pumpUntil([&] { return host.isViewable(viewWindow()); }));
    }

    void TearDown() override
    {
        if (frame)
            frame->forget();
        if (hostWindow)
            host.destroyWindow(hostWindow);
    }

    void setNumLock()
    {
        xcb_connection_t* c = host.connection();
        xcb_xkb_use_extension_reply_t* use =
            xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
        std::free(use);
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_2, XCB_MOD_MASK_2, 0, 0, 0, 0, 0);
        host.sync();
    }

    xcb_window_t viewWindow() const
    {
        return platform::x11::windowOf(static_cast<platform::objc::Object*>(frame->getNativeView()));
    }
    // The text field window: the view window's child that has the input focus; 0 for none.
    xcb_window_t fieldWindow()
    {
        const xcb_window_t focus = host.inputFocus();
        for (xcb_window_t child : host.children(viewWindow()))
            if (child == focus && host.isViewable(child))
                return child;
        return 0;
    }

    bool pumpUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(10000))
    {
        return x11test::pumpFramesUntil(host, {frame}, done, limit);
    }

    // Opens editing of edit by a click and waits for its field window to take the focus.
    void edit(CTextEdit* edit)
    {
        const CRect& r = edit->getViewSize();
        host.click(1, hostX + int(r.left) + 5, hostY + int(r.top) + 5);
        ASSERT_TRUE(pumpUntil([&] { return edit->getTextField() && fieldWindow(); })) << "a field window has the focus";
    }

    // Runs the xdotool arguments on a thread of their own while the main thread pumps; true
    // when each succeeded.
    bool xdotool(const std::vector<std::string>& commands)
    {
        std::atomic<bool> done{false};
        bool ok = true;
        std::thread user([&] {
            for (const std::string& arguments : commands)
                ok = run("xdotool " + arguments) && ok;
            done = true;
        });
        pumpUntil([&] { return done.load(); }, milliseconds(30000));
        user.join();
        pumpUntil([] { return false; }, milliseconds(100));   // what the last keys did
        return ok;
    }

    static std::string* savedKeymap;
    static bool keymapLoaded;
    static xcb_connection_t* keeper;
    TestDisplay host;
    xcb_window_t hostWindow = 0;
    CFrame* frame = nullptr;
    CTextEdit* first = nullptr;
    CTextEdit* second = nullptr;
    EditListener listener;
};

std::string* X11TextField::savedKeymap = nullptr;
bool X11TextField::keymapLoaded = false;
xcb_connection_t* X11TextField::keeper = nullptr;

} // namespace

TEST_F(X11TextField, TypedTextEndsByItsKeys)
{
    struct Case {
        const char* name;
        std::vector<std::string> keys;   // xdotool arguments
        const char* text;
        bool returnPressed;
    };
    const Case cases[] = {
        {"UTF-8 typing and Return", {"type --delay 15 'Maksum ğüş 42'", "key Return"}, "Maksum ğüş 42", true},
        {"Escape ends without Return", {"type --delay 15 abc", "key Escape"}, "abc", false},
        {"a dead key", {"key dead_acute e", "key Return"}, "é", true},
        {"Backspace after ş takes its two bytes", {"type --delay 15 aş", "key BackSpace", "key Return"}, "a", true},
        {"Left, Shift-Home and typing replace the selection",
         {"type --delay 15 abcd", "key Left shift+Home", "type x", "key End", "type y", "key Return"}, "xdy", true},
        {"Delete by character", {"type --delay 15 üx", "key Home Delete", "key Return"}, "x", true},
        // AltGr is level 3 (Mod5) of the intl layout: AltGr+q is ä, AltGr+s ß.
        {"AltGr chooses the third level",
         {"keydown ISO_Level3_Shift", "key q s", "keyup ISO_Level3_Shift", "key Return"}, "äß", true},
        // The keypad's keys by their names without NumLock; NumLock is on, so they type digits
        // and the point.
        {"the keypad with NumLock types digits and the point",
         {"key KP_End KP_Down KP_Delete KP_Next", "key KP_Enter"}, "12.3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first->setText("");
        listener.told.clear();
        edit(first);
        ASSERT_TRUE(xdotool(c.keys));
        ASSERT_TRUE(pumpUntil([&] { return !first->getTextField(); })) << "the field closes";
        EXPECT_EQ(std::string(first->getText()), c.text);
        EXPECT_EQ(first->isReturnPressed(), c.returnPressed);
        ASSERT_EQ(listener.told.size(), 1u);
        EXPECT_EQ(listener.told[0].text, c.text);
        EXPECT_TRUE(pumpUntil([&] { return host.inputFocus() == viewWindow(); })) << "the focus comes back to the view";
        EXPECT_TRUE(host.children(viewWindow()).empty()) << "the field window is gone";
    }
}

TEST_F(X11TextField, ThreeHundredTypedBytesComeBackAsAtMost255OnACharacterBoundary)
{
    edit(first);
    ASSERT_TRUE(xdotool({"type --delay 4 '" + [] {
        std::string s;
        for (int i = 0; i < 150; ++i)
            s += "ş";
        return s;
    }() + "'", "key Return"}));
    ASSERT_TRUE(pumpUntil([&] { return !first->getTextField(); }));
    const std::string text = first->getText();
    EXPECT_LE(text.size(), 255u);
    EXPECT_GE(text.size(), 250u);
    EXPECT_TRUE(platform::draw::isValidUtf8(text.c_str()));
}

TEST_F(X11TextField, TabMovesToTheNextTextEditAndACopyPastesThere)
{
    edit(first);
    ASSERT_TRUE(xdotool({"type --delay 15 'copy me'", "key ctrl+a ctrl+c Tab"}));
    ASSERT_TRUE(pumpUntil([&] { return second->getTextField() && fieldWindow(); })) << "Tab opens the next edit";
    EXPECT_EQ(first->getTextField(), nullptr);
    EXPECT_EQ(std::string(first->getText()), "copy me");
    EXPECT_EQ(frame->getFocusView(), second);
    ASSERT_TRUE(xdotool({"key ctrl+v", "type ' too'", "key Return"}));
    ASSERT_TRUE(pumpUntil([&] { return !second->getTextField(); }));
    EXPECT_EQ(std::string(second->getText()), "copy me too");
}

TEST_F(X11TextField, AMiddleClickPastesTheSelectionAndAClickElsewhereEndsEditing)
{
    edit(first);
    ASSERT_TRUE(xdotool({"type --delay 15 'pick this'", "key ctrl+a"}));
    host.click(1, hostX + 250, hostY + 150);   // in the frame, off both edits
    ASSERT_TRUE(pumpUntil([&] { return !first->getTextField(); })) << "a click elsewhere ends editing";
    EXPECT_EQ(std::string(first->getText()), "pick this");
    edit(second);
    host.click(2, hostX + 100, hostY + 80);
    ASSERT_TRUE(xdotool({"key Return"}));
    ASSERT_TRUE(pumpUntil([&] { return !second->getTextField(); }));
    EXPECT_EQ(std::string(second->getText()), "pick this");
}

TEST_F(X11TextField, TheFieldShowsTheTextInTheEditsColours)
{
    first->setBackColor(CColor{250, 240, 200, 255});
    first->setFontColor(CColor{20, 20, 160, 255});
    edit(first);
    ASSERT_TRUE(xdotool({"type --delay 15 WWWW"}));
    const xcb_window_t field = fieldWindow();
    ASSERT_NE(field, 0u);
    const auto picture = rdx::vsthost::windowImage(host.connection(), field);
    ASSERT_TRUE(picture);
    long background = 0;
    long ink = 0;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            const auto p = picture->pixel(x, y);
            background += p.red == 250 && p.green == 240 && p.blue == 200;
            ink += p.blue > 120 && p.red < 80;
        }
    EXPECT_GT(background, picture->width() * picture->height() / 2);
    EXPECT_GT(ink, 20) << "the typed letters in the font colour";
    ASSERT_TRUE(xdotool({"key Escape"}));
}
