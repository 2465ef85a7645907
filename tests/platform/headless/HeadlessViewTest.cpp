// Headless native views: display of the recorded rectangles, pixel scrolling, resizing, the host
// view's logs and the input state left by injected events.

#include "EventInjection.h"
#include "HeadlessView.h"
#include "HostView.h"

#include "ClassRegistry.h"
#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "Message.h"

#include "RectText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::headless;
using platform::objc::ClassRegistry;
using platform::objc::Object;
using platform::objc::Selector;

namespace {

// Each entry holds the rectangles of one drawRect: call as text. The list is global because
// paintRows is a free function added as a method and cannot reach the fixture, and the fixture
// constructor clears it before every test.
std::vector<std::vector<std::string>> drawCalls;

// Paints every pixel row y of the rectangles being drawn in grey y * 3 (so rows tell apart).
void paintRows(Object*, const Selector&, Rect)
{
    // The rectangles are logged before any painting, so a test can compare both which rectangles
    // were drawn and the order the view reported them in.
    drawCalls.push_back(rectTexts(rectsBeingDrawn()));
    platform::draw::GraphicsContext* gc = currentGraphicsContext();
    for (const Rect& r : rectsBeingDrawn())
        for (double y = r.y; y < r.y + r.height; ++y) {
            // Example: row 20 gives 60 % 256 = 60, so the red channel reads 60 later. Row 86 wraps
            // to 258 % 256 = 2.
            const double grey = double(int(y) * 3 % 256) / 255.0;
            gc->setFillColor({grey, grey, grey, 1});
            gc->beginPath();
            // Each strip is one pixel high and only as wide as the rectangle. Pixels outside the
            // rectangles being drawn keep their old values, which the scroll and resize tests rely
            // on.
            gc->addRect({r.x, y, r.width, 1});
            gc->drawPath(platform::draw::PathMode::fill);
        }
}

// Every test gets its own registry holding the view classes and a Painter subclass of NSView.
// Painter's only method is drawRect:, so any other message a Painter gets is handled by the
// classes above it. The host view sits at 20,10 in a window placed at 100,50.
struct HeadlessViewTest : testing::Test {
    HeadlessViewTest()
    {
        drawCalls.clear();
        // Events injected by an earlier test would otherwise leave buttons and modifiers set
        // before pressedMouseButtons and currentModifierFlags are read.
        resetInputState();
        registerViewClasses(registry);
        // NSView comes from registerViewClasses, so that call must run first or lookUpClass finds
        // nothing.
        painter = registry.allocateClassPair(registry.lookUpClass("NSView"), "Painter", 0);
        painter->addMethod("drawRect:", &paintRows);
        registry.registerClassPair(painter);
    }

    Object* makeView(Rect frame)
    {
        // initWithFrame: answers the object to use, and null when no surface can be made for the
        // frame (see the 40000-wide case).
        return platform::objc::send<Object*(Rect)>(painter->createInstance(), "initWithFrame:", frame);
    }

    // Only the red channel is read, since paintRows writes equal red, green and blue.
    std::uint8_t greyAt(Object* view, int x, int y) { return surface(view)->pixel(x, y).red; }

    ClassRegistry registry;
    platform::objc::RuntimeClass* painter = nullptr;
    HostWindow window{Point{100, 50}};
    HostView host{window, Point{20, 10}};
};

} // namespace

TEST_F(HeadlessViewTest, DisplayDrawsTheRecordedRectanglesInOrderOnce)
{
    Object* view = makeView({5, 6, 40, 30});
    ASSERT_NE(surface(view), nullptr);
    EXPECT_EQ(surface(view)->width(), 40);
    EXPECT_EQ(surface(view)->height(), 30);
    // The frame sits at 5,6, but the dirty rectangle is in the view's own coordinates and starts
    // at 0,0.
    EXPECT_EQ(rectTexts(rectsNeedingDisplay(view)), std::vector<std::string>{"0,0 40x30"}) << "a new view";

    display(view);
    setNeedsDisplayInRect(view, {10, 4, 5, 5});
    setNeedsDisplayInRect(view, {35, 25, 20, 20});   // partly outside
    setNeedsDisplayInRect(view, {50, 50, 5, 5});     // wholly outside
    setNeedsDisplayInRect(view, {0, 0, 3, 3});
    // Requests are clipped to the bounds and kept in the order asked. 35,25 20x20 becomes 35,25
    // 5x5 (40 - 35 by 30 - 25), and 50,50 is dropped entirely.
    display(view);
    // A display with nothing to draw makes no drawRect: call, so drawCalls keeps two entries.
    display(view);   // nothing left to draw

    const std::vector<std::vector<std::string>> expected = {
        {"0,0 40x30"},
        {"10,4 5x5", "35,25 5x5", "0,0 3x3"},
    };
    EXPECT_EQ(drawCalls, expected);
    EXPECT_TRUE(rectsNeedingDisplay(view).empty());
    // The empty third display did not clear the record, so this still holds the second display's
    // rectangles.
    EXPECT_EQ(rectTexts(lastDisplayedRects(view)), expected.back());
    // The second display repainted only rows 4..8 and 25..29 near x 12, so row 20 still holds the
    // first display's grey of 20 * 3.
    EXPECT_EQ(greyAt(view, 12, 20), 60) << "row 20 in grey 60";
    view->release();
}

