/*
 * Keeps child views in a doubly linked list of CCView nodes, from the bottom-most (firstChild_) to
 * the top-most (lastChild_). Drawing walks the list forward, while mouse, key and focus lookups
 * start from the top-most end. Every incoming point is in the parent's coordinates and is made
 * local by subtracting the container's top left before it goes to a child. mouseDownView_ and
 * currentDragView_ remember the children that receive follow-up mouse and drag events, and
 * releaseChild clears them before a child leaves. The offscreen buffer is created lazily on draw
 * or attach, rebuilt on resize, and released on detach or when buffering is turned off.
 */
#include "CViewContainer.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "COffscreenContext.h"
#include "ControlLinks.h"
#include "DebugPrint.h"

#include <algorithm>
#include <cstring>

namespace GUI {

namespace {

// Nesting depth of dumpHierarchy, shared by every container.
int gHierarchyLevel = 0;

// Subtracts the container's top left. For example, where (120, 50) in a container at (100, 30,
// ...) gives (20, 20).
CPoint localPoint(const CPoint& where, const CRect& size)
{
    return CPoint(where.h - size.left, where.v - size.top);
}

// clip is given in the context's current drawing coordinates, and the stored clipRect is shifted
// by the context offset. For example, (0, 0, 50, 20) with offset (100, 30) is stored as (100, 30,
// 150, 50).
void setClip(CDrawContext* context, const CRect& clip)
{
    context->clipRect = clip;
    context->clipRect.offset(context->offset.h, context->offset.v);
}

// Undoes setClip's shift, so the clip comes back in the context's drawing coordinates.
CRect clipWithoutOffset(const CDrawContext* context)
{
    CRect clip = context->clipRect;
    return clip.offset(-context->offset.h, -context->offset.v);
}

// Points on the right and bottom edges count as inside.
bool insideInclusive(const CRect& r, const CPoint& p)
{
    return r.left <= p.h && p.h <= r.right && r.top <= p.v && p.v <= r.bottom;
}

} // namespace

// The static_cast rests on the view answering kMsgCheckIfViewContainer with kMessageNotified,
// which CViewContainer::notify does.
CViewContainer* asContainer(CView* view)
{
    if (view && view->notify(view, kMsgCheckIfViewContainer) == kMessageNotified)
        return static_cast<CViewContainer*>(view);
    return nullptr;
}

const CViewContainer* asContainer(const CView* view)
{
    return asContainer(const_cast<CView*>(view));
}

// The node takes its own reference, which is independent of the creator's reference that the
// container also holds.
CCView::CCView(CView* view) : view(view)
{
    view->remember();
}

// Releasing this reference may destroy the view if the node held the last one.
CCView::~CCView()
{
    view->forget();
}

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background) : CView(size)
{
    parentFrame_ = frame;
    setBackground(background);
}

// Children are re-added through addView, so each copy gets its own node in the same order. A copy
// that addView refuses is forgotten rather than kept.
CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor_(other.backgroundColor_), backgroundOffset_(other.backgroundOffset_),
      drawInOffscreen_(other.drawInOffscreen_)
{
    for (CCView* node = other.firstChild_; node; node = node->next) {
        CView* copy = node->view->newCopy();
        if (copy && !addView(copy))
            copy->forget();
    }
}

CViewContainer::~CViewContainer()
{
    // Drops both references of each child before the buffer goes.
    CViewContainer::removeAll(true);
    if (offscreenContext_)
        offscreenContext_->forget();
}

// Children ---------------------------------------------------------------------------------------

bool CViewContainer::addView(CView* view)
{
    // A null before matches no child, so the view is appended as the top-most.
    return addView(view, static_cast<CView*>(nullptr));
}

bool CViewContainer::addView(CView* view, CRect& mouseableArea, bool mouseEnabled)
{
    // The mouse settings are applied only once the add has succeeded.
    if (!addView(view))
        return false;
    view->setMouseEnabled(mouseEnabled);
    view->setMouseableArea(mouseableArea);
    return true;
}

