/*
 * Presents a control's steps as a pop-up menu that the editor itself measures, places, scrolls and
 * draws. Track rebuilds the menu with one item per step and pops it up under the click with the
 * current step marked. The Menu Manager then calls the static MenuDefinition, which finds the
 * editor through the refcon stored on item 0 and forwards each message to it. PlaceMenu, DrawMenu
 * and the scroll-area tests share menuRect_, scroll_ and contentHeight_, which the popup and draw
 * messages set. CMenuFontScope switches the system menu font to a fixed family and size for the
 * duration of the pop-up and restores it afterwards.
 */
#include "CControlEditors.h"

#include "CDescriptionParser.h"
#include "CStaticTextView.h"
#include "DAEError.h"
#include "FourCharCode.h"
#include "LibHelpers.h"
#include "MacCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int16_t menuFontFamily = CMenuFontScope::kFamily, menuFontSize = CMenuFontScope::kSize;

} // namespace

CMenuFontScope::CMenuFontScope()
{
    GetSystemMenuFont(&family_, &size_);
    // The font is switched, and later restored, only when it differs, so a matching system font is
    // never touched.
    switched_ = family_ != kFamily || size_ != kSize;
    if (switched_)
        SetSystemMenuFont(kFamily, kSize);
}

CMenuFontScope::~CMenuFontScope()
{
    if (switched_)
        SetSystemMenuFont(family_, size_);
}

CTextPopupControlEditor::~CTextPopupControlEditor()
{
    if (menu_) {
        // The menu may still be in the menu list, so it is removed before being disposed.
        DeleteMenu(kMenuID);
        DisposeMenu(menu_);
    }
}

void CTextPopupControlEditor::AttachedToParent()
{
    CControlEditor::AttachedToParent();
    if (menu_)
        return;
    NewEmptyMenu();
}

void CTextPopupControlEditor::NewEmptyMenu()
{
    menu_ = nullptr;
    // On failure menu_ stays null and the editor has no menu.
    if (CreateNewMenu(kMenuID, 0, &menu_) != 0 || !menu_)
        return;
    SetMenuDefinition(menu_, &CTextPopupControlEditor::MenuDefinition);
    // Item 0's refcon carries this editor so that the static MenuDefinition can reach it.
    SetMenuItemRefCon(menu_, 0, reinterpret_cast<intptr_t>(this));
}

std::string CTextPopupControlEditor::StepText(int32_t index)
{
    std::string text;
    // Maps a zero-based step to its value and then to text; the text is empty without a control
    // view.
    if (controlView_)
        controlView_->ValueToText(controlView_->IndexToValue(index), &text, 255);
    return text;
}

void CTextPopupControlEditor::FillMenu()
{
    if (!menu_)
        AttachedToParent();
    // The menu is rebuilt on every pop-up so that item texts follow the control's current steps;
    // at most 1000 items are added.
    DisposeMenu(menu_);
    NewEmptyMenu();
    const int32_t steps = GetNumSteps();
    for (int32_t index = 0; index < steps && index < 1000; ++index) {
        AppendMenuItemTextWithCFString(menu_, StepText(index).c_str(), 0, 0, nullptr);
    }
}

int16_t CTextPopupControlEditor::ItemHeight()
{
    TextFont(menuFontFamily);
    TextSize(menuFontSize);
    FontInfo info;
    GetFontInfo(&info);
    // Four pixels of padding over the font height: ascent 9 plus descent 3 gives 16.
    return int16_t(info.ascent + info.descent + 4);
}

void CTextPopupControlEditor::MeasureItem(int16_t item, int16_t* width, int16_t* height)
{
    Str255 text;
    GetMenuItemText(menu_, item, text);
    TextFont(menuFontFamily);
    TextSize(menuFontSize);
    TextFace(bold);
    *width = int16_t(TextWidth(text + 1, 0, text[0]) + 14);
    TextFace(normal);
    *height = ItemHeight();
}

void CTextPopupControlEditor::GetMenuSize(Point* size)
{
    int16_t widest = 0, total = 0;
    for (int16_t item = 1; item <= CountMenuItems(menu_); ++item) {
        int16_t width = 0, height = 0;
        MeasureItem(item, &width, &height);
        widest = std::max(widest, width);
        total = int16_t(total + height);
    }
    size->h = widest;
    size->v = total;
}

