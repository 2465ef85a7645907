// Toolkit frames shown in X windows of a test host on a real (virtual) X server: XTest input from
// the host's own connection reaches the frame as the GUI layer's buttons, wheel axes and key
// records; the window's pixels equal a full render of the frame after input, exposure and
// scrolling; editors open and close, side by side, after their host window has gone, in a
// depth-32 window, and without any display.

#include "FramePump.h"
#include "TestDisplay.h"

#include "EditorWindow.h"
#include "FramePng.h"
#include "NativeSupport.h"
#include "TestViews.h"
#include "SystemWindow.h"
#include "CTooltipSupport.h"
#include "NativeRunLoop.h"
#include "ToolkitGlobals.h"
#include "X11Windows.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "ImageSurface.h"
#include "MouseEvents.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace GUI;
using x11test::TestDisplay;

namespace {

// A probe frame in an X window whose views take the mouse too.
struct LoggingFrame : NativeProbeFrame {
    // The constructor's parent window id travels through the frame's void* parent argument,
    // widened through uintptr_t, the same way the tests build plain CFrames from an X window.
    LoggingFrame(const CRect& size, xcb_window_t parent)
        : NativeProbeFrame(size, reinterpret_cast<void*>(std::uintptr_t(parent)))
    {
        setBackgroundColor(CColor{20, 40, 90, 255});
        passToViews = true;
        // With keyResult at 1, KeysBecomeKeyRecords expects typed keys to stay with the frame;
        // UntakenKeysGoToTheHost sets it to -1 so that they are passed on to the host window
        // instead.
        keyResult = 1;
    }
    // Key downs only (the probe keeps downs and ups).
    std::size_t keyDowns() const
    {
        // The log holds every event as a string, and only entries exactly equal to "keyDown" are
        // counted, so key ups and mouse entries never add to the result.
        return std::size_t(std::count(log.begin(), log.end(), std::string("keyDown")));
    }
};

// Horizontal stripes that move down with shift, as scrolled content does.
struct Stripes : CView {
    // The stripes are drawn straight into the frame's render, so a scroll test can compare the
    // window's copied pixels with a fresh full render of the moved pattern.
    explicit Stripes(const CRect& size) : CView(size) {}
    void draw(CDrawContext* context) override
    {
        for (long y = size_.top; y < size_.bottom; ++y) {
            // The extra +24 keeps a negative remainder in range: with shift 10 and y five pixels
            // below the top, (5 - 10) % 24 is -5, and (-5 + 24) % 24 gives band 19, which is blue.
            const long band = ((y - size_.top - shift) % 24 + 24) % 24;
            // Each 24-pixel period is eight red rows (bands 0 to 7), then eight green (8 to 15),
            // then eight blue (16 to 23), drawn one filled row at a time.
            context->setFillColor(band < 8 ? CColor{200, 30, 30, 255} : band < 16 ? CColor{30, 200, 30, 255}
                                                                                     : CColor{30, 30, 200, 255});
            context->drawRect(CRect(size_.left, y, size_.right, y + 1), kDrawFilled);
        }
        // The view marks itself clean once every row of its rect has been filled.
        setDirty(false);
    }
    long shift = 0;
};

// Every test pumps the frames it opened through the host's TestDisplay connection, and TearDown
// expects that closing them all leaves the toolkit without an X connection.
class X11Window : public testing::Test {
protected:
    // The host window lies at (100, 80) on the root; frames are made at its top left.
    static constexpr int hostX = 100;
    static constexpr int hostY = 80;

    void SetUp() override
    {
        // Without a reachable X server the test stops here, before any window is made.
        X11TEST_REQUIRE_DISPLAY();
        // host.error() is streamed into the failure message to show why the test display's
        // connection failed.
        ASSERT_TRUE(host.ok()) << "connection error " << host.error();
        hostWindow = host.createWindow(hostX, hostY, 320, 220);
        ASSERT_NE(hostWindow, 0u);
        // The point (5, 5) lies outside the host window at (100, 80), so each test moves the
        // pointer in from a known place off the frame.
        host.moveTo(5, 5);   // away from every window
    }

