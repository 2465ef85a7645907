#pragma once

#include "CColor.h"
#include "CControl.h"

namespace GUI {

// A rotary control: a background with a handle (a bitmap, or two lines) at the angle of the
// value, turned around its centre (circular mode) or along a line (linear mode, 200 pixels for
// the range, 300 with shift), by the wheel and by the arrow keys. The frame's knob mode picks the
// drag: 2 linear, else circular; alt swaps them. The dead zone outside the swept arc is split in
// its middle: the half next to the arc's end gives the maximum, the other the minimum.
//
// Angles are radians counter-clockwise from the positive horizontal axis, y up, around the centre
// of a square whose side is the control's width; the default arc runs clockwise 270 degrees from
// 225 degrees (minimum, lower left) over the top to -45 degrees (maximum, lower right). The
// arithmetic is 32-bit float, as the knobs always computed it.
class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset);
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    using CControl::onWheel;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    long onKeyDown(VstKeyCode& key) override;

    virtual void setStartAngle(float angle);
    virtual float getStartAngle() const { return startAngle_; }
    virtual void setRangeAngle(float angle);
    virtual float getRangeAngle() const { return rangeAngle_; }
    // The handle's point for the value, relative to the control's top left.
    virtual void valueToPoint(CPoint& point) const;
    // The value of a point relative to the control's top left, in [min, max].
    virtual float valueFromPoint(CPoint& point) const;
    virtual long getInsetValue() const { return inset_; }
    virtual void setInsetValue(long inset) { inset_ = inset; }
    virtual CColor getColorShadowHandle() const { return colorShadowHandle_; }
    virtual void setColorShadowHandle(CColor color);
    virtual CColor getColorHandle() const { return colorHandle_; }
    virtual void setColorHandle(CColor color);
    virtual CBitmap* getHandleBitmap() const { return handleBitmap_; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual void setZoomFactor(float factor) { zoomFactor_ = factor; }
    virtual float getZoomFactor() const { return zoomFactor_; }
    virtual void drawHandle(CDrawContext* context);

    bool isTypeOf(const char* name) const override { return isClassName(name, "CKnob") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CKnob(*this); }
    const char* getClassName() const override { return "CKnob"; }

    // The value per radian and the offset from the angles and the range (not redone by setMin or
    // setMax afterwards).
    void compute();

protected:
    CPoint offset_;
    CColor colorHandle_{255, 255, 255, 255};
    CColor colorShadowHandle_{127, 127, 127, 255};
    CBitmap* handleBitmap_ = nullptr;   // remembered
    long inset_ = 3;
    float startAngle_ = 0;
    float rangeAngle_ = 1.0f;
    float deadZoneHalf_ = 0;
    float valuePerRadian_ = 0;
    float valueOffset_ = 0;
    float radius_;
    float zoomFactor_ = 1.5f;
    CPoint pressPoint_;
    CPoint lastMousePoint_;
    float lastAngleValue_ = 0;
    float anchorValue_ = 0;
    float dragRange_ = 200.0f;
    float valuePerPixel_ = 0;
    long anchorButtons_ = 0;
    bool linearDrag_ = false;
};

// The direction of point seen from centre in 1/64 degree, counter-clockwise from the positive
// horizontal axis with y up: 0 right, 5760 up, 11520 left, 17280 down.
long convertPoint2Angle(CPoint& centre, CPoint& point);

} // namespace GUI
