#pragma once

#include "CColor.h"
#include "CControl.h"

namespace GUI {

class CGUITimer;
class CScrollbar;

// Paints a scrollbar in place of its own flat colours. Not owned by the bar.
class IScrollbarDrawer {
public:
    virtual ~IScrollbarDrawer() = default;
    virtual void drawScrollbarBackground(CDrawContext* context, const CRect& size, long direction,
                                         CScrollbar* bar) = 0;
    virtual void drawScrollbarScroller(CDrawContext* context, const CRect& size, long direction,
                                       CScrollbar* bar) = 0;
};

// A bar whose value (0 .. 1) is the scroll position over a content of scrollSize. The scroller's
// length is the part of the content the bar's own length shows; it moves inside the bar's view
// inset by 2 (the scroller area). Dragging the scroller moves it with the mouse; holding the
// button beside it steps toward the mouse at once, after 250 ms and then every 80 ms (a timer of
// the GUI thread's run loop, released at the release or when the bar goes); the wheel moves the
// value by the wheel increment (0.05, a tenth of it with shift). Each change reaches the
// listener's valueChanged. GUI thread only.
class CScrollbar : public CControl {
public:
    enum ScrollbarDirection { kHorizontal = 0, kVertical = 1 };

    CScrollbar(const CRect& size, CControlListener* listener, long tag, ScrollbarDirection direction,
               const CRect& scrollSize);
    // The settings and the scroller; no press in progress, no timer.
    CScrollbar(const CScrollbar& other);
    ~CScrollbar() override;

    virtual void setDrawer(IScrollbarDrawer* drawer) { drawer_ = drawer; }
    // Always marks the bar dirty.
    virtual void setScrollSize(const CRect& scrollSize);
    virtual void setStep(float step) { stepValue_ = step; }
    virtual void setFrameColor(const CColor& color) { frameColor_ = color; }
    virtual void setScrollerColor(const CColor& color) { scrollerColor_ = color; }
    virtual void setBackgroundColor(const CColor& color) { backgroundColor_ = color; }

    const CRect& getScrollSize() const { return scrollSize_; }
    ScrollbarDirection getDirection() const { return direction_; }
    float getStep() const { return stepValue_; }
    long getScrollerLength() const { return scrollerLength_; }
    const CRect& getScrollerArea() const { return scrollerArea_; }
    // Where the scroller is drawn for the value now, in the parent's coordinates.
    CRect getScrollerRect() const;
    // Marks the bar dirty when the length changes.
    void calculateScrollerLength();

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const long& buttons) override;
    using CControl::onWheel;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CScrollbar") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CScrollbar(*this); }
    const char* getClassName() const override { return "CScrollbar"; }

private:
    long lengthOf(const CRect& r) const { return direction_ == kHorizontal ? r.width() : r.height(); }
    long startOf(const CRect& r) const { return direction_ == kHorizontal ? r.left : r.top; }
    long along(const CPoint& p) const { return direction_ == kHorizontal ? p.h : p.v; }
    long computeScrollerLength() const;
    // One step of the scroller's length toward startPoint.
    void doStepping();
    // Clamps to 0 .. 1; a change reaches the listener and redraws the bar.
    void changeValue(float value);
    void releaseTimer();

    ScrollbarDirection direction_;
    CRect scrollSize_;
    CRect scrollerArea_;
    float stepValue_ = 0.1f;
    long scrollerLength_ = 0;
    CColor frameColor_ = {0, 0, 0, 255};
    CColor scrollerColor_ = {0, 0, 255, 255};
    CColor backgroundColor_ = {255, 255, 255, 200};
    IScrollbarDrawer* drawer_ = nullptr;   // not owned
    CGUITimer* timer_ = nullptr;           // owned while the button is held beside the scroller
    CPoint startPoint_;
    CRect scrollerRect_;
    bool scrolling_ = false;
};

} // namespace GUI