bool CViewContainer::addView(CView* view, CView* before)
{
    if (!view || view->isAttached())
        return false;
    // Stops at the node whose view is before; reaching the end means append. For example, in A, B,
    // C with before B, the new node goes between A and B.
    CCView* next = firstChild_;
    while (next && next->view != before)
        next = next->next;

    auto* node = new CCView(view);
    if (next) {
        node->next = next;
        node->previous = next->previous;
        // Inserting in front of the bottom-most child makes the new node the head.
        if (next->previous)
            next->previous->next = node;
        else
            firstChild_ = node;
        next->previous = node;
    } else {
        node->previous = lastChild_;
        if (lastChild_)
            lastChild_->next = node;
        else
            firstChild_ = node;
        lastChild_ = node;
    }

    // A detached container attaches its children later, in attached(), so only an attached one
    // attaches and invalidates here.
    if (isAttached()) {
        view->attached(this);
        view->invalid();
    }
    return true;
}

void CViewContainer::unlink(CCView* node)
{
    // Repairs the neighbours, or the head and tail when the node is at an end, and then clears the
    // node's links so it points nowhere.
    if (node->previous)
        node->previous->next = node->next;
    else
        firstChild_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        lastChild_ = node->previous;
    node->next = node->previous = nullptr;
}

void CViewContainer::forgetEventTarget(CView* view)
{
    // Called before a child leaves, so the mouse and drag targets never point at a removed view.
    if (mouseDownView_ == view)
        mouseDownView_ = nullptr;
    if (currentDragView_ == view)
        currentDragView_ = nullptr;
}

bool CViewContainer::removeView(CView* view, const bool& withForget)
{
    CCView* node = firstChild_;
    while (node && node->view != view)
        node = node->next;
    if (!node)
        return false;

    unlink(node);
    // Invalidated while the view is still attached, so its old area gets redrawn.
    view->invalid();
    releaseChild(node, withForget);
    return true;
}

bool CViewContainer::removeAll(const bool& withForget)
{
    // Always takes the current head until the list is empty; no child is invalidated.
    while (CCView* node = firstChild_) {
        unlink(node);
        releaseChild(node, withForget);
    }
    return true;
}

void CViewContainer::releaseChild(CCView* node, bool withForget)
{
    CView* view = node->view;
    // The event targets are cleared first, then the frame and the child are told. With withForget,
    // the creator's reference is dropped, and deleting the node drops the node's own reference,
    // which may destroy the view.
    forgetEventTarget(view);
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(view);
    if (isAttached())
        view->removed(this);
    if (withForget)
        view->forget();
    delete node;
}

bool CViewContainer::isChild(CView* view) const
{
    for (CCView* node = firstChild_; node; node = node->next)
        if (node->view == view)
            return true;
    return false;
}

long CViewContainer::getNbViews() const
{
    long count = 0;
    for (CCView* node = firstChild_; node; node = node->next)
        ++count;
    return count;
}

CView* CViewContainer::getView(long index) const
{
    // Walks index steps from the bottom-most child. For example, with 3 children, index 3 runs off
    // the end and gives null.
    if (index < 0)
        return nullptr;
    CCView* node = firstChild_;
    for (; node && index > 0; --index)
        node = node->next;
    return node ? node->view : nullptr;
}

CView* CViewContainer::visibleChildAt(const CPoint& local) const
{
    // Walking from the top-most child down makes the front child win where children overlap.
    for (CCView* node = lastChild_; node; node = node->previous)
        if (node->view->isVisible() && insideInclusive(node->view->getMouseableArea(), local))
            return node->view;
    return nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    // local is in this container's coordinates, which are the child container's parent
    // coordinates, as the recursive call expects.
    if (!getFrame() || !isVisible())
        return nullptr;
    const CPoint local = localPoint(where, size_);
    CView* child = visibleChildAt(local);
    if (deep)
        if (CViewContainer* container = asContainer(child))
            return container->getViewAt(local, true);
    return child;
}

CViewContainer* CViewContainer::getContainerAt(const CPoint& where, bool deep)
{
    // Checks only for a frame, not this container's visibility. A hit on a non-container child
    // leaves this container as the answer.
    if (!getFrame())
        return nullptr;
    const CPoint local = localPoint(where, size_);
    if (deep)
        if (CViewContainer* container = asContainer(visibleChildAt(local)))
            return container->getContainerAt(local, true);
    return this;
}

CView* CViewContainer::childAt(const CPoint& where, CPoint& local) const
{
    // getViewAt takes the parent-coordinate point and converts it itself; local is filled only for
    // the caller.
    local = localPoint(where, size_);
    return getViewAt(where, false);
}

