#pragma once

#include "MacCore.h"
#include "QuickDraw.h"

#include <cstdint>

struct SDialogItem;

// The root of the library's view tree, drawn with QuickDraw into the port of the plug-in window
// the host gives the process. A view owns its children (first child, next sibling); rects are in
// port coordinates. Every drawing happens between Focus and Unfocus, which set the port, origin
// and clip and restore them, at most 4 deep. Mouse clicks go to the deepest enabled view under
// the point, keys to the key-focus view kept on the root. While a pop-up menu covers part of the
// window (the obscuring area), views drawn under it are clipped and recorded, and redrawn once
// the area is cleared.
//
// Host main thread only: the obscuring area, the pending redraws and the saved background are
// process-wide and unlocked. Failures are CDAEError: -7400 for focus too deep or unbalanced and
// a full redraw list, -7053 for a missing port.
class CPlugInView {
public:
    static constexpr uint32_t kSyntheticClick = 0x12345678; // message of a click the library posts
    static constexpr int kMaxFocusDepth = 4;
    static constexpr int kMaxPendingRedraws = 128;
    static constexpr int16_t kHiddenOffset = 16384; // HideView moves a view this far right

    CPlugInView();
    virtual ~CPlugInView();

    virtual void AttachedToParent();
    virtual void InitFromItem(const SDialogItem* item);
    virtual void AddSubView(CPlugInView* view, bool fit);
    virtual void AppendSibling(CPlugInView* view);
    virtual void SetSuperView(CPlugInView* view);
    virtual CPlugInView* FindSubViewAt(Point where);
    virtual void SubViewDragged(CPlugInView* view);
    virtual void Deactivate();
    virtual void Activate();
    virtual void SetPort(GrafPtr port);
    virtual Rect GetRect();
    virtual void ShowView();
    virtual void HideView();
    virtual void HandleKey(char key, bool* handled);
    virtual void EndKeyFocus(bool accept);
    virtual void BeginKeyFocus();
    virtual bool WantsKeyFocus();
    virtual void KeyDown(const EventRecord* event, bool* handled);
    // The event's where is in global coordinates; the views below get it in local ones. A click
    // ends the key focus of another view (not accepted); a view that wants keys and is clicked
    // in an active window takes the key focus, begins it as Tab would, and then gets the click,
    // so that a text field edits at once with its caret where the click fell.
    virtual void MouseDown(const EventRecord* event);
    virtual void Track(const EventRecord* event, bool synthetic);
    virtual void TrackSubView(const EventRecord* event, CPlugInView* child);
    virtual void DrawTree(const Rect* rect);
    // Draws the part of rect (the whole view for null) that is visible.
    virtual void Update(const Rect* rect);
    virtual void Idle(int32_t arg);
    virtual void SetHilite(bool flag);
    virtual void SetEnabled(bool flag);
    virtual bool IsEnabled();
    virtual void OffsetBy(int16_t dh, int16_t dv);
    virtual void GetForeColor(RGBColor* color);
    virtual void GetBackColor(RGBColor* color);
    virtual void SetForeColor(const RGBColor& color);
    virtual void SetBackColor(const RGBColor& color);
    virtual PixPatHandle GetBackPixPat();
    virtual void PushBackground();
    virtual void PopBackground();
    virtual void GetControlIndex(int32_t* index);
    virtual bool IsBoundToProcess();
    virtual bool GetHighlight();
    // text: a length-prefixed string, room for 256 bytes.
    virtual void GetHighlightInfo(int16_t* color, int32_t* value, unsigned char* text);
    // A 'ppat' of the current resource file; null when there is none. The caller owns it.
    virtual PixPatHandle GetPixPat(int16_t resourceId);
    virtual void Open();
    virtual void ResolveLinks();
    virtual void ReleaseLinks();
    virtual void DrawBackground(const Rect* rect);
    virtual void DrawContent(const Rect* rect);
    virtual void HandleEvent(const EventRecord* event);

