// The native view class: its generation under unique names, the frame bound to a view in the
// host's view, the view's answers, the cursor map and the native functions the frame calls.

#include "NativeSupport.h"

#include "CBitmap.h"
#include "CocoaView.h"
#include "FrameNative.h"
#include "GenerateUniqueGUIClasses.h"

#include "ClassRegistry.h"
#include "Desktop.h"
#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "Message.h"

#include "RectText.h"

#include <gtest/gtest.h>

using namespace GUI;
using platform::headless::Rect;
using platform::objc::ClassRegistry;
using platform::objc::Object;

using platform::headless::rectText;
using platform::headless::rectTexts;

// The view class takes the base name when it is free, otherwise the lowest free numbered name, so
// gaps are reused. For example, with "GUI_NSView" and "GUI_NSView_2" taken, the result is
// "GUI_NSView_1", not "_3"; with only "GUI_NSView_1" taken, the base name is still free and is
// chosen.
TEST(GenerateUniqueGUIClasses, TakesTheFirstFreeNameStartingOverFromTheBaseName)
{
    struct NameCase {
        std::vector<std::string> taken;   // registered before the generator runs
        // The pending case shows that a name only allocated, and never registered, still counts as
        // taken: the generator moves on to "GUI_NSView_1".
        bool pending;                     // the first one only allocated, not registered
        std::string viewName;
    };
    const NameCase cases[] = {
        {{}, false, "GUI_NSView"},
        {{"GUI_NSView"}, false, "GUI_NSView_1"},
        {{"GUI_NSView", "GUI_NSView_1"}, false, "GUI_NSView_2"},
        {{"GUI_NSView_1"}, false, "GUI_NSView"},
        {{"GUI_NSView", "GUI_NSView_2"}, false, "GUI_NSView_1"},
        {{"GUI_NSView"}, true, "GUI_NSView_1"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taken.size() << " taken, last " << c.viewName);
        // Each case gets its own registry, so names taken in one case cannot leak into the next.
        ClassRegistry registry;
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            platform::objc::RuntimeClass* cls = registry.allocateClassPair(registry.rootClass(), c.taken[i], 0);
            // In the pending case only the first name skips registration; any later names are
            // registered as usual.
            if (!(c.pending && i == 0))
                registry.registerClassPair(cls);
        }
        {
            // The inner block makes the generator's destructor run before the checks that follow
            // it.
            GenerateUniqueGUIClasses classes(registry);
            ASSERT_NE(classes.viewClass(), nullptr);
            EXPECT_EQ(classes.viewClass()->name(), c.viewName);
            EXPECT_EQ(classes.viewClass()->superclass()->name(), "NSView");
            EXPECT_NE(classes.viewClass()->getInstanceVariable("_guiframe"), nullptr);
            // None of the cases take the menu or delegate names, so those keep their base names in
            // every case.
            EXPECT_EQ(classes.menuClass()->name(), "GUI_NSMenu");
            EXPECT_EQ(classes.menuClass()->superclass()->name(), "NSMenu");
            EXPECT_NE(classes.menuClass()->getInstanceVariable("_private"), nullptr);
            EXPECT_EQ(classes.textFieldClass()->superclass()->name(), "NSTextField");
            EXPECT_NE(classes.textFieldClass()->getInstanceVariable("_textEdit"), nullptr);
            EXPECT_EQ(classes.fileSelectorDelegateClass()->name(), "GUI_FileSelector_Delegate");
            EXPECT_EQ(classes.fileSelectorDelegateClass()->superclass(), registry.rootClass());
            EXPECT_NE(classes.fileSelectorDelegateClass()->getInstanceVariable("_fileSelector"), nullptr);
            EXPECT_EQ(registry.lookUpClass(c.viewName), classes.viewClass());
        }
        // Once the generator is destroyed, the classes it made are gone from the registry.
        EXPECT_EQ(registry.lookUpClass("GUI_NSMenu"), nullptr) << "disposed of with the generator";
        EXPECT_EQ(registry.lookUpClass("GUI_FileSelector_Delegate"), nullptr);
        // Names registered before the generator ran survive it. The pending name is skipped
        // because it was never registered, so a lookup would not find it anyway.
        for (std::size_t i = c.pending ? 1 : 0; i < c.taken.size(); ++i)
            EXPECT_NE(registry.lookUpClass(c.taken[i]), nullptr) << c.taken[i] << " stays";
        // The view class the generator made is removed as well; this is checked only when its name
        // was not among the pre-taken ones.
        if (std::find(c.taken.begin(), c.taken.end(), c.viewName) == c.taken.end()) {
            EXPECT_EQ(registry.lookUpClass(c.viewName), nullptr);
        }
    }
}

