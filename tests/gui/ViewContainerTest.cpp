// CViewContainer: drawing back to front with clipping (in pixels, directly and through its
// offscreen buffer), background rules, mouse routing and capture, reference counts, autosizing,
// the view and container under a point, the wheel, drags, the focus walk, and what removing a
// child does to the events still on their way to it.

#include "BitmapSupport.h"
#include "COffscreenContext.h"
#include "PixelSupport.h"
#include "ProbeViews.h"
#include "ToolkitGlobals.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

// Short local aliases for the toolkit's colour constants used in the pixel checks.
const CColor& white = kWhiteCColor;
const CColor& grey = kGreyCColor;
const CColor& blue = kBlueCColor;
const CColor& red = kRedCColor;
const CColor& green = kGreenCColor;
const CColor& yellow = kYellowCColor;
const CColor& magenta = kMagentaCColor;

// Builds the key the focus walk sends as Tab; its last field is 1 for Shift-Tab and 0 otherwise.
VstKeyCode tabKey(bool shift)
{
    return VstKeyCode{0, 2, std::uint8_t(shift ? 1 : 0)};
}

// A 100 x 60 frame painted white. In it a blue container at (10, 10, 70, 50) holding a red view
// A (5, 5, 35, 25), a green view B (20, 15, 50, 35) added after it, and a hidden yellow view
// covering the whole container; a magenta view D (80, 0, 120, 20) runs past the frame's edge.
// Every view fills far beyond its own size, so only the clips keep the picture apart.
struct DrawScene {
    // offscreen chooses whether the container draws through its offscreen buffer, so the same
    // scene can check both paths.
    explicit DrawScene(bool offscreen)
    {
        frame = new CFrame(CRect(0, 0, 100, 60), nullptr, nullptr);
        frame->setBackgroundColor(white);
        container = new CViewContainer(CRect(10, 10, 70, 50), frame);
        container->setBackgroundColor(blue);
        container->useOffscreen(offscreen);
        container->addView(new ProbeView(CRect(5, 5, 35, 25), "A", &log, red));
        container->addView(new ProbeView(CRect(20, 15, 50, 35), "B", &log, green));
        // The yellow view is added last and covers the whole container, so any yellow pixel would
        // mean a hidden view was drawn.
        auto* hidden = new ProbeView(CRect(0, 0, 60, 40), "H", &log, yellow);
        hidden->setVisible(false);
        container->addView(hidden);
        frame->addView(container);
        // D reaches x 120 in a 100-wide frame, so the frame's bounds must clip it.
        frame->addView(new ProbeView(CRect(80, 0, 120, 20), "D", &log, magenta));
    }
    ~DrawScene() { frame->forget(); }

    // The frame drawn for update onto a grey canvas of its size.
    COffscreenContext* draw(const CRect& update)
    {
        // Pixels that nothing paints stay grey, which is how the update-rectangle test spots stray
        // drawing. The caller must forget the canvas.
        auto* canvas = new COffscreenContext(frame, 100, 60, grey);
        frame->drawRect(canvas, update);
        return canvas;
    }

    EventLog log;
    CFrame* frame;
    CViewContainer* container;
};

// Frame (200 x 200) > C (10, 10, 110, 110) > { V (10, 10, 30, 30), W (50, 10, 70, 30) }.
struct TwoViewScene {
    // In frame coordinates, V covers (20, 20, 40, 40) and W covers (60, 20, 80, 40), because C's
    // origin is at (10, 10).
    TwoViewScene()
    {
        frame = new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr);
        auto* c = new CViewContainer(CRect(10, 10, 110, 110), frame);
        c->addView(new ProbeView(CRect(10, 10, 30, 30), "V", &log));
        c->addView(new ProbeView(CRect(50, 10, 70, 30), "W", &log));
        frame->addView(c);
    }
    ~TwoViewScene() { frame->forget(); }
    EventLog log;
    CFrame* frame;
};

} // namespace

TEST(CViewContainer, DrawsChildrenBackToFrontClippedToThemselvesAndTheContainer)
{
    struct PixelCase {
        const char* what;
        long x, y;
        CColor expected;
    };
    // Points are in frame coordinates. A maps to (15, 15, 45, 35), so column 44 is its last and 45
    // is past it. B maps to (30, 25, 60, 45), so (35, 30) lies in both, and green wins because B
    // was added later.
    const PixelCase cases[] = {
        {"frame background", 5, 5, white},
        {"container background", 12, 12, blue},
        {"A", 16, 16, red},
        {"A's last column", 44, 15, red},
        {"right of A, above B", 45, 15, blue},
        {"B over A where they overlap", 35, 30, green},
        {"B's last pixel", 59, 44, green},
        {"container's last pixel", 69, 49, blue},
        {"right of the container", 70, 30, white},
        {"below the container", 30, 50, white},
        {"D", 90, 10, magenta},
        {"below D", 90, 30, white},
    };
    // Both paths must give the same pixels, including the clipping at A's, B's and the container's
    // edges.
    for (bool offscreen : {false, true}) {
        SCOPED_TRACE(offscreen ? "through the offscreen buffer" : "directly");
        DrawScene scene(offscreen);
        COffscreenContext* canvas = scene.draw(CRect(0, 0, 100, 60));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(pixelAt(*canvas, c.x, c.y), c.expected);
        }
        canvas->forget();
    }
}