// Background -------------------------------------------------------------------------------------

void CViewContainer::setBackgroundColor(CColor color)
{
    backgroundColor_ = color;
    // Marks the container dirty so invalidateDirtyViews redraws all of it.
    setDirty(true);
}

void CViewContainer::useOffscreen(bool offscreen)
{
    drawInOffscreen_ = offscreen;
    // Only switching off releases the buffer; switching on leaves creation to drawRect or
    // attached.
    if (!offscreen && offscreenContext_) {
        offscreenContext_->forget();
        offscreenContext_ = nullptr;
    }
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, CRect& update)
{
    // update is local, and it is shifted by the context offset and bounded by the current clip.
    // The bitmap is drawn over the whole container from backgroundOffset_, and the saved clip is
    // restored afterwards.
    if (background_) {
        const CRect savedClip = context->clipRect;
        CRect clip = update;
        clip.offset(context->offset.h, context->offset.v);
        context->clipRect = clip.bound(savedClip);
        CRect where(0, 0, background_->getWidth(), background_->getHeight());
        if (transparency_)
            background_->drawTransparent(context, where, backgroundOffset_);
        else
            background_->draw(context, where, backgroundOffset_);
        context->clipRect = savedClip;
        return;
    }
    // A transparent container whose colour has alpha 255 draws no colour background at all.
    if (transparency_ && backgroundColor_.alpha == 255)
        return;
    context->setFillColor(backgroundColor_);
    context->setFrameColor(backgroundColor_);
    // Fills the whole local rectangle, which leaves the context's clip to limit it to the update
    // area.
    context->drawRect(CRect(0, 0, size_.width(), size_.height()), kDrawFilledAndStroked);
}

// Drawing ----------------------------------------------------------------------------------------

void CViewContainer::modifyDrawContext(long save[4], CDrawContext* context)
{
    // Layout of save: [0] and [1] hold the screen offset, [2] and [3] the drawing offset.
    save[0] = context->offsetScreen.h;
    save[1] = context->offsetScreen.v;
    save[2] = context->offset.h;
    save[3] = context->offset.v;
    context->offsetScreen.offset(size_.left, size_.top);
    context->offset.offset(size_.left, size_.top);
}

void CViewContainer::restoreDrawContext(CDrawContext* context, long save[4])
{
    context->offsetScreen = CPoint(save[0], save[1]);
    context->offset = CPoint(save[2], save[3]);
}

bool CViewContainer::checkUpdateRect(CView* child, const CRect& update)
{
    // isVisible is asked only after checkUpdate reports an overlap.
    return child->checkUpdate(update) && child->isVisible();
}

void CViewContainer::draw(CDrawContext* context)
{
    // Redraws the whole container; size_ is in the parent's coordinates, as drawRect expects.
    drawRect(context, size_);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& update)
{
    // The buffer is sized to the container and made only on the first buffered draw.
    if (drawInOffscreen_ && !offscreenContext_)
        offscreenContext_ = new COffscreenContext(getFrame(), size_.width(), size_.height(), kBlackCColor);
    drawChildren(context, update, drawInOffscreen_, true);
    // Dirty is cleared only after every child has drawn.
    setDirty(false);
}

void CViewContainer::drawBackToFront(CDrawContext* context, const CRect& update)
{
    // Never uses the buffer, and it includes hidden children.
    drawChildren(context, update, false, false);
}

