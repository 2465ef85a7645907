// The native view's pixels after partial redraws equal a picture of the whole frame drawn in one
// pass (renderFrameToPng): nested containers, bitmaps, text, a click and a drag.

#include "NativeSupport.h"
#include "TestViews.h"

#include "CBitmap.h"
#include "CFontDesc.h"
#include "CScrollView.h"
#include "FramePng.h"

#include "ImageFile.h"
#include "ImageSurface.h"
#include "GraphicsContext.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

using namespace GUI;
using platform::headless::EventType;

namespace {

// A pixel bitmap of squares in two colours (alpha-first bytes, as the toolkit stores them).
CBitmap* checkerBitmap(CFrame& frame, long width, long height, CColor a, CColor b)
{
    // The bitmap comes back holding the reference that new gave it, and each caller in this file
    // forgets that reference after passing the bitmap to a view or container.
    auto* bitmap = new CBitmap(frame, width, height);
    std::uint8_t* p = bitmap->getHandle();
    // Four bytes are written per pixel in one unbroken run, so the loops assume the handle holds
    // width * height * 4 bytes with no padding at the end of rows.
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x, p += 4) {
            // Squares are 7 pixels wide and 5 high, and their colours alternate: (0, 0) gives (0 +
            // 0) % 2 = 0 and takes b, while (7, 0) gives (1 + 0) % 2 = 1 and takes a.
            const CColor c = ((x / 7 + y / 5) % 2) ? a : b;
            p[0] = 255;
            p[1] = c.red;
            p[2] = c.green;
            p[3] = c.blue;
        }
    // Called once, after every write through the raw handle has been made.
    bitmap->setBitsDirty();
    return bitmap;
}

// A vertical slider whose handle follows the mouse while the button is down.
struct Slider : CView {
    // handle is the top edge of the red bar, in the same coordinates as size_, and it starts at
    // the slider's top.
    explicit Slider(const CRect& size) : CView(size), handle(size.top) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(CColor{40, 40, 40, 255});
        context->drawRect(size_, kDrawFilled);
        context->setFillColor(CColor{220, 60, 60, 255});
        // The bar is 8 high and inset by 2 on each side, so follow keeps handle at least 8 above
        // the bottom edge.
        context->drawRect(CRect(size_.left + 2, handle, size_.right - 2, handle + 8), kDrawFilled);
        // The flag is cleared here and set again only by follow, so the slider is drawn again only
        // after the mouse has moved its handle.
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint& where, const long&) override { return follow(where); }
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override
    {
        // Without the left button a move changes nothing, yet it is still answered as handled.
        return buttons & kButtonLeft ? follow(where) : kMouseHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const long&) override { return kMouseHandled; }
    CMouseEventResult follow(const CPoint& where)
    {
        // The clamp keeps the range [top, bottom - 8]. For the slider at 10..110, a point at 71
        // stays 71, a point at 200 becomes 102 and a point at 0 becomes 10.
        handle = std::max(size_.top, std::min(where.v, size_.bottom - 8));
        // Only this view is marked, so the frame's next redraw covers just the slider, and the
        // test's check on the size of the redrawn rectangles depends on that.
        setDirty(true);
        return kMouseHandled;
    }
    long handle;
};

struct Label : CView {
    // The pointer is kept and not copied, and only string literals are passed in.
    Label(const CRect& size, const char* text) : CView(size), text(text) {}
    void draw(CDrawContext* context) override
    {
        context->setFont(kNormalFont);
        context->setFontColor(CColor{255, 255, 255, 255});
        context->drawString(text, size_);
        setDirty(false);
    }
    const char* text;
};

// Only a's width and height are walked, so b must be at least as large as a; the first test
// asserts the sizes match before calling it.
long countDifferences(const platform::draw::ImageSurface& a, const platform::draw::ImageSurface& b)
{
    long differences = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differences += a.pixel(x, y) != b.pixel(x, y);
    return differences;
}

} // namespace