    void TearDown() override
    {
        // The fixture closes whatever frames a test left open before the host window goes, so no
        // frame outlives its parent.
        for (CFrame* frame : frames)
            frame->forget();
        frames.clear();
        if (hostWindow)
            host.destroyWindow(hostWindow);
        // This only holds when every frame the toolkit made went through open and was forgotten
        // here or by close.
        EXPECT_FALSE(platform::x11::isConnected()) << "the last window closes the connection";
    }

    // Frame must be constructible from a rect and a parent xcb_window_t, as LoggingFrame is, and
    // it is recorded in frames so pump and TearDown reach it.
    template <class Frame>
    Frame* open(xcb_window_t parent, long width = 240, long height = 160)
    {
        auto* frame = new Frame(CRect(0, 0, width, height), parent);
        frames.push_back(frame);
        // The plug-in maps its window on its own connection: input sent before the server has
        // done so would go to the host's window.
        if (const xcb_window_t child = childOf(frame)) {
            EXPECT_TRUE(pumpUntil([&] { return host.isViewable(child); }));
        }
        return frame;
    }
    void close(CFrame* frame)
    {
        // Removing the frame from the list before forget keeps later pumps and TearDown from
        // touching it again.
        frames.erase(std::find(frames.begin(), frames.end(), frame));
        frame->forget();
    }

    // The editor's idle: events in, dirty views redrawn, the result on screen.
    void pump() { x11test::pumpFrames(frames); }
    // The done condition is checked while every open frame is pumped, giving up after limit, which
    // is three seconds unless a test gives another.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
    {
        return x11test::pumpFramesUntil(host, frames, done, limit);
    }
    void pumpFor(std::chrono::milliseconds time)
    {
        // The condition is never true, so this pumps every frame for the whole given time.
        pumpUntil([] { return false; }, time);
    }

    xcb_window_t childOf(CFrame* frame)
    {
        // The X window id behind the frame's native view; open treats 0 as no window.
        return platform::x11::windowOf(static_cast<platform::objc::Object*>(frame->getNativeView()));
    }
    // One pass of a host's idle for a frame with tooltips.
    void idleForTooltip(CFrame* frame)
    {
        // These are the same steps as the editor idle in TheEditorsIdleTurnsTheBackEnd, and the 10
        // ms sleep paces the polling loops.
        runNativeEventLoop();
        frame->idle();
        presentNativeViews();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Rests the pointer at root point (x, y) until a tooltip window shows (5 s at most): its X
    // window once viewable, else 0.
    xcb_window_t restForTooltip(CFrame* frame, int x, int y)
    {
        host.moveTo(x, y);
        const auto rested = std::chrono::steady_clock::now();
        // The loop stops at the first tooltip window or after five seconds, whichever comes first.
        while (platform::x11::tooltipWindows().empty() && std::chrono::steady_clock::now() < rested + std::chrono::seconds(5))
            idleForTooltip(frame);
        // Both no tooltip and more than one tooltip count as failure, so callers get 0.
        if (platform::x11::tooltipWindows().size() != 1)
            return 0;
        const xcb_window_t tip = platform::x11::tooltipWindows()[0];
        // The toolkit lists the tooltip before the server has mapped it, so the wait lets geometry
        // and attribute queries see a shown window.
        pumpUntil([&] { return host.isViewable(tip); });
        return tip;
    }

    // Frames sit at the host window's top left, so frame point (20, 30) is root point (120, 110).
    int rootX(long h) const { return hostX + int(h); }
    int rootY(long v) const { return hostY + int(v); }

    // How many pixels of the frame's window differ from a full render of the frame (in RGB: the
    // window of a depth-32 host shows no alpha); -1 when the sizes differ.
    long differences(CFrame* frame)
    {
        // The rendered picture and the window's shown pixels must have equal sizes, or the result
        // is -1 and showsFrame keeps waiting.
        const auto picture = rdx::renderFrame(frame);
        const auto shown = rdx::vsthost::windowImage(host.connection(), childOf(frame));
        if (!picture || !shown || shown->width() != picture->width() || shown->height() != picture->height())
            return -1;
        long count = 0;
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x) {
                const platform::draw::Pixel a = picture->pixel(x, y);
                const platform::draw::Pixel b = shown->pixel(x, y);
                // Each pixel adds one when any of its red, green or blue channels differ; alpha is
                // ignored.
                count += a.red != b.red || a.green != b.green || a.blue != b.blue;
            }
        return count;
    }
    bool showsFrame(CFrame* frame)
    {
        // The window's content lags behind the frame, so the comparison is repeated until it is
        // exact or three seconds pass.
        return pumpUntil([&] { return differences(frame) == 0; });
    }

