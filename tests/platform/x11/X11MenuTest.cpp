// Option menus of a frame in an X window pop up as menu windows on the X server. A second
// thread, on a connection of its own, plays the user: it waits until a menu window is mapped,
// reads its place, and clicks, moves and types through XTest, while the main thread is in the
// menu's modal loop (opened by a click it pumps, or by a direct call).

#include "FramePump.h"
#include "TestDisplay.h"

#include "EditorWindow.h"
#include "FramePng.h"
#include "MenuLayout.h"
#include "NativeMenu.h"
#include "SystemWindow.h"
#include "X11Windows.h"

#include "CFrame.h"
#include "COptionMenu.h"
#include "ImageSurface.h"
#include "RunLoop.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace GUI;
using x11test::TestDisplay;
using Placed = x11test::TestDisplay::Placed;
using std::chrono::milliseconds;
namespace metrics = platform::x11::menuMetrics;

namespace {

// Tests open COptionMenu menus of a frame hosted in an X window and play the user from a second
// thread that has a TestDisplay connection of its own. open makes the host window and frame and
// waits until the frame's X window is viewable; makeMenu adds the eight-entry menu with a
// two-entry submenu, and MenuListener records each change of value. drive runs a script on the
// user thread while the main thread runs a body (showNSContextMenu, takeFocus, or by default
// nothing), then pumps frames until the script ends and requires that no menu window is left.
// entryMiddle derives an entry's root coordinates from a menu window's geometry and menuMetrics,
// and drawnPicture waits for the window's settled pixels.
struct MenuListener : CControlListener {
    // Keeps the control and its value at the moment of the call; tests expect one record, from
    // either the menu or its submenu.
    void valueChanged(CControl* control) override { told.push_back({control, control->getValue()}); }
    std::vector<std::pair<CControl*, float>> told;
};

// Waits on that display until count menu windows are shown and returns those it sees; callers
// check the size, because it can differ when time runs out.
std::vector<Placed> waitForMenus(TestDisplay& d, std::size_t count)
{
    return d.waitForMenuWindows(count);
}

// The middle of entry index of a menu window (root coordinates); separators lists which of its
// entries are separators (they are lower than the rest).
std::pair<int, int> entryMiddle(const Placed& w, const std::vector<bool>& separators, int index)
{
    // Rows share the height left after border, padding and separators. Say a window 200 high,
    // border 1, padding 4, separator 9: with one separator and seven rows, each row is
    // (200-2-8-9)/7 = 25 after integer division.
    const int separatorCount = int(std::count(separators.begin(), separators.end(), true));
    const int rowCount = int(separators.size()) - separatorCount;
    const int rowHeight =
        (w.height - 2 * metrics::border - 2 * metrics::padding - separatorCount * metrics::separatorHeight) / rowCount;
    int y = w.y + metrics::border + metrics::padding;
    for (int i = 0; i < index; ++i)
        y += separators[std::size_t(i)] ? metrics::separatorHeight : rowHeight;
    const int height = separators[std::size_t(index)] ? metrics::separatorHeight : rowHeight;
    // The horizontal middle of the window, which is also the middle of every entry.
    return {w.x + w.width / 2, y + height / 2};
}

// Which entries of the test menu are separators.
const std::vector<bool> separators{false, false, false, false, true, false, false, false};

// The menu window's pixels once it is drawn: mostly its light background with dark titles,
// the same in two reads in a row; null when that does not come in time.
std::unique_ptr<platform::draw::ImageSurface> drawnPicture(TestDisplay& d, const Placed& w)
{
    // A picture counts as drawn only when over half of its pixels are light and more than 20 are
    // dark; it counts as steady only when it matches the read before it, so the first read is
    // never accepted. It gives null after 10 s.
    std::unique_ptr<platform::draw::ImageSurface> last;
    std::unique_ptr<platform::draw::ImageSurface> drawn;
    x11test::pollUntil(
        [&] {
            auto picture = rdx::vsthost::windowImage(d.connection(), w.window);
            if (!picture)
                return false;
            long light = 0;
            long dark = 0;
            for (int y = 0; y < picture->height(); ++y)
                for (int x = 0; x < picture->width(); ++x) {
                    const auto p = picture->pixel(x, y);
                    light += p.red > 200 && p.green > 200 && p.blue > 200;
                    dark += p.red < 100 && p.green < 100 && p.blue < 100;
                }
            const bool looksDrawn = light > long(picture->width()) * picture->height() / 2 && dark > 20;
            const bool steady = last && rdx::differingPixels(*last, *picture, 0, 0, w.width, w.height) == 0;
            last = std::move(picture);
            // The accepted picture was just moved into last, so it is moved on from there into
            // drawn.
            if (looksDrawn && steady)
                drawn = std::move(last);
            else
                std::this_thread::sleep_for(milliseconds(20));
            return drawn != nullptr;
        },
        milliseconds(10000));
    return drawn;
}

void clickAt(TestDisplay& d, std::pair<int, int> p)
{
    d.click(1, p.first, p.second);
}

class X11Menu : public testing::Test {
protected:
    // Where the host window is asked to appear; rootX and rootY add these to frame coordinates,
    // which start at the host's corner.
    static constexpr int hostX = 100;
    static constexpr int hostY = 80;
    // The control's place in the frame.
    static constexpr long left = 20;
    static constexpr long top = 30;

