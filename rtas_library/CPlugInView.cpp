/*
 * The base of every plug-in view: a tree linked through parent_, firstChild_ and nextSibling_ in
 * which each view owns its children, with drawing, hit testing, key focus, dragging and port
 * focusing. DrawTree draws a view's content and then the children that meet the area; Update and
 * Invalidate reach it through the port that SetPort hands down the tree. Focus pushes the saved
 * port, origin and clip onto a per-view stack, and Unfocus or PopFocus restores them. Process-wide
 * state holds one obscuring area in global coordinates, the redraws that this area clipped, and
 * one saved background pattern. SetObscuringArea with no port replays those redraws.
 */
#include "CPlugInView.h"

#include "DAEError.h"
#include "FourCharCode.h"
#include "ProcessGroupInterface.h"

#include <algorithm>

namespace {

// The "no id" value: every view starts with it, and FindSubViewByID never finds it.
constexpr uint32_t kNoID = FourCharCode("NONE");
constexpr uint16_t kShiftKey = 0x0200;
const RGBColor kHiliteColor{0x0000, 0x6666, 0xFFFF};

struct SPendingRedraw {
    CPlugInView* view;
    Rect rect;
};

// Process-wide view state; main thread only.
GrafPtr gObscuringPort = nullptr;
Rect gObscuringRect{0, 0, 0, 0}; // global coordinates
// At most one entry per view. A Focus that the obscuring area clipped records its clip here so it
// can be replayed later.
SPendingRedraw gPending[CPlugInView::kMaxPendingRedraws];
int gPendingCount = 0;
// An owned copy of the port's back pattern, held between PushBackground and PopBackground; null
// when nothing is saved.
PixPatHandle gSavedBackground = nullptr;

// True only when the two rects overlap in a non-empty area.
bool Meets(const Rect& a, const Rect& b)
{
    Rect ignored;
    return SectRect(&a, &b, &ignored);
}

// Edges may coincide, so a rect encloses itself.
bool Encloses(const Rect& outer, const Rect& inner)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

} // namespace

CPlugInView::CPlugInView() : id_(kNoID) {}

CPlugInView::~CPlugInView()
{
    // Children are deleted first. Each is unlinked and given a null parent, so its own destructor
    // skips the parent-list and key-focus steps for a list that is being torn down.
    while (CPlugInView* child = firstChild_) {
        firstChild_ = child->nextSibling_;
        child->SetSuperView(nullptr);
        child->nextSibling_ = nullptr;
        delete child;
    }
    // A view deleted while still linked leaves its parent's list and the root's key focus, and
    // is no longer redrawn later.
    if (parent_) {
        // Walks the links by address, so the first child and later ones are removed the same way.
        for (CPlugInView** link = &parent_->firstChild_; *link; link = &(*link)->nextSibling_)
            if (*link == this) {
                *link = nextSibling_;
                break;
            }
        // parent_ is still set here, so Root still finds the tree's root.
        CPlugInView* root = Root();
        if (root->keyFocus_ == this)
            root->keyFocus_ = nullptr;
    }
    // Drops this view's pending redraws, so a later replay never calls Update on it.
    gPendingCount = int(std::remove_if(gPending, gPending + gPendingCount,
                                       [this](const SPendingRedraw& p) { return p.view == this; }) -
                        gPending);
    // Restores each saved port, origin and clip, and frees the saved regions.
    while (focusDepth_ > 0)
        PopFocus();
}

void CPlugInView::AttachedToParent()
{
    // Base Open resolves links only at a root, so an attached child does nothing more here unless
    // a subclass overrides Open.
    Open();
}

void CPlugInView::InitFromItem(const SDialogItem*) {}

void CPlugInView::AddSubView(CPlugInView* view, bool fit)
{
    if (!view)
        return;
    // With fit, the first child whose rect encloses the new view takes it, recursively, so an item
    // lands in the deepest enclosing view.
    if (fit)
        for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
            if (Encloses(child->rect_, view->rect_)) {
                child->AddSubView(view, true);
                return;
            }
    // Otherwise the view goes last among the children: DrawTree draws it over earlier siblings,
    // while FindSubViewAt still tries earlier siblings first.
    if (firstChild_) {
        firstChild_->AppendSibling(view);
        return;
    }
    firstChild_ = view;
    view->SetSuperView(this);
    view->nextSibling_ = nullptr;
}