    TestDisplay host;
    xcb_window_t hostWindow = 0;
    std::vector<CFrame*> frames;
};

TEST_F(X11Window, ButtonsReachTheFrameAsTheirButtonWords)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    ASSERT_NE(childOf(frame), 0u);
    // A first exact match shows that the frame has drawn, so the clicks that follow land on a
    // window that is ready.
    ASSERT_TRUE(pumpUntil([&] { return differences(frame) == 0; }));

    struct Case {
        const char* name;
        int xButton;
        std::uint32_t modifier;   // keysym held during the clicks, or 0
        int clicks;
        long h, v;
        std::vector<std::string> downs;
    };
    // The expected words add up flags: left 2, middle 4, right 8, X buttons 8 and 9 give 256 and
    // 512, Shift adds 16, Ctrl 32, Alt 64, and a second click adds 1024, so a shift double click
    // is 2 + 16 + 1024 = 1042.
    const Case cases[] = {
        {"left", 1, 0, 1, 20, 30, {"down 20,30 b2"}},
        {"right", 3, 0, 1, 40, 30, {"down 40,30 b8"}},
        {"middle", 2, 0, 1, 60, 30, {"down 60,30 b4"}},
        {"fourth", 8, 0, 1, 80, 30, {"down 80,30 b256"}},
        {"fifth", 9, 0, 1, 100, 30, {"down 100,30 b512"}},
        {"shift double click", 1, XKB_KEY_Shift_L, 2, 120, 50, {"down 120,50 b18", "down 120,50 b1042"}},
        {"ctrl click", 1, XKB_KEY_Control_L, 1, 140, 70, {"down 140,70 b34"}},
        {"alt click", 1, XKB_KEY_Alt_L, 1, 160, 70, {"down 160,70 b66"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->log.clear();
        // A keysym of 0 gives an empty KeyStroke with keycode 0, which means no modifier is held.
        const x11test::KeyStroke modifier = c.modifier ? host.strokeFor(c.modifier) : x11test::KeyStroke{};
        if (modifier.keycode)
            host.key(modifier.keycode, true);
        for (int i = 0; i < c.clicks; ++i)
            host.click(c.xButton, rootX(c.h), rootY(c.v));
        if (modifier.keycode)
            host.key(modifier.keycode, false);
        // Downs are logged before their ups, so once the up count equals the clicks, the down list
        // is complete.
        EXPECT_TRUE(pumpUntil([&] { return frame->entries("up").size() == std::size_t(c.clicks); }));
        EXPECT_EQ(frame->entries("down"), c.downs);
    }
}

TEST_F(X11Window, WheelButtonsScrollOneStepOnTheirAxis)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    host.moveTo(rootX(50), rootY(40));
    // X buttons 4 and 5 are the vertical wheel, giving axis 1 with +1 and -1, and 6 and 7 the
    // horizontal wheel, giving axis 0; b0 means no button held.
    for (int xButton : {4, 5, 6, 7}) {
        host.button(xButton, true);
        host.button(xButton, false);
    }
    ASSERT_TRUE(pumpUntil([&] { return frame->entries("wheel").size() == 4; }));
    const std::vector<std::string> expected = {"wheel 50,40 axis 1 1 b0", "wheel 50,40 axis 1 -1 b0",
                                               "wheel 50,40 axis 0 1 b0", "wheel 50,40 axis 0 -1 b0"};
    EXPECT_EQ(frame->entries("wheel"), expected);
    EXPECT_TRUE(frame->entries("down").empty()) << "wheel buttons are no clicks";
}

TEST_F(X11Window, MovesDragsAndLeaving)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    host.moveTo(rootX(30), rootY(30));
    ASSERT_TRUE(pumpUntil([&] { return !frame->entries("moved").empty(); }));
    EXPECT_EQ(frame->entries("moved").back(), "moved 30,30 b0");

