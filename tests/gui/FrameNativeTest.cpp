// CFrame bound to a native view. This program brings its own native layer: it defines every
// function of FrameNative.h, so the toolkit's frameless one is not linked, and records what the
// frame asks of the platform.

#include "COffscreenContext.h"
#include "FrameNative.h"
#include "ProbeViews.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace GUI;

namespace {

// Formats a rectangle as left,top,right,bottom, the form every logged call uses.
std::string rect(const CRect& r)
{
    std::ostringstream s;
    s << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    return s.str();
}

// State shared between the native functions below and the tests: the call log, whether view
// creation fails, and the mouse point to report.
struct NativeLayer {
    EventLog calls;
    bool refuseViews = false;
    CPoint mouse = CPoint(7, 9);
    int viewToken = 0;   // the address handed out as the native view
};
// A single global is used because the native functions are free functions with nowhere else to
// keep state; the fixture resets it before each test.
NativeLayer native;

// Every view handed out is the address of viewToken, so a pointer compare tells this layer's view
// apart from any other.
void* viewOf() { return &native.viewToken; }

} // namespace

namespace GUI {

void* createNSView(CFrame* frame, const CRect& size)
{
    // Logs the rectangle it was given and whether the frame already has a system window, and
    // returns null when refuseViews is set.
    native.calls.push_back("create " + rect(size) + (frame->getSystemWindow() ? " in window" : ""));
    return native.refuseViews ? nullptr : viewOf();
}

void destroyNSView(void* view)
{
    native.calls.push_back(view == viewOf() ? "destroy" : "destroy stranger");
}

void invalidNSViewRect(void*, const CRect& r)
{
    native.calls.push_back("invalid " + rect(r));
}

void nsViewScrollRect(void*, const CRect& r, const CPoint& distance)
{
    native.calls.push_back("scroll " + rect(r) + " by " + std::to_string(distance.h) + "," +
                           std::to_string(distance.v));
}

void resizeNSView(void*, const CRect& size)
{
    native.calls.push_back("resize " + rect(size));
}

// Reports 640 by 480 whatever the frame's size; the tests expect this back from getSize.
void getSizeOfNSView(void*, CRect* size)
{
    *size = CRect(0, 0, 640, 480);
}

bool nsViewGetCurrentMouseLocation(void*, CPoint& where)
{
    where = native.mouse;
    return true;
}

void nsViewSetMouseCursor(CCursorType type)
{
    native.calls.push_back("cursor " + std::to_string(int(type)));
}

bool nativeViewSetPosition(void*, long x, long y)
{
    native.calls.push_back("position " + std::to_string(x) + "," + std::to_string(y));
    return true;
}

// A fixed position of 11,12, which the tests expect from getPosition.
bool nativeViewGetPosition(void*, long& x, long& y)
{
    x = 11;
    y = 12;
    return true;
}

FrameInputSource& platformFrameInput()
{
    // Reports 120 ticks, which getTicks turns into 120 * 1000 / 60 = 2000 milliseconds.
    struct Still : FrameInputSource {
        std::uint32_t tickCount() override { return 120; }
        std::uint32_t buttonState() override { return 0; }
        std::uint32_t keyModifiers() override { return 0; }
    };
    // Static, so the returned reference stays valid after the call.
    static Still input;
    return input;
}

} // namespace GUI

namespace {

// Only its address matters: it is passed as the system window.
int window = 0;   // stands for the host's parent view

struct FrameNative : testing::Test {
    void SetUp() override
    {
        // Resetting here keeps one test's log and refusal from leaking into the next.
        native.calls.clear();
        native.refuseViews = false;
    }
};

} // namespace

TEST_F(FrameNative, BindsToANativeViewAtTheOriginAndReleasesItLast)
{
    auto* frame = new CFrame(CRect(50, 60, 250, 160), &window, nullptr);
    EXPECT_EQ(native.calls, EventLog{"create 50,60,250,160 in window"});
    EXPECT_EQ(frame->getNativeView(), viewOf());
    EXPECT_EQ(frame->getSystemWindow(), &window);
    // The native view takes the frame's size but starts at the origin: 250 - 50 by 160 - 60 gives
    // 0,0,200,100.
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 200, 100));
    EXPECT_TRUE(frame->isDropActive());
    EXPECT_FALSE(frame->initFrame(&window));   // bound already
    EXPECT_EQ(frame->getTicks(), 2000);        // the build's own clock

    native.calls.clear();
    frame->forget();
    // Releasing the frame resets the cursor to type 0 before it destroys its view, and nothing
    // else reaches the layer.
    EXPECT_EQ(native.calls, (EventLog{"cursor 0", "destroy"}));
}