void CPlugInView::AppendSibling(CPlugInView* view)
{
    // The new view takes this view's parent, so appending to any child places it under the same
    // parent.
    view->SetSuperView(parent_);
    CPlugInView* last = this;
    while (last->nextSibling_)
        last = last->nextSibling_;
    last->nextSibling_ = view;
    view->nextSibling_ = nullptr;
}

void CPlugInView::SetSuperView(CPlugInView* view)
{
    parent_ = view;
}

CPlugInView* CPlugInView::FindSubViewAt(Point where)
{
    // A point outside the view's own rect hits nothing here, not even a child that reaches past
    // the rect.
    if (!PtInRect(where, &rect_))
        return nullptr;
    // The first child containing the point is searched in turn, so the result is the deepest view
    // at that point.
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        if (PtInRect(where, &child->rect_))
            return child->FindSubViewAt(where);
    return this;
}

void CPlugInView::SubViewDragged(CPlugInView*) {}

void CPlugInView::Deactivate()
{
    active_ = 0;
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        child->Deactivate();
}

void CPlugInView::Activate()
{
    active_ = 1;
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        child->Activate();
}

void CPlugInView::SetPort(GrafPtr port)
{
    port_ = port;
    // The origin is the top-left of the port bounds, recorded now so that Focus can set it again.
    if (port) {
        Rect bounds;
        GetPortBounds(port, &bounds);
        portOrigin_ = {bounds.top, bounds.left};
    } else if (keyFocus_) {
        CPlugInView* focused = keyFocus_;
        keyFocus_ = nullptr;
        if (focused != this)
            focused->SetPort(nullptr);
        focused->EndKeyFocus(false);
    }
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        child->SetPort(port);
}

Rect CPlugInView::GetRect()
{
    return rect_;
}

void CPlugInView::ShowView()
{
    if (rect_.left < 8192)
        return;
    Invalidate();
    OffsetBy(-kHiddenOffset, 0);
    Invalidate();
}

void CPlugInView::HideView()
{
    if (rect_.left >= 8192)
        return;
    Invalidate();
    OffsetBy(kHiddenOffset, 0);
    Invalidate();
}

void CPlugInView::HandleKey(char, bool* handled)
{
    *handled = false;
}

void CPlugInView::EndKeyFocus(bool) {}

void CPlugInView::BeginKeyFocus() {}

bool CPlugInView::WantsKeyFocus()
{
    return false;
}

void CPlugInView::KeyDown(const EventRecord* event, bool* handled)
{
    // The key code is the low byte of the message.
    const char key = char(event->message & 0xFF);
    CFocusGuard focus(*this, nullptr);
    CPlugInView* focused = keyFocus_;
    // Key focus is kept in the view that receives KeyDown. When no view has focus, the key is left
    // unhandled.
    if (!focused) {
        *handled = false;
        return;
    }
    switch (key) {
    case 3: // Enter: accept and go on editing
        focused->EndKeyFocus(true);
        focused->BeginKeyFocus();
        *handled = true;
        break;
    case 9: { // Tab, Shift-Tab: the next or previous sibling that takes keys
        focused->EndKeyFocus(true);
        *handled = true;
        auto takes = [focused](CPlugInView* v) { return v != focused && v->WantsKeyFocus() && v->IsEnabled(); };
        // The candidates are the focused view's siblings in list order; a view without a parent
        // has no candidate but itself, and takes excludes itself.
        CPlugInView* first = focused->parent_ ? focused->parent_->firstChild_ : focused;
        CPlugInView* before = nullptr; // first (Tab) or last (Shift-Tab) candidate before the current view
        CPlugInView* after = nullptr;  // first (Tab) or last (Shift-Tab) candidate after it
        const bool backwards = (event->modifiers & kShiftKey) != 0;
        bool passed = false;
        for (CPlugInView* v = first; v; v = v->nextSibling_) {
            if (v == focused) {
                passed = true;
                continue;
            }
            if (!takes(v))
                continue;
            CPlugInView*& slot = passed ? after : before;
            // Going forward, a slot keeps its first candidate. Going backward, each candidate
            // overwrites the slot, which leaves the last one.
            if (backwards || !slot)
                slot = v;
        }
        // Tab prefers the first candidate after the current view and wraps to the first one before
        // it. Shift-Tab prefers the last candidate before and wraps to the last one after.
        // Example: siblings A, F, B with F focused, all taking keys: Tab gives B and Shift-Tab
        // gives A. With no candidate, the focus ends.
        CPlugInView* next = backwards ? (before ? before : after) : (after ? after : before);
        keyFocus_ = next;
        if (next)
            next->BeginKeyFocus();
        break;
    }
    case 13: // Return
        focused->EndKeyFocus(true);
        keyFocus_ = nullptr;
        *handled = true;
        break;
    case 27: // Escape
        focused->EndKeyFocus(false);
        keyFocus_ = nullptr;
        *handled = true;
        break;
    default:
        focused->HandleKey(key, handled);
        break;
    }
}