void CTextPopupControlEditor::PlaceMenu(Rect* rect, Point point, int16_t* item)
{
    // The marked item lies under the point, the menu kept on the screen; one taller than the
    // screen is cut to it and scrolled to keep the marked item under the point where it can.
    Point size;
    GetMenuSize(&size);
    contentHeight_ = size.v;
    // An item of 0 or less is treated as item 1. wantedTop puts the marked item's top at the
    // point: with the point at 300, item 5 and 16-pixel items, it is 300 - 4 * 16 = 236.
    const int16_t marked = std::max<int16_t>(1, *item);
    Rect screen;
    GetScreenBounds(&screen);
    const int screenHeight = screen.bottom - screen.top;
    const int wantedTop = point.v - (marked - 1) * ItemHeight();
    int top = wantedTop;
    int height = size.v;
    scroll_ = 0;
    if (size.v > screenHeight) {
        top = screen.top;
        height = screenHeight;
        // For a tall menu the visible part fills the screen and is scrolled by how far wantedTop
        // lies above it. On an 800-pixel screen with 960 pixels of items and wantedTop -524,
        // scroll_ = clamp(524, 0, 160) = 160.
        scroll_ = int16_t(std::clamp(top - wantedTop, 0, size.v - height));
    } else {
        top = std::clamp(top, int(screen.top), int(screen.bottom) - size.v);
    }
    // Horizontally the menu starts at the point, moved left to stay on screen; if it is wider than
    // the screen it starts at the left edge.
    const int16_t left = std::clamp<int16_t>(point.h, screen.left, int16_t(std::max<int>(screen.left, screen.right - size.h)));
    *rect = {int16_t(top), left, int16_t(top + height), int16_t(left + size.h)};
    menuRect_ = *rect;
}

Rect CTextPopupControlEditor::ItemRect(int16_t item, const Rect& menuRect)
{
    const int16_t height = ItemHeight();
    // Items move up by scroll_, so the first visible item can start above the menu's top.
    const int16_t top = int16_t(menuRect.top - scroll_ + (item - 1) * height);
    return {top, menuRect.left, int16_t(top + height), menuRect.right};
}

bool CTextPopupControlEditor::InTopScrollArea(Point point) const
{
    // The top band is active only while something is scrolled off above; the bottom band only
    // while something remains hidden below.
    return scroll_ > 0 && PtInRect(point, &menuRect_) && point.v < menuRect_.top + kScrollArea;
}

bool CTextPopupControlEditor::InBottomScrollArea(Point point) const
{
    const int hiddenBelow = contentHeight_ - (menuRect_.bottom - menuRect_.top) - scroll_;
    return hiddenBelow > 0 && PtInRect(point, &menuRect_) && point.v >= menuRect_.bottom - kScrollArea;
}

void CTextPopupControlEditor::AutoScroll(Point point)
{
    const int hiddenBelow = contentHeight_ - (menuRect_.bottom - menuRect_.top) - scroll_;
    // Each step moves at most kMaxScrollStep and never past either end. A positive amount reveals
    // items above.
    if (InTopScrollArea(point))
        ScrollMenuBy(int16_t(std::min<int>(kMaxScrollStep, scroll_)));
    else if (InBottomScrollArea(point))
        ScrollMenuBy(int16_t(-std::min<int>(kMaxScrollStep, hiddenBelow)));
}

void CTextPopupControlEditor::ScrollMenuBy(int16_t amount)
{
    if (amount == 0)
        return;
    scroll_ = int16_t(scroll_ - amount);
    if (poppedUp_)   // the Menu Manager keeps the menu's port current while it tracks
        DrawMenu(menuRect_);
}

void CTextPopupControlEditor::DrawMenu(const Rect& menuRect)
{
    RgnHandle saved = NewRgn();
    GetClip(saved);
    // Items and bands are clipped to the menu, so partly scrolled items are cut at its edges; the
    // previous clip is restored at the end.
    ClipRect(&menuRect);
    EraseRect(&menuRect);
    for (int16_t item = 1; item <= CountMenuItems(menu_); ++item) {
        const Rect r = ItemRect(item, menuRect);
        if (r.bottom > menuRect.top && r.top < menuRect.bottom)
            DrawItem(item, &r, false);
    }
    // The scroll areas cover the items beside the hidden ones, each with an arrow.
    RGBColor fore;
    GetMenuForeColor(&fore);
    const int hiddenBelow = contentHeight_ - (menuRect.bottom - menuRect.top) - scroll_;
    for (int area = 0; area < 2; ++area) {
        if (area == 0 ? scroll_ <= 0 : hiddenBelow <= 0)
            continue;
        const int16_t top = area == 0 ? menuRect.top : int16_t(menuRect.bottom - kScrollArea);
        const Rect band{top, menuRect.left, int16_t(top + kScrollArea), menuRect.right};
        EraseRect(&band);
        RGBForeColor(&fore);
        const int16_t middle = int16_t((menuRect.left + menuRect.right) / 2);
        for (int16_t row = 0; row < 4; ++row) {
            // Each arrow is 4 rows whose half-width grows by one per row: the top band's apex is
            // uppermost, pointing up, and the bottom band's apex is lowest, pointing down.
            const int16_t v = area == 0 ? int16_t(top + 4 + row) : int16_t(top + 7 - row);
            ::MoveTo(int16_t(middle - row), v);
            ::LineTo(int16_t(middle + row), v);
        }
    }
    SetClip(saved);
    DisposeRgn(saved);
}

void CTextPopupControlEditor::DrawItem(int16_t item, const Rect* rect, bool onFace)
{
    // The face is drawn from the step text, because the menu is only filled during Track; menu
    // items use their own text.
    const std::string text = onFace ? StepText(item - 1) : [&] {
        Str255 t;
        GetMenuItemText(menu_, item, t);
        return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
    }();
    RGBColor fore;
    GetMenuForeColor(&fore);
    RGBForeColor(&fore);
    TextFont(menuFontFamily);
    TextSize(menuFontSize);
    FontInfo info;
    GetFontInfo(&info);
    ::MoveTo(int16_t(rect->left + 7), int16_t(rect->top + 2 + info.ascent));
    DrawText(text.data(), 0, int16_t(text.size()));
}

