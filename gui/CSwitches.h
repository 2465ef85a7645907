#pragma once

#include "CControl.h"

namespace GUI {

// n-position switches drawn from a vertical strip of images, one per position; a click or a drag
// across the control's bands picks the position (value k / (n - 1)). The vertical switch's bands
// run down the control, the horizontal one's across it. A switch of fewer than two positions
// stays at 0 on its first image. The default value is 0.
class CVerticalSwitch : public CControl, public IMultiBitmapControl {
public:
    // One image per position, each as high as the control.
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                    long positionCount, CBitmap* background, const CPoint& offset);
    CVerticalSwitch(const CVerticalSwitch& other);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CVerticalSwitch") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CVerticalSwitch(*this); }
    const char* getClassName() const override { return "CVerticalSwitch"; }

    long getPositionCount() const { return positionCount_; }

protected:
    CPoint offset_;
    long imageCount_;
    long positionCount_;
    double bandSize_ = 0;
};

class CHorizontalSwitch : public CControl, public IMultiBitmapControl {
public:
    // Images as wide as the control, counted by the background's width.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                      long positionCount, CBitmap* background, const CPoint& offset);
    CHorizontalSwitch(const CHorizontalSwitch& other);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CHorizontalSwitch") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CHorizontalSwitch(*this); }
    const char* getClassName() const override { return "CHorizontalSwitch"; }

protected:
    CPoint offset_;
    long imageCount_;
    long positionCount_;
    double bandSize_ = 0;
};

} // namespace GUI