void CPlugInView::MouseDown(const EventRecord* event)
{
    CFocusGuard focus(*this, nullptr);
    EventRecord local = *event;
    // The focus guard made the view's port current, so the point lands in its local coordinates.
    GlobalToLocal(&local.where);
    CPlugInView* hit = FindSubViewAt(local.where);
    // A click on a disabled view goes to its nearest enabled ancestor, or to no view at all.
    while (hit && !hit->IsEnabled())
        hit = hit->parent_;
    // A click that lands elsewhere ends the focus without accepting the edit.
    if (keyFocus_ && keyFocus_ != hit) {
        CPlugInView* focused = keyFocus_;
        keyFocus_ = nullptr;
        focused->EndKeyFocus(false);
    }
    if (hit) {
        // Focus moves only to a view that wants keys, and only while this view is active.
        if (hit != keyFocus_ && hit->WantsKeyFocus() && active_) {
            keyFocus_ = hit;
            hit->BeginKeyFocus();
        }
        hit->HandleEvent(&local);
    }
}

void CPlugInView::Track(const EventRecord*, bool synthetic)
{
    if (synthetic || !StillDown())
        return;
    bool inside = false;
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        Rect visible;
        GetVisibleRect(&visible);
        // The hilite follows the mouse in and out of the visible rect and changes only on
        // crossings. Base Track does nothing when the button is released.
        if (PtInRect(mouse, &visible) != inside) {
            inside = !inside;
            SetHilite(inside);
        }
        RunIdlePump();
    }
    SetHilite(false);
}

void CPlugInView::TrackSubView(const EventRecord* event, CPlugInView* child)
{
    // The mouse may go where the child, moved along with it from the click, stays inside this
    // view's rect inset by 1.
    const Point click = event->where;
    const Rect c = child->rect_;
    // low lets the child's low edge reach the inner low edge, and high lets its high edge reach
    // the inner high edge; high never falls below low, even for a child wider than the inner area.
    // Example: inner h 1..99, child 20..40, click at 30: mouse h is held to 11..89, so the child's
    // left edge stays within 1..59.
    auto range = [](int clickAt, int childLow, int childHigh, int innerLow, int innerHigh, int* low, int* high) {
        *low = clickAt - (childLow - innerLow);
        *high = std::max(*low, clickAt + (innerHigh - childHigh));
    };
    int hLow, hHigh, vLow, vHigh;
    range(click.h, c.left, c.right, rect_.left + 1, rect_.right - 1, &hLow, &hHigh);
    range(click.v, c.top, c.bottom, rect_.top + 1, rect_.bottom - 1, &vLow, &vHigh);

    // The flag is cleared again on both the normal and the exception path.
    child->beingDragged_ = 1;
    Point last = click;
    try {
        while (StillDown()) {
            Point mouse;
            GetMouse(&mouse);
            mouse.h = int16_t(std::clamp<int>(mouse.h, hLow, hHigh));
            mouse.v = int16_t(std::clamp<int>(mouse.v, vLow, vHigh));
            if (mouse.h != last.h || mouse.v != last.v) {
                // Moves by the change in the clamped mouse since the last move, so the child keeps
                // its offset from the mouse.
                child->MoveAndRedraw(int16_t(mouse.h - last.h), int16_t(mouse.v - last.v));
                SubViewDragged(child);
                last = mouse;
            }
            RunIdlePump();
        }
    } catch (...) {
        child->beingDragged_ = 0;
        throw;
    }
    child->beingDragged_ = 0;
}

void CPlugInView::DrawTree(const Rect* rect)
{
    DrawContent(rect);
    DrawSubViews(rect);
}

void CPlugInView::DrawSubViews(const Rect* rect)
{
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        if (!rect || Meets(child->rect_, *rect))
            child->DrawTree(rect);
}