TEST(CViewContainer, DrawsOnlyInsideTheUpdateRectangleAndTheBufferAgreesWithDirectDrawing)
{
    // These are a strip at the left edge, a rectangle cutting across A, B and the container's
    // corner, and the whole frame.
    const CRect updates[] = {CRect(0, 0, 40, 60), CRect(30, 20, 65, 45), CRect(0, 0, 100, 60)};
    for (const CRect& update : updates) {
        SCOPED_TRACE(testing::Message() << update.left << ", " << update.top << ", " << update.right << ", "
                                        << update.bottom);
        DrawScene direct(false);
        DrawScene buffered(true);
        COffscreenContext* a = direct.draw(update);
        COffscreenContext* b = buffered.draw(update);
        // Both paths drawn for the same update must match pixel for pixel, including what they
        // leave grey.
        EXPECT_TRUE(samePixels(*a, *b));
        for (long y = 0; y < 60; ++y)
            for (long x = 0; x < 100; ++x)
                if (!update.pointInside(CPoint(x, y)) && pixelAt(*a, x, y) != grey) {
                    ADD_FAILURE() << "drawn outside the update at " << x << ", " << y;
                    // Setting y to 60 and breaking out ends both loops, so only the first stray
                    // pixel is reported.
                    y = 60;
                    break;
                }
        // The update's top-left corner must be painted, which shows the update was drawn at all.
        EXPECT_NE(pixelAt(*a, update.left, update.top), grey);
        a->forget();
        b->forget();
    }
}

