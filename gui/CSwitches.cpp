#include "CSwitches.h"

#include "CBitmap.h"

#include <algorithm>

namespace GUI {

namespace {

// What both switches share: the image a value shows, the value of a band, and a count taken
// from a bitmap extent (an extent of 0 counts as 1: no division by zero).
long imageOfValue(float value, long positionCount)
{
    if (positionCount < 2)
        return 0;
    const float k = float(positionCount - 1) * value + 0.5f;
    return k != k ? 0 : long(std::max(-1.0e9f, std::min(k, 1.0e9f)));
}

float valueOfBand(double distance, double bandSize, long positionCount)
{
    if (positionCount < 2 || !(bandSize > 0))
        return 0.0f;
    const double k = distance / bandSize;
    const double band = k >= 1.0e9 ? 1.0e9 : (k <= -1.0e9 ? -1.0e9 : double(long(k)));
    float value = float(band) / float(positionCount - 1);
    if (value > 1.0f)
        value = 1.0f;
    else if (value < 0.0f)
        value = 0.0f;
    return value;
}

long countOf(long bitmapExtent, long imageExtent)
{
    return bitmapExtent / (imageExtent != 0 ? imageExtent : 1);
}

} // namespace

// Vertical ---------------------------------------------------------------------------------------

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                                 const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset)
{
    heightOfOneImage = size.height();
    imageCount_ = positionCount_ = countOf(background ? background->getHeight() : 0, heightOfOneImage);
    setDefaultValue(0.0f);
}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount,
                                 long heightOfOneImage, long positionCount, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset), imageCount_(imageCount), positionCount_(positionCount)
{
    this->heightOfOneImage = heightOfOneImage;
    setDefaultValue(0.0f);
}

CVerticalSwitch::CVerticalSwitch(const CVerticalSwitch& other)
    : CControl(other), IMultiBitmapControl(other), offset_(other.offset_), imageCount_(other.imageCount_),
      positionCount_(other.positionCount_)
{
}

void CVerticalSwitch::draw(CDrawContext* context)
{
    drawBackground(context, size_, CPoint(0, imageOfValue(value_, positionCount_) * heightOfOneImage));
    setDirty(false);
}

CMouseEventResult CVerticalSwitch::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    bandSize_ = double(heightOfOneImage) / double(positionCount_ != 0 ? positionCount_ : 1);
    beginEdit();
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseHandledNoTracking;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CVerticalSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (buttons & kButtonLeft) {
        value_ = valueOfBand(double(where.v - size_.top), bandSize_, positionCount_);
        if (isDirty()) {
            tellListener();
            invalid();
        }
    }
    return kMouseHandled;
}

CMouseEventResult CVerticalSwitch::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseHandled;
}

// Horizontal -------------------------------------------------------------------------------------

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                                     const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset)
{
    heightOfOneImage = size.width();
    imageCount_ = positionCount_ = countOf(background ? background->getWidth() : 0, heightOfOneImage);
    setDefaultValue(0.0f);
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount,
                                     long heightOfOneImage, long positionCount, CBitmap* background,
                                     const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset), imageCount_(imageCount), positionCount_(positionCount)
{
    this->heightOfOneImage = heightOfOneImage;
    setDefaultValue(0.0f);
}

CHorizontalSwitch::CHorizontalSwitch(const CHorizontalSwitch& other)
    : CControl(other), IMultiBitmapControl(other), offset_(other.offset_), imageCount_(other.imageCount_),
      positionCount_(other.positionCount_)
{
}

void CHorizontalSwitch::draw(CDrawContext* context)
{
    drawBackground(context, size_, CPoint(0, imageOfValue(value_, positionCount_) * heightOfOneImage));
    setDirty(false);
}

CMouseEventResult CHorizontalSwitch::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    const long width = background_ ? background_->getWidth() : 0;
    bandSize_ = double(width) / double(positionCount_ != 0 ? positionCount_ : 1);
    beginEdit();
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseHandledNoTracking;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CHorizontalSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (buttons & kButtonLeft) {
        value_ = valueOfBand(double(where.h - size_.left), bandSize_, positionCount_);
        if (isDirty()) {
            tellListener();
            invalid();
        }
    }
    return kMouseHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseHandled;
}

} // namespace GUI
