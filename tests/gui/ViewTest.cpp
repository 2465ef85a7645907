// CView: hit testing, update checks, the wheel rule, attributes, invalidation towards the parent,
// attach and remove, drawing its background, and the live-view bookkeeping.

#include "BitmapSupport.h"
#include "CBitmap.h"
#include "CDragContainer.h"
#include "COffscreenContext.h"
#include "CView.h"
#include "PixelSupport.h"
#include "ToolkitGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace GUI;

namespace {

// Records what reaches the one-argument wheel hook.
struct WheelView : CView {
    using CView::CView;
    using CView::onWheel;
    // Overrides the three-argument hook. The using declaration keeps CView's other onWheel
    // overloads visible, so the test can call the four-argument form, which must forward here.
    bool onWheel(const CPoint&, const float& distance, const long&) override
    {
        received.push_back(distance);
        return true;
    }
    // Holds one entry per forwarded call, so a test can check both that exactly one call arrived
    // and its sign.
    std::vector<float> received;
};

// A stand-in container: answers the container message, records invalidations, shifts points by
// its own top left and leaves a fixed part of its children visible.
struct RecordingParent : CView {
    using CView::CView;
    CMessageResult notify(CBaseObject*, const char* message) override
    {
        return message == kMsgCheckIfViewContainer ? kMessageNotified : kMessageUnknown;
    }
    // Stores rectangles instead of drawing, so a test can check what a child forwarded and in
    // which order.
    void invalidRect(CRect rect) override { invalidated.push_back(rect); }
    // Subtracts the parent's own top left. For a parent at (40,50), the point (45,57) becomes
    // (5,7).
    CPoint& frameToLocal(CPoint& p) const override { return p.offset(-size_.left, -size_.top); }
    CPoint& localToFrame(CPoint& p) const override { return p.offset(size_.left, size_.top); }
    // Clips the child's rectangle to the fixed box (0,0,15,15) regardless of the parent's size.
    // For example, (10,10,30,30) becomes (10,10,15,15).
    CRect visibleSizeOf(const CRect& childSize) const override
    {
        CRect r = childSize;
        return r.bound(CRect(0, 0, 15, 15));
    }
    std::vector<CRect> invalidated;
};

// A drag container with no items. first defers to next, which always reports size 0, type kError
// and a null pointer.
struct NoDrag : CDragContainer {
    void* first(long& size, long& type) override { return next(size, type); }
    void* next(long& size, long& type) override
    {
        size = 0;
        type = kError;
        return nullptr;
    }
    long getType(long) const override { return kError; }
    long getCount() const override { return 0; }
};

// Scans the global live-view list for this exact pointer.
bool listed(const CView* view)
{
    return std::find(gViewList.begin(), gViewList.end(), view) != gViewList.end();
}

} // namespace

// hitTest treats all four edges of the mouseable area as inside. pointInside on the size rejects
// the right and bottom edges. So (30,40), (30,20) and (10,40) hit but are not inside, while one
// pixel beyond any edge misses both.
TEST(CView, HitTestIncludesAllFourEdgesOfTheMouseableArea)
{
    auto* view = new CView(CRect(10, 20, 30, 40));
    view->setMouseableArea(CRect(10, 20, 30, 40));
    struct HitCase {
        CPoint where;
        bool hit;
        bool pointInside;
    };
    // Each row gives a point, the expected hitTest result and the expected pointInside result. The
    // rows cover the four corners, the centre and one pixel outside each edge.
    const HitCase cases[] = {
        {{10, 20}, true, true},  {{30, 40}, true, false}, {{30, 20}, true, false}, {{10, 40}, true, false},
        {{20, 30}, true, true},  {{31, 30}, false, false}, {{9, 30}, false, false}, {{20, 41}, false, false},
        {{20, 19}, false, false},
    };
    for (const auto& c : cases) {
        // All cases share one loop, so the trace tags any failure with the point that caused it.
        SCOPED_TRACE(testing::Message() << c.where.h << ", " << c.where.v);
        EXPECT_EQ(view->hitTest(c.where, 0), c.hit);
        EXPECT_EQ(view->getViewSize().pointInside(c.where), c.pointInside);
    }
    // The mouseable area decides, not the size.
    view->setMouseableArea(CRect(0, 0, 5, 5));
    EXPECT_TRUE(view->hitTest(CPoint(5, 5), 0));
    EXPECT_FALSE(view->hitTest(CPoint(20, 30), 0));
    // Views are released with forget, not delete. The reference held since construction is dropped
    // here, and that destroys the view.
    view->forget();
}