    CPlugInView* GetSuperView() const { return parent_; }
    CPlugInView* GetFirstSubView() const { return firstChild_; }
    CPlugInView* GetNextSibling() const { return nextSibling_; }
    uint32_t GetID() const { return id_; }
    void SetID(uint32_t id) { id_ = id; }
    GrafPtr GetPort() const { return port_; }
    bool IsHilited() const { return hilited_ != 0; }
    bool IsActive() const { return active_ != 0; }
    bool IsBeingDragged() const { return beingDragged_ != 0; }
    void SetDraggable(bool flag) { draggable_ = flag ? 1 : 0; }
    void SetLimitRect(const Rect& rect) { limitRect_ = rect; }
    // Stores the rect; draws nothing.
    void SetRect(const Rect& rect) { rect_ = rect; }
    void GetRectCopy(Rect* rect) const { *rect = rect_; }
    CPlugInView* GetKeyFocusView() const { return keyFocus_; }
    int GetFocusDepth() const { return focusDepth_; }

    // The rect within the limit rect and every ancestor's visible rectangle.
    void GetVisibleRect(Rect* rect);
    // 'NONE' finds nothing; else children first, then each child's own search, in child order.
    CPlugInView* FindSubViewByID(uint32_t id);
    // Focus on the visible part of the view within rect (the whole of it for null).
    void Focus(const Rect* rect);
    void Unfocus();
    void Invalidate();
    void MoveTo(int16_t h, int16_t v);
    void MoveBy(int16_t dh, int16_t dv);
    // Moves the view while dragging, redrawing it and the strips of its old place it uncovered.
    void MoveAndRedraw(int16_t dh, int16_t dv);

    // The area a pop-up menu covers (rect in port's local coordinates, stored global). A null
    // port clears it and redraws the recorded views, last recorded first.
    static void SetObscuringArea(GrafPtr port, const Rect* rect);
    static int PendingRedrawCount();

protected:
    // DrawTree on every child whose rect meets the rect (every child without one).
    void DrawSubViews(const Rect* rect);
    CPlugInView* Root();
    // One turn of the host's event loop: the group's idle pump, or the run loop when no group
    // is loaded (so tracking never spins without the system's time).
    static void RunIdlePump();

    RGBColor foreColor_{0x0000, 0x0000, 0x2222};
    RGBColor backColor_{0x8888, 0x8888, 0x8888};
    GrafPtr port_ = nullptr;
    CPlugInView* parent_ = nullptr;
    CPlugInView* keyFocus_ = nullptr;
    uint8_t active_ = 0;
    Point portOrigin_{0, 0};
    Rect rect_{0, 0, 0, 0};
    Rect limitRect_{-32000, -32000, 32000, 32000};
    uint8_t enabled_ = 0;
    uint8_t hilited_ = 0;
    uint8_t draggable_ = 0;
    uint8_t beingDragged_ = 0;
    uint32_t id_;
    CPlugInView* firstChild_ = nullptr;
    CPlugInView* nextSibling_ = nullptr;

private:
    struct SFocusEntry {
        GrafPtr savedPort;
        Point savedOrigin;
        RgnHandle savedClip;
    };
    // Restores the innermost focus entry; false when there is none.
    bool PopFocus() noexcept;
    void RecordPendingRedraw(const Rect& rect);

    SFocusEntry focusStack_[kMaxFocusDepth] = {};
    int16_t focusDepth_ = 0;

    friend class CFocusGuard;
};

// Focus for a scope: unfocuses on the way out, also when an exception passes.
class CFocusGuard {
public:
    CFocusGuard(CPlugInView& view, const Rect* rect) : view_(view) { view.Focus(rect); }
    ~CFocusGuard() { view_.PopFocus(); }
    CFocusGuard(const CFocusGuard&) = delete;
    CFocusGuard& operator=(const CFocusGuard&) = delete;

private:
    CPlugInView& view_;
};
