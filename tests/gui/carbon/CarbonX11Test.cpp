// A Carbon window of the stand-in shown on the X server with a toolkit frame in it: what the
// frame draws appears in the X window, XTest clicks and keys reach the frame's views through the
// window's Carbon events, an option menu pops up as an X menu window chosen by a second thread,
// and theme cursors show over the window.

#include "TestDisplay.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "CView.h"
#include "EditorWindow.h"
#include "ImageSurface.h"

#include "CarbonTest.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace GUI;
using std::chrono::milliseconds;
using x11test::TestDisplay;

// Paints itself in one colour and records the presses and keys that reach it.
class Probe : public CView {
public:
    Probe(const CRect& size, CColor colour) : CView(size), colour_(colour) { setWantsFocus(true); }
    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour_);
        context->drawRect(getViewSize(), kDrawFilled);
    }
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        downs.push_back({where, buttons});
        return kMouseHandled;
    }
    long onKeyDown(VstKeyCode& key) override
    {
        keys.push_back(key);
        return 1;
    }
    void setColour(CColor colour) { colour_ = colour; }
    std::vector<std::pair<CPoint, long>> downs;
    std::vector<VstKeyCode> keys;

private:
    CColor colour_;
};

struct Listener : CControlListener {
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

// The window's content at (120, 90) on the screen, 300 x 200; the frame at (10, 20) of it,
// 200 x 120, with a red probe (0, 0, 100, 60) and a blue one (100, 0, 200, 60).
class CarbonX11 : public ::testing::Test {
protected:
    static constexpr int left = 120;
    static constexpr int top = 90;

    void SetUp() override
    {
        X11TEST_REQUIRE_DISPLAY();
        ASSERT_TRUE(host.ok());
        CarbonResetRecords();
        window = CarbonNewWindow(kWindowCompositingAttribute, left, top, 300, 200, "CarbonX11");
        frame = new CFrame(CRect(10, 20, 210, 140), window, nullptr);
        red = new Probe(CRect(0, 0, 100, 60), CColor{255, 0, 0, 255});
        blue = new Probe(CRect(100, 0, 200, 60), CColor{0, 0, 255, 255});
        frame->addView(red);
        frame->addView(blue);
        ASSERT_TRUE(CarbonShowWindow(window));
        xid = CarbonWindowXid(window);
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(turnUntil([&] { return host.isViewable(xid); }));
    }
    void TearDown() override
    {
        if (frame)
            frame->forget();
        if (window)
            CarbonDisposeWindow(window);
        CarbonResetRecords();
    }
    // Turns the host's event loop in 10 ms steps until done answers true or limit passed.
    bool turnUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(10000))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            RunCurrentEventLoop(0.010);
            if (done())
                return true;
        }
        return false;
    }
    // The X window's pixel at (x, y) of the content, as the server shows it (0xRRGGBB).
    uint32_t shownPixel(int x, int y)
    {
        auto picture = rdx::vsthost::windowImage(host.connection(), xid);
        if (!picture || x >= picture->width() || y >= picture->height())
            return 0xdeadbeef;
        const auto p = picture->pixel(x, y);
        return (uint32_t(p.red) << 16) | (uint32_t(p.green) << 8) | p.blue;
    }
    // Frame point (h, v) on the screen.
    int rootX(long h) const { return left + 10 + int(h); }
    int rootY(long v) const { return top + 20 + int(v); }

    TestDisplay host;
    WindowRef window = nullptr;
    CFrame* frame = nullptr;
    Probe* red = nullptr;
    Probe* blue = nullptr;
    uint32_t xid = 0;
};

TEST_F(CarbonX11, TheWindowShowsWhatTheFrameDrawsWithItsTitleAndPlace)
{
    ASSERT_TRUE(turnUntil([&] { return shownPixel(10 + 50, 20 + 30) == 0xff0000; }));
    EXPECT_EQ(shownPixel(10 + 150, 20 + 30), 0x0000ffu);
    EXPECT_EQ(shownPixel(5, 5), 0xffffffu);           // outside the frame: the port's white
    EXPECT_EQ(shownPixel(10 + 50, 20 + 90), 0xffffffu);  // the frame, where no view draws

    xcb_connection_t* c = host.connection();
    xcb_get_property_reply_t* name =
        xcb_get_property_reply(c, xcb_get_property(c, 0, xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(xcb_get_property_value(name)), xcb_get_property_value_length(name)),
              "CarbonX11");
    std::free(name);
    xcb_translate_coordinates_reply_t* place =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xid, host.root(), 0, 0), nullptr);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->dst_x, left);
    EXPECT_EQ(place->dst_y, top);
    std::free(place);

    // A redraw the frame asks for reaches the display on the next turns.
    red->setColour(CColor{0, 255, 0, 255});
    red->invalid();
    EXPECT_TRUE(turnUntil([&] { return shownPixel(10 + 50, 20 + 30) == 0x00ff00; }));
}