TEST(CViewContainer, BackgroundFollowsTransparencyColourAndBitmap)
{
    // A bitmap whose upper half is red and lower half green; offset (0, 10) shows the green half.
    auto* halves = new PixelBitmap(20, 20, red);
    // Rows 10 to 19 are turned green, leaving rows 0 to 9 red.
    for (long y = 10; y < 20; ++y)
        for (long x = 0; x < 20; ++x)
            halves->set(x, y, green);

    struct BackgroundCase {
        const char* what;
        bool transparent;
        CColor colour;
        CBitmap* bitmap;
        CColor expected;
    };
    // Half-alpha blue over the white frame gives about 255 * 127 / 255 = 127 for red and green and
    // 255 for blue; EXPECT_NEAR allows 1 for rounding. An offset of (0, 10) makes the background
    // start at the green row 10.
    const BackgroundCase cases[] = {
        {"opaque colour", false, blue, nullptr, blue},
        {"transparent with an opaque colour draws nothing", true, blue, nullptr, white},
        {"transparent with half an alpha fills", true, CColor{0, 0, 255, 128}, nullptr, CColor{127, 127, 255, 255}},
        {"bitmap from offset (0, 10)", false, blue, halves, green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* frame = new CFrame(CRect(0, 0, 40, 40), nullptr, nullptr);
        frame->setBackgroundColor(white);
        auto* container = new CViewContainer(CRect(10, 10, 30, 20), frame, c.bitmap);
        container->setTransparency(c.transparent);
        container->setBackgroundColor(c.colour);
        container->setBackgroundOffset(CPoint(0, 10));
        frame->addView(container);
        auto* canvas = new COffscreenContext(frame, 40, 40, grey);
        frame->draw(canvas);
        const CColor inside = pixelAt(*canvas, 15, 15);
        EXPECT_NEAR(inside.red, c.expected.red, 1);
        EXPECT_NEAR(inside.green, c.expected.green, 1);
        EXPECT_NEAR(inside.blue, c.expected.blue, 1);
        // Whatever the background, the frame outside the container stays white.
        EXPECT_EQ(pixelAt(*canvas, 5, 5), white);
        canvas->forget();
        frame->forget();
    }
    halves->forget();
}

TEST(CViewContainer, LaterChildTakesTheClickAndARefusalIsNotRetried)
{
    struct ClickCase {
        const char* what;
        CMouseEventResult topAnswer;
        bool topEnabled;
        bool topVisible;
        CMouseEventResult expected;
        EventLog expectedLog;
    };
    // (40, 40) lies in both A (10..50) and B (30..70). B was added later, so it is asked first.
    // Whatever B answers ends the search, and A gets the press only when B is disabled for the
    // mouse or hidden.
    const ClickCase cases[] = {
        {"top accepts", kMouseHandled, true, true, kMouseHandled, {"B down 40,40 b2"}},
        {"top refuses", kMouseNotHandled, true, true, kMouseNotHandled, {"B down 40,40 b2"}},
        {"top's own answer passes through", kMouseNotImplemented, true, true, kMouseNotImplemented,
         {"B down 40,40 b2"}},
        {"top not mouse enabled", kMouseHandled, false, true, kMouseHandled, {"A down 40,40 b2"}},
        {"top hidden", kMouseHandled, true, false, kMouseHandled, {"A down 40,40 b2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        auto* container = new CViewContainer(CRect(5, 5, 105, 105), nullptr);
        container->addView(new ProbeView(CRect(10, 10, 50, 50), "A", &log));
        auto* top = new ProbeView(CRect(30, 30, 70, 70), "B", &log);
        top->downResult = c.topAnswer;
        top->setMouseEnabled(c.topEnabled);
        top->setVisible(c.topVisible);
        container->addView(top);

        CPoint where(45, 45);   // (40, 40) inside the container
        EXPECT_EQ(container->onMouseDown(where, kButtonLeft), c.expected);
        EXPECT_EQ(log, c.expectedLog);
        // The container remembers the child as its mouse-down view only when that child answered
        // kMouseHandled.
        EXPECT_EQ(container->getMouseDownView() != nullptr, c.expected == kMouseHandled);
        CPoint outside(2, 2);
        // (2, 2) lies outside the container's (5, 5, 105, 105), so no child is asked.
        EXPECT_EQ(container->onMouseDown(outside, kButtonLeft), kMouseNotHandled);
        container->forget();
    }
}

TEST(CViewContainer, ChildThatTookThePressGetsMovesAndTheReleaseUntilItLetsGo)
{
    EventLog log;
    auto* container = new CViewContainer(CRect(10, 10, 110, 110), nullptr);
    auto* a = new ProbeView(CRect(0, 0, 20, 20), "A", &log);
    container->addView(a);

    CPoint down(15, 15), far(200, 200), back(20, 20);
    // (15, 15) is (5, 5) in the container, inside A, so A takes the press and becomes the target
    // for the moves and release that follow.
    ASSERT_EQ(container->onMouseDown(down, kButtonLeft), kMouseHandled);
    // The move is sent to A even though (190, 190) lies outside it, because A still holds the
    // press.
    EXPECT_EQ(container->onMouseMoved(far, kButtonLeft), kMouseHandled);   // outside A, still A's
    EXPECT_EQ(container->onMouseUp(back, kButtonLeft), kMouseHandled);
    // After the release, no child holds the press, so moves and releases go nowhere.
    EXPECT_EQ(container->onMouseMoved(far, 0), kMouseNotHandled);
    EXPECT_EQ(container->onMouseUp(back, 0), kMouseNotHandled);
    EXPECT_EQ(log, (EventLog{"A down 5,5 b2", "A moved 190,190 b2", "A up 10,10 b2"}));

    // A move answered other than 1 ends the capture.
    log.clear();
    a->movedResult = kMouseNotHandled;
    ASSERT_EQ(container->onMouseDown(down, kButtonLeft), kMouseHandled);
    EXPECT_EQ(container->onMouseMoved(far, kButtonLeft), kMouseNotHandled);
    // The capture ended with the first refused move, so this move and the release are not
    // delivered to A.
    EXPECT_EQ(container->onMouseMoved(far, kButtonLeft), kMouseNotHandled);
    EXPECT_EQ(container->onMouseUp(back, kButtonLeft), kMouseNotHandled);
    EXPECT_EQ(log, (EventLog{"A down 5,5 b2", "A moved 190,190 b2"}));
    container->forget();
}

TEST(CViewContainer, RemovedChildReceivesNoFurtherMovesReleaseOrDrags)
{
    for (bool removeAll : {false, true}) {
        SCOPED_TRACE(removeAll ? "removeAll" : "removeView");
        EventLog log;
        auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
        auto* a = new ProbeView(CRect(0, 0, 50, 50), "A", &log);
        bool destroyed = false;
        a->destroyed = &destroyed;
        frame->addView(a);
        EmptyDrag drag;

        CPoint where(10, 10);
        ASSERT_EQ(frame->onMouseDown(where, kButtonLeft), kMouseHandled);
        // A now holds both the press and the drag target before it is removed.
        frame->onDragEnter(&drag, where);
        if (removeAll)
            frame->removeAll(true);
        else
            frame->removeView(a, true);
        ASSERT_TRUE(destroyed);
        log.clear();

        // Removing the view must clear the frame's mouse-down view and drag target, or later
        // events would reach a destroyed view.
        EXPECT_EQ(frame->getMouseDownView(), nullptr);
        CPoint next(12, 12);
        EXPECT_EQ(frame->onMouseUp(next, kButtonLeft), kMouseNotHandled);
        frame->onDragMove(&drag, next);
        frame->onDragLeave(&drag, next);
        EXPECT_FALSE(frame->onDrop(&drag, next));
        EXPECT_TRUE(log.empty());
        frame->forget();
    }
}

// A view that removes itself from its container inside its onMouseDown and still answers that it
// took the press.
struct SelfRemovingView : ProbeView {
    using ProbeView::ProbeView;
    // The entry is recorded before the removal, because the removal with forget destroys this
    // view. The onMouseDown call must be made only while owner is set.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        record("down", where, buttons);
        owner->removeView(this, true);
        return kMouseHandled;
    }
    CViewContainer* owner = nullptr;
};

TEST(CViewContainer, ChildThatRemovesItselfOnThePressIsNotItsTarget)
{
    for (const bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "in a frame" : "in a container");
        EventLog log;
        CViewContainer* container = inFrame ? new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr)
                                            : new CViewContainer(CRect(0, 0, 100, 100), nullptr);
        auto* a = new SelfRemovingView(CRect(0, 0, 50, 50), "A", &log);
        bool destroyed = false;
        a->destroyed = &destroyed;
        a->owner = container;
        container->addView(a);

        CPoint where(10, 10);
        // The child answers handled but is already gone, so the container must not keep it as its
        // mouse-down view.
        EXPECT_EQ(container->onMouseDown(where, kButtonLeft), kMouseHandled);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(container->getMouseDownView(), nullptr);
        CPoint next(12, 12);
        container->onMouseMoved(next, kButtonLeft);
        EXPECT_EQ(container->onMouseUp(next, kButtonLeft), kMouseNotHandled);
        EXPECT_EQ(log, (EventLog{"A down 10,10 b2"}));
        container->forget();
    }
}