    // Moving with button 3 held must give moved entries that carry b8, the right-button flag.
    host.button(3, true);
    host.moveTo(rootX(60), rootY(40));
    host.button(3, false);
    ASSERT_TRUE(pumpUntil([&] { return !frame->entries("up").empty(); }));
    EXPECT_EQ(frame->entries("moved").back(), "moved 60,40 b8") << "a right drag";

    // Root x 380 is inside the 320-wide host window but past the 240-wide frame, so only leaving
    // the frame is reported.
    host.moveTo(rootX(280), rootY(40));   // in the host window, off the frame
    ASSERT_TRUE(pumpUntil([&] { return !frame->entries("exited").empty(); }));
    EXPECT_EQ(frame->entries("exited").back(), "exited 280,40 b0");
}

TEST_F(X11Window, KeysBecomeKeyRecords)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    host.click(1, rootX(20), rootY(20));
    ASSERT_TRUE(pumpUntil([&] { return host.inputFocus() == childOf(frame); })) << "a click takes the focus";

    // NumLock on: the keypad's digits come without Shift.
    host.typeKeysym(XKB_KEY_Num_Lock);

    struct Case {
        std::uint32_t keysym;
        bool shift;   // hold Shift (the keysym's level needs it)
        std::int64_t character;
        int virt;
        int modifier;
    };
    // The character, virt and modifier columns are the values the frame's key records must carry
    // for each keysym; only the A case holds Shift, and it expects modifier 1.
    const Case cases[] = {
        {XKB_KEY_a, false, 'a', 0, 0},      {XKB_KEY_A, true, 'A', 0, 1},
        {XKB_KEY_Left, false, 0, 11, 0},    {XKB_KEY_KP_5, false, 0, 29, 0},
        {XKB_KEY_BackSpace, false, 0, 1, 0}, {XKB_KEY_F13, false, 0xF710, 0, 0},
    };
    const x11test::KeyStroke shift = host.strokeFor(XKB_KEY_Shift_L);
    std::vector<std::uint8_t> typed;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keysym 0x" << std::hex << c.keysym);
        frame->keys.clear();
        frame->log.clear();
        const x11test::KeyStroke stroke = host.strokeFor(c.keysym);
        ASSERT_NE(stroke.keycode, 0);
        // The keycodes are kept so the final check can prove none of them reached the host window.
        typed.push_back(stroke.keycode);
        if (c.shift)
            host.key(shift.keycode, true);
        host.key(stroke.keycode, true);
        host.key(stroke.keycode, false);
        if (c.shift)
            host.key(shift.keycode, false);
        ASSERT_TRUE(pumpUntil([&] { return frame->keys.size() == 2; })) << "the key's down and up";
        // Pressing Shift sends a key down of its own, so this check also shows that modifier keys
        // are not recorded as key downs.
        ASSERT_EQ(frame->keyDowns(), 1u) << "one key down, no modifier key of its own";
        EXPECT_EQ(frame->keys[0].character, c.character);
        EXPECT_EQ(int(frame->keys[0].virt), c.virt);
        EXPECT_EQ(int(frame->keys[0].modifier), c.modifier);
    }
    // A second Num_Lock toggles it back off before the check of what the host received.
    host.typeKeysym(XKB_KEY_Num_Lock);
    pumpFor(std::chrono::milliseconds(20));
    // takeKeys returns the key events the host window got; any keycode in typed there means a
    // taken key leaked.
    for (const TestDisplay::ReceivedKey& key : host.takeKeys(hostWindow))
        EXPECT_EQ(std::count(typed.begin(), typed.end(), key.keycode), 0)
            << "taken keys stay with the frame (only modifier keys go on): " << int(key.keycode);
}

