/*
 * Runs the top of a view tree. It is the root container bound to a native view over a host window,
 * and it routes mouse, wheel and key events to the modal view when one is set, otherwise to its
 * children. It tracks which view is hovered, pressed and focused; those pointers and the modal
 * pointer are cleared when their view leaves the tree. Drawing uses the shared frame context when
 * one is set, else a new context per draw, and a replaceable input source supplies ticks, buttons
 * and modifiers.
 */
#include "CFrame.h"

#include "CDrawContext.h"
#include "DebugPrint.h"
#include "FrameNative.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace GUI {

namespace {

// Set while a focus change runs, for every frame of the process: a view that takes or loses
// focus and moves it again from its hooks changes nothing.
bool gFocusChanging = false;

// Whether view is inside (or is) ancestor, following the parent views upwards.
bool isInside(const CView* view, const CView* ancestor)
{
    for (; view; view = view->getParentView())
        if (view == ancestor)
            return true;
    return false;
}

// Tells each ancestor of view up to, but not including, the frame; the frame itself is never
// notified.
void notifyAncestors(CView* view, CView* frame, const char* message)
{
    for (CView* parent = view->getParentView(); parent && parent != frame; parent = parent->getParentView())
        parent->notify(view, message);
}

} // namespace

CFrame::CFrame(const CRect& size, void* systemWindow, GUIEditorInterface* editor)
    : CViewContainer(size, nullptr, nullptr), editor_(editor), systemWindow_(nullptr)
{
    parentFrame_ = this;
    attached_ = true;
    initFrame(systemWindow);
}

bool CFrame::initFrame(void* systemWindow)
{
    // A null window, or a second call once a native view exists, changes nothing and returns
    // false.
    if (!systemWindow || nativeView_)
        return false;
    systemWindow_ = systemWindow;
    nativeView_ = createNSView(this, size_);
    if (!nativeView_)
        return false;
    // The frame's own coordinates start at 0, 0 whatever its position: a size of (100, 50, 400,
    // 250) becomes (0, 0, 300, 200).
    size_ = CRect(0, 0, size_.width(), size_.height());
    setDropActive(true);
    return true;
}

CFrame::~CFrame()
{
    if (CView* modal = modalView_) {
        modalView_ = nullptr;
        // Removed without forget, because the modal view's reference belongs to whoever set it.
        CViewContainer::removeView(modal, false);
    }
    setCursor(kCursorDefault);
    setDropActive(false);
    if (frameContext_) {
        frameContext_->forget();
        frameContext_ = nullptr;
    }
    parentFrame_ = nullptr;
    removeAll(true);

    // The frame itself and the views it held that are still alive; the views of other frames
    // (another instance's editor open beside this one) are theirs to report.
    auto held = [this](const CView* view) { return view == this || view->getLastFrame() == this; };
    // The frame itself is in the list, so a count of 1 means every view it held was released.
    const long alive = std::count_if(gViewList.begin(), gViewList.end(), held);
    if (alive > 1) {
        DebugPrint("Warning: After destroying CFrame, there are %d unreleased CView objects.\n", int(alive));
        for (const CView* view : gViewList)
            if (held(view))
                DebugPrint("%s\n", view->getClassName());
    }
    if (nativeView_) {
        destroyNSView(nativeView_);
        nativeView_ = nullptr;
    }
}

// Drawing ----------------------------------------------------------------------------------------

CDrawContext* CFrame::createDrawContext()
{
    if (frameContext_) {
        // The caller forgets what it gets, so the shared context takes an extra reference first.
        frameContext_->remember();
        return frameContext_;
    }
    // No system context is passed; whether anything is drawn depends on the build's window set-up.
    return new CDrawContext(this, nullptr, systemWindow_);
}

void CFrame::setFrameContext(CDrawContext* context)
{
    // Remembering the new context before forgetting the old one keeps a context that is set twice
    // from being released in between.
    if (context)
        context->remember();
    if (frameContext_)
        frameContext_->forget();
    frameContext_ = context;
}

void CFrame::drawRect(CDrawContext* context, const CRect& update)
{
    firstDraw_ = false;
    if (context)
        context->remember();
    else
        context = createDrawContext();

    // clipRect is in device terms. Taking the offset off gives frame terms to bound update by, and
    // adding it back returns the result to device terms; with offset (10, 20), a clip of (10, 20,
    // 110, 120) becomes (0, 0, 100, 100).
    const CRect savedClip = context->clipRect;
    CRect clip = savedClip;
    clip.offset(-context->offset.h, -context->offset.v);
    CRect newClip = update;
    newClip.bound(clip);
    context->clipRect = newClip.offset(context->offset.h, context->offset.v);

    // An empty update draws nothing, but the clip is still restored and the context released.
    if (update.width() > 0 && update.height() > 0)
        CViewContainer::drawRect(context, update);

    context->clipRect = savedClip;
    context->forget();
}

