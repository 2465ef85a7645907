/*
 * Builds views from dialog item lists and dialog templates read from the plug-in's resource file,
 * and binds item lists to scroll control views. Open reads and parses the resource; BuildItems
 * then makes one view per item, adds it to the tree and opens it at once, so an item that is
 * itself a list or a dialog builds inside the outer build. The file-wide gBuild record, kept by
 * CBuildingScope, holds the ids being built and the number of views made. Self-nesting, nesting
 * that is too deep, and runaway growth therefore fail with CheckFailed. ResolveLinks and
 * ReleaseLinks bind and unbind the scroll controls that the description names.
 */
#include "CItemListView.h"

#include "CControlView.h"
#include "CDescriptionParser.h"
#include "CResourceViews.h"
#include "CStaticTextView.h"
#include "DAEError.h"
#include "FourCharCode.h"
#include "PluginResourceFile.h"
#include "ViewFactory.h"

#include <algorithm>
#include <cstring>
#include <memory>

bool ReadPlugInResource(uint32_t type, int16_t id, std::vector<uint8_t>* bytes)
{
    CPluginResourceScope scope;
    Handle resource = Get1Resource(type, id);
    // A missing resource and a handle without data both count as missing.
    if (resource == nullptr || *resource == nullptr)
        return false;
    const Size size = GetHandleSize(resource);
    // Copies the bytes so the handle can be released at once; the caller owns the copy.
    bytes->assign(reinterpret_cast<const uint8_t*>(*resource), reinterpret_cast<const uint8_t*>(*resource) + size);
    ReleaseResource(resource);
    return true;
}

namespace {

int16_t firstWord(const SDialogItem& item)
{
    // Reads the item data as a big-endian 16-bit word, or gives -1 when there are fewer than two
    // bytes. Example: bytes 0x01 0x80 give 384.
    if (item.dataLength < 2)
        return -1;
    return int16_t(uint16_t((item.data[0] << 8) | item.data[1]));
}

// The view of an item whose text is no description: by its kind.
std::unique_ptr<CPlugInView> viewOfKind(const SDialogItem& item)
{
    // Masks out the disabled flag and the low two bits, leaving only the item kind.
    const uint8_t kind = item.type & 0x7C;
    bool described = false;
    if (kind == kControlDialogItem || kind == kStaticTextDialogItem || kind == kEditTextDialogItem) {
        // Controls and text items are first offered to the description reader. When their text is
        // no description, the view made here is discarded and the kind decides instead.
        std::unique_ptr<CCustomView> view(CreateViewFromItem(&item, &described));
        if (described)
            return view;
    }
    switch (kind) {
    case kUserDialogItem:
        return std::make_unique<CPlugInView>();
    case kControlDialogItem:
        return CreateControlViewOfItem(item);
    case kStaticTextDialogItem:
    case kEditTextDialogItem: {
        auto text = std::make_unique<CStaticTextView>();
        text->InitFromItem(&item);
        return text;
    }
    case kIconDialogItem: {
        auto icon = std::make_unique<CIconView>();
        icon->SetIcon(firstWord(item));
        return icon;
    }
    case kPictureDialogItem: {
        auto picture = std::make_unique<CPictureView>();
        picture->SetPicture(CPictureView::kNormal, firstWord(item));
        return picture;
    }
    default:
        // Any other kind fails the whole build.
        throw CDAEError(DAEErr::CheckFailed);
    }
}

// The build in progress: the item lists and the dialogs being built, outermost first, and the
// views made from items since the outermost one began. An item of a list may describe another
// list or a pop-up of a whole dialog; one that names a list or dialog already being built further
// up would build without end, so it is refused (-7400) and the build fails. Crafted resources
// can also nest thousands of distinct lists (the stack runs out) or name the next list twice at
// every level (2^n views), so a build nested deeper than CItemListView::kMaxNesting lists or
// dialogs, or making more than CItemListView::kMaxViews views in all, is refused the same way.
// Main thread only, like every view.
struct SBuild {
    std::vector<int16_t> itemLists;
    std::vector<int16_t> dialogs;
    // Reset at the start of each outermost build, so the view limit applies to one build.
    int views = 0;
};

SBuild gBuild;

class CBuildingScope {
public:
    CBuildingScope(std::vector<int16_t>& building, int16_t id) : building_(building)
    {
        // A repeated id, or a stack already kMaxNesting deep, is refused before the push. The
        // destructor, which pops, never runs for a scope that was refused.
        if (std::find(building.begin(), building.end(), id) != building.end() ||
            int(building.size()) >= CItemListView::kMaxNesting)
            throw CDAEError(DAEErr::CheckFailed);
        // Both stacks empty means an outermost build is starting, so its views count from zero.
        // Lists and dialogs have separate stacks, so each kind may nest up to the limit.
        if (gBuild.itemLists.empty() && gBuild.dialogs.empty())
            gBuild.views = 0;
        building.push_back(id);
    }
    // Pops even when the build throws, so a failed build leaves the stacks as they were.
    ~CBuildingScope() { building_.pop_back(); }
    CBuildingScope(const CBuildingScope&) = delete;
    CBuildingScope& operator=(const CBuildingScope&) = delete;