    void SetUp() override
    {
        X11TEST_REQUIRE_DISPLAY();
        ASSERT_TRUE(host.ok());
        open(hostX, hostY, 320, 220);
    }

    void TearDown() override
    {
        if (frame)
            frame->forget();
        if (hostWindow)
            host.destroyWindow(hostWindow);
    }

    void open(int x, int y, int width, int height)
    {
        placeX = x;
        placeY = y;
        hostWindow = host.createWindow(x, y, width, height);
        ASSERT_NE(hostWindow, 0u);
        frame = new CFrame(CRect(0, 0, width, height), reinterpret_cast<void*>(std::uintptr_t(hostWindow)), nullptr);
        const auto child = platform::x11::windowOf(static_cast<platform::objc::Object*>(frame->getNativeView()));
        ASSERT_NE(child, 0u);
        // No click may come before the frame's own X window is mapped and viewable.
        ASSERT_TRUE(pumpUntil([&] { return host.isViewable(child); }));
        // Moves the pointer to (5, 5), away from the host window, so a leftover position cannot
        // hover over an entry.
        host.moveTo(5, 5);
    }

    // The menu every case uses: four entries, a separator, a disabled entry, a title entry and
    // a submenu of two.
    COptionMenu* makeMenu(long style, CRect size = CRect(left, top, left + 120, top + 20))
    {
        // Tag 7; entries 0 to 3 are "Alpha" to "Delta", then separator 4, disabled 5, title 6 and
        // the submenu at 7.
        menu = new COptionMenu(size, &listener, 7, nullptr, nullptr, style);
        for (const char* title : {"Alpha", "Beta", "Gamma", "Delta"})
            menu->addEntry(title);
        menu->addSeparator();
        menu->addEntry("Off", -1, CMenuItem::kDisabled);
        menu->addEntry("Heading", -1, CMenuItem::kTitle);
        sub = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
        sub->addEntry("Inner 0");
        sub->addEntry("Inner 1");
        menu->addEntry(sub, "More");
        sub->forget();
        frame->addView(menu);
        return menu;
    }
    int rootX(long h) const { return placeX + int(h); }
    int rootY(long v) const { return placeY + int(v); }
    std::pair<int, int> controlMiddle() const
    {
        const CRect& r = menu->getViewSize();
        return {rootX((r.left + r.right) / 2), rootY((r.top + r.bottom) / 2)};
    }

    bool pumpUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(10000))
    {
        // Pumps the host display and this frame until done, the same way for every wait in these
        // tests.
        return x11test::pumpFramesUntil(host, {frame}, done, limit);
    }

