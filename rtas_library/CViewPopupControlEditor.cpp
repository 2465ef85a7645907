/*
 * Pops up a whole dialog as a menu and lets one click go through to it. The description names a
 * dialog ID and the codes of views inside it. Open builds the dialog, finds those views and
 * detaches any control editors among them from their control views. Track attaches those editors
 * to this editor's control view, pops up a one-item menu whose custom definition places, draws and
 * scrolls the dialog. If the mouse is released inside, Track replays a mouse-down into the dialog
 * at that point. EndPopUp undoes the attachment, the port and the menu, including when the click
 * throws.
 */
#include "CViewPopupControlEditor.h"

#include "CControlEditors.h" /* the menu font */
#include "CDescriptionParser.h"
#include "CItemListView.h"
#include "DAEError.h"
#include "MacCore.h"

#include <algorithm>
#include <string>

namespace {

constexpr int16_t menuFontFamily = CMenuFontScope::kFamily, menuFontSize = CMenuFontScope::kSize;
constexpr uint32_t syntheticMessage = 0x12345678;
constexpr uint16_t syntheticModifiers = 128;
constexpr uint16_t mouseDownEvent = 1;

int16_t clampSide(int desired, int low, int high)
{
    // The low bound wins when high lies below it: clampSide(-500, 10, 10) gives 10 and
    // clampSide(5, 10, 0) also gives 10.
    return int16_t(std::max(low, std::min(desired, high)));
}

} // namespace

CViewPopupControlEditor::~CViewPopupControlEditor()
{
    if (menu_) {
        DeleteMenu(kMenuID);
        DisposeMenu(menu_);
    }
}

void CViewPopupControlEditor::SetViewID(int index, uint32_t id)
{
    // Indexes outside 0 to kMaxViews - 1 are rejected. The count grows to cover the highest index
    // set, and skipped slots keep whatever they held.
    if (index < 0 || index >= kMaxViews)
        throw CDAEError(DAEErr::CheckFailed);
    viewIDs_[index] = id;
    viewIDCount_ = std::max(viewIDCount_, index + 1);
}

int CViewPopupControlEditor::GetFoundViewCount() const
{
    // Counts the views actually found, which can be fewer than the IDs named, since missing IDs
    // leave null slots.
    return int(std::count_if(views_, views_ + kMaxViews, [](CPlugInView* v) { return v != nullptr; }));
}

void CViewPopupControlEditor::InitFromDescription(CDescriptionParser& parser)
{
    CControlEditor::InitFromDescription(parser);
    const SDescriptionNode* node = parser.NextGroupStartingWith(SDescriptionNode::kInteger);
    dialogID_ = int16_t(node->value);
    viewIDCount_ = 0;
    // Every node after the dialog ID must be a view code, and more than kMaxViews codes reject the
    // description.
    for (node = node->next; node; node = node->next) {
        if (node->kind != SDescriptionNode::kCode || viewIDCount_ >= kMaxViews)
            throw CDAEError(DAEErr::CheckFailed);
        viewIDs_[viewIDCount_++] = uint32_t(node->value);
    }
}

void CViewPopupControlEditor::Open()
{
    CControlEditor::Open();
    auto dialog = std::make_unique<CDialogView>();
    dialog->SetDialogID(dialogID_);
    dialog->Open();   // a missing or corrupt dialog fails here, before anything changes
    CPlugInView* found[kMaxViews] = {};
    for (int i = 0; i < viewIDCount_; ++i) {
        found[i] = dialog->FindSubViewByID(viewIDs_[i]);
        // Cut loose: while the menu is up they join this editor's control view instead.
        if (auto* editor = dynamic_cast<CControlEditor*>(found[i]); editor && editor->GetControlView())
            editor->GetControlView()->RemoveEditor(editor);
    }
    dialog_ = std::move(dialog);
    // Slots past the named views stay null, so every later loop over views_ skips them.
    std::copy(found, found + kMaxViews, views_);
}

void CViewPopupControlEditor::GetMenuSize(Point* size)
{
    // With no dialog the menu has zero size.
    const Rect r = dialog_ ? dialog_->GetRect() : Rect{0, 0, 0, 0};
    size->h = int16_t(r.right - r.left);
    size->v = int16_t(r.bottom - r.top);
}

