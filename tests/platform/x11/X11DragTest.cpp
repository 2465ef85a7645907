// A file dragged out of a frame in an X window reaches another client by XDND: a GTK 3 window
// (an XDND implementation not ours, gtk_drop_target.py) receives the file's URI; Escape in the
// middle of a drag drops nothing and leaves no grab behind. The pointer is moved by XTest while
// the main thread pumps the frame's events, which carry the drag on.

#include "FramePump.h"
#include "GtkScript.h"
#include "TestDisplay.h"

#include "DragFile.h"
#include "FileDrag.h"
#include "SystemWindow.h"
#include "X11Windows.h"

#include "CDragContainer.h"
#include "CFrame.h"
#include "CView.h"
#include "MouseEvents.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace GUI;
using x11test::GtkWindow;
using x11test::TestDisplay;
using std::chrono::milliseconds;

namespace {

// Starts a drag of its file on the first move with the left button held, as the editor's drag
// labels do; notes whether a release reached it.
struct DragSource : CView {
    // Keeps the file's path by value, for the DragFile call on the first qualifying move.
    DragSource(const CRect& size, std::string path) : CView(size), path(std::move(path)) {}
    // Only a press of the left button is taken; presses of other buttons are left unhandled.
    CMouseEventResult onMouseDown(CPoint&, const long& buttons) override
    {
        return (buttons & kButtonLeft) ? kMouseHandled : kMouseNotHandled;
    }
    CMouseEventResult onMouseMoved(CPoint&, const long& buttons) override
    {
        // The started flag makes DragFile run once however many moves follow with the button held,
        // and it is never reset, so each fixture drags once from this source.
        if ((buttons & kButtonLeft) && !started) {
            started = true;
            DragFile(getFrame()->getNativeView(), path.c_str());
        }
        return kMouseHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const long&) override
    {
        // Counts every release that arrives; AGtkWindowReceivesTheFilesUri expects none, since the
        // release ending a drag does not reach the frame.
        ++releases;
        return kMouseHandled;
    }
    std::string path;
    bool started = false;
    int releases = 0;
};

// The items of each drop it takes, as "type:bytes", and the type past the last item.
struct DropView : CView {
    explicit DropView(const CRect& size) : CView(size) {}
    bool onDrop(CDragContainer* drag, const CPoint&) override
    {
        std::vector<std::string> items;
        long size = 0;
        long type = 0;
        // size and type are out-parameters filled by first and next; when next returns null the
        // loop ends with type holding what it reported past the last item, which becomes
        // afterLast.
        for (void* item = drag->first(size, type); item; item = drag->next(size, type))
            items.push_back(std::to_string(type) + ":" + std::string(static_cast<const char*>(item), std::size_t(size)));
        afterLast = type;
        // Asks for the type at index count, one past the last item; the cases check the value it
        // gives.
        typeAtCount = drag->getType(drag->getCount());
        drops.push_back(items);
        return true;
    }
    std::vector<std::vector<std::string>> drops;
    long afterLast = 0;
    long typeAtCount = 0;
};

class X11Drag : public testing::Test {
protected:
    // The host window's place on the root: dragTo's first press at (hostX + 50, hostY + 40) =
    // (150, 120) falls at frame point (50, 40), inside the source's rectangle.
    static constexpr int hostX = 100;
    static constexpr int hostY = 80;

    void SetUp() override
    {
        X11TEST_REQUIRE_DISPLAY();
        ASSERT_TRUE(host.ok());
        // mkdtemp fills in the six X's in place, so the template must be a writable array.
        char folder[] = "/tmp/rdx-drag-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        directory = folder;
        // The space and the non-ASCII letter make the file's URI need percent-encoding.
        path = directory + "/Groove ğ 1.mid";
        // The temporary stream is closed at the end of the statement, so the file exists with its
        // bytes before any drag.
        std::ofstream(path) << "MThd";
        hostWindow = host.createWindow(hostX, hostY, 320, 220);
        frame = new CFrame(CRect(0, 0, 320, 220), reinterpret_cast<void*>(std::uintptr_t(hostWindow)), nullptr);
        source = new DragSource(CRect(20, 20, 120, 60), path);
        frame->addView(source);
        // The frame's own child window, which must be viewable before the pointer is sent over it.
        const auto child = platform::x11::windowOf(static_cast<platform::objc::Object*>(frame->getNativeView()));
        ASSERT_TRUE(pumpUntil([&] { return host.isViewable(child); }));

        // The second frame's host forwards drops to it, as a cooperating host does.
        otherHost = host.createWindow(otherX, otherY, 320, 220);
        other = new CFrame(CRect(0, 0, 320, 220), reinterpret_cast<void*>(std::uintptr_t(otherHost)), nullptr);
        drops = new DropView(CRect(0, 0, 320, 220));
        other->addView(drops);
        const auto otherChild = platform::x11::windowOf(static_cast<platform::objc::Object*>(other->getNativeView()));
        ASSERT_TRUE(pumpUntil([&] { return host.isViewable(otherChild); }));
        // By XDND, messages aimed at the second host's top-level go to the window named in its
        // XdndProxy, here the second frame's child.
        host.setProperty(otherHost, "XdndProxy", XCB_ATOM_WINDOW, otherChild);
    }
    void TearDown() override
    {
        // Each guard covers a SetUp that ended early; frames are forgotten before their host
        // windows go.
        if (other)
            other->forget();
        if (otherHost)
            host.destroyWindow(otherHost);
        if (frame)
            frame->forget();
        if (hostWindow)
            host.destroyWindow(hostWindow);
        std::remove(path.c_str());
        rmdir(directory.c_str());
    }