    // Counts one more view of the build; past the limit the build is refused.
    static void CountView()
    {
        // The count goes up before the check, so the 10001st view is refused.
        if (++gBuild.views > CItemListView::kMaxViews)
            throw CDAEError(DAEErr::CheckFailed);
    }

private:
    std::vector<int16_t>& building_;
};

} // namespace

void CItemListView::BuildItems(const std::vector<SDialogItem>& items)
{
    for (const SDialogItem& item : items) {
        // Counted before the view is made, so a refused build makes no further views.
        CBuildingScope::CountView();
        std::unique_ptr<CPlugInView> view = viewOfKind(item);
        view->SetEnabled((item.type & kDisabledDialogItem) == 0);
        view->SetRect(GetDialogItemRect(item));
        // Ownership passes to the tree. With fit, AddSubView may place the view inside an earlier
        // item whose rect encloses it.
        CPlugInView* added = view.release();
        AddSubView(added, true);
        // Opens the view now, while this list's id is still on the stack, so a nested list or
        // dialog is checked against it.
        added->AttachedToParent();
    }
    // Item rects are relative to the list. Offsetting each top-level child moves its whole
    // subtree, nested items included.
    for (CPlugInView* child = firstChild_; child; child = child->GetNextSibling())
        child->OffsetBy(rect_.left, rect_.top);
}

void CItemListView::Open()
{
    std::vector<uint8_t> bytes;
    // Checked before the scope is made, so a missing list never enters the build stack.
    if (itemListID_ == -1 || !ReadPlugInResource(FourCharCode("DITL"), itemListID_, &bytes))
        throw CDAEError(DAEErr::NullOrZero);
    const CBuildingScope building(gBuild.itemLists, itemListID_);
    std::vector<SDialogItem> items;
    // A non-zero code from the reader is the error thrown; nothing has been built at that point.
    if (int32_t code = ReadDialogItemList(bytes.data(), bytes.size(), &items))
        throw CDAEError(code);
    BuildItems(items);
    CCustomView::Open();
}

void CItemListView::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    const SDescriptionNode* node = parser.NextGroupStartingWith(SDescriptionNode::kInteger);
    // The group's integer is cut to 16 bits.
    itemListID_ = int16_t(node->value);
    uint32_t* scrolls[2] = {&horizontalScrollID_, &verticalScrollID_};
    int found = 0;
    // Up to two codes may follow: the first names the horizontal scroll control and the second the
    // vertical one. A third code or any other node fails. Example: (128 'abcd') binds only the
    // horizontal axis, and the vertical stays 'NONE'.
    for (node = node->next; node; node = node->next) {
        if (node->kind != SDescriptionNode::kCode || found == 2)
            throw CDAEError(DAEErr::CheckFailed);
        *scrolls[found++] = uint32_t(node->value);
    }
}

void CItemListView::ScrollBy(int16_t dh, int16_t dv)
{
    if (dh == 0 && dv == 0)
        return;
    // Point holds v first. The offset accumulates the opposite of each move, so two ScrollBy(0,
    // -20) calls leave v at 40.
    scrolled_ = {int16_t(scrolled_.v - dv), int16_t(scrolled_.h - dh)};
    for (CPlugInView* child = firstChild_; child; child = child->GetNextSibling())
        child->OffsetBy(dh, dv);
    // Without a port the children still move; only the redraw is skipped.
    if (port_)
        Update(nullptr);
}

CItemListView::~CItemListView()
{
    // Each scroll control that is still bound is told to drop this list, so none keeps a pointer
    // to it after deletion.
    for (CScrollControlView* view : {horizontalScroll_, verticalScroll_})
        if (view)
            view->SetScrolledView(nullptr, 0);
}

void CItemListView::SetScrollControlIDs(uint32_t horizontal, uint32_t vertical)
{
    horizontalScrollID_ = horizontal;
    verticalScrollID_ = vertical;
}

CScrollControlView* CItemListView::GetScrollControl(int16_t axis) const
{
    // Any axis other than kVertical gives the horizontal control.
    return axis == CScrollControlView::kVertical ? verticalScroll_ : horizontalScroll_;
}

void CItemListView::ForgetScrollControl(CScrollControlView* view)
{
    // Both slots are checked, since one view may fill both.
    if (horizontalScroll_ == view)
        horizontalScroll_ = nullptr;
    if (verticalScroll_ == view)
        verticalScroll_ = nullptr;
}

