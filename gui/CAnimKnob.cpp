/*
 * Draws one frame of a vertical film strip chosen by the knob's value. The frame count comes from
 * the background bitmap's height divided by the frame height, and it is recounted by every
 * constructor and by setHeightOfOneImage. draw turns the value into a pixel offset, rounds it down
 * to a frame boundary, draws the background from that offset and records the handle point it drew
 * with. isDirty compares that point with the current one, so a value change smaller than a pixel
 * of handle movement does not redraw.
 */
#include "CAnimKnob.h"

#include "CBitmap.h"

#include <cstdint>

namespace GUI {

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    heightOfOneImage = size.height();
    imageCount_ = 0;
    countImages();
    inset_ = 0;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                     CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), imageCount_(imageCount)
{
    this->heightOfOneImage = heightOfOneImage;
    countImages();
    inset_ = 0;
}

CAnimKnob::CAnimKnob(const CAnimKnob& other)
    : CKnob(other), IMultiBitmapControl(other), imageCount_(other.imageCount_), inverseOrder_(other.inverseOrder_)
{
    countImages();
}

void CAnimKnob::countImages()
{
    // Without a background or with a frame height of 0 the count is left as it was; the quotient
    // passes through a 16-bit integer.
    if (background_ && heightOfOneImage != 0)
        imageCount_ = std::int16_t(background_->getHeight() / heightOfOneImage);
}

void CAnimKnob::setHeightOfOneImage(const long& height)
{
    heightOfOneImage = height;
    countImages();
}

void CAnimKnob::draw(CDrawContext* context)
{
    long y = 0;
    if (value_ >= 0.0f && heightOfOneImage > 0) {
        const long h = heightOfOneImage;
        const long total = h * (imageCount_ - 1);
        // Worked example: h 50 and 5 frames give a total of 200. A value of 0.6 gives y 120, and k
        // = (2 + 1) * 50 = 150 <= 200, so y becomes 100 (frame 2). A value of 1.0 gives y 200 and
        // k 250 > 200, so y stays 200 (the last frame).
        y = truncateToLong((inverseOrder_ ? 1.0f - value_ : value_) * float(total));
        // Down to a whole frame: the first k of 0, h, 2h ... (k <= total) with y < k gives k - h;
        // when none does (1.0 and above), y stays.
        if (y < 0) {
            // With inverse order a value above 1 gives a negative offset, which becomes the first
            // frame.
            y = 0;
        } else {
            const long k = (y / h + 1) * h;
            if (k <= total)
                y = k - h;
        }
    }
    drawBackground(context, size_, CPoint(0, y));
    // The handle point at the drawn value, kept for isDirty.
    valueToPoint(drawnHandlePoint_);
    setDirty(false);
}

bool CAnimKnob::isDirty() const
{
    // While the view flag is clear, a handle point that has not moved means clean; otherwise
    // CKnob::isDirty decides.
    if (!CView::isDirty()) {
        CPoint p;
        valueToPoint(p);
        if (p == drawnHandlePoint_)
            return false;
    }
    return CKnob::isDirty();
}

} // namespace GUI