void CViewPopupControlEditor::PlaceMenu(Rect* rect, Point point, int16_t*)
{
    Rect screen;
    GetScreenBounds(&screen);
    // A point off every screen is rejected rather than placed.
    if (!PtInRect(point, &screen))
        throw CDAEError(DAEErr::CheckFailed);
    Point size;
    GetMenuSize(&size);
    // Where the first found view's hot spot lies inside the dialog.
    Point spot{0, 0};
    if (dialog_) {
        const Rect d = dialog_->GetRect();
        for (CPlugInView* view : views_) {
            if (!view)
                continue;
            Point hot;
            // Control editors supply their own hot spot; any other view uses the centre of its
            // rect.
            if (auto* editor = dynamic_cast<CControlEditor*>(view))
                hot = editor->GetHotSpot();
            else {
                const Rect v = view->GetRect();
                hot = {int16_t((v.top + v.bottom) / 2), int16_t((v.left + v.right) / 2)};
            }
            spot = {int16_t(hot.v - d.top), int16_t(hot.h - d.left)};
            break;
        }
    }
    const Rect inner{int16_t(screen.top + kScreenInset), int16_t(screen.left + kScreenInset),
                     int16_t(screen.bottom - kScreenInset), int16_t(screen.right - kScreenInset)};
    // The menu is cut to the screen minus kScreenInset on each side.
    const int height = std::min<int>(size.v, inner.bottom - inner.top);
    const int width = std::min<int>(size.h, inner.right - inner.left);
    const int wantedTop = point.v - spot.v, wantedLeft = point.h - spot.h;
    // The dialog is placed so that the hot spot falls under the point, then pushed back inside the
    // inset screen.
    const int16_t top = clampSide(wantedTop, inner.top, inner.bottom - height);
    const int16_t left = clampSide(wantedLeft, inner.left, inner.right - width);
    *rect = {top, left, int16_t(top + height), int16_t(left + width)};
    // A dialog larger than the screen starts scrolled so that the hot spot stays under the point.
    scroll_ = {clampSide(top - wantedTop, 0, size.v - height), clampSide(left - wantedLeft, 0, size.h - width)};
}

void CViewPopupControlEditor::DrawMenu(const Rect* menuRect)
{
    if (!dialog_)
        return;
    menuRect_ = *menuRect;
    GrafPtr port = nullptr;
    ::GetPort(&port);
    // Into the menu: the menu's port has global coordinates as its local ones.
    const Rect d = dialog_->GetRect();
    // The dialog is moved so that its scrolled origin sits on the menu's top-left corner, and it
    // draws into the menu's port.
    dialog_->OffsetBy(int16_t(menuRect->left - scroll_.h - d.left), int16_t(menuRect->top - scroll_.v - d.top));
    dialog_->SetPort(port);
    // The plug-in window's views under the menu (and its frame) are clipped until it goes.
    const Rect covered{int16_t(menuRect->top - 1), int16_t(menuRect->left - 1), int16_t(menuRect->bottom + 2),
                       int16_t(menuRect->right + 2)};
    SetObscuringArea(port, &covered);
    dialog_->Update(nullptr);
}

void CViewPopupControlEditor::ScrollMenuBy(int16_t dv, int16_t dh)
{
    if (!dialog_ || (dv == 0 && dh == 0))
        return;
    // Moving the dialog by the same amount that scroll_ loses keeps DrawMenu's placement
    // consistent; nothing is drawn while the dialog has no port.
    dialog_->OffsetBy(dh, dv);
    scroll_ = {int16_t(scroll_.v - dv), int16_t(scroll_.h - dh)};
    if (dialog_->GetPort())
        dialog_->Update(nullptr);
}

void CViewPopupControlEditor::AutoScroll(Point point)
{
    if (!poppedUp_ || !PtInRect(point, &menuRect_))
        return;
    Point size;
    GetMenuSize(&size);
    const int hiddenAbove = scroll_.v, hiddenLeft = scroll_.h;
    const int hiddenBelow = size.v - (menuRect_.bottom - menuRect_.top) - scroll_.v;
    const int hiddenRight = size.h - (menuRect_.right - menuRect_.left) - scroll_.h;
    int dv = 0, dh = 0;
    // Both axes scroll independently, each by at most kMaxScrollStep and only toward a hidden
    // part; a positive step reveals content above or to the left.
    if (point.v < menuRect_.top + kScrollArea && hiddenAbove > 0)
        dv = std::min<int>(kMaxScrollStep, hiddenAbove);
    else if (point.v >= menuRect_.bottom - kScrollArea && hiddenBelow > 0)
        dv = -std::min<int>(kMaxScrollStep, hiddenBelow);
    if (point.h < menuRect_.left + kScrollArea && hiddenLeft > 0)
        dh = std::min<int>(kMaxScrollStep, hiddenLeft);
    else if (point.h >= menuRect_.right - kScrollArea && hiddenRight > 0)
        dh = -std::min<int>(kMaxScrollStep, hiddenRight);
    ScrollMenuBy(int16_t(dv), int16_t(dh));
}