void CFrame::invalidRect(CRect rect)
{
    if (isVisible() && nativeView_)
        invalidNSViewRect(nativeView_, rect);
}

void CFrame::invalid()
{
    invalidRect(size_);
    // The whole frame is queued for redraw, so the frame's own dirty flag is cleared.
    setDirty(false);
}

void CFrame::invalidate(const CRect& rect)
{
    // Only direct children are marked. Rectangles that merely touch count, since the tests use >=:
    // a rect ending at 10 marks a child that starts at 10.
    for (CCView* node = firstChild_; node; node = node->next) {
        const CRect& r = node->view->getViewSize();
        if (rect.right >= r.left && r.right >= rect.left && rect.bottom >= r.top && r.bottom >= rect.top)
            node->view->setDirty(true);
    }
}

void CFrame::scrollRect(const CRect& rect, const CPoint& distance)
{
    // Without a native view the area is redrawn instead of scrolled.
    if (nativeView_)
        nsViewScrollRect(nativeView_, rect, distance);
    else
        invalidRect(rect);
}

// Mouse, wheel, keys -----------------------------------------------------------------------------

void CFrame::clearMouseOverView()
{
    CView* view = mouseOverView_;
    if (!view)
        return;
    // Cleared before the observer hears of the exit, so the observer sees no hovered view.
    mouseOverView_ = nullptr;
    if (mouseObserver_)
        mouseObserver_->onMouseExited(view, this);
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const long& buttons)
{
    mouseDownView_ = nullptr;
    // A click anywhere takes focus away first; the clicked view can take it again.
    if (focusView_)
        setFocusView(nullptr);
    if (CView* view = mouseOverView_) {
        CPoint point = where;
        // The hovered view gets the click point unconverted, in frame coordinates.
        view->onMouseExited(point, buttons);
        // The exit hook may have removed the view, which drops it already.
        if (mouseOverView_ == view)
            clearMouseOverView();
    }
    if (mouseObserver_)
        mouseObserver_->onMouseDown(this, where);

    // While a modal view is set, it alone sees clicks: a click outside it, or one it does not
    // handle, is reported as not handled.
    if (CView* modal = modalView_) {
        if (!modal->hitTest(where, buttons))
            return kMouseNotHandled;
        if (modal->onMouseDown(where, buttons) != kMouseHandled)
            return kMouseNotHandled;
        mouseDownView_ = modal;
        return kMouseHandled;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const long& buttons)
{
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const long& buttons)
{
    if (mouseObserver_)
        mouseObserver_->onMouseMoved(this, where);

    // The modal view receives every move in frame coordinates, and hover tracking is skipped.
    if (modalView_)
        return modalView_->onMouseMoved(where, buttons);

    if (CView* view = mouseDownView_) {
        // The pressed view keeps receiving moves, even outside itself, while it handles them; the
        // first unhandled move releases it unless the hook set another view.
        CPoint point(where.h - size_.left, where.v - size_.top);
        if (view->onMouseMoved(point, buttons) == kMouseHandled)
            return kMouseHandled;
        if (mouseDownView_ == view)
            mouseDownView_ = nullptr;
    }

    CView* view = getViewAt(where, true);
    // If the view under the pointer is the same as before, it gets a move with no buttons in its
    // own coordinates; if there is no view at all, the move is not handled.
    if (view == mouseOverView_) {
        if (!view)
            return kMouseNotHandled;
        CPoint point = where;
        view->frameToLocal(point);
        const long noButtons = 0;
        return view->onMouseMoved(point, noButtons);
    }

    // When the pointer leaves one view for another, the old view is exited first, then the new one
    // is entered and recorded; moving onto empty space still counts as handled.
    if (CView* old = mouseOverView_) {
        CPoint point = where;
        old->frameToLocal(point);
        old->onMouseExited(point, buttons);
        if (mouseOverView_ == old)
            clearMouseOverView();
    }
    if (!view)
        return kMouseHandled;
    CPoint point = where;
    view->frameToLocal(point);
    view->onMouseEntered(point, buttons);
    mouseOverView_ = view;
    if (mouseObserver_)
        mouseObserver_->onMouseEntered(view, this);
    return kMouseHandled;
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const long& buttons)
{
    if (CView* view = mouseOverView_) {
        CPoint point = where;
        view->frameToLocal(point);
        view->onMouseExited(point, buttons);
        if (mouseOverView_ == view)
            clearMouseOverView();
    }
    return kMouseHandled;
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const long& buttons)
{
    // Wheel events are ignored while a pressed view holds the mouse.
    if (mouseDownView_)
        return false;
    // The modal view takes every wheel event, wherever the pointer is.
    CView* target = modalView_ ? modalView_ : getViewAt(where, false);
    return target && target->onWheel(where, axis, distance, buttons);
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    return onWheel(where, kWheelVertical, distance, buttons);
}

// The focus view, then the modal view: the first answer other than -1, else -1.
long CFrame::offerKeyToFocusAndModal(VstKeyCode& key, long (CView::*hook)(VstKeyCode&))
{
    // Order matters: the focus view is asked before the modal view.
    for (CView* view : {focusView_, modalView_}) {
        if (!view)
            continue;
        const long result = (view->*hook)(key);
        if (result != -1)
            return result;
    }
    return -1;
}

long CFrame::onKeyDown(VstKeyCode& key)
{
    const long result = offerKeyToFocusAndModal(key, &CView::onKeyDown);
    // A key that was answered, or any key other than virt 2, ends here.
    if (result != -1 || key.virt != 2)
        return result;
    // Tab; Shift-Tab walks backwards.
    return advanceNextFocusView(focusView_, (key.modifier & 1) != 0) ? 1 : -1;
}

long CFrame::onKeyUp(VstKeyCode& key)
{
    return offerKeyToFocusAndModal(key, &CView::onKeyUp);
}

// Children, modal view, focus --------------------------------------------------------------------

bool CFrame::removeView(CView* view, const bool& withForget)
{
    if (view && view == modalView_)
        modalView_ = nullptr;
    return CViewContainer::removeView(view, withForget);
}

bool CFrame::removeAll(const bool& withForget)
{
    clearMouseOverView();
    // Focus is dropped without calling looseFocus on the old view.
    focusView_ = nullptr;
    // The modal view's reference stays with whoever set it (as setModalView(null) leaves it).
    if (CView* modal = modalView_) {
        modalView_ = nullptr;
        CViewContainer::removeView(modal, false);
    }
    return CViewContainer::removeAll(withForget);
}

void CFrame::onViewRemoved(CView* view)
{
    // Either pointer is cleared when it is the removed view or lies inside it.
    if (isInside(mouseOverView_, view))
        clearMouseOverView();
    if (isInside(focusView_, view))
        focusView_ = nullptr;
}

bool CFrame::setModalView(CView* view)
{
    if (!view) {
        if (CView* modal = modalView_)
            removeView(modal, false);
        modalView_ = nullptr;
        return true;
    }
    // Refused while another modal view is set, or when view already sits in a tree.
    if (modalView_ || view->isAttached())
        return false;
    modalView_ = view;
    if (!addView(view)) {
        modalView_ = nullptr;
        return false;
    }
    return true;
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView_ || gFocusChanging)
        return;
    // The flag blocks any focus changes made from the hooks below.
    gFocusChanging = true;
    CView* old = focusView_;
    // focusView_ points at the new view before the old one hears that it lost focus, so looseFocus
    // already sees the new focus.
    focusView_ = view;
    if (view && view->wantsFocus()) {
        view->setDirty(true);
        notifyAncestors(view, this, kMsgNewFocusView);
    }
    // The old view always hears looseFocus; only a view that wants focus is redrawn and announced.
    if (old) {
        if (old->wantsFocus()) {
            old->setDirty(true);
            notifyAncestors(old, this, kMsgOldFocusView);
        }
        old->looseFocus();
    }
    gFocusChanging = false;
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    // A modal view confines focus: a modal container walks its own children, and any other modal
    // view takes focus unless it already has it.
    if (CView* modal = modalView_) {
        if (CViewContainer* container = asContainer(modal))
            return container->advanceNextFocusView(oldFocus, reverse);
        if (modal == oldFocus)
            return false;
        setFocusView(modal);
        return true;
    }

    if (!oldFocus) {
        oldFocus = focusView_;
        // With no focus at all, the walk goes through the frame's children from no previous view.
        if (!oldFocus)
            return CViewContainer::advanceNextFocusView(nullptr, reverse);
    }

    if (isChild(oldFocus)) {
        if (CViewContainer::advanceNextFocusView(oldFocus, reverse))
            return true;
        // When the frame finds no next view, focus is cleared and false is returned.
        setFocusView(nullptr);
        return false;
    }

    // Up the containers that hold oldFocus, each walking on after the child that leads to it;
    // the frame itself is the last of them.
    CView* child = oldFocus;
    for (CViewContainer* parent = asContainer(oldFocus->getParentView()); parent;
         parent = asContainer(parent->getParentView())) {
        if (parent->advanceNextFocusView(child, reverse))
            return true;
        child = parent;
    }
    return CViewContainer::advanceNextFocusView(oldFocus, reverse);
}