    // Runs script as the user on a thread and connection of its own; the main thread meanwhile
    // runs body (by default: pumps the frame's events until the script is done).
    void drive(const std::function<void(TestDisplay&)>& script, const std::function<void()>& body = {})
    {
        // Written by the user thread and read by the main thread's pump loop, hence atomic.
        std::atomic<bool> done{false};
        std::thread user([&] {
            TestDisplay d;
            if (d.ok()) {
                script(d);
                // A script that stopped on a failure leaves its menu open: close it.
                for (int i = 0; i < 4 && !d.menuWindows().empty(); ++i) {
                    d.typeKeysym(XKB_KEY_Escape);
                    std::this_thread::sleep_for(milliseconds(200));
                }
            } else {
                ADD_FAILURE() << "no second connection";
            }
            done = true;
        });
        // Runs on the main thread while the script plays; a direct showNSContextMenu stays in its
        // modal loop until the script closes the menu.
        if (body)
            body();
        EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
        user.join();
        // Waits on the host connection until every menu window is gone before checking that none
        // is left.
        waitForMenus(host, 0);
        EXPECT_TRUE(host.menuWindows().empty()) << "no menu window is left";
    }

    TestDisplay host;
    xcb_window_t hostWindow = 0;
    int placeX = 0;
    int placeY = 0;
    CFrame* frame = nullptr;
    COptionMenu* menu = nullptr;
    COptionMenu* sub = nullptr;
    MenuListener listener;
};

} // namespace