TEST(CViewContainer, AddAndRemoveBalanceReferences)
{
    struct RemoveCase {
        const char* what;
        bool all;
        bool withForget;
    };
    const RemoveCase cases[] = {
        {"removeView with forget", false, true},
        {"removeView without forget", false, false},
        {"removeAll with forget", true, true},
        {"removeAll without forget", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
        auto* container = new CViewContainer(CRect(0, 0, 50, 50), frame);
        frame->addView(container);
        bool destroyed = false;
        auto* view = new ProbeView(CRect(0, 0, 10, 10), "V", nullptr);
        view->destroyed = &destroyed;
        // The creator's reference is 1; addView adds one, making 2.
        EXPECT_EQ(view->getNbReference(), 1);
        ASSERT_TRUE(container->addView(view));
        EXPECT_EQ(view->getNbReference(), 2);
        EXPECT_TRUE(view->isAttached());
        EXPECT_EQ(view->getFrame(), frame);

        ASSERT_TRUE(c.all ? container->removeAll(c.withForget) : container->removeView(view, c.withForget));
        EXPECT_EQ(container->getNbViews(), 0);
        // With forget, removal drops the count from 2 to 0 and destroys the view. Without forget,
        // the caller's single reference is what remains.
        EXPECT_EQ(destroyed, c.withForget);
        if (!c.withForget) {
            EXPECT_EQ(view->getNbReference(), 1);
            EXPECT_FALSE(view->isAttached());
            view->forget();
            EXPECT_TRUE(destroyed);
        }
        frame->forget();
    }
}

TEST(CViewContainer, AttachedViewIsRefusedAndDestroyingTheContainerReleasesItsChildren)
{
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* first = new CViewContainer(CRect(0, 0, 50, 50), frame);
    frame->addView(first);
    bool destroyed = false;
    auto* view = new ProbeView(CRect(0, 0, 10, 10), "V", nullptr);
    view->destroyed = &destroyed;
    ASSERT_TRUE(first->addView(view));

    auto* second = new CViewContainer(CRect(50, 0, 100, 50), frame);
    frame->addView(second);
    // A view that already has a parent is refused, and so is null. Neither attempt changes the
    // reference count or the parent.
    EXPECT_FALSE(second->addView(view));
    EXPECT_FALSE(second->addView(nullptr));
    EXPECT_EQ(second->getNbViews(), 0);
    EXPECT_EQ(view->getNbReference(), 2);
    EXPECT_EQ(view->getParentView(), first);

    // Destroying the first container releases its child, and that child held no other reference.
    frame->removeView(first, true);
    EXPECT_TRUE(destroyed);
    frame->forget();
}

TEST(CViewContainer, InsertsBeforeAChildAndAppendsWhenBeforeIsNoChild)
{
    auto* container = new CViewContainer(CRect(0, 0, 100, 100), nullptr);
    auto* a = new CView(CRect(0, 0, 1, 1));
    auto* b = new CView(CRect(0, 0, 1, 1));
    auto* c = new CView(CRect(0, 0, 1, 1));
    auto* d = new CView(CRect(0, 0, 1, 1));
    auto* stranger = new CView(CRect(0, 0, 1, 1));
    ASSERT_TRUE(container->addView(b));
    // The second argument names the child to insert in front of.
    ASSERT_TRUE(container->addView(a, b));          // in front of the first: becomes first
    // stranger is not a child, so c goes to the end.
    ASSERT_TRUE(container->addView(c, stranger));   // not a child: appended
    ASSERT_TRUE(container->addView(d, c));          // between b and c
    const CView* expected[] = {a, b, d, c};
    ASSERT_EQ(container->getNbViews(), 4);
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(container->getView(i), expected[i]) << i;
    EXPECT_EQ(container->getView(4), nullptr);
    EXPECT_EQ(container->getView(-1), nullptr);
    EXPECT_TRUE(container->isChild(d));
    EXPECT_FALSE(container->isChild(stranger));

    // The list stays linked both ways: removing from the middle and the ends keeps the order.
    container->removeView(d, true);
    container->removeView(a, true);
    EXPECT_EQ(container->getView(0), b);
    EXPECT_EQ(container->getView(1), c);
    stranger->forget();
    container->forget();
}

// Every case starts from a 90 x 30 container.
TEST(CViewContainer, ResizingMovesChildrenByTheirAutosizeFlags)
{
    struct Child {
        CRect size;
        long flags;
        CRect expected;
    };
    struct ResizeCase {
        const char* what;
        long containerFlags;
        CRect newSize;
        std::vector<Child> children;
    };
    // Columns split the change evenly in whole pixels: +10 gives each 3 (widths 33, total 99 of
    // 100), and -10 gives each -3 (widths 27, ending at 81 of 80). Rows share +10 as 5 each. With
    // child flags, FollowRight alone shifts the view by 10, KeepLeft with it stretches it, and
    // FollowBottom with FollowRight shifts it by (10, 5).
    const ResizeCase cases[] = {
        {"columns, +10 among three",
         kAutosizeColumn,
         CRect(0, 0, 100, 30),
         {{CRect(0, 0, 30, 30), 0, CRect(0, 0, 33, 30)},
          {CRect(30, 0, 60, 30), 0, CRect(33, 0, 66, 30)},
          {CRect(60, 0, 90, 30), 0, CRect(66, 0, 99, 30)}}},
        {"columns, -10 among three",
         kAutosizeColumn,
         CRect(0, 0, 80, 30),
         {{CRect(0, 0, 30, 30), 0, CRect(0, 0, 27, 30)},
          {CRect(30, 0, 60, 30), 0, CRect(27, 0, 54, 30)},
          {CRect(60, 0, 90, 30), 0, CRect(54, 0, 81, 30)}}},
        {"rows, +10 among two",
         kAutosizeRow,
         CRect(0, 0, 90, 40),
         {{CRect(0, 0, 90, 15), 0, CRect(0, 0, 90, 20)}, {CRect(0, 15, 90, 30), 0, CRect(0, 20, 90, 40)}}},
        {"child flags, +10 wide and +5 high",
         0,
         CRect(0, 0, 100, 35),
         {{CRect(10, 5, 20, 15), 0, CRect(10, 5, 20, 15)},
          {CRect(10, 5, 20, 15), kAutosizeFollowRight, CRect(20, 5, 30, 15)},
          {CRect(10, 5, 20, 15), kAutosizeFollowRight | kAutosizeKeepLeft, CRect(10, 5, 30, 15)},
          {CRect(10, 5, 20, 15), kAutosizeFollowBottom | kAutosizeKeepTop, CRect(10, 5, 20, 20)},
          {CRect(10, 5, 20, 15), kAutosizeFollowBottom | kAutosizeFollowRight, CRect(20, 10, 30, 20)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* container = new CViewContainer(CRect(0, 0, 90, 30), nullptr);
        container->setAutosizeFlags(c.containerFlags);
        std::vector<CView*> views;
        for (const auto& child : c.children) {
            auto* view = new CView(child.size);
            view->setAutosizeFlags(child.flags);
            container->addView(view);
            views.push_back(view);
        }
        container->setViewSize(c.newSize, true);
        EXPECT_EQ(container->getViewSize(), c.newSize);
        for (std::size_t i = 0; i < views.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(views[i]->getViewSize(), c.children[i].expected);
            // A resized child's mouseable area moves with its size.
            EXPECT_EQ(views[i]->getMouseableArea(), c.children[i].expected);
        }
        container->forget();
    }
}

TEST(CViewContainer, FindsTheViewAndTheContainerUnderAPoint)
{
    // Frame > C (10, 10, 110, 110) > { V (10, 10, 30, 30), S (50, 50, 90, 90) > W (10, 10, 20, 20) }.
    auto* frame = new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr);
    auto* c = new CViewContainer(CRect(10, 10, 110, 110), frame);
    auto* v = new CView(CRect(10, 10, 30, 30));
    auto* s = new CViewContainer(CRect(50, 50, 90, 90), frame);
    auto* w = new CView(CRect(10, 10, 20, 20));
    s->addView(w);
    c->addView(v);
    c->addView(s);
    frame->addView(c);

    struct PointCase {
        const char* what;
        CPoint where;   // frame coordinates
        CView* shallow;
        CView* deep;
        CViewContainer* containerShallow;
        CViewContainer* containerDeep;
    };
    // In frame coordinates, V covers (20, 20, 40, 40), S covers (60, 60, 100, 100) and W covers
    // (70, 70, 80, 80). The bottom-right corners (80, 80) for W and (110, 110) for C still count
    // as inside. The shallow lookup returns the frame's direct child; the deep one returns the
    // innermost view.
    const PointCase cases[] = {
        {"on V", CPoint(25, 25), c, v, frame, c},
        {"in S, over nothing", CPoint(65, 65), c, nullptr, frame, s},
        {"on W", CPoint(75, 75), c, w, frame, s},
        {"on W's bottom right corner", CPoint(80, 80), c, w, frame, s},
        {"on C's bottom right corner", CPoint(110, 110), c, nullptr, frame, c},
        {"outside C", CPoint(5, 5), nullptr, nullptr, frame, frame},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.what);
        EXPECT_EQ(frame->getViewAt(pc.where, false), pc.shallow);
        EXPECT_EQ(frame->getViewAt(pc.where, true), pc.deep);
        EXPECT_EQ(frame->getContainerAt(pc.where, false), pc.containerShallow);
        EXPECT_EQ(frame->getContainerAt(pc.where, true), pc.containerDeep);
    }

    // Hidden views are passed over; a container without a frame finds nothing.
    w->setVisible(false);
    // With W hidden, (75, 75) finds no view in S at all.
    EXPECT_EQ(frame->getViewAt(CPoint(75, 75), true), nullptr);
    auto* loose = new CViewContainer(CRect(0, 0, 50, 50), nullptr);
    loose->addView(new CView(CRect(0, 0, 50, 50)));
    // Even a point inside its child finds nothing when the container has no frame.
    EXPECT_EQ(loose->getViewAt(CPoint(5, 5), false), nullptr);
    EXPECT_EQ(loose->getContainerAt(CPoint(5, 5), true), nullptr);
    loose->forget();
    frame->forget();
}

TEST(CViewContainer, WheelReachesTheChildUnderThePointInItsCoordinates)
{
    TwoViewScene scene;
    EventLog& log = scene.log;
    CFrame* frame = scene.frame;

    struct WheelCase {
        CPoint where;
        CMouseWheelAxis axis;
        bool taken;
        const char* logged;
    };
    // V's hit is at (15, 15) and W's at (55, 10), both relative to C. The horizontal wheel reaches
    // W with the distance's sign flipped. (40, 60) is over C but over none of its children, so the
    // wheel is not taken.
    const WheelCase cases[] = {
        {CPoint(25, 25), kWheelVertical, true, "V wheel 15,15 1.5"},
        {CPoint(65, 20), kWheelVertical, true, "W wheel 55,10 1.5"},
        {CPoint(65, 20), kWheelHorizontal, true, "W wheel 55,10 -1.5"},
        {CPoint(40, 60), kWheelVertical, false, nullptr},
    };
    for (const auto& wc : cases) {
        SCOPED_TRACE(testing::Message() << wc.where.h << ", " << wc.where.v << " axis " << wc.axis);
        log.clear();
        EXPECT_EQ(frame->onWheel(wc.where, wc.axis, 1.5f, 0), wc.taken);
        EXPECT_EQ(log, wc.logged ? EventLog{wc.logged} : EventLog{});
    }
    // The form without an axis is vertical.
    log.clear();
    // This call with no axis argument is logged exactly like the vertical case.
    EXPECT_TRUE(frame->onWheel(CPoint(65, 20), 1.5f, 0));
    EXPECT_EQ(log, EventLog{"W wheel 55,10 1.5"});
}

TEST(CViewContainer, DragsReachTheViewUnderThePoint)
{
    TwoViewScene scene;
    EventLog& log = scene.log;
    CFrame* frame = scene.frame;
    EmptyDrag drag;

    frame->onDragEnter(&drag, CPoint(25, 25));
    frame->onDragMove(&drag, CPoint(26, 26));
    frame->onDragMove(&drag, CPoint(65, 25));
    frame->onDragLeave(&drag, CPoint(65, 25));
    // Moving from V to (65, 25) over W leaves V and enters W, both with the new point in C's
    // coordinates. The leave then goes to W, the current target.
    EXPECT_EQ(log, (EventLog{"V dragEnter 15,15", "V dragMove 16,16", "V dragLeave 55,15", "W dragEnter 55,15",
                             "W dragLeave 55,15"}));

    log.clear();
    frame->onDragEnter(&drag, CPoint(65, 25));
    EXPECT_TRUE(frame->onDrop(&drag, CPoint(25, 25)));
    // A drop over a view other than the entered one first leaves the old target, then drops on the
    // new one, which is left after the drop.
    EXPECT_EQ(log, (EventLog{"W dragEnter 55,15", "W dragLeave 15,15", "V drop 15,15", "V dragLeave 15,15"}));

    log.clear();
    frame->onDragEnter(&drag, CPoint(25, 25));
    // The drop lands over C's empty area, so V is left and nothing takes the drop.
    EXPECT_FALSE(frame->onDrop(&drag, CPoint(45, 60)));   // over C, but over none of its views
    EXPECT_EQ(log, (EventLog{"V dragEnter 15,15", "V dragLeave 35,50"}));

    // A container without a frame routes no drags.
    log.clear();
    auto* loose = new CViewContainer(CRect(0, 0, 50, 50), nullptr);
    loose->addView(new ProbeView(CRect(0, 0, 50, 50), "L", &log));
    loose->onDragEnter(&drag, CPoint(5, 5));
    EXPECT_FALSE(loose->onDrop(&drag, CPoint(5, 5)));
    EXPECT_TRUE(log.empty());
    loose->forget();
}

TEST(CViewContainer, TabWalksTheFocusForwardsAndBackwardsThroughNestedContainers)
{
    // Frame > { F1, C > { F2, F3 }, N (no focus), F4 }.
    EventLog log;
    auto* frame = new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr);
    auto focusable = [&](const char* name) {
        auto* v = new ProbeView(CRect(0, 0, 10, 10), name, &log);
        v->setWantsFocus(true);
        return v;
    };
    ProbeView* f1 = focusable("F1");
    ProbeView* f2 = focusable("F2");
    ProbeView* f3 = focusable("F3");
    ProbeView* f4 = focusable("F4");
    auto* c = new CViewContainer(CRect(20, 0, 60, 40), frame);
    c->addView(f2);
    c->addView(f3);
    frame->addView(f1);
    frame->addView(c);
    frame->addView(new ProbeView(CRect(0, 0, 10, 10), "N", &log));
    frame->addView(f4);

    struct TabStep {
        bool shift;
        long result;
        CView* focus;
    };
    // N takes no focus and is skipped. Past the last focusable view, Tab returns -1 and clears the
    // focus; Shift-Tab from there starts again at the last view and walks back.
    const TabStep steps[] = {
        {false, 1, f1}, {false, 1, f2}, {false, 1, f3}, {false, 1, f4}, {false, -1, nullptr},   // forwards
        {true, 1, f4},  {true, 1, f3},  {true, 1, f2},  {true, 1, f1},  {true, -1, nullptr},    // backwards
    };
    int index = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << (step.shift ? " Shift-Tab" : " Tab"));
        VstKeyCode key = tabKey(step.shift);
        EXPECT_EQ(frame->onKeyDown(key), step.result);
        EXPECT_EQ(frame->getFocusView(), step.focus);
    }

    // Each view that took focus was told, and lost it before the next took it.
    ASSERT_GE(log.size(), 4u);
    const EventLog firstSteps(log.begin(), log.begin() + 4);
    // The second Tab reaches F1 as a key before the focus moves on from it.
    EXPECT_EQ(firstSteps, (EventLog{"F1 takeFocus", "F1 keyDown", "F1 looseFocus", "F2 takeFocus"}));
    frame->forget();
}