// Touching counts as overlapping. The update (0,12,10,14) ends on the view's left edge x=10 and
// passes. The update (0,12,9,14) leaves a one-pixel gap and fails.
TEST(CView, CheckUpdateIsTrueForRectanglesThatOverlapOrTouch)
{
    auto* view = new CView(CRect(10, 10, 20, 20));
    struct UpdateCase {
        const char* name;
        CRect update;
        bool expected;
    };
    const UpdateCase cases[] = {
        {"inside", CRect(12, 12, 14, 14), true},
        {"touching the left edge", CRect(0, 12, 10, 14), true},
        {"touching the bottom edge", CRect(12, 20, 14, 30), true},
        {"touching a corner", CRect(20, 20, 25, 25), true},
        {"one pixel left of it", CRect(0, 12, 9, 14), false},
        {"one pixel below it", CRect(12, 21, 14, 30), false},
        {"covering it", CRect(0, 0, 100, 100), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view->checkUpdate(c.update), c.expected);
    }
    view->forget();
}

// The four-argument onWheel negates a horizontal distance unless kModifierShift is held; a mouse
// button such as kButtonLeft does not count as shift. Vertical distances pass unchanged with or
// without shift. Example: horizontal, no shift, 2.5 arrives as -2.5.
TEST(CView, HorizontalWheelWithoutShiftArrivesNegated)
{
    struct WheelCase {
        CMouseWheelAxis axis;
        long buttons;
        float expected;
    };
    const WheelCase cases[] = {
        {kWheelHorizontal, 0, -2.5f},
        {kWheelHorizontal, kButtonLeft, -2.5f},
        {kWheelHorizontal, kModifierShift, 2.5f},
        {kWheelVertical, 0, 2.5f},
        {kWheelVertical, kModifierShift, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << ", buttons " << c.buttons);
        // Each case gets a fresh view, so received holds only that case's single call.
        auto* view = new WheelView(CRect(0, 0, 10, 10));
        EXPECT_TRUE(view->onWheel(CPoint(1, 1), c.axis, 2.5f, c.buttons));
        ASSERT_EQ(view->received.size(), 1u);
        EXPECT_EQ(view->received[0], c.expected);
        view->forget();
    }
    // The base three-argument hook returns false, and the four-argument form passes that result
    // back unchanged.
    auto* plain = new CView(CRect(0, 0, 10, 10));
    EXPECT_FALSE(plain->onWheel(CPoint(1, 1), kWheelVertical, 1.0f, 0));
    plain->forget();
}

// The unoverridden hooks all decline. Mouse handlers give kMouseNotImplemented, key handlers give
// -1 and onDrop gives false. isTypeOf matches only the class's own name and rejects null.
TEST(CView, DefaultHooksDeclineEveryEvent)
{
    auto* view = new CView(CRect(0, 0, 10, 10));
    CPoint where(1, 1);
    VstKeyCode key{'a', 0, 0};
    NoDrag drag;
    EXPECT_EQ(view->onMouseDown(where, kButtonLeft), kMouseNotImplemented);
    EXPECT_EQ(view->onMouseUp(where, kButtonLeft), kMouseNotImplemented);
    EXPECT_EQ(view->onMouseMoved(where, kButtonLeft), kMouseNotImplemented);
    EXPECT_EQ(view->onKeyDown(key), -1);
    EXPECT_EQ(view->onKeyUp(key), -1);
    EXPECT_FALSE(view->onDrop(&drag, where));
    EXPECT_TRUE(view->isTypeOf("CView"));
    EXPECT_FALSE(view->isTypeOf("CViewContainer"));
    EXPECT_FALSE(view->isTypeOf(nullptr));
    EXPECT_STREQ(view->getClassName(), "CView");
    view->forget();
}