    // Pumps both frames' events while waiting, so the drag keeps moving; the limit defaults to 10
    // s.
    bool pumpUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(10000))
    {
        return x11test::pumpFramesUntil(host, {frame, other}, done, limit);
    }
    void pumpFor(milliseconds time)
    {
        // A condition that never holds makes pumpUntil run out its time: a pause that keeps events
        // flowing.
        pumpUntil([] { return false; }, time);
    }

    // Presses on the source, moves until the drag starts, then in steps to (x, y).
    void dragTo(int x, int y)
    {
        host.moveTo(hostX + 50, hostY + 40);
        host.button(1, true);
        // A move of (10, 4) with the button held is the first move DragSource sees, which starts
        // the drag.
        host.moveTo(hostX + 60, hostY + 44);
        ASSERT_TRUE(pumpUntil([&] { return platform::x11::fileDragActive(); })) << "the drag starts";
        const int fromX = hostX + 60;
        const int fromY = hostY + 44;
        // Integer steps, for dragTo(750, 500): step 1 is (160 + 590 / 8, 124 + 376 / 8) = (233,
        // 171), step 8 lands exactly on (750, 500); 30 ms between steps lets each position be
        // handled.
        for (int step = 1; step <= 8; ++step) {
            host.moveTo(fromX + (x - fromX) * step / 8, fromY + (y - fromY) * step / 8);
            pumpFor(milliseconds(30));
        }
    }

    // Moves the pointer from (x0, y0) to (x1, y1) in steps, pumping between them.
    void moveInSteps(int x0, int y0, int x1, int y1)
    {
        // Ten steps by the same integer scheme, ending exactly on (x1, y1).
        for (int step = 1; step <= 10; ++step) {
            host.moveTo(x0 + (x1 - x0) * step / 10, y0 + (y1 - y0) * step / 10);
            pumpFor(milliseconds(30));
        }
    }
    // A drag from the GTK source window at (sourceX, sourceY) onto the second frame.
    void dragFromGtk(int sourceX, int sourceY)
    {
        // Presses inside the GTK source, moves a short way to start its drag, crosses to the
        // middle of the second frame, pauses, then releases; unlike dragTo, this releases the
        // button itself.
        host.moveTo(sourceX + 50, sourceY + 50);
        host.button(1, true);
        moveInSteps(sourceX + 50, sourceY + 50, sourceX + 90, sourceY + 70);
        moveInSteps(sourceX + 90, sourceY + 70, otherX + 150, otherY + 100);
        pumpFor(milliseconds(200));
        host.button(1, false);
    }

    // The second host sits at x 480, clear of the first host's 320 pixels from x 100.
    static constexpr int otherX = 480;
    static constexpr int otherY = 80;
    TestDisplay host;
    xcb_window_t hostWindow = 0;
    xcb_window_t otherHost = 0;
    CFrame* other = nullptr;
    DropView* drops = nullptr;
    CFrame* frame = nullptr;
    DragSource* source = nullptr;
    std::string directory;
    std::string path;
};

} // namespace

TEST(X11DragUri, PathsArePercentEncodedFileUris)
{
    // The space becomes %20, the two UTF-8 bytes of ğ become %C4%9F, % and # become %25 and %23;
    // digits stay, and each URI ends in CR LF.
    EXPECT_EQ(platform::x11::FileDrag::uriList("/tmp/a b/ğ%#.mid"), "file:///tmp/a%20b/%C4%9F%25%23.mid\r\n");
    EXPECT_EQ(platform::x11::FileDrag::uriList("/data/10003.mid"), "file:///data/10003.mid\r\n");
}

