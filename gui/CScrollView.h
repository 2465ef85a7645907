#pragma once

#include "CControlListener.h"
#include "CScrollbar.h"
#include "CViewContainer.h"

namespace GUI {

// The content area of a scroll view: a container the size of the window through which the
// content is seen, whose children stand in content coordinates moved by the scroll offset.
// Changing the offset moves every child and lets the frame move the pixels still visible
// (CFrame::scrollRect) instead of redrawing them. The y offset grows as the content moves up;
// the x offset runs from 0 down to minus the excess as the content moves left.
class CScrollContainer : public CViewContainer {
public:
    CScrollContainer(const CRect& size, const CRect& containerSize, CFrame* frame, CBitmap* background = nullptr);
    CScrollContainer(const CScrollContainer& other) = default;

    // Stores the content area and applies the current offset again (it may be out of range now).
    void setContainerSize(const CRect& containerSize);
    const CRect& getContainerSize() const { return containerSize_; }
    // Clamps point into the content area and moves the children by the change. The flag is
    // kept for callers; the pixels are always scrolled (or, transparent, redrawn).
    void setScrollOffset(CPoint point, bool redraw = true);
    const CPoint& getScrollOffset() const { return offset_; }

    // Dirty also through a dirty child that shows; a dirty child scrolled out of sight is made
    // clean instead.
    bool isDirty() const override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CScrollContainer") || CViewContainer::isTypeOf(name); }
    CView* newCopy() const override { return new CScrollContainer(*this); }
    const char* getClassName() const override { return "CScrollContainer"; }

private:
    CRect containerSize_;
    CPoint offset_;
};

// A view container showing a content area larger than itself through a window, with optional
// scrollbars (style bits below) whose values it turns into the content's scroll offset. The child
// operations (addView, removeView, ...) act on the content, not on the bars. Without kNoFrame the
// window is inset by 1 and a black line frames the view. GUI thread only.
class CScrollView : public CViewContainer, public CControlListener {
public:
    enum CScrollViewStyle {
        kHorizontalScrollbar = 1 << 1,
        kVerticalScrollbar = 1 << 2,
        kNoFrame = 1 << 3,
    };

    CScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, long style,
                long scrollbarWidth = 16, CBitmap* background = nullptr);
    // A copy of the container part, with copies of the bars (listening to the copy) and of the
    // content.
    CScrollView(const CScrollView& other);

    // The bars take rect as their content; a bar's value is kept in proportion with
    // keepVisibleArea, and goes to 0 when the content no longer exceeds the window.
    virtual void setContainerSize(const CRect& rect, bool keepVisibleArea = false);
    const CRect& getContainerSize() const { return containerSize_; }
    // rect in the content's coordinates as its children stand now (0, 0 the window's top left):
    // scrolls so that it shows, vertically first.
    virtual void makeRectVisible(const CRect& rect);
    // From the bars: tag 1 the vertical offset, tag 0 the horizontal one.
    void valueChanged(CControl* control) override;

    const CPoint& getScrollOffset() const;
    CScrollContainer* getScrollContainer() const { return scrollContainer_; }
    CScrollbar* getHorizontalScrollbar() const { return horizontalBar_; }
    CScrollbar* getVerticalScrollbar() const { return verticalBar_; }
    long getStyle() const { return style_; }

    bool addView(CView* view) override;
    bool addView(CView* view, CRect& mouseableArea, bool mouseEnabled = true) override;
    bool addView(CView* view, CView* before) override;
    bool removeView(CView* view, const bool& withForget = true) override;
    bool removeAll(const bool& withForget = true) override;
    bool isChild(CView* view) const override;
    long getNbViews() const override;
    CView* getView(long index) const override;

    // The content's own handling first, then the bar of that axis.
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const long& buttons) override;
    using CViewContainer::onWheel;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void setTransparency(bool transparent) override;
    void setBackgroundColor(CColor color) override;
    void drawBackgroundRect(CDrawContext* context, CRect& update) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CScrollView") || CViewContainer::isTypeOf(name); }
    CView* newCopy() const override { return new CScrollView(*this); }
    const char* getClassName() const override { return "CScrollView"; }

protected:
    CScrollContainer* scrollContainer_ = nullptr;   // a child
    CScrollbar* horizontalBar_ = nullptr;           // a child, or null
    CScrollbar* verticalBar_ = nullptr;             // a child, or null
    CRect containerSize_;
    long style_;
};

} // namespace GUI