// Attribute sizes count the terminating zero of strings. getAttributeSize leaves the caller's size
// untouched when the id is absent, which is why -7 survives.
TEST(CView, AttributeValuesFollowTheSizeRules)
{
    auto* view = new CView(CRect(0, 0, 10, 10));
    const CViewAttributeID id = kCViewTooltipAttribute;
    long size = -7;
    char buffer[16];
    long outSize = -7;

    EXPECT_FALSE(view->getAttributeSize(id, size));
    EXPECT_EQ(size, -7);
    ASSERT_TRUE(view->setAttribute(id, 10, "long text"));   // 9 characters and the zero
    ASSERT_TRUE(view->getAttributeSize(id, size));
    EXPECT_EQ(size, 10);

    // A shorter value replaces it and reports its own size.
    ASSERT_TRUE(view->setAttribute(id, 4, "abc"));
    ASSERT_TRUE(view->getAttributeSize(id, size));
    EXPECT_EQ(size, 4);
    std::memset(buffer, 'x', sizeof buffer);
    // A 3-byte buffer is smaller than the stored 4 bytes. The read fails without writing to buffer
    // or outSize.
    EXPECT_FALSE(view->getAttribute(id, 3, buffer, outSize));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(outSize, -7);
    ASSERT_TRUE(view->getAttribute(id, 4, buffer, outSize));
    EXPECT_EQ(outSize, 4);
    EXPECT_STREQ(buffer, "abc");

    // A longer value again, then an empty one.
    ASSERT_TRUE(view->setAttribute(id, 12, "longer text"));
    // A buffer larger than the value is fine: 16 bytes are offered and the value needs 12.
    ASSERT_TRUE(view->getAttribute(id, sizeof buffer, buffer, outSize));
    EXPECT_STREQ(buffer, "longer text");
    // An empty value, size 0 with null data, is accepted. Reading it back with a 0-byte null
    // buffer succeeds and reports 0.
    ASSERT_TRUE(view->setAttribute(id, 0, nullptr));
    ASSERT_TRUE(view->getAttribute(id, 0, nullptr, outSize));
    EXPECT_EQ(outSize, 0);

    // Values that cannot be copied are refused and leave the stored one.
    EXPECT_FALSE(view->setAttribute(id, -1, "x"));
    EXPECT_FALSE(view->setAttribute(id, 5, nullptr));
    ASSERT_TRUE(view->getAttributeSize(id, size));
    EXPECT_EQ(size, 0);

    // Ids are separate; removal only finds what is there.
    const CViewAttributeID other = kCViewAttributeReferencePointer;
    // A second id is stored independently. Removing the tooltip leaves it readable, and a second
    // removal of the tooltip finds nothing.
    ASSERT_TRUE(view->setAttribute(other, 8, "pointer"));
    EXPECT_TRUE(view->removeAttribute(id));
    EXPECT_FALSE(view->removeAttribute(id));
    EXPECT_FALSE(view->getAttributeSize(id, size));
    ASSERT_TRUE(view->getAttribute(other, sizeof buffer, buffer, outSize));
    EXPECT_STREQ(buffer, "pointer");
    view->forget();
}