// Idle, editor, platform -------------------------------------------------------------------------

void CFrame::idle()
{
    if (openFlag_)
        invalidateDirtyViews();
}

void CFrame::doIdleStuff()
{
    // Drawing held in the shared context is flushed before the editor's idle work.
    if (frameContext_)
        frameContext_->synchronizeCGContext();
    if (editor_)
        editor_->doIdleStuff();
}

long CFrame::getTicks() const
{
    // The tick count is scaled by 1000 / 60: 120 ticks give 2000.
    return long(frameInputSource().tickCount()) * 1000 / 60;
}

long CFrame::getKnobMode() const
{
    return editor_ ? editor_->getKnobMode() : 0;
}

void CFrame::beginEdit(long index)
{
    if (editor_)
        editor_->beginEdit(index);
}

void CFrame::endEdit(long index)
{
    if (editor_)
        editor_->endEdit(index);
}

bool CFrame::setPosition(long x, long y)
{
    return openFlag_ && nativeView_ && nativeViewSetPosition(nativeView_, x, y);
}

bool CFrame::getPosition(long& x, long& y) const
{
    if (!openFlag_)
        return false;
    // When the frame is open but has no native view, true is returned and x and y are left as they
    // were.
    return nativeView_ ? nativeViewGetPosition(nativeView_, x, y) : true;
}