TEST_F(CarbonX11, ClicksAndKeysReachTheFramesViews)
{
    host.click(1, rootX(30), rootY(25));
    ASSERT_TRUE(turnUntil([&] { return !red->downs.empty(); }));
    EXPECT_EQ(red->downs[0].first.h, 30);
    EXPECT_EQ(red->downs[0].first.v, 25);
    EXPECT_TRUE(red->downs[0].second & kButtonLeft);
    // The click gave the frame the keyboard focus (and the press cleared the frame's focus
    // view): Tab's text input goes on, its raw key moves the focus to the first view, which then
    // gets the typed keys.
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    EXPECT_NE(focus, nullptr);
    host.typeKeysym(XKB_KEY_Tab);
    host.typeKeysym(XKB_KEY_a);
    host.typeKeysym(XKB_KEY_Escape);
    ASSERT_TRUE(turnUntil([&] { return red->keys.size() >= 2; }));
    EXPECT_EQ(frame->getFocusView(), red);
    EXPECT_TRUE(blue->keys.empty());
    const std::vector<VstKeyCode>& keys = red->keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].character, 'a');
    EXPECT_EQ(keys[0].virt, 0);
    EXPECT_EQ(keys[1].virt, 6);   // escape
    EXPECT_EQ(keys[1].character, 0);

    // A right click with Control held (the command key) on the blue probe.
    const std::uint8_t control = host.strokeFor(XKB_KEY_Control_L).keycode;
    host.key(control, true);
    host.click(3, rootX(150), rootY(10));
    host.key(control, false);
    ASSERT_TRUE(turnUntil([&] { return !blue->downs.empty(); }));
    EXPECT_EQ(blue->downs[0].first.h, 150);
    EXPECT_TRUE(blue->downs[0].second & kButtonRight);
    EXPECT_TRUE(blue->downs[0].second & kModifierCommand);
}

TEST_F(CarbonX11, AnOptionMenuPopsUpAsAMenuWindow)
{
    Listener listener;
    auto* menu = new COptionMenu(CRect(20, 70, 140, 90), &listener, 7);
    for (const char* title : {"Alpha", "Beta", "Gamma"})
        menu->addEntry(title);
    frame->addView(menu);
    std::atomic<bool> done{false};
    std::thread user([&] {
        TestDisplay d;
        if (d.ok()) {
            d.click(1, rootX(80), rootY(80));
            const auto menus = d.waitForMenuWindows(1);
            if (menus.size() == 1) {
                // Three rows of equal height: the middle of the second.
                const auto& m = menus[0];
                d.moveTo(m.x + m.width / 2, m.y + m.height / 2);
                d.sync();
                std::this_thread::sleep_for(milliseconds(100));
                d.click(1, m.x + m.width / 2, m.y + m.height / 2);
            } else {
                ADD_FAILURE() << "no menu window";
            }
        }
        done = true;
    });
    EXPECT_TRUE(turnUntil([&] { return done.load() && !listener.values.empty(); }));
    user.join();
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_EQ(listener.values[0], 1.0f);
    EXPECT_EQ(CarbonPopUpCount(), 1);
    EXPECT_TRUE(host.menuWindows().empty());
}

TEST_F(CarbonX11, ThemeCursorsShowOverTheWindow)
{
    host.moveTo(rootX(50), rootY(100));
    host.sync();
    ASSERT_TRUE(turnUntil([] { return true; }));
    const std::vector<std::uint32_t> arrow = host.cursorPixels();
    ASSERT_FALSE(arrow.empty());
    for (CCursorType type : {kCursorResizeHorizontal, kCursorResizeVertical, kCursorResizeAll, kCursorCopy, kCursorNotAllowed, kCursorHand}) {
        SCOPED_TRACE(testing::Message() << "cursor " << int(type));
        frame->setCursor(type);
        EXPECT_TRUE(turnUntil([&] { return host.cursorPixels() != arrow; }));
        frame->setCursor(kCursorDefault);
        EXPECT_TRUE(turnUntil([&] { return host.cursorPixels() == arrow; }));
    }
}

TEST_F(CarbonX11, DisposingTheWindowTakesItOffTheDisplay)
{
    frame->forget();
    frame = nullptr;
    CarbonDisposeWindow(window);
    window = nullptr;
    EXPECT_EQ(CarbonDisplayFd(), -1);
    EXPECT_TRUE(x11test::pollUntil([&] { return host.size(xid) == std::make_pair(0, 0); }, milliseconds(5000)));
}

} // namespace
