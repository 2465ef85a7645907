/*
 * Handles multi-position switches. CSwitchBase does all the drawing and mouse handling. The
 * subclasses supply only the axis, through bandsExtent and distanceInto. A press works out the
 * size of one band and begins an edit. Each press or drag then turns the band under the pointer
 * into a value, and the release ends the edit. draw maps the value back to an image, one per
 * position, stacked heightOfOneImage apart.
 */
#include "CSwitches.h"

#include "CBitmap.h"

namespace GUI {

namespace {

// A count taken from a bitmap extent: an image extent of 0 counts as 1 (no division by zero).
long countOf(long bitmapExtent, long imageExtent)
{
    return bitmapExtent / (imageExtent != 0 ? imageExtent : 1);
}

} // namespace

CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, long tag, long imageCount,
                         long heightOfOneImage, long positionCount, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset), imageCount_(imageCount), positionCount_(positionCount)
{
    this->heightOfOneImage = heightOfOneImage;
    setDefaultValue(0.0f);
}

CSwitchBase::CSwitchBase(const CSwitchBase& other)
    : CControl(other), IMultiBitmapControl(other), offset_(other.offset_), imageCount_(other.imageCount_),
      positionCount_(other.positionCount_)
{
}

void CSwitchBase::draw(CDrawContext* context)
{
    long image = 0;
    if (positionCount_ >= 2)
        image = truncateToLong(float(positionCount_ - 1) * value_ + 0.5f);
    drawBackground(context, size_, CPoint(0, image * heightOfOneImage));
    setDirty(false);
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    // The extent is split evenly among the positions: 30 pixels over 3 positions gives bands of
    // 10. It is computed on the press, so later drags reuse it.
    bandSize_ = bandsExtent() / double(positionCount_ != 0 ? positionCount_ : 1);
    beginEdit();
    // A click that resets to the default value ends the edit at once. Any other press is handled
    // as a first move, so the value follows the pointer straight away.
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseHandledNoTracking;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseHandled;
    float value = 0.0f;
    if (positionCount_ >= 2 && bandSize_ > 0) {
        // With bands of 10, a point 25 into the control falls in band 2, giving value 2 / 2 = 1.
        // Points past either end are clamped to 0 or 1.
        const long band = truncateToLong(double(distanceInto(where)) / bandSize_);
        value = float(band) / float(positionCount_ - 1);
        if (value > 1.0f)
            value = 1.0f;
        else if (value < 0.0f)
            value = 0.0f;
    }
    value_ = value;
    // The listener is told and a redraw is asked for only while the control reports itself dirty.
    if (isDirty()) {
        tellListener();
        invalid();
    }
    return kMouseHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseHandled;
}

// Both the image count and the position count are the background's height divided by the control's
// height: 120 over 30 gives 4. Without a background both are 0.
CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                                 const CPoint& offset)
    : CVerticalSwitch(size, listener, tag, countOf(background ? background->getHeight() : 0, size.height()),
                      size.height(), countOf(background ? background->getHeight() : 0, size.height()), background,
                      offset)
{
}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount,
                                 long heightOfOneImage, long positionCount, CBitmap* background, const CPoint& offset)
    : CSwitchBase(size, listener, tag, imageCount, heightOfOneImage, positionCount, background, offset)
{
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                                     const CPoint& offset)
    : CHorizontalSwitch(size, listener, tag, countOf(background ? background->getWidth() : 0, size.width()),
                        size.width(), countOf(background ? background->getWidth() : 0, size.width()), background,
                        offset)
{
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount,
                                     long heightOfOneImage, long positionCount, CBitmap* background,
                                     const CPoint& offset)
    : CSwitchBase(size, listener, tag, imageCount, heightOfOneImage, positionCount, background, offset)
{
}

double CHorizontalSwitch::bandsExtent() const
{
    // The bands share the background's whole width. Without a background the extent is 0,
    // bandSize_ is 0, and every move gives value 0.
    return double(background_ ? background_->getWidth() : 0);
}

} // namespace GUI