TEST_F(X11Window, UntakenKeysGoToTheHostAndAnUntakenTabHandsItTheFocus)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    // With -1 the frame declines every key, which the rest of this test expects to be passed on to
    // the host.
    frame->keyResult = -1;
    host.click(1, rootX(20), rootY(20));
    ASSERT_TRUE(pumpUntil([&] { return host.inputFocus() == childOf(frame); }));
    // Keys the host got before this point are drained, so received starts empty.
    host.takeKeys(hostWindow);

    const x11test::KeyStroke a = host.strokeFor(XKB_KEY_a);
    host.typeKeysym(XKB_KEY_a);
    std::vector<TestDisplay::ReceivedKey> received;
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& key : host.takeKeys(hostWindow))
            received.push_back(key);
        return !received.empty();
    }));
    EXPECT_EQ(received[0].keycode, a.keycode);
    // The sent flag marks an event delivered by a client rather than by the server's own input,
    // here the plug-in passing the key on.
    EXPECT_TRUE(received[0].sent) << "sent on by the plug-in";
    EXPECT_EQ(host.inputFocus(), childOf(frame));

    host.typeKeysym(XKB_KEY_Tab);
    // Tab is declined like any other key, and the focus is expected to move to the host window.
    EXPECT_TRUE(pumpUntil([&] { return host.inputFocus() == hostWindow; }));
}

TEST_F(X11Window, WindowShowsTheFrameAfterInputExposureAndScrolling)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    auto* toggle = new Toggle(CRect(10, 10, 70, 50));
    auto* stripes = new Stripes(CRect(100, 20, 220, 140));
    frame->addView(toggle);
    frame->addView(stripes);
    ASSERT_TRUE(showsFrame(frame)) << "first display";

    host.click(1, rootX(30), rootY(30));
    ASSERT_TRUE(pumpUntil([&] { return toggle->on; }));
    EXPECT_TRUE(showsFrame(frame)) << "after a click";

    // Another window covers most of the frame, then goes: the exposed part comes from the
    // view's surface, with no redraw of the frame.
    const xcb_window_t cover = host.createWindow(hostX + 20, hostY + 15, 200, 120);
    pumpFor(std::chrono::milliseconds(50));
    host.destroyWindow(cover);
    EXPECT_TRUE(showsFrame(frame)) << "after covering and uncovering";

    // The pattern is moved by 10 and the same 10 pixels are scrolled, so the window only matches a
    // full render if the scrolled copy and the newly exposed rows are both right.
    stripes->shift += 10;
    frame->scrollRect(stripes->getViewSize(), CPoint(0, 10));
    EXPECT_TRUE(showsFrame(frame)) << "after a scroll";
}

TEST_F(X11Window, TheEditorsIdleTurnsTheBackEnd)
{
    // What the editor base's idle does: events and timers, the frame's redraw, the result shown.
    auto* frame = open<LoggingFrame>(hostWindow);
    auto* toggle = new Toggle(CRect(10, 10, 70, 50));
    frame->addView(toggle);
    host.click(1, rootX(30), rootY(30));
    // Both loops below share one three-second deadline.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    const auto idle = [&] {
        runNativeEventLoop();
        frame->idle();
        presentNativeViews();
        host.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    while (!toggle->on && std::chrono::steady_clock::now() < end)
        idle();
    EXPECT_TRUE(toggle->on) << "the click came in";
    // This second phase keeps idling until the shown pixels catch up with the toggled state.
    while (differences(frame) != 0 && std::chrono::steady_clock::now() < end)
        idle();
    EXPECT_EQ(differences(frame), 0) << "and its result is shown";
}