void CTextPopupControlEditor::DrawItemHilited(int16_t item, const Rect* rect)
{
    RGBColor fore, back;
    GetMenuForeColor(&fore);
    GetBackColor(&back);
    // The hilite swaps colours: the item is filled with the menu's text colour and its text is
    // drawn in the background colour.
    RGBBackColor(&fore);
    EraseRect(rect);
    RGBForeColor(&back);
    Str255 t;
    GetMenuItemText(menu_, item, t);
    ::MoveTo(int16_t(rect->left + 7), int16_t(rect->bottom - 4));
    DrawText(t + 1, 0, t[0]);
}

void CTextPopupControlEditor::MenuDefinition(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt,
                                             int16_t* whichItem)
{
    intptr_t refCon = 0;
    GetMenuItemRefCon(menu, 0, &refCon);
    auto* editor = reinterpret_cast<CTextPopupControlEditor*>(refCon);
    switch (message) {
    case kMenuThemeSavvyMsg:
        *whichItem = kThemeSavvyMenuResponse;
        return;
    case kMenuFindItemMsg:
        *whichItem = 0;
        if (editor && PtInRect(hitPt, menuRect)) {
            const int16_t height = editor->ItemHeight();
            // A point in a scroll band scrolls the menu and selects no item. Otherwise the item is
            // counted from the scrolled top: with the top at 100, scroll_ 32, the point at 120 and
            // 16-pixel items, that is (20 + 32) / 16 + 1 = 4.
            if (editor->InTopScrollArea(hitPt) || editor->InBottomScrollArea(hitPt))
                editor->AutoScroll(hitPt);
            else if (height > 0)
                *whichItem = int16_t((hitPt.v - menuRect->top + editor->scroll_) / height + 1);
        }
        // Idling the control view on every find message keeps it running while the menu tracks the
        // mouse.
        if (editor && editor->controlView_)
            editor->controlView_->Idle(0);
        return;
    default:
        break;
    }
    if (!editor)
        return;
    switch (message) {
    case kMenuDrawMsg:
        // The rect the Menu Manager draws into is recorded for the scroll-area tests.
        editor->menuRect_ = *menuRect;
        editor->DrawMenu(*menuRect);
        break;
    case kMenuSizeMsg: {
        Point size;
        editor->GetMenuSize(&size);
        SetMenuWidth(menu, size.h);
        SetMenuHeight(menu, size.v);
        break;
    }
    case kMenuPopUpMsg:
        editor->PlaceMenu(menuRect, hitPt, whichItem);
        break;
    case kMenuHiliteItemMsg:
        // Item 0 means no item, and nothing is hilited.
        if (*whichItem > 0) {
            const Rect r = editor->ItemRect(*whichItem, *menuRect);
            editor->DrawItemHilited(*whichItem, &r);
        }
        break;
    default:
        break;
    }
}

void CTextPopupControlEditor::GetFaceRect(Rect* rect)
{
    *rect = rect_;
    InsetRect(rect, 1, 1);
    // Inset by one pixel on each side and one more at the bottom.
    rect->bottom = int16_t(rect->bottom - 1);
}

void CTextPopupControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    Rect face;
    GetFaceRect(&face);
    DrawPlate(&face);
    DrawItem(int16_t(GetIndex() + 1), &face, true);
    // Recording the index that was drawn lets UpdateFromControl redraw only when the index
    // changes.
    shownIndex_ = GetIndex();
}

void CTextPopupControlEditor::UpdateFromControl()
{
    if (GetIndex() != shownIndex_ && port_)
        Update(nullptr);
    shownIndex_ = GetIndex();
}

void CTextPopupControlEditor::Track(const EventRecord* event, bool synthetic)
{
    if (synthetic)
        return;
    SetHilite(true);
    FillMenu();
    // -1 inserts the menu into the hierarchical list, which PopUpMenuSelect requires.
    InsertMenu(menu_, -1);
    Point where = event->where;
    LocalToGlobal(&where);
    const int32_t index = GetIndex();
    int32_t chosen = 0;
    {
        CMenuFontScope font;
        poppedUp_ = true;
        // The current step is passed as the one-based marked item, which PlaceMenu puts under the
        // point. poppedUp_ lets ScrollMenuBy draw only while tracking.
        chosen = PopUpMenuSelect(menu_, where.v, where.h, int16_t(index + 1));
        poppedUp_ = false;
    }
    const int16_t item = int16_t(chosen & 0xFFFF);
    // The result carries the menu ID in its high word and the item in its low word. Only an item
    // of this menu that differs from the current one changes the index.
    if ((chosen >> 16) == kMenuID && item > 0 && item != index + 1)
        SetIndex(item - 1);
    SetHilite(false);
    DeleteMenu(kMenuID);
    SetObscuringArea(nullptr, nullptr);
}