TEST_F(X11Menu, ChoicesByMouseAndKeyboardReachTheListener)
{
    makeMenu(0);
    struct Case {
        const char* name;
        long style;
        std::function<void(TestDisplay&, const Placed&)> user;   // once the menu is shown
        bool sub;    // chosen in the submenu
        int index;   // -1: nothing chosen
    };
    using D = TestDisplay;
    const Case cases[] = {
        {"a click on entry 3 of a pop-up", kPopupStyle,
         [](D& d, const Placed& w) { clickAt(d, entryMiddle(w, separators, 3)); }, false, 3},
        {"hover into the submenu and click its entry 1", 0,
         [](D& d, const Placed& w) {
             const auto more = entryMiddle(w, separators, 7);
             // Two moves, the second ending inside "More", so the pointer reaches it by motion and
             // rests there.
             d.moveTo(more.first - 5, more.second);
             d.moveTo(more.first, more.second);
             const std::vector<Placed> both = waitForMenus(d, 2);
             ASSERT_EQ(both.size(), 2u) << "the submenu opens after a rest";
             // The submenu has two plain rows and no separators.
             clickAt(d, entryMiddle(both[1], {false, false}, 1));
         },
         true, 1},
        {"Down three times and Return", 0,
         [](D& d, const Placed&) {
             for (auto key : {XKB_KEY_Down, XKB_KEY_Down, XKB_KEY_Down, XKB_KEY_Return})
                 d.typeKeysym(key);
         },
         false, 2},
        {"a pop-up starts at its current entry: Down twice and Return", kPopupStyle,
         [](D& d, const Placed&) {
             for (auto key : {XKB_KEY_Down, XKB_KEY_Down, XKB_KEY_Return})
                 d.typeKeysym(key);
         },
         false, 2},
        {"End, Right into the submenu, Down and Return", 0,
         [](D& d, const Placed&) {
             // End highlights the last entry, "More"; Right opens its submenu with "Inner 0"
             // highlighted, so one Down gives 1.
             for (auto key : {XKB_KEY_End, XKB_KEY_Right})
                 d.typeKeysym(key);
             ASSERT_EQ(waitForMenus(d, 2).size(), 2u);
             for (auto key : {XKB_KEY_Down, XKB_KEY_Return})
                 d.typeKeysym(key);
         },
         true, 1},
        {"Left closes the submenu; Up skips the title, disabled entry and separator", 0,
         [](D& d, const Placed&) {
             for (auto key : {XKB_KEY_End, XKB_KEY_Right})
                 d.typeKeysym(key);
             ASSERT_EQ(waitForMenus(d, 2).size(), 2u);
             d.typeKeysym(XKB_KEY_Left);
             ASSERT_EQ(waitForMenus(d, 1).size(), 1u);
             // From "More", Up passes the title, the disabled entry and the separator (6, 5, 4)
             // and stops at "Delta", 3.
             for (auto key : {XKB_KEY_Up, XKB_KEY_Return})
                 d.typeKeysym(key);
         },
         false, 3},
        {"Escape", kPopupStyle, [](D& d, const Placed&) { d.typeKeysym(XKB_KEY_Escape); }, false, -1},
        {"a click outside", 0, [](D& d, const Placed&) { d.click(1, 1200, 1000); }, false, -1},
        {"clicks on the separator, the disabled and the title entry leave it open", 0,
         [](D& d, const Placed& w) {
             // Each click must leave the menu open 50 ms later; Escape then closes it, so nothing
             // is chosen.
             for (int index : {4, 5, 6}) {
                 clickAt(d, entryMiddle(w, separators, index));
                 std::this_thread::sleep_for(milliseconds(50));
                 EXPECT_EQ(d.menuWindows().size(), 1u) << "entry " << index;
             }
             d.typeKeysym(XKB_KEY_Escape);
         },
         false, -1},
        {"a release over an entry after dragging there from the opening press", 0,
         [](D& d, const Placed& w) {
             // The opening press is still held in this case; releasing over "Gamma" chooses it.
             const auto gamma = entryMiddle(w, separators, 2);
             d.moveTo(gamma.first, gamma.second);
             d.button(1, false);
         },
         false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: its style, both values at 0 and an empty record.
        menu->setStyle(c.style);
        menu->setValue(0);
        sub->setValue(0);
        listener.told.clear();
        // The dragging case is found by its name: its opening press is not released in the common
        // script.
        const bool dragging = std::string(c.name).find("dragging") != std::string::npos;
        drive([&](TestDisplay& d) {
            const auto at = controlMiddle();
            d.moveTo(at.first, at.second);
            d.button(1, true);
            if (!dragging)
                d.button(1, false);
            const std::vector<Placed> shown = waitForMenus(d, 1);
            ASSERT_EQ(shown.size(), 1u) << "the click opens one menu window and leaves it open";
            if (!dragging) {
                // After 100 ms the menu must still be open, so the release of the opening click
                // neither chose nor closed it.
                std::this_thread::sleep_for(milliseconds(100));
                ASSERT_EQ(d.menuWindows().size(), 1u);
            }
            c.user(d, shown[0]);
            waitForMenus(d, 0);
            EXPECT_TRUE(d.menuWindows().empty()) << "the menu closes";
        });
        // A dismissal must tell the listener nothing.
        if (c.index < 0) {
            EXPECT_TRUE(listener.told.empty());
            continue;
        }
        ASSERT_EQ(listener.told.size(), 1u);
        EXPECT_EQ(listener.told[0].first, c.sub ? sub : menu);
        EXPECT_EQ(listener.told[0].second, float(c.index));
        long index = -1;
        // getLastItemMenu gives the menu that was chosen from and sets index to the entry.
        EXPECT_EQ(menu->getLastItemMenu(index), c.sub ? sub : menu);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(X11Menu, DismissalsAnswerNoMenuAndIndexZero)
{
    makeMenu(kPopupStyle);
    for (bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "click outside" : "Escape");
        COptionMenu* used = menu;
        long index = -1;
        drive(
            [&](TestDisplay& d) {
                ASSERT_EQ(waitForMenus(d, 1).size(), 1u);
                // A right click outside the menu.
                if (outside)
                    d.click(3, 1200, 1000);
                else
                    d.typeKeysym(XKB_KEY_Escape);
            },
            [&] { index = showNSContextMenu(menu, &used); });
        // A dismissal answers no menu and index 0.
        EXPECT_EQ(used, nullptr);
        EXPECT_EQ(index, 0);
    }
    EXPECT_TRUE(listener.told.empty());
}

TEST_F(X11Menu, APullDownOpensUnderItsControlAPopUpWithItsCurrentEntryOverIt)
{
    makeMenu(0);
    const CRect r = menu->getViewSize();
    for (long style : {0L, long(kPopupStyle)}) {
        SCOPED_TRACE(style ? "pop-up" : "pull-down");
        menu->setStyle(style);
        // Entry 2 is current, for the pop-up's placement.
        menu->setValue(2);
        drive(
            [&](TestDisplay& d) {
                const std::vector<Placed> shown = waitForMenus(d, 1);
                ASSERT_EQ(shown.size(), 1u);
                const Placed& w = shown[0];
                EXPECT_EQ(w.x, rootX(r.left));
                EXPECT_GE(w.width, r.width()) << "at least as wide as the control";
                if (!style) {
                    // A pull-down's top is at the control's bottom; a pop-up puts entry 2's middle
                    // within the control's height.
                    EXPECT_EQ(w.y, rootY(r.bottom));
                } else {
                    const int middle = entryMiddle(w, separators, 2).second;
                    EXPECT_GE(middle, rootY(r.top));
                    EXPECT_LT(middle, rootY(r.bottom));
                }
                d.typeKeysym(XKB_KEY_Escape);
            },
            [&] { menu->takeFocus(); });
    }
}

TEST_F(X11Menu, CheckMarksShowOnlyOnCheckedEntries)
{
    makeMenu(0);
    // Dark pixels in each entry's check column.
    auto checks = [&](long style) {
        menu->setStyle(style);
        std::vector<bool> marked;
        drive(
            [&](TestDisplay& d) {
                const std::vector<Placed> shown = waitForMenus(d, 1);
                ASSERT_EQ(shown.size(), 1u);
                const auto picture = drawnPicture(d, shown[0]);
                ASSERT_TRUE(picture) << "the menu is drawn";
                for (int i = 0; i < int(separators.size()); ++i) {
                    // The middle in window coordinates, as the picture's pixels are.
                    const int middle = entryMiddle(shown[0], separators, i).second - shown[0].y;
                    int dark = 0;
                    for (int y = middle - 6; y <= middle + 6; ++y)
                        for (int x = metrics::border + 2; x < metrics::border + metrics::checkColumn - 2; ++x)
                            dark += picture->pixel(x, y).red < 100;
                    marked.push_back(dark > 5);
                }
                d.typeKeysym(XKB_KEY_Escape);
            },
            [&] { menu->takeFocus(); });
        return marked;
    };
    menu->setStyle(kMultipleCheckStyle);
    menu->setValue(1);
    menu->setValue(3);   // with multiple check, each choice toggles its own entry
    ASSERT_TRUE(menu->isCheckEntry(1));
    ASSERT_TRUE(menu->isCheckEntry(3));
    // Only entries 1 and 3 are marked, after the two toggles above.
    const std::vector<bool> multiple{false, true, false, true, false, false, false, false};
    EXPECT_EQ(checks(kMultipleCheckStyle), multiple);

    menu->setStyle(0);
    // Back to a plain style with entry 2 current, so the check style below marks 2 alone and style
    // 0 marks nothing.
    menu->setValue(2);
    const std::vector<bool> current{false, false, true, false, false, false, false, false};
    EXPECT_EQ(checks(kCheckStyle), current) << "the check style marks the current entry alone";
    const std::vector<bool> none(8, false);
    EXPECT_EQ(checks(0), none);
}

TEST_F(X11Menu, AMenuInTheScreensBottomRightCornerLiesOnTheScreen)
{
    // The fixture's frame and window are replaced by a host window in the screen's bottom-right
    // corner.
    frame->forget();
    frame = nullptr;
    host.destroyWindow(hostWindow);
    // Plain names, not a structured binding: the lambdas below capture them (C++17).
    const std::pair<int, int> screen = host.size(host.root());
    const int screenWidth = screen.first;
    const int screenHeight = screen.second;
    // A 200×60 host window flush with the screen's corner; the control lies at 80..190 by 30..50
    // in it.
    open(screenWidth - 200, screenHeight - 60, 200, 60);
    makeMenu(0, CRect(80, 30, 190, 50));
    for (long style : {0L, long(kPopupStyle)}) {
        SCOPED_TRACE(style ? "pop-up" : "pull-down");
        menu->setStyle(style);
        // "More" is current, so the pop-up opens around the submenu entry, near the bottom.
        menu->setValue(7);
        drive([&](TestDisplay& d) {
            const auto at = controlMiddle();
            d.click(1, at.first, at.second);
            const std::vector<Placed> shown = waitForMenus(d, 1);
            ASSERT_EQ(shown.size(), 1u);
            // Into the submenu too: it must open on the left.
            d.typeKeysym(XKB_KEY_End);
            d.typeKeysym(XKB_KEY_Right);
            const std::vector<Placed> both = waitForMenus(d, 2);
            ASSERT_EQ(both.size(), 2u);
            for (const Placed& w : both) {
                EXPECT_GE(w.x, 0);
                EXPECT_GE(w.y, 0);
                EXPECT_LE(w.x + w.width, screenWidth);
                EXPECT_LE(w.y + w.height, screenHeight);
            }
            // With no room to the right, the submenu must end left of the main menu.
            EXPECT_LE(both[1].x + both[1].width, both[0].x) << "the submenu opens on the left";
            if (!style) {
                // With no room below, a pull-down must end above the control's top.
                EXPECT_LE(both[0].y + both[0].height, rootY(30)) << "above the control";
            }
            // The first Escape closes the submenu, the second the menu.
            d.typeKeysym(XKB_KEY_Escape);
            d.typeKeysym(XKB_KEY_Escape);
        });
    }
}

TEST_F(X11Menu, AMenuTallerThanTheScreenScrollsToItsLastEntry)
{
    // 120 entries make the menu taller than the screen, so it must scroll.
    menu = new COptionMenu(CRect(left, top, left + 100, top + 20), &listener, 7);
    for (int i = 0; i < 120; ++i)
        menu->addEntry(("Entry " + std::to_string(i)).c_str());
    frame->addView(menu);
    const int screenHeight = host.size(host.root()).second;
    COptionMenu* used = nullptr;
    long index = -1;
    drive(
        [&](TestDisplay& d) {
            const std::vector<Placed> shown = waitForMenus(d, 1);
            ASSERT_EQ(shown.size(), 1u);
            const Placed& w = shown[0];
            EXPECT_LE(w.height, screenHeight);
            d.typeKeysym(XKB_KEY_End);
            // The highlighted row comes to the bottom, just above the lower scroll arrow.
            const int bottom = w.height - metrics::scrollArrowHeight - 2 * metrics::padding - 4;
            int lowest = -1;
            const bool scrolled = x11test::pollUntil(
                [&] {
                    const auto picture = rdx::vsthost::windowImage(d.connection(), w.window);
                    lowest = -1;
                    // Scans column 4 for highlight-coloured pixels (blue over 150, red under 100),
                    // keeping the lowest row found.
                    for (int y = 0; picture && y < w.height; ++y) {
                        const auto p = picture->pixel(4, y);
                        if (p.blue > 150 && p.red < 100)
                            lowest = y;
                    }
                    return lowest > bottom;
                },
                milliseconds(10000));
            EXPECT_TRUE(scrolled) << "the highlight's lowest row is " << lowest << ", not below " << bottom;
            d.typeKeysym(XKB_KEY_Return);
        },
        [&] { index = showNSContextMenu(menu, &used); });
    EXPECT_EQ(used, menu);
    // Return on the last entry chooses index 119 of this menu.
    EXPECT_EQ(index, 119);
}

TEST_F(X11Menu, AnotherClientsPointerGrabDismissesAtOnce)
{
    makeMenu(kPopupStyle);
    std::atomic<bool> grabbed{false};
    std::atomic<bool> finished{false};
    COptionMenu* used = menu;
    long index = -1;
    std::chrono::steady_clock::duration took{};
    drive(
        [&](TestDisplay& d) {
            // A second client holds the pointer grab before the menu opens, so the menu cannot
            // take it.
            const xcb_window_t window = d.createWindow(600, 600, 50, 50);
            grabbed = d.grabPointer(window);
            while (!finished)
                std::this_thread::sleep_for(milliseconds(5));
            d.ungrabPointer();
            d.destroyWindow(window);
        },
        [&] {
            // The menu is shown only once the grab is held; it must then give up at once with no
            // choice.
            while (!grabbed)
                std::this_thread::sleep_for(milliseconds(5));
            const auto start = std::chrono::steady_clock::now();
            index = showNSContextMenu(menu, &used);
            took = std::chrono::steady_clock::now() - start;
            finished = true;
        });
    EXPECT_EQ(used, nullptr);
    EXPECT_EQ(index, 0);
    // Three seconds bound "at once" for a dismissal that must not wait.
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(X11Menu, TimersFireAndTheFrameRepaintsWhileAMenuIsOpen)
{
    makeMenu(0);
    std::atomic<int> fired{0}; // counted on this thread, read by the driving one
    // Starts now and repeats every 0.02 s on the main run loop, counting into fired.
    platform::runloop::Timer* timer = platform::runloop::Timer::create(
        platform::runloop::clock().now(), 0.02,
        [](platform::runloop::Timer*, void* count) { ++*static_cast<std::atomic<int>*>(count); }, &fired);
    platform::runloop::RunLoop::current().addTimer(timer);
    const xcb_window_t child = platform::x11::windowOf(static_cast<platform::objc::Object*>(frame->getNativeView()));
    // An offscreen render of the frame gives the pixel at (50, 100) the window must show.
    const auto picture = rdx::renderFrame(frame);
    ASSERT_TRUE(picture);
    const platform::draw::Pixel expected = picture->pixel(50, 100);
    const auto showsFrame = [&](TestDisplay& d) {
        const auto shown = rdx::vsthost::windowImage(d.connection(), child);
        if (!shown)
            return false;
        const platform::draw::Pixel p = shown->pixel(50, 100);
        return p.red == expected.red && p.green == expected.green && p.blue == expected.blue;
    };
    // The window must show the frame before the menu opens, so the check later sees a repaint, not
    // an old image.
    ASSERT_TRUE(pumpUntil([&] { return showsFrame(host); }));
    int firedWhileOpen = 0;
    bool repainted = false;
    drive(
        [&](TestDisplay& d) {
            ASSERT_EQ(waitForMenus(d, 1).size(), 1u);
            // Cover the frame and uncover it: the server asks for the pixels again.
            const xcb_window_t cover = d.createWindow(placeX, placeY, 320, 220);
            d.destroyWindow(cover);
            // 300 ms for the expose to be answered while the menu's loop runs, and for the timer
            // to tick.
            std::this_thread::sleep_for(milliseconds(300));
            repainted = showsFrame(d);
            firedWhileOpen = fired.load();
            d.typeKeysym(XKB_KEY_Escape);
        },
        [&] { menu->takeFocus(); });
    // The timer is stopped, taken off the run loop and released, in that order, before the counts
    // are checked.
    timer->invalidate();
    platform::runloop::RunLoop::current().removeTimer(timer);
    timer->release();
    // More than three ticks counted while the menu was open shows the timer ran inside the menu's
    // loop.
    EXPECT_GT(firedWhileOpen, 3);
    EXPECT_TRUE(repainted);
}

