#pragma once

#include "CControl.h"

namespace GUI {

// A toggle drawn from a two-image bitmap: the upper half while the value is exactly 0, the lower
// half otherwise. A left click flips the value (truncated to an integer first) and, with a
// listener, reports it in an edit bracket: style 1 before the idle work of the click, style 0
// after it; other styles tell nobody.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style = 0);
    COnOffButton(const COnOffButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    virtual long getStyle() const { return style_; }
    virtual void setStyle(long style) { style_ = style; }

    bool isTypeOf(const char* name) const override { return isClassName(name, "COnOffButton") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new COnOffButton(*this); }
    const char* getClassName() const override { return "COnOffButton"; }

private:
    long style_;
};

} // namespace GUI