// With the buffer the children draw into it at offset (0, 0) and the drawn part is copied onto
// context afterwards; without, context's offsets move to this container while they draw.
void CViewContainer::drawChildren(CDrawContext* context, const CRect& update, bool useBuffer, bool visibleOnly)
{
    // With the buffer, the context's offsets stay untouched, because the children draw into the
    // buffer at its own origin.
    CDrawContext* target = useBuffer ? offscreenContext_ : context;
    long save[4];
    if (!useBuffer)
        modifyDrawContext(save, context);

    // Clips update to the container and makes it local. For example, update (90, 20, 200, 60) on
    // size (100, 30, 180, 90) becomes (100, 30, 180, 60) and then (0, 0, 80, 30).
    CRect client = update;
    client.bound(size_);
    client.offset(-size_.left, -size_.top);

    // The buffer starts at (0, 0), so outside a frame the context's clip is replaced by the
    // buffer's full area.
    CRect savedClip = clipWithoutOffset(context);
    if (useBuffer && !isTypeOf("CFrame"))
        savedClip = CRect(0, 0, size_.width(), size_.height());
    CRect newClip = client;
    newClip.bound(savedClip);
    setClip(target, newClip);

    // The background is drawn only over client, the local part that needs redrawing.
    drawBackgroundRect(target, client);

    for (CCView* node = firstChild_; node; node = node->next) {
        CView* child = node->view;
        // visibleOnly chooses checkUpdateRect, which also tests visibility, over the bare overlap
        // test.
        if (visibleOnly ? !checkUpdateRect(child, client) : !child->checkUpdate(client))
            continue;
        // Each child is clipped to its own rectangle inside the container clip, and children with
        // nothing left are skipped.
        CRect childClip = child->getViewSize();
        childClip.bound(newClip);
        if (childClip.width() <= 0 || childClip.height() <= 0)
            continue;
        setClip(target, childClip);
        // The child receives the whole client rectangle as its update; its clip limits what it
        // touches.
        child->drawRect(target, client);
    }

    // Restores the clip on the target, so with the buffer the context's own clip is never changed.
    setClip(target, savedClip);
    if (useBuffer) {
        // The destination is update bounded to the container, in the parent's coordinates, read
        // from client's top left in the buffer. Continuing the earlier example, that is (100, 30,
        // 180, 60) from (0, 0).
        CRect destination = update;
        destination.bound(size_);
        offscreenContext_->copyFrom(context, destination, client.getTopLeft());
    } else {
        restoreDrawContext(context, save);
    }
}

// Invalidation -----------------------------------------------------------------------------------

bool CViewContainer::isDirty() const
{
    if (dirty_)
        return true;
    // A dirty child counts only if part of it lies inside the container; a child entirely outside
    // is ignored.
    const CRect bounds(0, 0, size_.width(), size_.height());
    for (CCView* node = firstChild_; node; node = node->next) {
        if (!node->view->isDirty())
            continue;
        CRect shown = node->view->getViewSize();
        shown.bound(bounds);
        if (shown.width() > 0 && shown.height() > 0)
            return true;
    }
    return false;
}

void CViewContainer::invalidRect(CRect rect)
{
    if (!isVisible())
        return;
    // rect is local, and it is moved into the parent's coordinates and clamped to the container.
    // For example, (-10, 5, 50, 500) on size (100, 30, 180, 90) gives (100, 35, 150, 90).
    CRect inParent(std::max(size_.left, size_.left + rect.left), std::max(size_.top, size_.top + rect.top),
                   std::min(size_.right, size_.left + rect.right), std::min(size_.bottom, size_.top + rect.bottom));
    if (!inParent.isEmpty())
        invalidInParent(inParent);
}

void CViewContainer::invalid()
{
    if (isVisible())
        invalidInParent(size_);
}

void CViewContainer::invalidInParent(const CRect& rect)
{
    // Without a parent view, the request goes straight to the frame; without either, it is
    // dropped.
    if (parentView_)
        parentView_->invalidRect(rect);
    else if (CFrame* frame = getFrame())
        frame->invalidRect(rect);
}

bool CViewContainer::invalidateDirtyViews()
{
    // Returns true on every path. A hidden container requests nothing for itself or its children.
    if (!isVisible())
        return true;
    // A dirty container invalidates all of itself, so its children need no separate requests.
    if (dirty_) {
        invalidInParent(size_);
        return true;
    }
    for (CCView* node = firstChild_; node; node = node->next) {
        CView* child = node->view;
        if (!child->isDirty() || !child->isVisible())
            continue;
        // Child containers recurse, so only their dirty parts are invalidated, not their whole
        // area.
        if (CViewContainer* container = asContainer(child))
            container->invalidateDirtyViews();
        else
            child->invalid();
    }
    return true;
}

