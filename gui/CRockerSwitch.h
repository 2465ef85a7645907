#pragma once

#include "CControl.h"

namespace GUI {

// A three-state switch that springs back to its middle: pressing one half gives -1 (top, or left
// with style bit 1) or +1, releasing gives 0 again, silently. A wheel step is a press and release
// of one half. The strip holds the images for -1, 0 and +1 from the top.
class CRockerSwitch : public CControl, public IMultiBitmapControl {
public:
    CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset,
                  long style = 0);
    CRockerSwitch(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
                  const CPoint& offset, long style = 0);
    CRockerSwitch(const CRockerSwitch& other);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    using CControl::onWheel;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CRockerSwitch") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CRockerSwitch(*this); }
    const char* getClassName() const override { return "CRockerSwitch"; }

private:
    CPoint offset_;
    long style_;
    float pressValue_ = 0.0f;
};

} // namespace GUI