// The library's own generator already holds the base names in the process registry, so a second
// generator there falls back to the "_1" names.
TEST(GenerateUniqueGUIClasses, TheLibraryMadeItsClassesWhenItLoaded)
{
    ASSERT_NE(gGenerateUniqueGUIClasses.viewClass(), nullptr);
    EXPECT_EQ(gGenerateUniqueGUIClasses.viewClass()->name(), "GUI_NSView");
    EXPECT_EQ(platform::objc::processRegistry().lookUpClass("GUI_NSView"), gGenerateUniqueGUIClasses.viewClass());
    // A second copy of the toolkit in the same registry keeps clear of the first.
    GenerateUniqueGUIClasses second(platform::objc::processRegistry());
    EXPECT_EQ(second.viewClass()->name(), "GUI_NSView_1");
    EXPECT_EQ(second.textFieldClass()->name(), "GUI_NSTextField_1");
}

TEST(NativeView, AFrameInAHostViewGetsAViewSetUpForItsEvents)
{
    HostPlace place;
    // The rectangle (5, 6, 205, 106) is 200 x 100 at (5, 6). The native view is placed there in
    // the host, while the frame's own view size starts at the origin.
    auto* frame = new CFrame(CRect(5, 6, 205, 106), &place.host, nullptr);
    Object* view = nativeViewOf(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getClass(), gGenerateUniqueGUIClasses.viewClass());
    EXPECT_EQ(guiFrameOf(view), frame);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 200, 100)) << "the frame moves to the origin";
    EXPECT_TRUE(frame->isDropActive());

    // The host logs each subview change by class name, so the generated view class shows up here.
    EXPECT_EQ(place.host.subviewLog(), std::vector<std::string>{"added GUI_NSView"});
    EXPECT_EQ(rectText(platform::headless::viewFrame(view)), "5,6 200x100");
    EXPECT_EQ(platform::headless::registeredDraggedTypes(view),
              (std::vector<platform::headless::PasteboardType>{platform::headless::PasteboardType::string,
                                                               platform::headless::PasteboardType::fileNames}));
    // There is exactly one tracking area; it covers the view's frame and is owned by the view.
    ASSERT_EQ(platform::headless::trackingAreas(view).size(), 1u);
    EXPECT_EQ(rectText(platform::headless::trackingAreas(view)[0].rect), "5,6 200x100");
    EXPECT_EQ(platform::headless::trackingAreas(view)[0].options, 0x243u);
    EXPECT_EQ(platform::headless::trackingAreas(view)[0].owner, view);
    EXPECT_EQ(platform::headless::focusRingType(view), platform::headless::focusRingNone);
    // Each of these selectors, sent with no arguments, must answer true.
    for (const char* answer : {"isFlipped", "acceptsFirstResponder", "becomeFirstResponder", "canBecomeKeyView"})
        EXPECT_TRUE(platform::objc::send<bool()>(view, answer)) << answer;

    CRect size;
    // getSize reports the frame's position in the host, not the origin-based view size.
    EXPECT_TRUE(frame->getSize(size));
    EXPECT_EQ(size, CRect(5, 6, 205, 106));
    // The mask is set before the resize so the test can show that setSize leaves it alone.
    platform::headless::setAutoresizingMask(view, 18);
    EXPECT_TRUE(frame->setSize(300, 120));
    // The resize starts from the frame's origin-based rectangle, so the view moves from (5, 6) to
    // (0, 0).
    EXPECT_EQ(rectText(platform::headless::viewFrame(view)), "0,0 300x120") << "the frame's own rectangle";
    EXPECT_EQ(platform::headless::autoresizingMask(view), 18u);

    // The pointer at (150, 80) on the screen is (50, 30) in the window, (25, 14) in the view.
    place.window.setPointerOnScreen({150, 80});
    // Worked through: 150 - 100 (window) - 20 (host) = 30 and 80 - 50 - 10 = 20. The view now adds
    // no offset of its own.
    CPoint where;
    EXPECT_TRUE(frame->getCurrentMouseLocation(where));
    EXPECT_EQ(where, CPoint(30, 20)) << "after the resize the view lies at the host's origin";

    // Forgetting the frame takes its view out of the host, and the host logs the removal.
    frame->forget();
    EXPECT_EQ(place.host.subviewLog(), (std::vector<std::string>{"added GUI_NSView", "removed GUI_NSView"}));
    EXPECT_TRUE(place.host.subviews().empty());
}