TEST(CViewContainer, InvalidationIsClippedAndRemoveAllInvalidatesNothing)
{
    auto* frame = new RecordingFrame(CRect(0, 0, 200, 200));
    auto* c = new CViewContainer(CRect(10, 10, 110, 110), frame);
    auto* v = new CView(CRect(90, 90, 130, 130));   // reaches past the container
    auto* w = new CView(CRect(10, 10, 20, 20));
    c->addView(v);
    c->addView(w);
    frame->addView(c);
    // One draw leaves everything clean.
    auto* canvas = new COffscreenContext(frame, 200, 200, grey);
    frame->draw(canvas);
    canvas->forget();
    EXPECT_FALSE(frame->isDirty());
    frame->invalidated.clear();

    v->invalid();
    c->invalidRect(CRect(200, 200, 300, 300));   // wholly outside: dropped
    // V in frame coordinates is (100, 100, 140, 140). Clipped to C's (10, 10, 110, 110), that
    // leaves (100, 100, 110, 110). The rectangle outside C adds nothing.
    EXPECT_EQ(frame->invalidated, (std::vector<CRect>{CRect(100, 100, 110, 110)}));

    // Idle: a dirty child is redrawn alone; a dirty container as a whole.
    frame->invalidated.clear();
    w->setDirty(true);
    EXPECT_TRUE(c->isDirty());
    frame->idle();
    // W at C-local (10, 10, 20, 20) is (20, 20, 30, 30) in the frame. Only that area is
    // invalidated, though C reports dirty because of it.
    EXPECT_EQ(frame->invalidated, (std::vector<CRect>{CRect(20, 20, 30, 30)}));
    frame->invalidated.clear();
    c->setDirty(true);
    frame->idle();
    EXPECT_EQ(frame->invalidated, (std::vector<CRect>{CRect(10, 10, 110, 110)}));

    frame->invalidated.clear();
    c->removeAll(true);
    EXPECT_TRUE(frame->invalidated.empty());
    frame->forget();
}