void CViewPopupControlEditor::MenuDefinition(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt,
                                             int16_t* whichItem)
{
    intptr_t refCon = 0;
    GetMenuItemRefCon(menu, 0, &refCon);
    auto* editor = reinterpret_cast<CViewPopupControlEditor*>(refCon);
    if (message == kMenuThemeSavvyMsg) {
        *whichItem = kThemeSavvyMenuResponse;
        return;
    }
    if (!editor)
        return;
    switch (message) {
    case kMenuDrawMsg:
        editor->DrawMenu(menuRect);
        break;
    case kMenuSizeMsg: {
        Point size;
        editor->GetMenuSize(&size);
        Rect screen;
        GetScreenBounds(&screen);
        // The size is limited to the screen less kScreenInset on both sides, matching the limits
        // PlaceMenu uses.
        SetMenuWidth(menu, std::min<int16_t>(size.h, int16_t(screen.right - screen.left - 2 * kScreenInset)));
        SetMenuHeight(menu, std::min<int16_t>(size.v, int16_t(screen.bottom - screen.top - 2 * kScreenInset)));
        break;
    }
    case kMenuPopUpMsg:
        editor->PlaceMenu(menuRect, hitPt, whichItem);
        break;
    case kMenuFindItemMsg:
        editor->AutoScroll(hitPt);
        // The menu has a single item, so any point inside selects item 1. The point and whether it
        // lay inside are kept for the click that Track replays.
        editor->chosenInside_ = PtInRect(hitPt, menuRect);
        editor->chosen_ = hitPt;
        *whichItem = editor->chosenInside_ ? 1 : 0;
        if (editor->controlView_)
            editor->controlView_->Idle(0);
        break;
    default:
        break;
    }
}

void CViewPopupControlEditor::Track(const EventRecord* event, bool synthetic)
{
    if (synthetic || !dialog_)
        return;
    Point where = event->where;
    LocalToGlobal(&where);
    Rect screen;
    GetScreenBounds(&screen);
    if (!PtInRect(where, &screen))
        throw CDAEError(DAEErr::CheckFailed);
    // Without a menu the click does nothing, and no editor has been attached yet at this point.
    if (CreateNewMenu(kMenuID, 0, &menu_) != 0 || !menu_)
        return;
    SetMenuDefinition(menu_, &CViewPopupControlEditor::MenuDefinition);
    SetMenuItemRefCon(menu_, 0, reinterpret_cast<intptr_t>(this));
    AppendMenuItemTextWithCFString(menu_, "", 0, 0, nullptr);   // item 1: the dialog
    SetHilite(true);
    InsertMenu(menu_, -1);
    poppedUp_ = true;
    chosenInside_ = false;
    scroll_ = {0, 0};
    // Only editors with no control view of their own are attached, so EndPopUp can detach exactly
    // those.
    for (CPlugInView* view : views_)
        if (auto* editor = dynamic_cast<CControlEditor*>(view); editor && controlView_ && !editor->GetControlView())
            controlView_->AddEditor(editor);
    try {
        int32_t chosen = 0;
        {
            CMenuFontScope font;
            chosen = PopUpMenuSelect(menu_, where.v, where.h, 1);
        }
        // The click is replayed only when item 1 of this menu was chosen with the last point
        // inside, and only while the dialog still has a port.
        if (chosen == ((int32_t(kMenuID) << 16) | 1) && chosenInside_ && dialog_->GetPort()) {
            // The chosen point clicks the dialog inside the menu.
            GrafPtr saved = nullptr;
            ::GetPort(&saved);
            ::SetPort(dialog_->GetPort());
            const RGBColor fore{0x0000, 0x0000, 0x2222};
            RGBForeColor(&fore);
            // The recorded global point works as a local point in the dialog because the menu's
            // port uses global coordinates.
            const EventRecord down{mouseDownEvent, syntheticMessage, TickCount(), chosen_, syntheticModifiers};
            dialog_->MouseDown(&down);
            ::SetPort(saved);
        }
    } catch (...) {
        // Any exception still detaches the editors and removes the menu before it propagates.
        EndPopUp();
        throw;
    }
    EndPopUp();
}

void CViewPopupControlEditor::EndPopUp()
{
    for (CPlugInView* view : views_)
        if (auto* editor = dynamic_cast<CControlEditor*>(view); editor && controlView_ &&
                                                                 editor->GetControlView() == controlView_)
            controlView_->RemoveEditor(editor);
    // Clearing the port stops later scrolls and updates from drawing into the menu's port once the
    // menu is gone.
    dialog_->SetPort(nullptr);
    DeleteMenu(kMenuID);
    DisposeMenu(menu_);
    menu_ = nullptr;
    poppedUp_ = false;
    SetHilite(false);
    SetObscuringArea(nullptr, nullptr);
}

void CViewPopupControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    Rect face = rect_;
    InsetRect(&face, 1, 1);
    DrawPlate(&face);
    std::string text;
    if (controlView_)
        controlView_->ValueToText(GetValue(), &text, 255);
    RGBColor fore;
    GetForeColor(&fore);
    RGBForeColor(&fore);
    TextFont(menuFontFamily);
    TextSize(menuFontSize);
    FontInfo info;
    GetFontInfo(&info);
    ::MoveTo(int16_t(face.left + 7), int16_t((face.top + face.bottom + info.ascent - info.descent) / 2));
    DrawText(text.data(), 0, int16_t(text.size()));
}