TEST(NativeView, WithoutAHostViewOrAViewClassTheFrameHasNoView)
{
    // Without a host view no native view is made, and the frame keeps its rectangle, position
    // included.
    auto* frame = new CFrame(CRect(5, 6, 25, 26), nullptr, nullptr);
    EXPECT_EQ(frame->getNativeView(), nullptr);
    EXPECT_EQ(frame->getViewSize(), CRect(5, 6, 25, 26));
    frame->forget();

    HostPlace place;
    // With a width of 40000 the frame gets no native view and the host is never touched.
    auto* huge = new CFrame(CRect(0, 0, 40000, 10), &place.host, nullptr);
    EXPECT_EQ(huge->getNativeView(), nullptr) << "the superclass refused the size";
    EXPECT_TRUE(place.host.subviewLog().empty());
    huge->forget();
}

// The view is opaque when the background colour is fully opaque on a frame that is not
// transparent, or when there is a bitmap with no transparent colour. A bitmap decides over the
// colour, which is why colour alpha 0 with a plain bitmap is still opaque.
TEST(NativeView, OpaqueWhenTheFrameCoversItsArea)
{
    // One 4 x 4 surface serves every case; each bitmap takes its own snapshot of it.
    auto surface = platform::draw::ImageSurface::create(4, 4);
    struct OpacityCase {
        const char* name;
        bool transparent;
        int bitmap;   // 0 none, 1 without alpha, 2 with alpha
        std::uint8_t alpha;
        bool opaque;
    };
    const OpacityCase cases[] = {
        {"colour alpha 255", false, 0, 255, true},  {"colour alpha 254", false, 0, 254, false},
        {"transparent frame", true, 0, 255, false}, {"bitmap without alpha", false, 1, 0, true},
        {"bitmap with alpha", false, 2, 255, false},
    };
    for (const OpacityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host per case; constructing HostPlace also resets the headless input state.
        HostPlace place;
        auto* frame = new CFrame(CRect(0, 0, 10, 10), &place.host, nullptr);
        frame->setTransparency(c.transparent);
        frame->setBackgroundColor(CColor{1, 2, 3, c.alpha});
        if (c.bitmap) {
            auto* bitmap = new CBitmap(surface->snapshot());
            if (c.bitmap == 2)
                bitmap->setTransparentColor(CColor{0, 0, 0, 255});
            frame->setBackground(bitmap);
            // The test drops its own reference as soon as the frame has the bitmap.
            bitmap->forget();
        }
        EXPECT_EQ(platform::objc::send<bool()>(nativeViewOf(frame), "isOpaque"), c.opaque);
        frame->forget();
    }
}

