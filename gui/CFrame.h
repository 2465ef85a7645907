#pragma once

#include "CCursorType.h"
#include "CViewContainer.h"
#include "GUIEditorInterface.h"
#include "IMouseObserver.h"

namespace GUI {

// The root container of an editor and the one entry point for the platform layer: it draws
// update rectangles, turns invalidations into redraw requests to its native view, routes the
// mouse, wheel and keys, and keeps three views besides the container's: the deepest view under
// the mouse (reported to an optional mouse observer, the exit of one view always before the
// entry of the next), a modal view that takes all input while set, and the keyboard focus view
// with Tab navigation. Idle work, the knob mode and edit gestures go to the editor.
//
// Made with a system window (the host's parent view), it binds itself to a native view made by
// the build's native layer (FrameNative.h) and moves its rectangle to the origin; without one,
// or when the layer makes none, it has no native view and skips every platform request. The
// frame is its own frame and is attached from the start. It never owns its editor or observer.
// Destroying it releases every child and reports views still alive to standard error.
//
// GUI thread only. The focus change guard is one flag for the whole process.
class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, void* systemWindow, GUIEditorInterface* editor);
    ~CFrame() override;
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // Binds the frame to a native view inside systemWindow; false for a null window, when the
    // frame has a native view already, or when the native layer makes none.
    bool initFrame(void* systemWindow);

    // A drawing context for this frame: the frame context (remembered) when one is set, else a
    // new one without a graphics context. The caller forgets it.
    CDrawContext* createDrawContext();
    // The platform layer's context that drawing reuses when set (remembered; null drops it).
    void setFrameContext(CDrawContext* context);
    CDrawContext* getFrameContext() const { return frameContext_; }

    // update in frame coordinates; context null draws through the frame context or a new one.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // rect in frame coordinates: asks the native view to redraw it.
    void invalidRect(CRect rect) override;
    void invalid() override;
    // Marks the children touching rect dirty; the next idle redraws them.
    virtual void invalidate(const CRect& rect);
    // Moves the pixels of rect by distance on the native view; without one, redraws rect.
    void scrollRect(const CRect& rect, const CPoint& distance);

    // Points in frame coordinates. A press first takes the focus away and ends the mouse-over
    // view; with a modal view a press outside it answers not handled and moves go only to it.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    // The mouse left the frame.
    CMouseEventResult onMouseExited(CPoint& where, const long& buttons) override;
    // False while a view tracks the mouse; the modal view, else the child under the point.
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    // The focus view, then the modal view; an untaken Tab moves the focus (Shift: backwards).
    long onKeyDown(VstKeyCode& key) override;
    long onKeyUp(VstKeyCode& key) override;

    bool removeView(CView* view, const bool& withForget = true) override;
    bool removeAll(const bool& withForget = true) override;
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false) override;
    void dumpHierarchy() override;

    virtual bool isOpen() const { return openFlag_; }
    // Dirty views become redraw requests, while the frame is open.
    virtual void idle();
    // Flushes the frame context when it drew, then the editor's idle work.
    virtual void doIdleStuff();
    // Milliseconds of the input source's 60 Hz tick counter.
    virtual long getTicks() const;
    virtual long getKnobMode() const;
    // Not done by the frame: false (unless the native layer moves its view).
    virtual bool setPosition(long x, long y);
    // True with x and y untouched while open and without a native view.
    virtual bool getPosition(long& x, long& y) const;
    // False when closed or unchanged; keeps the top left, resizes the native view, lays out.
    virtual bool setSize(long width, long height);
    virtual bool getSize(CRect* size) const;
    virtual bool getSize(CRect& size) const;

    // v becomes the top-most child and takes all input; false when one is set already or v is
    // attached. Null removes the modal view without forgetting it (its holder keeps it).
    virtual bool setModalView(CView* view);
    virtual CView* getModalView() const { return modalView_; }

    virtual void beginEdit(long index);
    virtual void endEdit(long index);

    virtual bool getCurrentMouseLocation(CPoint& where);
    // Button and modifier bits from the input source; a control-click counts as a right click.
    virtual long getCurrentMouseButtons() const;
    virtual void setCursor(CCursorType type);

    virtual void setFocusView(CView* view);
    virtual CView* getFocusView() const { return focusView_; }
    // A view is leaving the tree: the mouse-over and focus views are dropped when they are view
    // or lie inside it, the observer told of the mouse-over view's exit first.
    virtual void onViewRemoved(CView* view);

    virtual bool setDropActive(bool active);
    virtual bool isDropActive() const { return dropActive_; }
    virtual void setOpenFlag(bool open) { openFlag_ = open; }
    virtual bool getOpenFlag() const { return openFlag_; }
    virtual IMouseObserver* getMouseObserver() const { return mouseObserver_; }
    virtual void setMouseObserver(IMouseObserver* observer) { mouseObserver_ = observer; }

    void* getSystemWindow() const { return systemWindow_; }
    // The platform view made for the frame; null without one.
    void* getNativeView() const { return nativeView_; }
    CView* getMouseOverView() const { return mouseOverView_; }
    GUIEditorInterface* getEditor() const override { return editor_; }

    bool isTypeOf(const char* name) const override;
    // Frames are not copied: two frames would own one native view.
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CFrame"; }

private:
    long offerKeyToFocusAndModal(VstKeyCode& key, long (CView::*hook)(VstKeyCode&));
    // Drops the mouse-over view, telling the observer of its exit first.
    void clearMouseOverView();

    GUIEditorInterface* editor_;
    IMouseObserver* mouseObserver_ = nullptr;
    void* systemWindow_;
    CView* modalView_ = nullptr;
    CView* focusView_ = nullptr;       // not owned
    CView* mouseOverView_ = nullptr;   // not owned
    bool firstDraw_ = true;
    bool openFlag_ = true;
    bool dropActive_ = false;
    void* nativeView_ = nullptr;           // owned, destroyed through the native layer
    CDrawContext* frameContext_ = nullptr; // remembered
};

} // namespace GUI