// Mouse and wheel --------------------------------------------------------------------------------

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons)
{
    CPoint local = localPoint(where, size_);
    // The first visible, mouse-enabled child that is hit decides; its answer is returned even when
    // unhandled, and children below it are never tried.
    for (CCView* node = lastChild_; node; node = node->previous) {
        CView* child = node->view;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        // The right button or a modifier: a control's listener may take the click first.
        if ((buttons & 0xF8) && child->isTypeOf("CControl") && controlModifierClicked(child, buttons) != 0)
            return kMouseHandled;
        const CMouseEventResult result = child->onMouseDown(local, buttons);
        // The child may have removed itself meanwhile (and be gone): only a child is kept as
        // the target of the next mouse events.
        if (result == kMouseHandled && CViewContainer::isChild(child))
            mouseDownView_ = child;
        return result;
    }
    return kMouseNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons)
{
    // Returns handled whatever the child answers; the target is cleared before the call, so the
    // release ends the tracking even if the child starts something new.
    CView* view = mouseDownView_;
    if (!view)
        return kMouseNotHandled;
    mouseDownView_ = nullptr;
    CPoint local = localPoint(where, size_);
    view->onMouseUp(local, buttons);
    return kMouseHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons)
{
    // Without a pressed child, moves are not routed to anyone.
    CView* view = mouseDownView_;
    if (!view)
        return kMouseNotHandled;
    CPoint local = localPoint(where, size_);
    if (view->onMouseMoved(local, buttons) == kMouseHandled)
        return kMouseHandled;
    // An unhandled move ends the tracking, unless the child's handler already changed the target.
    if (mouseDownView_ == view)
        mouseDownView_ = nullptr;
    return kMouseNotHandled;
}

bool CViewContainer::hitTest(const CPoint& where, long buttons)
{
    return CView::hitTest(where, buttons);
}

bool CViewContainer::hitTestSubViews(const CPoint& where, long buttons)
{
    // Visibility is not checked here, only whether the child is mouse enabled.
    const CPoint local = localPoint(where, size_);
    for (CCView* node = lastChild_; node; node = node->previous)
        if (node->view->getMouseEnabled() && node->view->hitTest(local, buttons))
            return true;
    return false;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    // The axis-less form always means the vertical axis.
    return onWheel(where, kWheelVertical, distance, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const long& buttons)
{
    CPoint local;
    // Only the child under the point receives the wheel; with no child there, the answer is false.
    CView* view = childAt(where, local);
    return view && view->onWheel(local, axis, distance, buttons);
}

// Keys -------------------------------------------------------------------------------------------

// Offers key to each child from the top-most down until one takes it (answers other than -1).
long CViewContainer::offerKey(VstKeyCode& key, long (CView::*hook)(VstKeyCode&))
{
    for (CCView* node = lastChild_; node; node = node->previous) {
        // -1 means not taken, so the key passes to the next child down.
        const long result = (node->view->*hook)(key);
        if (result != -1)
            return result;
    }
    return -1;
}

long CViewContainer::onKeyDown(VstKeyCode& key)
{
    // Key presses take the same top-most-first route.
    return offerKey(key, &CView::onKeyDown);
}

long CViewContainer::onKeyUp(VstKeyCode& key)
{
    return offerKey(key, &CView::onKeyUp);
}

// Drag and drop ----------------------------------------------------------------------------------

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return;
    // A drag view left over from before gets its leave, with the new point, before the child under
    // the point gets the enter.
    CPoint local;
    CView* view = childAt(where, local);
    if (currentDragView_)
        currentDragView_->onDragLeave(drag, local);
    currentDragView_ = view;
    if (view)
        view->onDragEnter(drag, local);
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return;
    CPoint local;
    CView* view = childAt(where, local);
    // When the pointer crosses onto another child, or onto no child, that counts as a leave plus
    // an enter rather than a move.
    if (view != currentDragView_) {
        if (currentDragView_)
            currentDragView_->onDragLeave(drag, local);
        currentDragView_ = view;
        if (view)
            view->onDragEnter(drag, local);
    } else if (view) {
        view->onDragMove(drag, local);
    }
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return;
    // Cleared before the call so the target is gone even if the child's handler re-enters.
    CView* view = currentDragView_;
    currentDragView_ = nullptr;
    if (view)
        view->onDragLeave(drag, localPoint(where, size_));
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return false;
    CPoint local;
    CView* view = childAt(where, local);
    // On a change of child, the old one gets its leave, but the new one gets no enter before the
    // drop.
    if (view != currentDragView_) {
        if (currentDragView_)
            currentDragView_->onDragLeave(drag, local);
        currentDragView_ = view;
    }
    if (!view)
        return false;
    const bool dropped = view->onDrop(drag, local);
    // The drop may have removed the view, which clears the current drag view.
    if (currentDragView_ == view) {
        // After the drop, the view gets its leave and the drag state is reset.
        view->onDragLeave(drag, local);
        currentDragView_ = nullptr;
    }
    return dropped;
}