TEST(CViewContainer, ConvertsPointsAndVisibleSizesThroughItsAncestors)
{
    auto* frame = new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr);
    auto* c = new CViewContainer(CRect(10, 10, 110, 110), frame);
    auto* s = new CViewContainer(CRect(50, 50, 150, 150), frame);   // reaches past C
    auto* v = new CView(CRect(10, 10, 80, 80));
    s->addView(v);
    c->addView(s);
    frame->addView(c);

    CPoint p(75, 75);
    v->frameToLocal(p);
    // V's local coordinates are those of its parent S. S's origin is (10 + 50, 10 + 50) = (60, 60)
    // in the frame, so (75, 75) becomes (15, 15).
    EXPECT_EQ(p, CPoint(15, 15));
    v->localToFrame(p);
    EXPECT_EQ(p, CPoint(75, 75));
    // V spans S-local (10, 10, 80, 80); C cuts S at C-local 100, i.e. S-local 50.
    EXPECT_EQ(v->getVisibleSize(), CRect(10, 10, 50, 50));
    // A rectangle starting at (-5, -5) is cut to S's own origin as well as to C's edge.
    EXPECT_EQ(s->getVisibleSize(CRect(-5, -5, 20, 20)), CRect(0, 0, 20, 20));
    frame->forget();
}

