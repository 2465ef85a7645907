#pragma once

#include "CBaseObject.h"
#include "CPoint.h"
#include "CRect.h"
#include "MouseEvents.h"
#include "ToolkitGlobals.h"

#include "VstKeyCode.h"

#include <cstdint>
#include <memory>

namespace GUI {

class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;
class GUIEditorInterface;

// Autosize bits: how a view follows its container's resizing (the container applies them).
enum CViewAutosize : long {
    kAutosizeKeepLeft = 1,
    kAutosizeKeepTop = 2,
    kAutosizeFollowRight = 4,
    kAutosizeFollowBottom = 8,
    kAutosizeColumn = 16,   // containers: width changes shared among the children as columns
    kAutosizeRow = 32,      // containers: height changes shared as rows
};

// The base of everything on the editor's surface: a rectangle in its parent container's
// coordinates that draws itself (from a background bitmap by default), answers hit tests, takes
// mouse, wheel, key and drag events (all declined here), marks itself dirty and carries typed
// attributes by four-character id. A view sits in at most one container: attached refuses a
// view that is attached already. Invalidation runs upwards to the frame; a hidden or detached
// view invalidates nothing.
//
// Reference counted; adding a view to a container hands the creator's reference over. Every
// view is counted in gNbCView and listed in gViewList while it lives. GUI thread only.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    // Size, mouseable area, mouse enabled, transparency, wants focus, autosize flags, background
    // (remembered) and attributes; detached, clean and visible.
    CView(const CView& other);
    CView& operator=(const CView&) = delete;
    ~CView() override;

    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& update);
    // True when update overlaps or only touches the view.
    virtual bool checkUpdate(const CRect& update) const;

    virtual bool isDirty() const { return dirty_; }
    virtual void setDirty(bool dirty = true) { dirty_ = dirty; }
    // r in the parent's coordinates; passed to the parent view, or without one to the frame.
    virtual void invalidRect(CRect rect);
    virtual void invalid();
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const long& buttons);

    // Inside the mouseable area with all four edges included (unlike CRect::pointInside).
    virtual bool hitTest(const CPoint& where, long buttons = 0);
    virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons);
    // A horizontal wheel without shift reaches the form above with the distance negated.
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const long& buttons);

    virtual void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    virtual bool getMouseEnabled() const { return mouseEnabled_; }
    virtual void setMouseableArea(const CRect& area) { mouseableArea_ = area; }
    virtual CRect& getMouseableArea(CRect& area) const;
    virtual const CRect& getMouseableArea() const { return mouseableArea_; }

    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);

    // -1: not handled.
    virtual long onKeyDown(VstKeyCode& key);
    virtual long onKeyUp(VstKeyCode& key);

    // The mouseable area stays as it is.
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    virtual CRect& getViewSize(CRect& rect) const;
    virtual const CRect& getViewSize() const { return size_; }
    // The part of the view its ancestors leave visible, in the parent's coordinates; empty for
    // a view under no container and no frame.
    virtual CRect getVisibleSize() const;

    virtual void parentSizeChanged() {}
    // A view's local coordinates are its parent's: the parent container converts.
    virtual CPoint& frameToLocal(CPoint& point) const;
    virtual CPoint& localToFrame(CPoint& point) const;

    virtual void setAutosizeFlags(long flags) { autosizeFlags_ = flags; }
    virtual long getAutosizeFlags() const { return autosizeFlags_; }

    virtual void looseFocus() {}
    virtual void takeFocus() {}
    virtual bool wantsFocus() const { return wantsFocus_; }
    virtual void setWantsFocus(bool wants) { wantsFocus_ = wants; }

    // Remembers the new bitmap (null allowed), forgets the old one, sets dirty.
    virtual void setBackground(CBitmap* background);
    virtual CBitmap* getBackground() const { return background_; }
    virtual void setTransparency(bool transparent) { transparency_ = transparent; }
    virtual bool getTransparency() const { return transparency_; }

    // False when detached already; otherwise detaches and answers true.
    virtual bool removed(CView* parent);
    // False when attached already; otherwise the view is parent's child, under parent's frame.
    virtual bool attached(CView* parent);
    bool isAttached() const { return attached_; }
    CView* getParentView() const { return parentView_; }
    CFrame* getFrame() const { return parentFrame_; }
    // The frame the view was last attached under, kept once it is removed (null before it ever
    // was): a frame reports the views it held that outlive it, and no other frame's.
    const CFrame* getLastFrame() const { return lastFrame_; }

    virtual GUIEditorInterface* getEditor() const;
    virtual void dumpInfo();   // to standard error

    virtual bool isTypeOf(const char* name) const;
    virtual CView* newCopy() const { return new CView(*this); }
    virtual const char* getClassName() const { return "CView"; }

    // Attributes. setAttribute replaces an existing value (keeping its buffer unless the new
    // value is longer) or appends a new one; a negative size, or a positive one without data,
    // is refused. getAttribute copies the value when inSize can hold it.
    bool setAttribute(CViewAttributeID id, long size, const void* data);
    bool getAttributeSize(CViewAttributeID id, long& size) const;
    bool getAttribute(CViewAttributeID id, long inSize, void* data, long& outSize) const;
    bool removeAttribute(CViewAttributeID id);

protected:
    // The part of childSize (in this view's own local coordinates) that stays visible. Only
    // containers have children: they answer with their getVisibleSize of the rectangle.
    virtual CRect visibleSizeOf(const CRect& childSize) const;

    CRect size_;
    CRect mouseableArea_;
    CFrame* parentFrame_ = nullptr;   // not owned
    CView* parentView_ = nullptr;     // not owned
    bool dirty_ = false;
    bool mouseEnabled_ = true;
    bool transparency_ = false;
    bool wantsFocus_ = false;
    bool attached_ = false;
    bool visible_ = true;
    long autosizeFlags_ = 0;
    CBitmap* background_ = nullptr;   // remembered

private:
    const CFrame* lastFrame_ = nullptr; // not owned; may outlive the frame
    struct Attribute {
        std::unique_ptr<Attribute> next;
        std::unique_ptr<std::uint8_t[]> data;
        long size = 0;
        CViewAttributeID id = 0;
    };

    Attribute* findAttribute(CViewAttributeID id) const;
    bool parentIsContainer() const;

    std::unique_ptr<Attribute> attributes_;
};

} // namespace GUI