// Focus ------------------------------------------------------------------------------------------

void CViewContainer::looseFocus()
{
    // Every child is told, whether or not it holds focus.
    for (CCView* node = firstChild_; node; node = node->next)
        node->view->looseFocus();
}

void CViewContainer::takeFocus()
{
    for (CCView* node = firstChild_; node; node = node->next)
        node->view->takeFocus();
}

bool CViewContainer::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    // With reverse, the walk runs from top-most to bottom-most.
    auto step = [reverse](CCView* node) { return reverse ? node->previous : node->next; };
    CCView* node = reverse ? lastChild_ : firstChild_;
    // For example, in A, B, C with oldFocus B, the forward walk starts at C; an oldFocus that is
    // not a child gives false.
    if (oldFocus) {
        while (node && node->view != oldFocus)
            node = step(node);
        if (!node)
            return false;
        node = step(node);
    }
    for (; node; node = step(node)) {
        CView* candidate = node->view;
        if (candidate->wantsFocus()) {
            if (CFrame* frame = getFrame())
                frame->setFocusView(candidate);
            candidate->takeFocus();
            return true;
        }
        // A child container is searched from its start or end, because it has no old focus of its
        // own.
        if (CViewContainer* container = asContainer(candidate))
            if (container->advanceNextFocusView(nullptr, reverse))
                return true;
    }
    return false;
}

// Coordinates and size ---------------------------------------------------------------------------

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    // Subtracts this container's origin and then each ancestor's; the climb stops at the first
    // parent that is not a container.
    point.offset(-size_.left, -size_.top);
    if (const CViewContainer* parent = asContainer(parentView_))
        parent->frameToLocal(point);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    // The reverse of frameToLocal: adds the origins from this container upwards.
    point.offset(size_.left, size_.top);
    if (const CViewContainer* parent = asContainer(parentView_))
        parent->localToFrame(point);
    return point;
}

CRect CViewContainer::getVisibleSize(const CRect& rect) const
{
    CRect result;
    // A negative left or top clamps to the container's edge, and right and bottom are held between
    // that edge and the container's far edge. For example, (-5, 10, 300, 40) on (100, 30, 180, 90)
    // gives (100, 40, 180, 70), which becomes local (0, 10, 80, 40) if no ancestor trims it.
    result.left = rect.left < 0 ? size_.left : size_.left + rect.left;
    result.top = rect.top < 0 ? size_.top : size_.top + rect.top;
    result.right = std::max(result.left, std::min(size_.right, size_.left + rect.right));
    result.bottom = std::max(result.top, std::min(size_.bottom, size_.top + rect.bottom));
    // A frame asks no further up; other containers let their parent, or else the frame, trim the
    // result in the parent's coordinates.
    if (!isTypeOf("CFrame")) {
        if (const CViewContainer* parent = asContainer(parentView_))
            result = parent->getVisibleSize(result);
        else if (const CFrame* frame = getFrame())
            result = frame->getVisibleSize(result);
    }
    return result.offset(-size_.left, -size_.top);
}

