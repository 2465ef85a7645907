/*
 * Implements the base view. Each view counts and lists itself from construction to destruction,
 * draws its background over its rectangle, sends invalidation to its parent view or else its
 * frame, and keeps its attributes as a singly linked list in insertion order. Questions about
 * coordinates go to the parent only when it answers kMsgCheckIfViewContainer with
 * kMessageNotified; otherwise the frame answers, or the point stays as it is. attached and removed
 * set and clear parentView_, parentFrame_ and attached_ together, while lastFrame_ keeps the last
 * non-null frame.
 */
#include "CView.h"

#include "CBitmap.h"
#include "DebugPrint.h"
#include "FrameLinks.h"

#include <algorithm>
#include <cstring>

namespace GUI {

// The mouseable area starts equal to the view's rectangle.
CView::CView(const CRect& size) : size_(size), mouseableArea_(size)
{
    ++gNbCView;
    gViewList.push_back(this);
}

CView::CView(const CView& other)
    : CBaseObject(other), size_(other.size_), mouseableArea_(other.mouseableArea_),
      mouseEnabled_(other.mouseEnabled_), transparency_(other.transparency_), wantsFocus_(other.wantsFocus_),
      autosizeFlags_(other.autosizeFlags_), background_(other.background_)
{
    ++gNbCView;
    gViewList.push_back(this);
    if (background_)
        background_->remember();
    // setAttribute appends each copy at the tail, so the copy keeps the original's order; the
    // parent links and the attached flag start cleared.
    for (const Attribute* a = other.attributes_.get(); a; a = a->next.get())
        setAttribute(a->id, a->size, a->data.get());
}

CView::~CView()
{
    if (background_)
        background_->forget();
    // One entry at a time, so that a long list never recurses deeply.
    while (attributes_)
        attributes_ = std::move(attributes_->next);
    --gNbCView;
    gViewList.remove(this);
}

void CView::draw(CDrawContext* context)
{
    if (background_) {
        // The bitmap is drawn from its top-left corner over the view's rectangle, and transparency
        // chooses drawTransparent.
        CRect where = size_;
        if (transparency_)
            background_->drawTransparent(context, where, CPoint(0, 0));
        else
            background_->draw(context, where, CPoint(0, 0));
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

bool CView::checkUpdate(const CRect& update) const
{
    // Edges are inclusive: an update whose right is 10 meets a view whose left is 10.
    return update.right >= size_.left && size_.right >= update.left && update.bottom >= size_.top &&
           size_.bottom >= update.top;
}

void CView::invalidRect(CRect rect)
{
    // A hidden or detached view stops the request here; otherwise the rectangle is passed on
    // unchanged, so it stays in the parent's coordinates.
    if (!attached_ || !visible_)
        return;
    if (parentView_)
        parentView_->invalidRect(rect);
    else if (CView* frame = frameAsView(parentFrame_))
        frame->invalidRect(rect);
}

void CView::invalid()
{
    // The flag is cleared and the redraw is asked for through invalidRect instead; a hidden or
    // detached view thus ends clean with nothing asked.
    setDirty(false);
    invalidRect(size_);
}

void CView::setVisible(bool visible)
{
    // Unchanged visibility leaves the dirty flag alone.
    if (visible == visible_)
        return;
    visible_ = visible;
    setDirty(true);
}

CMouseEventResult CView::onMouseDown(CPoint&, const long&)
{
    return kMouseNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const long&)
{
    return kMouseNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const long&)
{
    return kMouseNotImplemented;
}

CMouseEventResult CView::onMouseEntered(CPoint&, const long&)
{
    return kMouseNotImplemented;
}

CMouseEventResult CView::onMouseExited(CPoint&, const long&)
{
    return kMouseNotImplemented;
}

bool CView::hitTest(const CPoint& where, long)
{
    // All four edges count: a point whose h equals the area's right is inside.
    return mouseableArea_.left <= where.h && where.h <= mouseableArea_.right && mouseableArea_.top <= where.v &&
           where.v <= mouseableArea_.bottom;
}

bool CView::onWheel(const CPoint&, const float&, const long&)
{
    return false;
}

bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const long& buttons)
{
    // With shift, the horizontal distance keeps its sign; without it, a distance of 1.5 reaches
    // the form above as -1.5.
    if (axis == kWheelHorizontal && !(buttons & kModifierShift))
        return onWheel(where, -distance, buttons);
    return onWheel(where, distance, buttons);
}

CRect& CView::getMouseableArea(CRect& area) const
{
    area = mouseableArea_;
    return area;
}

bool CView::onDrop(CDragContainer*, const CPoint&)
{
    return false;
}

void CView::onDragEnter(CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDragContainer*, const CPoint&) {}

long CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

long CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

void CView::setViewSize(const CRect& rect, bool invalid)
{
    // Only size_ changes; a caller that wants the hit area to follow sets it with
    // setMouseableArea.
    size_ = rect;
    if (invalid)
        setDirty(true);
}

CRect& CView::getViewSize(CRect& rect) const
{
    rect = size_;
    return rect;
}

bool CView::parentIsContainer() const
{
    // The parent is asked by message; any answer other than kMessageNotified counts as not a
    // container.
    return parentView_ && parentView_->notify(const_cast<CView*>(this), kMsgCheckIfViewContainer) == kMessageNotified;
}

CRect CView::getVisibleSize() const
{
    // A container answers for its child and a view directly under the frame asks the frame; with
    // neither, the rectangle is empty.
    if (parentIsContainer())
        return parentView_->visibleSizeOf(size_);
    if (const CView* frame = frameAsView(parentFrame_))
        return frame->visibleSizeOf(size_);
    return CRect(0, 0, 0, 0);
}

CRect CView::visibleSizeOf(const CRect&) const
{
    return CRect(0, 0, 0, 0);
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    if (parentIsContainer())
        return parentView_->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (parentIsContainer())
        return parentView_->localToFrame(point);
    return point;
}

void CView::setBackground(CBitmap* background)
{
    // The new one first: it may be the one held now.
    if (background)
        background->remember();
    if (background_)
        background_->forget();
    background_ = background;
    setDirty(true);
}

bool CView::removed(CView*)
{
    if (!attached_)
        return false;
    attached_ = false;
    parentView_ = nullptr;
    parentFrame_ = nullptr;
    return true;
}

bool CView::attached(CView* parent)
{
    if (attached_)
        return false;
    parentView_ = parent;
    parentFrame_ = parent ? parent->getFrame() : nullptr;
    // A null frame leaves lastFrame_ as it was.
    if (parentFrame_)
        lastFrame_ = parentFrame_;
    attached_ = true;
    return true;
}

GUIEditorInterface* CView::getEditor() const
{
    return frameEditor(parentFrame_);
}

void CView::dumpInfo()
{
    DebugPrint("left:%4d, top:%4d, width:%4d, height:%4d ", int(size_.left), int(size_.top), int(size_.width()),
               int(size_.height()));
    if (mouseEnabled_)
        DebugPrint("(Mouse Enabled) ");
    if (transparency_)
        DebugPrint("(Transparent) ");
    if (mouseableArea_ != size_)
        DebugPrint(" (Mouseable Area: left:%4d, top:%4d, width:%4d, height:%4d ", int(mouseableArea_.left),
                   int(mouseableArea_.top), int(mouseableArea_.width()), int(mouseableArea_.height()));
}

bool CView::isTypeOf(const char* name) const
{
    // A null name matches nothing.
    return name && std::strcmp(name, "CView") == 0;
}

CView::Attribute* CView::findAttribute(CViewAttributeID id) const
{
    for (Attribute* a = attributes_.get(); a; a = a->next.get())
        if (a->id == id)
            return a;
    return nullptr;
}

bool CView::setAttribute(CViewAttributeID id, long size, const void* data)
{
    // A negative size or a missing value would be copied from nowhere.
    if (size < 0 || (size > 0 && !data))
        return false;
    Attribute* entry = findAttribute(id);
    if (!entry) {
        auto fresh = std::make_unique<Attribute>();
        fresh->id = id;
        entry = fresh.get();
        std::unique_ptr<Attribute>* tail = &attributes_;
        while (*tail)
            tail = &(*tail)->next;
        *tail = std::move(fresh);
    }
    // The buffer is replaced only when the value grows. Setting 8 bytes over 12 keeps the 12-byte
    // buffer and records 8, and size 0 keeps the old buffer with size 0.
    if (size > entry->size)
        entry->data = size > 0 ? std::make_unique<std::uint8_t[]>(std::size_t(size)) : nullptr;
    entry->size = size;
    if (size > 0)
        std::memcpy(entry->data.get(), data, std::size_t(size));
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, long& size) const
{
    const Attribute* entry = findAttribute(id);
    if (!entry)
        return false;
    size = entry->size;
    return true;
}

bool CView::getAttribute(CViewAttributeID id, long inSize, void* data, long& outSize) const
{
    const Attribute* entry = findAttribute(id);
    // An inSize smaller than the value refuses the whole copy: a 12-byte value with inSize 8
    // answers false and leaves data and outSize untouched.
    if (!entry || inSize < entry->size || (entry->size > 0 && !data))
        return false;
    outSize = entry->size;
    if (entry->size > 0)
        std::memcpy(data, entry->data.get(), std::size_t(entry->size));
    return true;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    for (std::unique_ptr<Attribute>* link = &attributes_; *link; link = &(*link)->next) {
        if ((*link)->id == id) {
            *link = std::move((*link)->next);
            return true;
        }
    }
    return false;
}

void dumpAllocatedViews()
{
    // Lists each view still alive by class name, in the order the views were constructed.
    for (const CView* view : gViewList)
        DebugPrint("%s\n", view->getClassName());
}

} // namespace GUI
