#pragma once

#include "CColor.h"
#include "CView.h"

namespace GUI {

class COffscreenContext;

// One entry of a container's child list. The node holds a reference of its own to its view
// (remembered on creation, forgotten on destruction); the container owns the nodes.
class CCView {
public:
    explicit CCView(CView* view);
    ~CCView();
    CCView(const CCView&) = delete;
    CCView& operator=(const CCView&) = delete;

    CView* view;
    CCView* next = nullptr;
    CCView* previous = nullptr;
};

// A view holding an ordered list of child views, whose sizes are in its own local coordinates
// (measured from its top left). It draws its background (bitmap, else colour) and then the
// children back to front, each clipped to itself and to the update rectangle, optionally through
// an offscreen buffer of its own size; it routes the mouse front to back (the child that accepts
// a press keeps the following moves and the release), the wheel and drags to the child under the
// point, keys to every child until one takes them, and hands focus on with Tab. Resizing it moves
// and stretches the children by their autosize flags.
//
// Adding a view hands the creator's reference to the container, which also takes one for the
// list node: removing with forget, or destroying the container, drops both. The mouse-down and
// drag views are plain pointers into the child list and are cleared when their child is removed.
// GUI thread only.
class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    // The view part, the background colour and offset and the offscreen flag, then a copy of
    // every child (newCopy) in order; nothing of the source's event state.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    // False for null or an attached view. Appends v as the top-most child; in an attached
    // container v is then attached and invalidated.
    virtual bool addView(CView* view);
    // Adds, then sets the view's mouseable area and whether it takes the mouse.
    virtual bool addView(CView* view, CRect& mouseableArea, bool mouseEnabled = true);
    // Inserts in front of before (beneath it); appends when before is not a child.
    virtual bool addView(CView* view, CView* before);
    // False when view is not a child. Invalidates it, tells the frame, detaches it and drops the
    // node's reference, and with withForget the creator's as well.
    virtual bool removeView(CView* view, const bool& withForget = true);
    // Every child as removeView does, but nothing is invalidated.
    virtual bool removeAll(const bool& withForget = true);
    virtual bool isChild(CView* view) const;
    virtual long getNbViews() const;
    virtual CView* getView(long index) const;   // 0 is the bottom-most; null past the end

    // where in the parent's coordinates. The top-most visible child whose mouseable area holds
    // the point (edges included); with deep, the same question is put to a child container and
    // its answer (perhaps null) stands. Null without a frame or when hidden.
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
    // The same search; the deepest container found (this one when no child container is hit).
    virtual CViewContainer* getContainerAt(const CPoint& where, bool deep = false);

    virtual void setBackgroundColor(CColor color);
    virtual CColor getBackgroundColor() const { return backgroundColor_; }
    // Where the background bitmap is read from: its point drawn at the container's top left.
    virtual void setBackgroundOffset(const CPoint& offset) { backgroundOffset_ = offset; }
    virtual const CPoint& getBackgroundOffset() const { return backgroundOffset_; }
    // update in local coordinates. A bitmap is drawn clipped to update; a colour fills the whole
    // container, except that a transparent container with an opaque colour draws nothing.
    virtual void drawBackgroundRect(CDrawContext* context, CRect& update);
    // Turning it off drops the buffer; the buffer is made on the next draw or attach.
    virtual void useOffscreen(bool offscreen);
    bool isUsingOffscreen() const { return drawInOffscreen_; }

    // The first child that wants focus after oldFocus (all of them without oldFocus) in walking
    // order (backwards with reverse) takes it; a child container that does not want focus
    // itself walks its own children. False when none did, or when oldFocus is not a child.
    virtual bool advanceNextFocusView(CView* oldFocus, bool reverse = false);
    // Turns dirty views into redraw requests towards the frame.
    virtual bool invalidateDirtyViews();
    // r local; the part of it the container and its ancestors leave visible, in local coordinates.
    virtual CRect getVisibleSize(const CRect& rect) const;
    using CView::getVisibleSize;
    virtual void dumpHierarchy();   // the child tree, indented, to standard error
    // Whether child is drawn for update: it overlaps or touches update and is visible.
    virtual bool checkUpdateRect(CView* child, const CRect& update);
    // where in the parent's coordinates: whether a mouse-enabled child would take it.
    virtual bool hitTestSubViews(const CPoint& where, long buttons = 0);

    // Draws the background and every child that overlaps update (in the parent's coordinates),
    // visible or not, straight into context.
    void drawBackToFront(CDrawContext* context, const CRect& update);
    // Saves the context's screen offset and offset into save and moves both by the container's
    // top left; restoreDrawContext puts them back.
    void modifyDrawContext(long save[4], CDrawContext* context);
    void restoreDrawContext(CDrawContext* context, long save[4]);

    // The child that accepted the last press and still tracks the mouse (platform layers read
    // it to keep sending the release and drags); null otherwise.
    CView* getMouseDownView() const { return mouseDownView_; }

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& update) override;
    bool isDirty() const override;
    void invalidRect(CRect rect) override;
    void invalid() override;

    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool hitTest(const CPoint& where, long buttons = 0) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const long& buttons) override;

    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;

    long onKeyDown(VstKeyCode& key) override;
    long onKeyUp(VstKeyCode& key) override;

    void setViewSize(const CRect& rect, bool invalid = true) override;
    void parentSizeChanged() override;
    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;

    void looseFocus() override;
    void takeFocus() override;

    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    void dumpInfo() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CViewContainer(*this); }
    const char* getClassName() const override { return "CViewContainer"; }

protected:
    CRect visibleSizeOf(const CRect& childSize) const override { return getVisibleSize(childSize); }
    // The top-most visible child whose mouseable area holds local (edges included).
    CView* visibleChildAt(const CPoint& local) const;
    // The child at where (parent coordinates), the point made local to this container.
    CView* childAt(const CPoint& where, CPoint& local) const;
    // Drawing at update through context, with the offscreen buffer or without.
    void drawChildren(CDrawContext* context, const CRect& update, bool useBuffer, bool visibleOnly);
    long offerKey(VstKeyCode& key, long (CView::*hook)(VstKeyCode&));
    // rect in the parent's coordinates, to the parent view or, without one, the frame.
    void invalidInParent(const CRect& rect);
    void unlink(CCView* node);
    // Clears the pointers into the child list that name view.
    void forgetEventTarget(CView* view);
    // After unlink: tells the frame and the child that it left, drops its reference when
    // withForget is true, and deletes the list node.
    void releaseChild(CCView* node, bool withForget);

    CCView* firstChild_ = nullptr;   // bottom-most
    CCView* lastChild_ = nullptr;    // top-most
    COffscreenContext* offscreenContext_ = nullptr;   // owned
    CColor backgroundColor_ = {0, 0, 0, 255};
    CPoint backgroundOffset_;
    bool drawInOffscreen_ = false;
    CView* currentDragView_ = nullptr;   // not owned
    CView* mouseDownView_ = nullptr;     // not owned
};

// The view as a container when it is one (it answers the container message), else null.
CViewContainer* asContainer(CView* view);
const CViewContainer* asContainer(const CView* view);

} // namespace GUI