void CViewContainer::setViewSize(const CRect& rect, bool invalid)
{
    // An identical rectangle returns early; no child is touched and parentSizeChanged is not
    // called.
    if (rect == size_)
        return;
    const CRect old = size_;
    CView::setViewSize(rect, invalid);

    const long widthChange = rect.width() - old.width();
    const long heightChange = rect.height() - old.height();
    if (widthChange != 0 || heightChange != 0) {
        const long count = CViewContainer::getNbViews();
        // The share uses integer division. For example, a width increase of 30 over 3 children
        // gives 10, and with kAutosizeColumn, child i moves by i*10 and widens by 10; remainders
        // are lost.
        const long widthShare = count > 0 ? widthChange / count : 0;
        const long heightShare = count > 0 ? heightChange / count : 0;
        long index = 0;
        for (CCView* node = firstChild_; node; node = node->next, ++index) {
            CView* child = node->view;
            const long flags = child->getAutosizeFlags();
            CRect newSize = child->getViewSize();
            CRect newArea = child->getMouseableArea();
            auto moveHorizontally = [&](long leftBy, long rightBy) {
                newSize.left += leftBy;
                newArea.left += leftBy;
                newSize.right += rightBy;
                newArea.right += rightBy;
            };
            auto moveVertically = [&](long topBy, long bottomBy) {
                newSize.top += topBy;
                newArea.top += topBy;
                newSize.bottom += bottomBy;
                newArea.bottom += bottomBy;
            };
            if (autosizeFlags_ & kAutosizeColumn)
                moveHorizontally(index * widthShare, index * widthShare + widthShare);
            else if (widthChange != 0 && (flags & kAutosizeFollowRight))
                moveHorizontally((flags & kAutosizeKeepLeft) ? 0 : widthChange, widthChange);
            if (autosizeFlags_ & kAutosizeRow)
                moveVertically(index * heightShare, index * heightShare + heightShare);
            else if (heightChange != 0 && (flags & kAutosizeFollowBottom))
                moveVertically((flags & kAutosizeKeepTop) ? 0 : heightChange, heightChange);
            // Only children whose rectangle changed are resized, and their mouseable area is
            // updated after the size.
            if (newSize != child->getViewSize()) {
                child->setViewSize(newSize, true);
                child->setMouseableArea(newArea);
            }
        }
    }
    // Every child is told, whether or not its own rectangle changed.
    parentSizeChanged();

    // An existing buffer is replaced by one of the new size.
    if (offscreenContext_ && drawInOffscreen_) {
        offscreenContext_->forget();
        offscreenContext_ = new COffscreenContext(getFrame(), size_.width(), size_.height(), kBlackCColor);
    }
}

void CViewContainer::parentSizeChanged()
{
    for (CCView* node = firstChild_; node; node = node->next)
        node->view->parentSizeChanged();
}

// Attachment, messages, types --------------------------------------------------------------------

bool CViewContainer::attached(CView* parent)
{
    // Attaching twice returns false. The buffer and the frame are set before the children attach,
    // and the base call comes last, so the children attach while this container still reports
    // itself detached.
    if (isAttached())
        return false;
    if (drawInOffscreen_ && !offscreenContext_)
        offscreenContext_ = new COffscreenContext(getFrame(), size_.width(), size_.height(), kBlackCColor);
    parentFrame_ = parent ? parent->getFrame() : nullptr;
    for (CCView* node = firstChild_; node; node = node->next)
        node->view->attached(this);
    return CView::attached(parent);
}

bool CViewContainer::removed(CView* parent)
{
    // Mirrors attached: the buffer and frame are dropped, and the children are detached before the
    // base call.
    if (!isAttached())
        return false;
    if (offscreenContext_) {
        offscreenContext_->forget();
        offscreenContext_ = nullptr;
    }
    parentFrame_ = nullptr;
    for (CCView* node = firstChild_; node; node = node->next)
        node->view->removed(this);
    return CView::removed(parent);
}

CMessageResult CViewContainer::notify(CBaseObject*, const char* message)
{
    // The sender is ignored and the base class is not consulted; every other message is unknown.
    return message == kMsgCheckIfViewContainer ? kMessageNotified : kMessageUnknown;
}

bool CViewContainer::isTypeOf(const char* name) const
{
    // A null name does not match here and is passed to the base check.
    return (name && std::strcmp(name, "CViewContainer") == 0) || CView::isTypeOf(name);
}

void CViewContainer::dumpInfo()
{
    DebugPrint("CViewContainer: Offscreen:%s ", drawInOffscreen_ ? "Yes" : "No");
    CView::dumpInfo();
}

void CViewContainer::dumpHierarchy()
{
    // The shared level sets one tab of indent per nesting depth, and it is raised around the
    // recursion into child containers.
    ++gHierarchyLevel;
    for (CCView* node = firstChild_; node; node = node->next) {
        for (int i = 0; i < gHierarchyLevel; ++i)
            DebugPrint("\t");
        node->view->dumpInfo();
        DebugPrint("\n");
        if (CViewContainer* container = asContainer(node->view))
            container->dumpHierarchy();
    }
    --gHierarchyLevel;
}

} // namespace GUI