// A view with a tooltip rested on: the tooltip's X window appears centred 4 pixels under it
// after the delay (never before 1 s, within 5 s), an override-redirect window that takes no
// input; moving off fades it and its window goes.
TEST_F(X11Window, TooltipWindowUnderARestingPointer)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    auto* knob = new CView(CRect(60, 40, 100, 80));
    const char text[] = "Volume";
    // The size includes the string's terminating zero: seven bytes for "Volume".
    knob->setAttribute(kCViewTooltipAttribute, long(sizeof(text)), text);
    frame->addView(knob);
    // The second argument is the delay the test checks below: the tip must not show before 1000
    // ms.
    auto* support = new CTooltipSupport(frame, 1000);
    const auto rested = std::chrono::steady_clock::now();
    const xcb_window_t tip = restForTooltip(frame, rootX(80), rootY(60));
    ASSERT_NE(tip, 0u) << "within 5 s";
    EXPECT_GE(std::chrono::steady_clock::now() - rested, std::chrono::milliseconds(1000)) << "not before the delay";
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(host.connection(), xcb_get_geometry(host.connection(), tip), nullptr);
    ASSERT_NE(geometry, nullptr);
    // The knob spans frame x 60 to 100, so its centre is frame x 80, root rootX(80).
    const double centre = geometry->x + geometry->width / 2.0;
    EXPECT_NEAR(centre, rootX(80), 1.0) << "centred under the knob";
    // The knob's bottom is frame y 80, so the tip's top must be rootY(80) + 4.
    EXPECT_EQ(geometry->y, rootY(80) + 4) << "4 pixels below it";
    // xcb replies are malloc'd by the library and freed by the caller.
    std::free(geometry);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(host.connection(), xcb_get_window_attributes(host.connection(), tip), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_TRUE(attributes->override_redirect);
    std::free(attributes);

    host.moveTo(rootX(200), rootY(150));
    const auto left = std::chrono::steady_clock::now();
    while (!platform::x11::tooltipWindows().empty() && std::chrono::steady_clock::now() < left + std::chrono::seconds(5))
        idleForTooltip(frame);
    EXPECT_TRUE(platform::x11::tooltipWindows().empty()) << "faded and gone";
    // The test display reports a width of 0 once the tip's window no longer exists.
    EXPECT_TRUE(pumpUntil([&] { return host.size(tip).first == 0; })) << "its X window destroyed";
    support->forget();
}

// Near the screen's bottom edge the tooltip would pass it: it shows above its view instead, 4
// pixels over the view's top, still centred.
TEST_F(X11Window, ATooltipThatWouldPassTheScreensBottomShowsAboveItsView)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host.connection())).data;
    // The first screen's height is the bottom edge the tooltip must stay above.
    const int bottom = screen->height_in_pixels;
    const int lowY = bottom - 100;
    const xcb_window_t low = host.createWindow(hostX, lowY, 240, 100);
    ASSERT_NE(low, 0u);
    auto* frame = open<LoggingFrame>(low, 240, 100);
    // In the 100-high window at bottom - 100, the knob's bottom at y 90 ends 10 pixels above the
    // screen's bottom edge.
    auto* knob = new CView(CRect(60, 50, 100, 90));   // 10 pixels above the screen's bottom
    const char text[] = "Volume";
    knob->setAttribute(kCViewTooltipAttribute, long(sizeof(text)), text);
    frame->addView(knob);
    auto* support = new CTooltipSupport(frame, 1000);
    // Root point (hostX + 80, lowY + 70) is the knob's centre, frame point (80, 70).
    const xcb_window_t tip = restForTooltip(frame, hostX + 80, lowY + 70);
    ASSERT_NE(tip, 0u) << "within 5 s";
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(host.connection(), xcb_get_geometry(host.connection(), tip), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_LE(geometry->y + geometry->height, bottom) << "on the screen";
    // The knob's top is at root y lowY + 50, so the tip's bottom edge must be four pixels above
    // it.
    EXPECT_EQ(geometry->y + geometry->height, lowY + 50 - 4) << "4 pixels above the view";
    EXPECT_NEAR(geometry->x + geometry->width / 2.0, hostX + 80, 1.0) << "centred on it";
    std::free(geometry);
    support->forget();
    close(frame);
    host.destroyWindow(low);
}