void CPlugInView::Update(const Rect* rect)
{
    if (!port_)
        return;
    Rect clipped;
    GetVisibleRect(&clipped);
    // Nothing is drawn when the rect misses the visible area. The guard receives the requested
    // rect, and DrawTree receives the clipped one.
    if (rect && !SectRect(&clipped, rect, &clipped))
        return;
    if (EmptyRect(&clipped))
        return;
    CFocusGuard focus(*this, rect);
    DrawTree(&clipped);
}

void CPlugInView::Idle(int32_t arg)
{
    // Children run first, so RunIdlePump runs once for each view in the subtree.
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        child->Idle(arg);
    RunIdlePump();
}

void CPlugInView::SetHilite(bool flag)
{
    // Without a change there is no redraw.
    if ((hilited_ != 0) == flag)
        return;
    hilited_ = flag ? 1 : 0;
    Update(nullptr);
}

void CPlugInView::SetEnabled(bool flag)
{
    enabled_ = flag ? 1 : 0;
}

bool CPlugInView::IsEnabled()
{
    return enabled_ != 0;
}

void CPlugInView::OffsetBy(int16_t dh, int16_t dv)
{
    OffsetRect(&rect_, dh, dv);
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        child->OffsetBy(dh, dv);
}

void CPlugInView::GetForeColor(RGBColor* color)
{
    *color = hilited_ ? kHiliteColor : foreColor_;
}

void CPlugInView::GetBackColor(RGBColor* color)
{
    // Only the root's backColor_ counts, so SetBackColor on a child leaves its GetBackColor
    // unchanged.
    if (parent_)
        parent_->GetBackColor(color);
    else
        *color = backColor_;
}

void CPlugInView::SetForeColor(const RGBColor& color)
{
    foreColor_ = color;
}

void CPlugInView::SetBackColor(const RGBColor& color)
{
    backColor_ = color;
}

PixPatHandle CPlugInView::GetBackPixPat()
{
    return parent_ ? parent_->GetBackPixPat() : nullptr;
}

void CPlugInView::PushBackground()
{
    // With a pattern, the port's current back pattern is copied into gSavedBackground. Without
    // one, the back pattern becomes plain white and nothing is saved, so PopBackground leaves the
    // white in place.
    if (PixPatHandle pattern = GetBackPixPat()) {
        // One level only: a second push without a pop replaces the saved pattern.
        DisposePixPat(gSavedBackground);
        gSavedBackground = NewPixPat();
        GrafPtr port = nullptr;
        ::GetPort(&port);
        GetPortBackPixPat(port, gSavedBackground);
        BackPixPat(pattern);
    } else {
        Pattern white;
        BackPat(GetQDGlobalsWhite(&white));
    }
}

void CPlugInView::PopBackground()
{
    if (!gSavedBackground)
        return;
    BackPixPat(gSavedBackground);
    DisposePixPat(gSavedBackground);
    gSavedBackground = nullptr;
}

void CPlugInView::GetControlIndex(int32_t* index)
{
    *index = 0;
}

bool CPlugInView::IsBoundToProcess()
{
    return false;
}

bool CPlugInView::GetHighlight()
{
    // Defers to the parent; a root without an override answers false.
    return parent_ ? (parent_->GetHighlight() & 0xFF) != 0 : false;
}

void CPlugInView::GetHighlightInfo(int16_t* color, int32_t* value, unsigned char* text)
{
    if (parent_) {
        parent_->GetHighlightInfo(color, value, text);
        return;
    }
    *color = 0;
    *value = 0;
    // The text comes back as an empty length-prefixed string.
    text[0] = 0;
}

PixPatHandle CPlugInView::GetPixPat(int16_t resourceId)
{
    return ::GetPixPat(resourceId);
}

void CPlugInView::Open()
{
    // Only a root resolves links, and it does so for the whole tree through ResolveLinks.
    if (!parent_)
        ResolveLinks();
}

void CPlugInView::ResolveLinks()
{
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        child->ResolveLinks();
}

void CPlugInView::ReleaseLinks()
{
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        child->ReleaseLinks();
}

void CPlugInView::DrawBackground(const Rect* rect)
{
    // Only the root erases, and only when a rect is given; children draw over what it erased.
    if (parent_ || !rect)
        return;
    RGBColor savedBack, back;
    ::GetBackColor(&savedBack);
    GetBackColor(&back);
    RGBBackColor(&back);
    PushBackground();
    Rect area;
    // The part of the rect inside the view is erased with the root's back color and pattern, and
    // the port's back color is restored afterward.
    if (SectRect(rect, &rect_, &area))
        EraseRect(&area);
    PopBackground();
    RGBBackColor(&savedBack);
}