// When attached and visible, invalid() sends the whole view size to the parent, and invalidRect
// sends its rectangle unshifted. Otherwise nothing reaches the parent. The dirty flag is cleared
// by invalid() in all three cases.
TEST(CView, InvalidationGoesToTheParentOnlyWhenAttachedAndVisible)
{
    struct InvalidCase {
        const char* name;
        bool attach;
        bool visible;
        bool reachesParent;
    };
    const InvalidCase cases[] = {
        {"attached and visible", true, true, true},
        {"attached and hidden", true, false, false},
        {"detached", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = new RecordingParent(CRect(0, 0, 100, 100));
        auto* view = new CView(CRect(5, 6, 25, 36));
        // The detached case never calls attached, so the parent has no link through which to
        // record anything.
        if (c.attach) {
            EXPECT_TRUE(view->attached(parent));
        }
        view->setVisible(c.visible);
        view->setDirty(true);
        view->invalid();
        EXPECT_FALSE(view->isDirty());
        view->invalidRect(CRect(1, 2, 3, 4));
        if (c.reachesParent) {
            ASSERT_EQ(parent->invalidated.size(), 2u);
            EXPECT_EQ(parent->invalidated[0], CRect(5, 6, 25, 36));
            EXPECT_EQ(parent->invalidated[1], CRect(1, 2, 3, 4));
        } else {
            EXPECT_TRUE(parent->invalidated.empty());
        }
        // The view is forgotten before the parent, so the parent outlives the child that may still
        // point to it.
        view->forget();
        parent->forget();
    }
}

// attached fails while the view already has a parent. removed fails when there is no parent or
// after a removal has already happened. Once removed, the view can attach to a different parent.
TEST(CView, AttachesOnceAndRemovesOnce)
{
    auto* parent = new RecordingParent(CRect(0, 0, 100, 100));
    auto* other = new RecordingParent(CRect(0, 0, 100, 100));
    auto* view = new CView(CRect(0, 0, 10, 10));
    EXPECT_FALSE(view->removed(parent));
    EXPECT_TRUE(view->attached(parent));
    EXPECT_FALSE(view->attached(other));
    EXPECT_EQ(view->getParentView(), parent);
    EXPECT_TRUE(view->isAttached());
    EXPECT_TRUE(view->removed(parent));
    EXPECT_EQ(view->getParentView(), nullptr);
    EXPECT_FALSE(view->isAttached());
    EXPECT_FALSE(view->removed(parent));
    EXPECT_TRUE(view->attached(other));
    EXPECT_EQ(view->getParentView(), other);
    // Each pointer is cast to CView* because a braced list needs a single element type.
    for (CView* v : {static_cast<CView*>(view), static_cast<CView*>(parent), static_cast<CView*>(other)})
        v->forget();
}

// Before attaching, frameToLocal leaves points alone and the visible size is empty. After
// attaching to a parent that answers the container message, both conversions and the visible size
// go through the parent's overrides.
TEST(CView, ContainerParentConvertsPointsAndLimitsTheVisibleSize)
{
    auto* parent = new RecordingParent(CRect(40, 50, 100, 100));
    auto* view = new CView(CRect(10, 10, 30, 30));
    CPoint p(45, 57);
    EXPECT_EQ(view->getVisibleSize(), CRect(0, 0, 0, 0));   // under nothing
    // The conversions offset p itself and return it, so each call works on the previous result.
    // (45,57) becomes (5,7) under the parent at (40,50), then converts back.
    EXPECT_EQ(view->frameToLocal(p), CPoint(45, 57));
    view->attached(parent);
    EXPECT_EQ(view->frameToLocal(p), CPoint(5, 7));
    EXPECT_EQ(view->localToFrame(p), CPoint(45, 57));
    EXPECT_EQ(view->getVisibleSize(), CRect(10, 10, 15, 15));
    view->forget();
    parent->forget();
}

// setVisible marks the view dirty only when the value actually changes. setViewSize with false as
// the second argument neither dirties the view nor moves the mouseable area, while the
// one-argument call does dirty it.
TEST(CView, VisibilityAndSizeChangesSetDirty)
{
    auto* view = new CView(CRect(0, 0, 10, 10));
    view->setVisible(true);   // unchanged
    EXPECT_FALSE(view->isDirty());
    view->setVisible(false);
    EXPECT_TRUE(view->isDirty());
    view->setDirty(false);
    CRect bigger(0, 0, 20, 20);
    view->setViewSize(bigger, false);
    EXPECT_FALSE(view->isDirty());
    EXPECT_EQ(view->getViewSize(), bigger);
    EXPECT_EQ(view->getMouseableArea(), CRect(0, 0, 10, 10));
    view->setViewSize(CRect(0, 0, 30, 30));
    EXPECT_TRUE(view->isDirty());
    view->forget();
}

// The bitmap is all white, which is the default key. A transparent draw skips keyed pixels and
// leaves the blue offscreen showing; a plain draw copies white. Pixel (1,1) lies outside the
// view's rectangle (2,2,6,6) and stays blue either way.
TEST(CView, DrawsItsBackgroundPlainOrWithTheColourKey)
{
    auto* bitmap = new PixelBitmap(4, 4, kWhiteCColor);   // white is the default key
    for (bool transparency : {false, true}) {
        SCOPED_TRACE(transparency ? "transparent" : "plain");
        bitmap->setBitsDirty();   // an image made for one kind of draw is reused by the other
        auto* view = new CView(CRect(2, 2, 6, 6));
        view->setBackground(bitmap);
        view->setTransparency(transparency);
        // Setting the background and transparency leaves the view dirty, and drawing clears the
        // flag.
        EXPECT_TRUE(view->isDirty());
        auto* context = new COffscreenContext(nullptr, 8, 8, kBlueCColor);
        view->draw(context);
        EXPECT_FALSE(view->isDirty());
        EXPECT_EQ(pixelAt(*context, 3, 3), transparency ? kBlueCColor : kWhiteCColor);
        EXPECT_EQ(pixelAt(*context, 1, 1), kBlueCColor);
        context->forget();
        view->forget();
    }
    bitmap->forget();
}

// Setting the same bitmap twice takes only one reference, giving 2: the creator plus the view. The
// copy adds one, clearing the view's background drops one and forgetting the copy drops another.
TEST(CView, BackgroundIsRememberedWhileHeld)
{
    auto* bitmap = new PixelBitmap(2, 2, kRedCColor);
    auto* view = new CView(CRect(0, 0, 2, 2));
    view->setBackground(bitmap);
    view->setBackground(bitmap);
    EXPECT_EQ(bitmap->getNbReference(), 2);
    CView* copy = view->newCopy();
    EXPECT_EQ(copy->getBackground(), bitmap);
    EXPECT_EQ(bitmap->getNbReference(), 3);
    view->setBackground(nullptr);
    EXPECT_EQ(bitmap->getNbReference(), 2);
    copy->forget();
    EXPECT_EQ(bitmap->getNbReference(), 1);
    view->forget();
    bitmap->forget();
}

// The copy takes size, mouseable area, mouse, transparency, focus and autosize settings, plus
// attributes. It comes out visible, clean and without a parent, even though the source is hidden
// and attached.
TEST(CView, CopyTakesTheSettingsButNotTheParent)
{
    auto* parent = new RecordingParent(CRect(0, 0, 100, 100));
    auto* view = new CView(CRect(1, 2, 3, 4));
    view->setMouseableArea(CRect(0, 0, 9, 9));
    view->setMouseEnabled(false);
    view->setTransparency(true);
    view->setWantsFocus(true);
    view->setAutosizeFlags(kAutosizeKeepLeft | kAutosizeFollowBottom);
    view->setVisible(false);
    view->setAttribute(kCViewTooltipAttribute, 3, "hi");
    view->attached(parent);

    CView* copy = view->newCopy();
    EXPECT_EQ(copy->getViewSize(), CRect(1, 2, 3, 4));
    EXPECT_EQ(copy->getMouseableArea(), CRect(0, 0, 9, 9));
    EXPECT_FALSE(copy->getMouseEnabled());
    EXPECT_TRUE(copy->getTransparency());
    EXPECT_TRUE(copy->wantsFocus());
    EXPECT_EQ(copy->getAutosizeFlags(), kAutosizeKeepLeft | kAutosizeFollowBottom);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_FALSE(copy->isDirty());
    EXPECT_FALSE(copy->isAttached());
    EXPECT_EQ(copy->getParentView(), nullptr);
    // Three bytes hold exactly "hi" and its zero, matching the stored size of 3.
    char text[3];
    long size = 0;
    ASSERT_TRUE(copy->getAttribute(kCViewTooltipAttribute, 3, text, size));
    EXPECT_STREQ(text, "hi");
    copy->forget();
    view->forget();
    parent->forget();
}

// Every constructed view, subclasses and copies included, raises gNbCView and joins gViewList. The
// counts are compared against a snapshot because views created elsewhere may already be live.
TEST(CView, LiveViewsAreCountedAndListedUntilDestroyed)
{
    const long views = gNbCView;
    const std::size_t listSize = gViewList.size();
    auto* view = new CView(CRect(0, 0, 1, 1));
    auto* wheel = new WheelView(CRect(0, 0, 1, 1));
    CView* copy = view->newCopy();
    EXPECT_EQ(gNbCView, views + 3);
    EXPECT_EQ(gViewList.size(), listSize + 3);
    EXPECT_TRUE(listed(view) && listed(wheel) && listed(copy));

    // dumpAllocatedViews writes one line per listed view to stderr. WheelView does not override
    // getClassName, so all three new views print as CView.
    testing::internal::CaptureStderr();
    dumpAllocatedViews();
    const std::string dump = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), long(gViewList.size()));
    EXPECT_NE(dump.find("CView\nCView\nCView\n"), std::string::npos);

    // An extra remember keeps the view listed through one forget. It leaves the list only when its
    // last reference is dropped.
    view->remember();
    view->forget();
    EXPECT_TRUE(listed(view));
    view->forget();
    EXPECT_FALSE(listed(view));
    wheel->forget();
    copy->forget();
    EXPECT_EQ(gNbCView, views);
    EXPECT_EQ(gViewList.size(), listSize);
}