TEST_F(X11Window, FrameCursorsShowOverTheWindow)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    host.moveTo(rootX(50), rootY(50));
    pump();
    // The pointer already rests over the frame, so this image is the default cursor the loop
    // compares against.
    const std::vector<std::uint32_t> arrow = host.cursorPixels();
    ASSERT_FALSE(arrow.empty());
    for (CCursorType type : {kCursorResizeHorizontal, kCursorResizeVertical, kCursorResizeAll, kCursorCopy,
                             kCursorNotAllowed, kCursorHand}) {
        SCOPED_TRACE(testing::Message() << "cursor " << int(type));
        frame->setCursor(type);
        EXPECT_TRUE(pumpUntil([&] { return host.cursorPixels() != arrow; }));
        frame->setCursor(kCursorDefault);
        // Restoring kCursorDefault must bring back exactly the first image before the next type is
        // tried.
        EXPECT_TRUE(pumpUntil([&] { return host.cursorPixels() == arrow; }));
    }
}

TEST_F(X11Window, HundredOpensAndCloses)
{
    // Each round has only this frame open, so every close must also end the toolkit's X
    // connection.
    for (int i = 0; i < 100; ++i) {
        auto* frame = open<LoggingFrame>(hostWindow);
        ASSERT_NE(childOf(frame), 0u) << "open " << i;
        pump();
        close(frame);
        ASSERT_FALSE(platform::x11::isConnected()) << "close " << i;
    }
    // The server handles the last destruction on the plug-in's connection in its own time.
    EXPECT_TRUE(pumpUntil([&] { return host.children(hostWindow).empty(); }));
}

TEST_F(X11Window, TwoEditorsAtOnce)
{
    // The second host window starts 400 pixels to the right, so root point rootX(430) is that
    // frame's point (30, 40).
    const xcb_window_t secondHost = host.createWindow(hostX + 400, hostY, 320, 220);
    auto* first = open<LoggingFrame>(hostWindow);
    auto* second = open<LoggingFrame>(secondHost);
    ASSERT_NE(childOf(first), childOf(second));
    // Two frames must mean two native views on the one shared connection.
    EXPECT_EQ(platform::x11::viewCount(), 2u);

    host.click(1, rootX(20), rootY(20));
    host.click(1, rootX(400 + 30), rootY(40));
    ASSERT_TRUE(pumpUntil([&] { return first->entries("up").size() == 1 && second->entries("up").size() == 1; }));
    EXPECT_EQ(first->entries("down"), std::vector<std::string>{"down 20,20 b2"});
    EXPECT_EQ(second->entries("down"), std::vector<std::string>{"down 30,40 b2"});

    close(first);
    EXPECT_TRUE(platform::x11::isConnected()) << "the second editor keeps the connection";
    host.click(1, rootX(400 + 50), rootY(60));
    // After the first frame closes, the second must still receive its input and show its pixels.
    EXPECT_TRUE(pumpUntil([&] { return second->entries("up").size() == 2; }));
    EXPECT_TRUE(showsFrame(second));
    close(second);
    host.destroyWindow(secondHost);
}