TEST_F(HeadlessViewTest, ScrollingMovesThePixelsOfTheRectangleWithinTheBounds)
{
    struct ScrollCase {
        Rect rect;
        Point delta;
        int x, y;         // a pixel ...
        int fromX, fromY; // ... showing what was here before (-1: unchanged)
    };
    // A negative y delta moves content up: after scrolling by 0,-10, pixel 7,5 shows what 7,15
    // held. A delta of 0,4 moves it down, so 3,10 shows 3,6. With the 0,10 40x10 rectangle, the
    // copied rows 10..19 land on 15..24, so row 22 (from 17) lies outside the rectangle but inside
    // the view and is still written.
    const ScrollCase cases[] = {
        {{0, 0, 40, 30}, {0, -10}, 7, 5, 7, 15},
        {{0, 0, 40, 30}, {0, -10}, 7, 25, -1, -1},   // the uncovered strip keeps its pixels
        {{0, 0, 40, 30}, {0, 4}, 3, 10, 3, 6},
        {{0, 10, 40, 10}, {0, 5}, 3, 22, 3, 17},      // moved out of the rectangle, still inside the view
        {{0, 10, 40, 10}, {0, 5}, 3, 9, -1, -1},      // above the rectangle: untouched
        {{0, 0, 40, 30}, {0, 40}, 3, 29, -1, -1},     // moved wholly out of the view
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(testing::Message() << rectText(c.rect) << " by " << c.delta.x << "," << c.delta.y << " at "
                                        << c.x << "," << c.y);
        Object* view = makeView({0, 0, 40, 30});
        display(view);
        // The expected grey must be read before scrollRect overwrites the pixels.
        const std::uint8_t expected = greyAt(view, c.fromX < 0 ? c.x : c.fromX, c.fromY < 0 ? c.y : c.fromY);
        scrollRect(view, c.rect, c.delta);
        EXPECT_EQ(greyAt(view, c.x, c.y), expected);
        EXPECT_TRUE(rectsNeedingDisplay(view).empty()) << "the caller asks for the strips";
        view->release();
    }
}

TEST_F(HeadlessViewTest, ResizingKeepsThePixelsAndNeedsDisplay)
{
    Object* view = makeView({0, 0, 20, 20});
    display(view);
    // The surface grows to 30x10 but keeps each old pixel at its coordinates: 5,9 still holds row
    // 9's grey 27 from the display of the 20x20 view.
    setViewFrame(view, {3, 4, 30, 10});
    EXPECT_EQ(rectText(viewFrame(view)), "3,4 30x10");
    EXPECT_EQ(surface(view)->width(), 30);
    EXPECT_EQ(greyAt(view, 5, 9), 27);
    EXPECT_EQ(rectTexts(rectsNeedingDisplay(view)), std::vector<std::string>{"0,0 30x10"});
    view->release();
}

TEST_F(HeadlessViewTest, AFrameBeyondASurfaceGivesNoView)
{
    // A frame too large for a surface makes init answer null. A zero-sized frame still gives a
    // view, but one without a surface, whose display calls no drawRect:.
    EXPECT_EQ(makeView({0, 0, 40000, 10}), nullptr);
    Object* empty = makeView({0, 0, 0, 0});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(surface(empty), nullptr);
    display(empty);
    EXPECT_TRUE(drawCalls.empty());
    empty->release();
}