// dumpInfo prints left, top, width and height padded to three characters, then each set flag in
// parentheses. When the mouseable area differs from the size, it appends that area after an extra
// space. Each case sets all three inputs, so nothing carries over from the case before it on the
// shared view.
TEST(CView, DumpInfoDescribesSizeFlagsAndMouseableArea)
{
    auto* view = new CView(CRect(1, 2, 11, 22));
    struct DumpCase {
        const char* name;
        bool mouseEnabled;
        bool transparent;
        CRect mouseable;
        const char* expected;
    };
    const DumpCase cases[] = {
        {"plain", false, false, CRect(1, 2, 11, 22), "left:   1, top:   2, width:  10, height:  20 "},
        {"flags", true, true, CRect(1, 2, 11, 22),
         "left:   1, top:   2, width:  10, height:  20 (Mouse Enabled) (Transparent) "},
        {"mouseable area", false, false, CRect(0, 0, 5, 6),
         "left:   1, top:   2, width:  10, height:  20  (Mouseable Area: left:   0, top:   0, width:   5, height:   6 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setMouseEnabled(c.mouseEnabled);
        view->setTransparency(c.transparent);
        view->setMouseableArea(c.mouseable);
        testing::internal::CaptureStderr();
        view->dumpInfo();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
    view->forget();
}