void CPlugInView::DrawContent(const Rect* rect)
{
    DrawBackground(rect);
}

void CPlugInView::HandleEvent(const EventRecord* event)
{
    // A draggable view is dragged by its parent whether or not it is enabled. A root has no parent
    // to drag it, but it still hilites.
    if (draggable_) {
        SetHilite(true);
        if (parent_)
            parent_->TrackSubView(event, this);
        SetHilite(false);
    } else if (IsEnabled()) {
        // A click whose message equals kSyntheticClick is tracked as synthetic.
        Track(event, event->message == kSyntheticClick);
    }
}

void CPlugInView::GetVisibleRect(Rect* rect)
{
    // The view's own rect is clipped to limitRect_ and then to every ancestor's visible rect; any
    // empty step leaves an empty result.
    SectRect(&rect_, &limitRect_, rect);
    if (parent_) {
        Rect parentVisible;
        parent_->GetVisibleRect(&parentVisible);
        SectRect(rect, &parentVisible, rect);
    }
}

CPlugInView* CPlugInView::FindSubViewByID(uint32_t id)
{
    if (id == kNoID)
        return nullptr;
    // Direct children are checked before any deeper view, then each child's subtree is searched in
    // order.
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        if (child->id_ == id)
            return child;
    for (CPlugInView* child = firstChild_; child; child = child->nextSibling_)
        if (CPlugInView* found = child->FindSubViewByID(id))
            return found;
    return nullptr;
}