TEST(CViewContainer, CopyCopiesTheChildrenButNoEventState)
{
    auto* original = new CViewContainer(CRect(0, 0, 50, 50), nullptr);
    original->setBackgroundColor(red);
    original->useOffscreen(true);
    original->addView(new CView(CRect(1, 2, 3, 4)));
    original->addView(new CViewContainer(CRect(5, 5, 10, 10), nullptr));
    CPoint where(2, 3);
    // (2, 3) falls on the first child, so the original now holds a mouse-down view that the copy
    // must not inherit.
    original->onMouseDown(where, kButtonLeft);

    CView* copy = original->newCopy();
    auto* container = asContainer(copy);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getBackgroundColor(), red);
    EXPECT_TRUE(container->isUsingOffscreen());
    ASSERT_EQ(container->getNbViews(), 2);
    EXPECT_EQ(container->getView(0)->getViewSize(), CRect(1, 2, 3, 4));
    // The children are copied, not shared.
    EXPECT_NE(container->getView(0), original->getView(0));
    EXPECT_NE(asContainer(container->getView(1)), nullptr);
    EXPECT_EQ(container->getMouseDownView(), nullptr);
    EXPECT_TRUE(copy->isTypeOf("CViewContainer"));
    EXPECT_TRUE(copy->isTypeOf("CView"));
    EXPECT_FALSE(copy->isTypeOf("CFrame"));
    copy->forget();
    original->forget();
}

TEST(CViewContainer, DumpsItsHierarchyIndentedByDepth)
{
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* c = new CViewContainer(CRect(10, 10, 60, 60), frame);
    c->useOffscreen(true);
    auto* v = new CView(CRect(1, 2, 11, 22));
    v->setMouseEnabled(false);
    c->addView(v);
    frame->addView(c);

    testing::internal::CaptureStderr();
    frame->dumpHierarchy();
    // Each depth adds one tab. The frame prints as CViewContainer. A plain view prints only its
    // position and size, and V has no "(Mouse Enabled)" because the mouse was disabled for it.
    // Width and height 10 and 20 come from (1, 2, 11, 22).
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CViewContainer: Offscreen:No left:   0, top:   0, width: 100, height: 100 (Mouse Enabled) \n"
              "\tCViewContainer: Offscreen:Yes left:  10, top:  10, width:  50, height:  50 (Mouse Enabled) \n"
              "\t\tleft:   1, top:   2, width:  10, height:  20 \n");
    frame->forget();
}
