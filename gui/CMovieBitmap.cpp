/*
 * Draws one frame of a vertical film strip for three controls. CMovieBitmap picks the frame from
 * its value, CMovieButton shows one of two frames and toggles while the left button is held, and
 * CAutoAnimation keeps a pixel offset that its owner steps with nextPixmap or previousPixmap. The
 * long constructors store the image height in the inherited heightOfOneImage, and the short ones
 * delegate to them with a frame count from framesIn. Each draw goes through drawBackground with a
 * source point and ends by clearing the dirty flag.
 */
#include "CMovieBitmap.h"

#include "CBitmap.h"

namespace GUI {

namespace {

// Gives the number of whole images in the background's height. Without a background the count is
// 0, and a zero image height divides by 1. Example: a 300-pixel strip of 50-pixel images gives 6.
long framesIn(const CBitmap* background, long heightOfOneImage)
{
    return (background ? background->getHeight() : 0) / (heightOfOneImage != 0 ? heightOfOneImage : 1);
}

} // namespace

// Movie bitmap ------------------------------------------------------------------------------------

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieBitmap(size, listener, tag, framesIn(background, size.height()), size.height(), background, offset)
{
}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long imageCount,
                           long heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset), imageCount_(imageCount)
{
    this->heightOfOneImage = heightOfOneImage;
}

void CMovieBitmap::draw(CDrawContext* context)
{
    CPoint source = offset_;
    // The clamp is written back into value_, so it stays after drawing. A value at or below 0
    // leaves the source at offset_ and shows the first frame.
    if (value_ > 1.0f)
        value_ = 1.0f;
    if (value_ > 0.0f)
        source.v += truncateToLong(double(float(imageCount_ - 1) * value_) + 0.5) * heightOfOneImage;
    drawBackground(context, size_, source);
    setDirty(false);
}

// Movie button ------------------------------------------------------------------------------------

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieButton(size, listener, tag, size.height(), background, offset)
{
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset)
{
    this->heightOfOneImage = heightOfOneImage;
    value_ = 0.0f;
}

void CMovieButton::draw(CDrawContext* context)
{
    bounceValue();
    // Any nonzero value shows the second image, one image height down the strip.
    drawBackground(context, size_, CPoint(0, value_ != 0.0f ? heightOfOneImage : 0));
    drawnValue_ = value_;
    setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    // The value at the press is the reference. Inside the bounds the button shows its opposite,
    // outside it shows the reference again, so dragging out before the release undoes the toggle.
    pressValue_ = value_;
    beginEdit();
    // Delegating applies the toggle at once for the press point.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseHandled;
    // The bounds test is inclusive on all four edges.
    const bool inside = where.h >= size_.left && where.h <= size_.right && where.v >= size_.top && where.v <= size_.bottom;
    value_ = inside ? (pressValue_ == 0.0f ? 1.0f : 0.0f) : pressValue_;
    // The listener is told and a redraw is requested only while the control is marked dirty.
    if (isDirty()) {
        tellListener();
        invalid();
    }
    return kMouseHandled;
}

CMouseEventResult CMovieButton::onMouseUp(CPoint&, const long&)
{
    // Closes the edit opened in onMouseDown. The value stays as the last move left it.
    endEdit();
    return kMouseHandled;
}

// Auto-animation ----------------------------------------------------------------------------------

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                               const CPoint& offset)
    : CAutoAnimation(size, listener, tag, framesIn(background, size.height()), size.height(), background, offset)
{
}

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, long tag, long imageCount,
                               long heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset), imageCount_(imageCount),
      stripHeight_(heightOfOneImage * imageCount)
{
    this->heightOfOneImage = heightOfOneImage;
}

void CAutoAnimation::draw(CDrawContext* context)
{
    // While closed nothing is drawn, but the dirty flag is still cleared. The value is added to
    // offset_'s vertical coordinate as a pixel offset.
    if (windowOpened_)
        drawBackground(context, size_, CPoint(offset_.h, offset_.v + truncateToLong(value_)));
    setDirty(false);
}

CMouseEventResult CAutoAnimation::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    // Each click restarts at the first frame and flips between open and closed.
    value_ = 0.0f;
    if (windowOpened_) {
        invalid();
        closeWindow();
    } else {
        openWindow();
        invalid();
    }
    tellListener();
    return kMouseHandledNoTracking;
}

void CAutoAnimation::nextPixmap()
{
    value_ += float(heightOfOneImage);
    // Wraps past the last frame to 0. Example: four 50-pixel frames give a 200-pixel strip, and
    // 150 + 50 reaches 200, so the offset becomes 0.
    if (value_ >= float(stripHeight_))
        value_ = 0.0f;
}

void CAutoAnimation::previousPixmap()
{
    value_ -= float(heightOfOneImage);
    if (value_ < 0.0f)
        value_ = float(stripHeight_ > heightOfOneImage ? stripHeight_ - heightOfOneImage : 0);
}

} // namespace GUI
