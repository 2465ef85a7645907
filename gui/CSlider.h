#pragma once

#include "CControl.h"

namespace GUI {

// Style bits of sliders. The axis is horizontal with kHorizontal, else vertical (kVertical only
// says so). Drawing and the handle's hit test put value 0 at the start of the travel (left or
// top) with kLeft or kTop, else at its end; dragging puts value 0 at the end of the travel with
// kRight or kBottom, else at its start. A slider takes one group or the other, not both.
enum CSliderStyle : long {
    kHorizontal = 1,
    kVertical = 2,
    kLeft = 8,
    kRight = 16,
    kTop = 32,
    kBottom = 64,
};

// A value shown by a handle bitmap moving over a background bitmap along one axis. Dragged with
// the mouse (anywhere with free click, else by the handle), finer by the zoom factor with shift,
// moved by the wheel and the arrow keys. Positions are pixels relative to the view's top left;
// the handle travels rangeHandle pixels. GUI thread only.
class CSlider : public CControl {
public:
    // The travel runs from minPos to maxPos (absolute positions along the axis); the handle's
    // top left starts at the view's top left.
    CSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos, CBitmap* handle,
            CBitmap* background, const CPoint& offset, long style);
    // The handle's top left starts at handleOffset; it travels range less its own length.
    CSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& handleOffset, long range,
            CBitmap* handle, CBitmap* background, const CPoint& offset, long style);
    CSlider(const CSlider& other);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    using CControl::onWheel;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    long onKeyDown(VstKeyCode& key) override;
    // Moves the travel's start with the view's start edge and stretches it with the view's
    // length; the handle's limits stay.
    void setViewSize(const CRect& rect, bool invalid = true) override;

    virtual void setDrawTransparentHandle(bool transparent) { drawTransparentHandle_ = transparent; }
    virtual void setFreeClick(bool freeClick) { freeClick_ = freeClick; }
    virtual bool getFreeClick() const { return freeClick_; }
    // Also sets the handle's limits along the axis (handleMin, handleMax).
    virtual void setOffsetHandle(const CPoint& offset);
    virtual CPoint getOffsetHandle() const { return offsetHandle_; }
    virtual void setOffset(const CPoint& offset) { offset_ = offset; }
    virtual CPoint getOffset() const { return offset_; }
    virtual long getStyle() const { return style_; }
    virtual void setHandle(CBitmap* handle);
    virtual CBitmap* getHandle() const { return handle_; }
    virtual void setZoomFactor(float factor) { zoomFactor_ = factor; }
    virtual float getZoomFactor() const { return zoomFactor_; }

    // The handle's limits along the axis, relative to the view.
    long getHandleMin() const { return handleMin_; }
    long getHandleMax() const { return handleMax_; }

    bool isTypeOf(const char* name) const override { return isClassName(name, "CSlider") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CSlider(*this); }
    const char* getClassName() const override { return "CSlider"; }

protected:
    bool isHorizontal() const { return style_ & kHorizontal; }
    // The value as drawing places it: value 0 at the travel's start, or at its end.
    float drawnFraction() const;

    CPoint offset_;
    CPoint offsetHandle_;
    CBitmap* handle_ = nullptr;   // remembered
    long style_;
    long handleWidth_ = 1;
    long handleHeight_ = 1;
    long rangeHandle_ = 0;
    long handleMin_ = 0;
    long handleMax_ = 0;
    long travelStart_ = 0;
    long controlWidth_;
    long controlHeight_;
    float zoomFactor_ = 10.0f;
    bool drawTransparentHandle_ = true;
    bool freeClick_ = true;
    long grabOffset_ = 0;
    float fineAnchor_ = 0;
    long lastButtons_ = 0;

private:
    void takeHandle(CBitmap* handle);
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos, CBitmap* handle,
                    CBitmap* background, const CPoint& offset, long style);
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& handleOffset, long range,
                    CBitmap* handle, CBitmap* background, const CPoint& offset, long style);
    CVerticalSlider(const CVerticalSlider& other) = default;
    CView* newCopy() const override { return new CVerticalSlider(*this); }
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, long minPos, long maxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset, long style);
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& handleOffset, long range,
                      CBitmap* handle, CBitmap* background, const CPoint& offset, long style);
    CHorizontalSlider(const CHorizontalSlider& other) = default;
    CView* newCopy() const override { return new CHorizontalSlider(*this); }
};

} // namespace GUI