void CPlugInView::Focus(const Rect* rect)
{
    // Without a port, focusing fails with NullOrZero; past kMaxFocusDepth it fails with
    // CheckFailed. Both checks run before anything changes.
    if (!port_)
        throw CDAEError(DAEErr::NullOrZero);
    if (focusDepth_ >= kMaxFocusDepth)
        throw CDAEError(DAEErr::CheckFailed);
    RgnHandle savedClip = NewRgn();
    if (!savedClip)
        throw CDAEError(DAEErr::NullOrZero);

    // The entry saves the caller's port, then port_'s own origin and clip, before any of them
    // change.
    SFocusEntry& entry = focusStack_[focusDepth_];
    ::GetPort(&entry.savedPort);
    ::SetPort(port_);
    PenMode(patCopy);
    TextMode(patCopy);
    GetClip(savedClip);
    Rect bounds;
    GetPortBounds(port_, &bounds);
    entry.savedOrigin = {bounds.top, bounds.left};
    entry.savedClip = savedClip;
    // Counted now, so that PopFocus can undo everything done from here on.
    ++focusDepth_;

    // The origin recorded in SetPort is set first, so the visible rect and the obscuring area
    // convert into the view's coordinates.
    SetOrigin(portOrigin_.h, portOrigin_.v);
    Rect clip;
    GetVisibleRect(&clip);
    if (rect)
        SectRect(&clip, rect, &clip);

    Rect obscured{0, 0, 0, 0};
    // The obscuring area counts only when it belongs to another port. It is converted from global
    // to local coordinates and cut to the clip.
    if (gObscuringPort && gObscuringPort != port_) {
        Point topLeft{gObscuringRect.top, gObscuringRect.left};
        Point bottomRight{gObscuringRect.bottom, gObscuringRect.right};
        GlobalToLocal(&topLeft);
        GlobalToLocal(&bottomRight);
        const Rect local{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
        SectRect(&local, &clip, &obscured);
    }
    if (EmptyRect(&obscured)) {
        ClipRect(&clip);
        return;
    }
    RgnHandle visible = NewRgn();
    RgnHandle covered = NewRgn();
    RectRgn(visible, &clip);
    RectRgn(covered, &obscured);
    DiffRgn(visible, covered, visible);
    SetClip(visible);
    DisposeRgn(visible);
    DisposeRgn(covered);
    try {
        // The full clip is recorded, not the reduced one, so the replay also redraws the obscured
        // part. If the list is full, the focus is popped before the error is rethrown.
        RecordPendingRedraw(clip);
    } catch (...) {
        PopFocus();
        throw;
    }
}

void CPlugInView::RecordPendingRedraw(const Rect& rect)
{
    // One entry per view; later clips are merged into its rect.
    for (int i = 0; i < gPendingCount; ++i)
        if (gPending[i].view == this) {
            UnionRect(&gPending[i].rect, &rect, &gPending[i].rect);
            return;
        }
    if (gPendingCount >= kMaxPendingRedraws)
        throw CDAEError(DAEErr::CheckFailed);
    gPending[gPendingCount++] = {this, rect};
}

void CPlugInView::Unfocus()
{
    // An Unfocus without a matching Focus fails with CheckFailed.
    if (!PopFocus())
        throw CDAEError(DAEErr::CheckFailed);
}

bool CPlugInView::PopFocus() noexcept
{
    if (focusDepth_ <= 0)
        return false;
    SFocusEntry& entry = focusStack_[--focusDepth_];
    // The origin and clip are restored while port_ is still current, and the caller's port is set
    // last.
    SetOrigin(entry.savedOrigin.h, entry.savedOrigin.v);
    SetClip(entry.savedClip);
    DisposeRgn(entry.savedClip);
    entry.savedClip = nullptr;
    ::SetPort(entry.savedPort);
    return true;
}

void CPlugInView::Invalidate()
{
    if (!port_)
        return;
    // Focus sets the port and origin so that rect_ is in the window's coordinates.
    CFocusGuard focus(*this, nullptr);
    InvalWindowRect(GetWindowFromPort(port_), &rect_);
}

void CPlugInView::MoveTo(int16_t h, int16_t v)
{
    // An unchanged position does nothing; otherwise both the old and the new place are
    // invalidated.
    if (h == rect_.left && v == rect_.top)
        return;
    Invalidate();
    OffsetBy(int16_t(h - rect_.left), int16_t(v - rect_.top));
    Invalidate();
}

void CPlugInView::MoveBy(int16_t dh, int16_t dv)
{
    if (dh == 0 && dv == 0)
        return;
    Invalidate();
    OffsetBy(dh, dv);
    Invalidate();
}

void CPlugInView::MoveAndRedraw(int16_t dh, int16_t dv)
{
    // Without a port the view only moves.
    if (!port_) {
        OffsetBy(dh, dv);
        return;
    }
    if (dh == 0 && dv == 0)
        return;
    CFocusGuard focus(*this, nullptr);
    const Rect old = rect_;
    OffsetBy(dh, dv);
    // The new place redraws itself. The strip it left, old rect minus new, is redrawn from the
    // root so that whatever lay underneath reappears. Example: a view 10 wide moved 4 to the right
    // leaves a 4-wide strip at its old left edge.
    Update(&rect_);
    RgnHandle uncovered = NewRgn();
    RgnHandle now = NewRgn();
    RectRgn(uncovered, &old);
    RectRgn(now, &rect_);
    DiffRgn(uncovered, now, uncovered);
    CPlugInView* root = Root();
    for (int32_t i = 0; i < CountRegionRects(uncovered); ++i) {
        Rect strip;
        GetRegionRect(uncovered, i, &strip);
        root->Update(&strip);
    }
    DisposeRgn(uncovered);
    DisposeRgn(now);
}

void CPlugInView::SetObscuringArea(GrafPtr port, const Rect* rect)
{
    gObscuringPort = port;
    gObscuringRect = {0, 0, 0, 0};
    // The rect is converted from local to global coordinates in the given port, and the current
    // port is restored afterward. A port with no rect leaves an empty area, which clips nothing.
    if (port && rect) {
        GrafPtr saved = nullptr;
        ::GetPort(&saved);
        ::SetPort(port);
        Point topLeft{rect->top, rect->left};
        Point bottomRight{rect->bottom, rect->right};
        LocalToGlobal(&topLeft);
        LocalToGlobal(&bottomRight);
        gObscuringRect = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
        ::SetPort(saved);
    }
    // Setting an area keeps the pending redraws. Only clearing it with a null port replays them,
    // last recorded first.
    if (port)
        return;
    // Taken off the list first: a redraw finds no obscuring area and records nothing new.
    while (gPendingCount > 0) {
        const SPendingRedraw entry = gPending[--gPendingCount];
        entry.view->Update(&entry.rect);
    }
}

int CPlugInView::PendingRedrawCount()
{
    return gPendingCount;
}

CPlugInView* CPlugInView::Root()
{
    CPlugInView* root = this;
    while (root->parent_)
        root = root->parent_;
    return root;
}

void CPlugInView::RunIdlePump()
{
    // Uses the process group's idle pump when one exists, and otherwise calls EventAvail with an
    // empty event mask.
    if (CProcessGroupInterface* group = rtas::groupSingleton())
        group->IdlePump();
    else
        EventAvail(0, nullptr);
}