// The cursor belongs to the process, so each case is read from the headless global state rather
// than from the frame.
TEST(NativeView, TheCursorIsOneForTheProcessAndUnknownValuesShowTheArrow)
{
    using platform::headless::SystemCursor;
    struct CursorCase {
        int type;
        SystemCursor cursor;
    };
    const CursorCase cases[] = {
        {0, SystemCursor::arrow},           {1, SystemCursor::arrow},
        {2, SystemCursor::resizeLeftRight}, {3, SystemCursor::resizeUpDown},
        {4, SystemCursor::crosshair},       {5, SystemCursor::arrow},
        {6, SystemCursor::arrow},           {7, SystemCursor::dragCopy},
        {8, SystemCursor::operationNotAllowed}, {9, SystemCursor::openHand},
        {10, SystemCursor::arrow},          {-1, SystemCursor::arrow},
        {255, SystemCursor::arrow},
    };
    HostPlace place;
    auto* frame = new CFrame(CRect(0, 0, 10, 10), &place.host, nullptr);
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.type);
        // The cursor is preset to something other than the expected one, so every case must
        // actively change it. The open hand case is preset to the arrow for that reason.
        platform::headless::setCursor(SystemCursor::openHand);
        if (c.cursor == SystemCursor::openHand)
            platform::headless::setCursor(SystemCursor::arrow);
        // -1 and 255 are cast in to show that values outside the known set fall back to the arrow.
        frame->setCursor(CCursorType(c.type));
        EXPECT_EQ(platform::headless::currentCursor(), c.cursor);
    }
    // A cursor is set through the frame just before it is forgotten, so the last check sees what
    // forgetting leaves behind.
    frame->setCursor(kCursorHand);
    frame->forget();
    EXPECT_EQ(platform::headless::currentCursor(), SystemCursor::arrow) << "a frame leaves the arrow behind";
}

// Only the strips uncovered by the shift are invalidated. With (0, -10) on 200 x 100, the content
// moves up 10 and leaves rows 90..100. With (3, -4) there is a 3-pixel left column plus a 4-pixel
// bottom row. A zero shift invalidates nothing.
TEST(NativeView, ScrollingInvalidatesOnlyTheUncoveredStrips)
{
    struct StripCase {
        CPoint distance;
        std::vector<std::string> strips;
    };
    const StripCase cases[] = {
        {CPoint(0, -10), {"0,90 200x10"}},
        {CPoint(0, 10), {"0,0 200x10"}},
        {CPoint(-5, 0), {"195,0 5x100"}},
        {CPoint(5, 0), {"0,0 5x100"}},
        {CPoint(3, -4), {"0,0 3x100", "0,96 200x4"}},
        {CPoint(0, 0), {}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance.h << "," << c.distance.v);
        HostPlace place;
        auto* frame = new CFrame(CRect(0, 0, 200, 100), &place.host, nullptr);
        Object* view = nativeViewOf(frame);
        // Displaying first empties the list of rects needing display, so afterwards it holds only
        // the strips from scrollRect.
        platform::headless::display(view);
        frame->scrollRect(CRect(0, 0, 200, 100), c.distance);
        EXPECT_EQ(rectTexts(platform::headless::rectsNeedingDisplay(view)), c.strips);
        frame->forget();
    }
}

TEST(NativeView, TheFrameDrawsWhatTheViewDisplaysAndNothingWithoutIt)
{
    HostPlace place;
    auto* frame = new CFrame(CRect(0, 0, 40, 30), &place.host, nullptr);
    frame->setBackgroundColor(CColor{10, 200, 30, 255});
    Object* view = nativeViewOf(frame);
    platform::headless::display(view);
    // (39, 29) is the last pixel of the 40 x 30 view, so the background fill reaches the far
    // corner.
    const platform::draw::Pixel p = platform::headless::surface(view)->pixel(39, 29);
    EXPECT_EQ(p, (platform::draw::Pixel{10, 200, 30, 255}));

    // Drawing outside a display pass has no graphics context: nothing changes.
    frame->setBackgroundColor(CColor{0, 0, 0, 255});
    platform::objc::send<void(Rect)>(view, "drawRect:", Rect{0, 0, 40, 30});
    // The pixel still holds the first colour, not the black set afterwards.
    EXPECT_EQ(platform::headless::surface(view)->pixel(0, 0), (platform::draw::Pixel{10, 200, 30, 255}));
    frame->forget();
}
