#pragma once

#include "CControl.h"

namespace GUI {

// A momentary button drawn from two stacked images (off at offset, on one image lower): pressed
// it flips its value while the mouse is over it; released, it reports a non-zero value, then 0.
// A release outside therefore reports only 0.
class CKickButton : public CControl, public IMultiBitmapControl {
public:
    // Images as high as the control.
    CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
                const CPoint& offset);
    CKickButton(const CKickButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CKickButton") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CKickButton(*this); }
    const char* getClassName() const override { return "CKickButton"; }

private:
    CPoint offset_;
    float entryValue_ = 0.0f;
};

} // namespace GUI