void CItemListView::ResolveLinks()
{
    struct Link {
        uint32_t id;
        CScrollControlView** view;
        int16_t axis;
    };
    const Link links[] = {{horizontalScrollID_, &horizontalScroll_, CScrollControlView::kHorizontal},
                          {verticalScrollID_, &verticalScroll_, CScrollControlView::kVertical}};
    for (const Link& link : links) {
        // 'NONE' means no control, and an axis that is already bound is left alone.
        if (link.id == FourCharCode("NONE") || *link.view)
            continue;
        // Closer ancestors are searched first, each over its whole sub-tree. The first view with
        // the id ends the search, and if that view is no scroll control the axis stays unbound.
        for (CPlugInView* ancestor = parent_; ancestor; ancestor = ancestor->GetSuperView())
            if (CPlugInView* found = ancestor->FindSubViewByID(link.id)) {
                if (auto* scroll = dynamic_cast<CScrollControlView*>(found)) {
                    *link.view = scroll;
                    scroll->SetScrolledView(this, link.axis);
                }
                break;
            }
    }
    // The base class then resolves the rest of the tree.
    CCustomView::ResolveLinks();
}

void CItemListView::ReleaseLinks()
{
    // Both controls are unbound before the base class releases the children's links.
    for (CScrollControlView** view : {&horizontalScroll_, &verticalScroll_})
        if (*view) {
            (*view)->SetScrolledView(nullptr, 0);
            *view = nullptr;
        }
    CCustomView::ReleaseLinks();
}

void CItemListView::GetContentBounds(Rect* bounds)
{
    *bounds = {0, 0, 0, 0};
    bool first = true;
    // Only direct children count, at their current scrolled positions. The first rect seeds the
    // union, so the zero rect is never part of it.
    for (CPlugInView* child = firstChild_; child; child = child->GetNextSibling()) {
        Rect r;
        child->GetRectCopy(&r);
        if (first)
            *bounds = r;
        else
            UnionRect(bounds, &r, bounds);
        first = false;
    }
}

void CItemListView::DrawTree(const Rect* rect)
{
    // The whole tree is drawn inside one CFocusGuard for this view and the given rect.
    CFocusGuard focus(*this, rect);
    CCustomView::DrawTree(rect);
}

// ---- CDialogView ----

CDialogView::~CDialogView()
{
    if (backPattern_)
        DisposePixPat(backPattern_);
}

bool CDialogView::HasDialogResource()
{
    CPluginResourceScope scope;
    // Get1Resource looks only in the current resource file, which the scope sets to the plug-in's.
    // The handle is only tested and then released.
    Handle resource = Get1Resource(FourCharCode("DLOG"), GetDialogID());
    if (resource == nullptr)
        return false;
    ReleaseResource(resource);
    return true;
}

void CDialogView::Open()
{
    // Pushed before the template is read, so a dialog that pops up itself is refused at once.
    const CBuildingScope building(gBuild.dialogs, GetDialogID());
    std::vector<uint8_t> bytes;
    if (!ReadPlugInResource(FourCharCode("DLOG"), GetDialogID(), &bytes))
        throw CDAEError(DAEErr::NullOrZero);
    SDialogTemplate dialog{};
    if (int32_t code = ReadDialogTemplate(bytes.data(), bytes.size(), &dialog))
        throw CDAEError(code);
    // The view takes the template's height and width, with its top-left at 0,0.
    SetRect({0, 0, int16_t(dialog.bounds.bottom - dialog.bounds.top), int16_t(dialog.bounds.right - dialog.bounds.left)});
    // MouseDown climbs from the hit view to the nearest enabled one, so a click on the dialog's
    // own background reaches no view, while its enabled children still take clicks.
    SetEnabled(false);
    // The template's item list is what CItemListView::Open then builds, under its own scope on the
    // list stack.
    itemListID_ = dialog.itemListID;
    CItemListView::Open();
}

void CDialogView::SetPort(GrafPtr port)
{
    // The pattern is loaded only for the first non-null port. Later ports, and clearing the port,
    // keep it until destruction.
    if (port && !backPattern_) {
        GrafPtr saved = nullptr;
        ::GetPort(&saved);
        ::SetPort(port);
        {
            CPluginResourceScope scope;
            // This calls the view's own GetPixPat, with the new port current and the plug-in
            // resource scope active; the caller's port is restored afterward.
            backPattern_ = GetPixPat(GetBackPatternID());
        }
        ::SetPort(saved);
    }
    // The base class then hands the port to the list and its children.
    CItemListView::SetPort(port);
}

PixPatHandle CDialogView::GetBackPixPat()
{
    // Without a loaded pattern, the parent's pattern is used, or null at a root.
    return backPattern_ ? backPattern_ : CItemListView::GetBackPixPat();
}