TEST_F(X11Drag, AGtkWindowReceivesTheFilesUri)
{
    GtkWindow target(RDX_GTK_SCRIPTS "/gtk_drop_target.py", 600, 400, 15);
    ASSERT_TRUE(x11test::pollUntil([&] { return !target.line("READY").empty(); }, milliseconds(10000)))
        << "python3-gi and gir1.2-gtk-3.0 show the drop target";
    pumpFor(milliseconds(200));
    dragTo(750, 500);
    pumpFor(milliseconds(200));
    host.button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return !target.line("RECEIVED").empty(); }));
    // The script prints the data quoted with CR LF written as the four characters \r\n, so the
    // expected line is the URI list less its last two bytes plus that escape.
    const std::string expected = "RECEIVED text/uri-list '" +
                                 platform::x11::FileDrag::uriList(path).substr(0, platform::x11::FileDrag::uriList(path).size() - 2) +
                                 "\\r\\n'\n";
    EXPECT_EQ(target.line("RECEIVED"), expected);
    EXPECT_TRUE(pumpUntil([] { return !platform::x11::fileDragActive(); })) << "the target finished";
    EXPECT_EQ(source->releases, 0) << "the release that ends a drag does not reach the frame";
    // A fresh grab of the host window can succeed only when no grab from the drag remains; it is
    // released at once.
    EXPECT_TRUE(host.grabPointer(hostWindow)) << "no grab is left";
    host.ungrabPointer();
}

TEST_F(X11Drag, EscapeCancelsWithoutADropAndReleasesTheGrabs)
{
    GtkWindow target(RDX_GTK_SCRIPTS "/gtk_drop_target.py", 600, 400, 2);
    ASSERT_TRUE(x11test::pollUntil([&] { return !target.line("READY").empty(); }, milliseconds(10000)));
    pumpFor(milliseconds(200));
    dragTo(750, 500);
    // Escape comes while the button is still held, in the middle of the drag.
    host.typeKeysym(XKB_KEY_Escape);
    EXPECT_TRUE(pumpUntil([] { return !platform::x11::fileDragActive(); }));
    host.button(1, false);
    // Time for the target to report a drop, had one been made.
    pumpFor(milliseconds(500));
    EXPECT_TRUE(target.line("RECEIVED").empty()) << "nothing dropped";
    EXPECT_TRUE(host.grabPointer(hostWindow)) << "no grab is left";
    host.ungrabPointer();
}

TEST_F(X11Drag, ASecondFrameOfOursReceivesThePath)
{
    dragTo(otherX + 150, otherY + 100);
    pumpFor(milliseconds(200));
    host.button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return !drops->drops.empty(); }));
    // Type 0 with the plain path, decoded from the URI, space and ğ included.
    const std::vector<std::string> expected{"0:" + path};
    EXPECT_EQ(drops->drops[0], expected);
    EXPECT_TRUE(pumpUntil([] { return !platform::x11::fileDragActive(); })) << "finished";
}

TEST_F(X11Drag, DropsFromAGtkSourceBecomeTheContainersItems)
{
    struct Case {
        const char* name;
        std::string arguments;   // the script's KIND and ARGs
        std::vector<std::string> items;
        long typeAtCount;        // getType(getCount())
        long afterLast;          // the type next answers past the last item
    };
    // The third case shows that a non-file URI and one with a bad percent escape are left out,
    // keeping the good file alone.
    const Case cases[] = {
        {"three files in order", "files '/tmp/a b.mid' /tmp/ğ.mid /tmp/c.mid",
         {"0:/tmp/a b.mid", "0:/tmp/ğ.mid", "0:/tmp/c.mid"}, -1, -2},
        {"a text", "text 'Maksum ğüş'", {"2:Maksum ğüş"}, -2, -2},
        {"only the good file of a list", "raw 'http://example.com/x.mid\\nfile:///tmp/bad%zz.mid\\nfile:///tmp/good.mid\\n'",
         {"0:/tmp/good.mid"}, -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The DropView lasts through all the cases, so each case starts with its drops cleared.
        drops->drops.clear();
        GtkWindow source(RDX_GTK_SCRIPTS "/gtk_drag_source.py", 100, 500, 15, c.arguments);
        ASSERT_TRUE(source.waitFor("READY"));
        pumpFor(milliseconds(200));
        dragFromGtk(100, 500);
        ASSERT_TRUE(pumpUntil([&] { return !drops->drops.empty(); }));
        EXPECT_EQ(drops->drops[0], c.items);
        EXPECT_EQ(drops->typeAtCount, c.typeAtCount);
        EXPECT_EQ(drops->afterLast, c.afterLast);
        // Waits for the script to say its drag ended before the next case starts another source.
        EXPECT_TRUE(pumpUntil([&] { return !source.line("ENDED").empty(); }));
    }
}