TEST_F(FrameNative, WithoutAWindowOrAViewEveryRequestIsSkipped)
{
    struct BindCase {
        const char* what;
        void* window;
        bool refuse;
        EventLog creation;
    };
    const BindCase cases[] = {
        {"no window", nullptr, false, {}},
        {"the layer makes no view", &window, true, {"create 50,60,250,160 in window"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        native.calls.clear();
        native.refuseViews = c.refuse;
        auto* frame = new CFrame(CRect(50, 60, 250, 160), c.window, nullptr);
        EXPECT_EQ(native.calls, c.creation);
        EXPECT_EQ(frame->getNativeView(), nullptr);
        // An unbound frame keeps its rectangle as given instead of moving it to the origin.
        EXPECT_EQ(frame->getViewSize(), CRect(50, 60, 250, 160));
        EXPECT_FALSE(frame->isDropActive());

        native.calls.clear();
        frame->invalid();
        frame->scrollRect(CRect(0, 0, 10, 10), CPoint(0, 5));
        frame->setCursor(kCursorHand);
        // setSize still reports success without a view, yet nothing reaches the native layer.
        EXPECT_TRUE(frame->setSize(100, 100));
        CPoint mouse;
        EXPECT_FALSE(frame->getCurrentMouseLocation(mouse));
        EXPECT_FALSE(frame->setPosition(1, 1));
        frame->forget();
        EXPECT_TRUE(native.calls.empty());
    }
}

TEST_F(FrameNative, PassesRequestsToTheNativeView)
{
    auto* frame = new CFrame(CRect(0, 0, 200, 100), &window, nullptr);
    native.calls.clear();

    struct RequestCase {
        const char* what;
        std::function<void()> request;
        EventLog calls;
    };
    const RequestCase cases[] = {
        {"invalid", [&] { frame->invalid(); }, {"invalid 0,0,200,100"}},
        {"scroll", [&] { frame->scrollRect(CRect(0, 0, 50, 50), CPoint(0, -10)); }, {"scroll 0,0,50,50 by 0,-10"}},
        {"cursor", [&] { frame->setCursor(kCursorNotAllowed); }, {"cursor 8"}},
        {"same size", [&] { EXPECT_FALSE(frame->setSize(200, 100)); }, {}},
        {"new size", [&] { EXPECT_TRUE(frame->setSize(300, 120)); }, {"resize 0,0,300,120"}},
        {"position", [&] { EXPECT_TRUE(frame->setPosition(4, 5)); }, {"position 4,5"}},
        {"hidden frame", [&] {
             // Invalidating a hidden frame reaches no native view.
             frame->setVisible(false);
             frame->invalidRect(CRect(0, 0, 1, 1));
             frame->setVisible(true);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        native.calls.clear();
        c.request();
        EXPECT_EQ(native.calls, c.calls);
    }

    CRect size;
    EXPECT_TRUE(frame->getSize(size));
    // getSize reads the native view and not the frame, hence 640 by 480.
    EXPECT_EQ(size, CRect(0, 0, 640, 480));
    CPoint mouse;
    EXPECT_TRUE(frame->getCurrentMouseLocation(mouse));
    EXPECT_EQ(mouse, CPoint(7, 9));
    long x = 0, y = 0;
    EXPECT_TRUE(frame->getPosition(x, y));
    EXPECT_EQ(CPoint(x, y), CPoint(11, 12));
    frame->forget();
}

TEST_F(FrameNative, InvalidationsArriveInFrameCoordinates)
{
    auto* frame = new CFrame(CRect(0, 0, 200, 200), &window, nullptr);
    auto* c = new CViewContainer(CRect(10, 10, 110, 110), frame);
    auto* v = new CView(CRect(10, 10, 30, 30));
    c->addView(v);
    frame->addView(c);
    auto* canvas = new COffscreenContext(frame, 200, 200, CColor{0, 0, 0, 255});
    frame->draw(canvas);
    canvas->forget();

    native.calls.clear();
    v->invalid();
    // The view's 10,10 to 30,30 is offset by its container's origin of 10,10, giving 20,20,40,40.
    EXPECT_EQ(native.calls, EventLog{"invalid 20,20,40,40"});

    // Dirty views wait for the idle, which only an open frame does.
    native.calls.clear();
    v->setDirty(true);
    frame->setOpenFlag(false);
    frame->idle();
    EXPECT_TRUE(native.calls.empty());
    frame->setOpenFlag(true);
    frame->idle();
    EXPECT_EQ(native.calls, EventLog{"invalid 20,20,40,40"});

    // invalidate marks the children it touches; the next idle redraws them.
    native.calls.clear();
    // This rectangle meets the container only at its corner 110,110. The container is still marked
    // dirty, and at the next idle the whole container is sent, not the small rectangle.
    frame->invalidate(CRect(110, 110, 120, 120));
    EXPECT_TRUE(c->isDirty());
    EXPECT_TRUE(native.calls.empty());
    frame->idle();
    EXPECT_EQ(native.calls, EventLog{"invalid 10,10,110,110"});
    frame->forget();
}