TEST(FramePicture, PartialRedrawsEndWhereAFullPictureDoes)
{
    testfiles::TempFolder folder;
    HostPlace place;
    const long left = 8;
    const long top = 4;
    // The frame sits at (8, 4) in the host, and at() adds that offset when it turns frame points
    // into window points.
    auto* frame = new CFrame(CRect(left, top, left + 170, top + 120), &place.host, nullptr);
    frame->setBackgroundColor(CColor{30, 30, 60, 255});

    CBitmap* outerSkin = checkerBitmap(*frame, 100, 80, CColor{90, 140, 90, 255}, CColor{60, 100, 60, 255});
    auto* outer = new CViewContainer(CRect(10, 10, 110, 90), frame, outerSkin);
    outerSkin->forget();
    // Child rectangles are relative to their container. Inner therefore starts at (30, 25) in the
    // frame, and the toggle covers (35, 30) to (65, 50), which holds the click at (40, 35).
    auto* inner = new CViewContainer(CRect(20, 15, 90, 70), frame);
    inner->setBackgroundColor(CColor{120, 60, 140, 255});
    auto* toggle = new Toggle(CRect(5, 5, 35, 25));
    CBitmap* badgeSkin = checkerBitmap(*frame, 30, 20, CColor{255, 255, 255, 255}, CColor{200, 30, 30, 255});
    auto* badge = new CView(CRect(38, 30, 68, 50));
    badge->setBackground(badgeSkin);
    badgeSkin->forget();
    inner->addView(toggle);
    inner->addView(badge);
    outer->addView(inner);
    outer->addView(new Label(CRect(0, 60, 100, 78), "Saidi 4/4"));
    // In the frame the slider spans v 10..110, so its handle can range from 10 to 102.
    auto* slider = new Slider(CRect(130, 10, 150, 110));
    frame->addView(outer);
    frame->addView(slider);

    platform::objc::Object* view = nativeViewOf(frame);
    platform::headless::display(view);
    // A snapshot of the first complete display, taken before any event, used at the end to show
    // that the events changed the pixels.
    const platform::draw::RasterImage before = platform::headless::surface(view)->snapshot();

    // A click on the toggle (frame point (40, 35)), then the slider's handle dragged down.
    const auto at = [&](long h, long v) { return place.windowPoint(left, top, h, v); };
    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseDown, 0, 0, at(40, 35)));
    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseUp, 0, 0, at(40, 35)));
    // idle runs after each batch of events, so views made dirty by them are redrawn before display
    // copies the result out.
    frame->idle();
    platform::headless::display(view);
    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseDown, 0, 0, at(140, 30)));
    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseDragged, 0, 0, at(141, 45)));
    frame->idle();
    // The drag ends at v = 71, which lies inside 10..102, so follow leaves the handle at exactly
    // 71.
    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseDragged, 0, 0, at(142, 71)));
    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseUp, 0, 0, at(142, 71)));
    frame->idle();
    platform::headless::display(view);

    EXPECT_TRUE(toggle->on);
    EXPECT_EQ(slider->handle, 71);
    const auto& last = platform::headless::lastDisplayedRects(view);
    ASSERT_FALSE(last.empty());
    for (const platform::headless::Rect& r : last)
        EXPECT_LT(r.width * r.height, 170.0 * 120.0 / 4) << "only the slider was drawn again";

    const std::string path = folder.path() + "/frame.png";
    // The frame is drawn in one pass to a PNG file, which is read back to compare against the
    // pixels built up by the partial redraws.
    ASSERT_TRUE(rdx::renderFrameToPng(frame, path));
    const auto picture = rdx::readPicture(path);
    ASSERT_NE(picture, nullptr);
    const platform::draw::ImageSurface& shown = *platform::headless::surface(view);
    ASSERT_EQ(picture->width(), shown.width());
    ASSERT_EQ(picture->height(), shown.height());
    EXPECT_EQ(countDifferences(shown, *picture), 0);

    // The picture is not the first one: the click and the drag changed what is shown.
    auto first = platform::draw::ImageSurface::create(170, 120);
    {
        platform::draw::GraphicsContext gc(*first);
        // before is a raster image; drawing it onto a new 170 x 120 surface gives it the same
        // pixel() access that the shown surface has.
        gc.drawImage(before, {0, 0, 170, 120}, 1.0);
        gc.flush();
    }
    EXPECT_GT(countDifferences(*first, shown), 0);
    EXPECT_NE(first->pixel(40, 35), shown.pixel(40, 35)) << "the toggle";
    // The handle began at v 10 and now covers 71..79, so (140, 73) changed from the slider's dark
    // body to the red bar.
    EXPECT_NE(first->pixel(140, 73), shown.pixel(140, 73)) << "the handle";
    frame->forget();
}