TEST_F(HeadlessViewTest, TheHostViewHoldsItsSubviewsAndTakesWhatTheyPassOn)
{
    Object* view = makeView({5, 6, 40, 30});
    addSubview(host, view);
    EXPECT_EQ(superview(view), &host);
    EXPECT_EQ(platform::headless::window(view), &window);
    // One reference comes from makeView and one is held by the host view.
    EXPECT_EQ(view->retainCount(), 2);
    EXPECT_TRUE(window.makeFirstResponder(view));

    // Window point 30,20 minus the host's 20,10 minus the frame's 5,6 gives 5,4.
    const Point inView = convertFromWindow(view, {30, 20});
    EXPECT_EQ(inView.x, 5);
    EXPECT_EQ(inView.y, 4);

    Event press;
    press.type = EventType::rightMouseDown;
    press.buttonNumber = 1;
    press.modifierFlags = modifierShift;
    // Button number 1 sets bit 1 of the pressed-button mask, which reads 2.
    postEvent(view, press);
    EXPECT_EQ(pressedMouseButtons(), 2u);
    EXPECT_EQ(currentModifierFlags(), modifierShift);
    Event release = press;
    release.type = EventType::rightMouseUp;
    release.modifierFlags = 0;
    postEvent(view, release);
    EXPECT_EQ(pressedMouseButtons(), 0u);
    // Painter has no mouse methods, so both messages travel up to the host, which logs them in
    // order.
    ASSERT_EQ(host.passedOn().size(), 2u);
    EXPECT_EQ(host.passedOn()[0].selector, "rightMouseDown:");
    EXPECT_EQ(host.passedOn()[1].selector, "rightMouseUp:");
    EXPECT_EQ(currentEvent(), nullptr) << "only while the message runs";

    removeFromSuperview(view);
    // Removing the focused view from its window also clears the window's first responder.
    EXPECT_EQ(window.firstResponder(), nullptr);
    EXPECT_EQ(superview(view), nullptr);
    EXPECT_EQ(host.subviewLog(), (std::vector<std::string>{"added Painter", "removed Painter"}));
    view->release();
}

TEST_F(HeadlessViewTest, AViewInsideAnotherIsHeldByItAndFindsTheWindowThroughIt)
{
    Object* outer = makeView({5, 6, 100, 80});
    Object* parent = makeView({10, 20, 50, 40});   // not flipped: its subviews count y from its bottom
    Object* child = makeView({3, 4, 20, 10});
    addSubview(host, outer);
    addSubview(outer, parent);
    addSubview(parent, child);
    EXPECT_EQ(parentView(child), parent);
    EXPECT_EQ(subviews(parent), std::vector<Object*>{child});
    EXPECT_EQ(child->retainCount(), 2);
    EXPECT_EQ(platform::headless::window(child), &window);

    // The child's top left lies in the window at host 20 + outer 5 + parent 10 + 3 across, and
    // host 10 + outer 6 + parent 20 + (40 - 4 - 10) down.
    const Point inChild = convertFromWindow(child, {38 + 1, 62 + 2});
    EXPECT_EQ(inChild.x, 1);
    EXPECT_EQ(inChild.y, 2);

    ASSERT_TRUE(window.makeFirstResponder(child));
    // The message form is used here instead of the helper. The child is still inside parent, but
    // once parent leaves outer, the child has no window either.
    platform::objc::send<void()>(parent, "removeFromSuperview");
    EXPECT_EQ(window.firstResponder(), nullptr) << "a view leaving the window takes its subviews' focus along";
    EXPECT_EQ(platform::headless::window(child), nullptr);
    EXPECT_EQ(subviews(outer), std::vector<Object*>{});

    // The child is held twice both before and after the move, not three times, because it leaves
    // parent before joining outer.
    addSubview(outer, child);   // moves: out of parent first
    EXPECT_EQ(parentView(child), outer);
    EXPECT_TRUE(subviews(parent).empty());
    EXPECT_EQ(child->retainCount(), 2);
    addSubview(parent, child);
    // This is parent's last reference. Its dealloc releases the child and clears the child's
    // parent, so the child's count drops from 2 to 1.
    parent->release();   // its dealloc lets go of the child
    EXPECT_EQ(child->retainCount(), 1);
    EXPECT_EQ(parentView(child), nullptr);
    child->release();
    // Outer is taken out of the host first, so the release that follows is its last one.
    removeFromSuperview(outer);
    outer->release();
}