bool CFrame::setSize(long width, long height)
{
    // A closed frame or an unchanged size returns false; the top-left corner stays where it is.
    if (!openFlag_ || (width == size_.width() && height == size_.height()))
        return false;
    const CRect newSize(size_.left, size_.top, size_.left + width, size_.top + height);
    if (nativeView_)
        resizeNSView(nativeView_, newSize);
    CViewContainer::setViewSize(newSize, true);
    return true;
}

bool CFrame::getSize(CRect* size) const
{
    if (!openFlag_)
        return false;
    // Returns true whenever the frame is open, though size is filled in only with a native view
    // and a non-null pointer.
    if (nativeView_ && size)
        getSizeOfNSView(nativeView_, size);
    return true;
}

bool CFrame::getSize(CRect& size) const
{
    return getSize(&size);
}

bool CFrame::getCurrentMouseLocation(CPoint& where)
{
    return nativeView_ && nsViewGetCurrentMouseLocation(nativeView_, where);
}

long CFrame::getCurrentMouseButtons() const
{
    FrameInputSource& input = frameInputSource();
    long buttons = 0;
    switch (input.buttonState()) {
    case 1:
        buttons = kButtonLeft;
        break;
    case 2:
        buttons = kButtonRight;
        break;
    case 3:
        buttons = kButtonMiddle;
        break;
    case 4:
        buttons = kButtonFourth;
        break;
    case 5:
        buttons = kButtonFifth;
        break;
    default:
        break;
    }
    const std::uint32_t modifiers = input.keyModifiers();
    if (modifiers & 0x100)
        buttons |= kModifierCommand;
    if (modifiers & 0x200)
        buttons |= kModifierShift;
    if (modifiers & 0x800)
        buttons |= kModifierOption;
    if (modifiers & 0x1000)
        buttons |= kModifierControl;
    // The left button with control is reported as the right button, with control removed.
    if ((buttons & kButtonLeft) && (buttons & kModifierControl))
        buttons = (buttons & ~(kButtonLeft | kModifierControl)) | kButtonRight;
    return buttons;
}

void CFrame::setCursor(CCursorType type)
{
    if (nativeView_)
        nsViewSetMouseCursor(type);
}

bool CFrame::setDropActive(bool active)
{
    dropActive_ = active;
    return true;
}

// Types, debug -----------------------------------------------------------------------------------

bool CFrame::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CFrame") == 0) || CViewContainer::isTypeOf(name);
}

void CFrame::dumpHierarchy()
{
    dumpInfo();
    DebugPrint("\n");
    CViewContainer::dumpHierarchy();
}

// The input source every frame reads ----------------------------------------------------------

namespace {
FrameInputSource* gInstalledInput = nullptr;
}

void setFrameInputSource(FrameInputSource* source)
{
    gInstalledInput = source;
}

FrameInputSource& frameInputSource()
{
    // An installed source takes precedence; installing null goes back to the platform's source.
    return gInstalledInput ? *gInstalledInput : platformFrameInput();
}

} // namespace GUI