TEST(FramePicture, ScrolledContentEndsWhereAFullPictureDoes)
{
    HostPlace place;
    auto* frame = new CFrame(CRect(0, 0, 200, 160), &place.host, nullptr);
    frame->setBackgroundColor(CColor{200, 200, 200, 255});
    // Content of ten bands, 40 high each, under a window of 118 x 100 with both bars.
    auto* scroll = new CScrollView(CRect(20, 20, 160, 140), CRect(0, 0, 300, 400), frame,
                                   CScrollView::kVerticalScrollbar | CScrollView::kHorizontalScrollbar, 20);
    // The scroll view sits at (20, 20) with a size of 140 x 120, over content of 300 x 400; the
    // final argument, 20, is the width of the bars.
    scroll->setBackgroundColor(CColor{255, 255, 255, 255});
    for (long i = 0; i < 10; ++i) {
        // Each band sits 10 to the right of and 40 below the one before it, so band 9 spans (90,
        // 360) to (290, 400) and reaches the bottom of the content.
        auto* band = new CViewContainer(CRect(10 * i, 40 * i, 10 * i + 200, 40 * i + 40), frame);
        // Red rises by 25 and green falls by 20 with each band, so band 9 is (225, 70, 90).
        band->setBackgroundColor(CColor{std::uint8_t(25 * i), std::uint8_t(250 - 20 * i), 90, 255});
        band->addView(new Label(CRect(0, 0, 200, 40), "band"));
        scroll->addView(band);
    }
    frame->addView(scroll);
    platform::objc::Object* view = nativeViewOf(frame);
    platform::headless::display(view);

    struct Step {
        long tag;
        float value;
    };
    // Both bars move back and forth and the vertical bar ends at its limit, so each step redraws a
    // differently scrolled area that is compared against a full drawing.
    for (const Step& s : {Step{1, 0.3f}, Step{1, 0.35f}, Step{0, 0.5f}, Step{1, 0.1f}, Step{0, 0.45f}, Step{1, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "bar " << s.tag << " at " << s.value);
        // Tag 1 selects the vertical bar; every other tag selects the horizontal one.
        CScrollbar* bar = s.tag == 1 ? scroll->getVerticalScrollbar() : scroll->getHorizontalScrollbar();
        bar->setValue(s.value);
        // valueChanged is called by hand after setValue so that the scroll view reads the new
        // value and scrolls to it.
        scroll->valueChanged(bar);
        bar->invalid();
        frame->idle();
        platform::headless::display(view);
        // Unlike renderFrameToPng, renderFrame returns the full one-pass picture in memory.
        const auto picture = rdx::renderFrame(frame);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(countDifferences(*platform::headless::surface(view), *picture), 0);
    }
    // The last step puts the vertical bar at 1.0, its end, so the offset equals the content height
    // less the visible height: 400 - 99 = 301.
    EXPECT_EQ(scroll->getScrollOffset().v, 400 - 99) << "the window: 120 less the bar, less the frame line on top";
    frame->forget();
}