TEST_F(X11Window, HostDestroyingItsWindowFirst)
{
    // Once with the destruction seen before the close, once with the close right after it.
    for (const bool pumped : {true, false}) {
        SCOPED_TRACE(pumped ? "destruction seen" : "destruction unseen");
        const xcb_window_t doomed = host.createWindow(hostX, hostY + 300, 320, 220);
        auto* frame = open<LoggingFrame>(doomed);
        ASSERT_NE(childOf(frame), 0u);
        pump();
        host.destroyWindow(doomed);
        if (pumped)
            pumpFor(std::chrono::milliseconds(50));
        // Invalidating and pumping makes the frame draw with its parent already destroyed before
        // the close.
        frame->invalid();
        pump();
        close(frame);
        EXPECT_FALSE(platform::x11::isConnected());
    }
    // TearDown forgets this frame as it does every frame made through open.
    auto* frame = open<LoggingFrame>(hostWindow);
    EXPECT_TRUE(showsFrame(frame)) << "a new editor opens as before";
}

TEST_F(X11Window, Depth32HostWindow)
{
    // The last argument asks for depth 32; 0 comes back when the server offers no such visual.
    const xcb_window_t deep = host.createWindow(hostX, hostY + 300, 320, 220, 32);
    if (!deep)
        GTEST_SKIP() << "the server offers no depth-32 visual";
    auto* frame = open<LoggingFrame>(deep);
    frame->addView(new Toggle(CRect(10, 10, 70, 50)));
    ASSERT_NE(childOf(frame), 0u);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(host.connection(), xcb_get_geometry(host.connection(), childOf(frame)), nullptr);
    ASSERT_NE(geometry, nullptr);
    // The frame's own window must take its parent's depth of 32.
    EXPECT_EQ(geometry->depth, 32);
    std::free(geometry);
    EXPECT_TRUE(showsFrame(frame));
    close(frame);
    host.destroyWindow(deep);
}

TEST_F(X11Window, ServerClosingTheConnectionStopsOnlyTheEditor)
{
    auto* frame = open<LoggingFrame>(hostWindow);
    ASSERT_TRUE(showsFrame(frame));
    // What a server does to a client it drops (xkill): the connection breaks under the plug-in.
    xcb_kill_client(host.connection(), childOf(frame));
    host.sync();
    pumpFor(std::chrono::milliseconds(100));
    // A redraw is asked for after the connection has broken, so the pumps below run with a dead
    // connection.
    frame->invalid();
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(frame->isOpen()) << "the frame goes on without a window";
    close(frame);
    EXPECT_FALSE(platform::x11::isConnected());

    // This frame is forgotten by TearDown, whose check then covers the new connection too.
    auto* again = open<LoggingFrame>(hostWindow);
    EXPECT_TRUE(showsFrame(again)) << "a new editor opens on a new connection";
}

TEST_F(X11Window, NoWindowForAParentThatIsNone)
{
    // Because open's wait is skipped when childOf is 0, the test reaches these checks without
    // blocking.
    auto* frame = open<LoggingFrame>(0x7ffffff0);   // no window of the server
    EXPECT_EQ(frame->getNativeView(), nullptr);
    EXPECT_FALSE(platform::x11::isConnected());
}

TEST(X11WindowWithoutDisplay, GivesNoNativeView)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    // With DISPLAY unset the toolkit cannot open a connection, whatever parent id it is given.
    unsetenv("DISPLAY");
    auto* frame = new CFrame(CRect(0, 0, 100, 80), reinterpret_cast<void*>(std::uintptr_t(0x200001)), nullptr);
    EXPECT_EQ(frame->getNativeView(), nullptr);
    EXPECT_FALSE(platform::x11::isConnected());
    // The frame keeps its requested size even though it has no native view.
    EXPECT_EQ(frame->getViewSize().width(), 100);
    frame->forget();
    // DISPLAY is restored only when it was set before, so the environment ends as it began.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
