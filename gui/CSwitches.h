#pragma once

#include "CControl.h"

namespace GUI {

// n-position switches drawn from a vertical strip of images, one per position; a click or a drag
// across the control's bands picks the position (value k / (n - 1)). The vertical switch's bands
// run down the control, the horizontal one's across it. A switch of fewer than two positions
// stays at 0 on its first image. The default value is 0.
//
// CSwitchBase holds what both share; it is no class of its own to isTypeOf.
class CSwitchBase : public CControl, public IMultiBitmapControl {
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;

    long getPositionCount() const { return positionCount_; }

protected:
    CSwitchBase(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                long positionCount, CBitmap* background, const CPoint& offset);
    CSwitchBase(const CSwitchBase& other);

    // The extent that the bands share, and the distance of a point into the control, along the
    // switch's axis.
    virtual double bandsExtent() const = 0;
    virtual long distanceInto(const CPoint& where) const = 0;

    CPoint offset_;
    long imageCount_;
    long positionCount_;
    double bandSize_ = 0;
};

class CVerticalSwitch : public CSwitchBase {
public:
    // One image per position, each as high as the control.
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                    long positionCount, CBitmap* background, const CPoint& offset);

    bool isTypeOf(const char* name) const override { return isClassName(name, "CVerticalSwitch") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CVerticalSwitch(*this); }
    const char* getClassName() const override { return "CVerticalSwitch"; }

protected:
    double bandsExtent() const override { return double(heightOfOneImage); }
    long distanceInto(const CPoint& where) const override { return where.v - size_.top; }
};

class CHorizontalSwitch : public CSwitchBase {
public:
    // Images as wide as the control, counted by the background's width.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                      long positionCount, CBitmap* background, const CPoint& offset);

    bool isTypeOf(const char* name) const override { return isClassName(name, "CHorizontalSwitch") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CHorizontalSwitch(*this); }
    const char* getClassName() const override { return "CHorizontalSwitch"; }

protected:
    double bandsExtent() const override;
    long distanceInto(const CPoint& where) const override { return where.h - size_.left; }
};

} // namespace GUI
