/*
 * Keeps a menu's entries as reference-counted CMenuItem pointers with a current index, and manages
 * each item's title, key, flags, submenu and icon. Items, submenus, icons and the click background
 * are held by remember/forget pairs. Setters remember the new object before forgetting the old
 * one, and copies add one reference to each shared object. The current index drives drawing and
 * the value, and under kMultipleCheckStyle setting it also toggles that entry's check. A click
 * stores the buttons, opens an edit and calls takeFocus.
 */
#include "COptionMenu.h"

#include "CBitmap.h"
#include "CFrame.h"

#include <algorithm>

namespace GUI {

// Menu item --------------------------------------------------------------------------------------

CMenuItem::CMenuItem(const char* title, long flags, const char* keycode, long keyModifiers, CBitmap* icon)
    : flags_(flags)
{
    setTitle(title);
    setKey(keycode, keyModifiers);
    setIcon(icon);
}

CMenuItem::CMenuItem(const char* title, COptionMenu* submenu, CBitmap* icon)
{
    setTitle(title);
    setSubmenu(submenu);
    setIcon(icon);
}

// The copy shares the icon and submenu, each with one more reference.
CMenuItem::CMenuItem(const CMenuItem& other) : CBaseObject(), flags_(other.flags_)
{
    setTitle(other.getTitle());
    setKey(other.getKeycode(), other.keyModifiers_);
    setIcon(other.icon_);
    setSubmenu(other.submenu_);
}

CMenuItem::~CMenuItem()
{
    // Setting null drops the icon and submenu references.
    setIcon(nullptr);
    setSubmenu(nullptr);
}

void CMenuItem::setTitle(const char* title)
{
    // A null title is kept apart from an empty one, so getTitle returns null again.
    hasTitle_ = title != nullptr;
    title_ = title ? title : "";
}

void CMenuItem::setSubmenu(COptionMenu* submenu)
{
    // Remembering first keeps the count from reaching zero when the same submenu is set again.
    if (submenu)
        submenu->remember();
    if (submenu_)
        submenu_->forget();
    submenu_ = submenu;
}

void CMenuItem::setKey(const char* keycode, long keyModifiers)
{
    hasKey_ = keycode != nullptr;
    key_ = keycode ? keycode : "";
    keyModifiers_ = keyModifiers;
}

void CMenuItem::setEnabled(bool enabled)
{
    setFlag(kDisabled, !enabled);
}

void CMenuItem::setChecked(bool checked)
{
    setFlag(kChecked, checked);
}

void CMenuItem::setIsTitle(bool title)
{
    setFlag(kTitle, title);
}

void CMenuItem::setIsSeparator(bool separator)
{
    setFlag(kSeparator, separator);
}

void CMenuItem::setIcon(CBitmap* icon)
{
    if (icon)
        icon->remember();
    if (icon_)
        icon_->forget();
    icon_ = icon;
}

// Option menu ------------------------------------------------------------------------------------

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         CBitmap* clickBackground, long style)
    : CParamDisplay(size, background, style), clickBackground_(clickBackground)
{
    listener_ = listener;
    tag_ = tag;
    if (clickBackground_)
        clickBackground_->remember();
}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other), entries_(other.entries_), clickBackground_(other.clickBackground_), pressButtons_(0),
      itemsPerColumn_(other.itemsPerColumn_)
{
    for (CMenuItem* item : entries_)
        item->remember();
    if (clickBackground_)
        clickBackground_->remember();
}

COptionMenu::~COptionMenu()
{
    removeAllEntry();
    if (clickBackground_)
        clickBackground_->forget();
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, long index)
{
    if (!item)
        return nullptr;
    // An index that is negative or at or past the count appends. The item takes no extra
    // reference, since the menu keeps the caller's.
    if (index < 0 || index >= long(entries_.size()))
        entries_.push_back(item);
    else
        entries_.insert(entries_.begin() + index, item);
    return item;
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    return addEntry(new CMenuItem(title, submenu));
}

CMenuItem* COptionMenu::addEntry(const char* title, long index, long itemFlags)
{
    // Only exactly "-" becomes a separator, and then index and itemFlags are ignored.
    if (title && std::string(title) == "-")
        return addSeparator();
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator()
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator));
}

CMenuItem* COptionMenu::getCurrent() const
{
    return getEntry(currentIndex_);
}

long COptionMenu::getCurrentIndex(bool countSeparator) const
{
    if (countSeparator)
        return currentIndex_;
    // Counts the separators at or before the current entry and subtracts them. Example: with
    // entries A, -, B and current 2, the result is 1.
    long separators = 0;
    for (long i = 0; i <= currentIndex_ && i < long(entries_.size()); ++i)
        separators += entries_[std::size_t(i)]->isSeparator() ? 1 : 0;
    return currentIndex_ - separators;
}

CMenuItem* COptionMenu::getEntry(long index) const
{
    if (entries_.empty() || index >= long(entries_.size()))
        return nullptr;
    // A negative index is clamped to the first entry.
    return entries_[std::size_t(std::max(index, 0L))];
}

bool COptionMenu::setCurrent(long index, bool countSeparator)
{
    if (index < 0)
        return false;
    long position = index;
    if (!countSeparator) {
        // The index-th entry that is not a separator.
        position = -1;
        // Example: with entries A, -, B, index 1 skips the separator and gives position 2.
        for (long i = 0, plain = 0; i < long(entries_.size()); ++i) {
            if (entries_[std::size_t(i)]->isSeparator())
                continue;
            if (plain++ == index) {
                position = i;
                break;
            }
        }
    }
    // Reaching a separator, or finding no such entry, leaves the current index unchanged.
    if (position < 0 || position >= long(entries_.size()) || entries_[std::size_t(position)]->isSeparator())
        return false;
    currentIndex_ = position;
    toggleCurrentCheck();
    setDirty(true);
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    if (index < 0 || index >= long(entries_.size()))
        return false;
    CMenuItem* item = entries_[std::size_t(index)];
    // Removes every slot that holds the same item pointer, then drops one reference.
    entries_.erase(std::remove(entries_.begin(), entries_.end(), item), entries_.end());
    item->forget();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    // Swapping first leaves the menu already empty while the forgets run.
    std::vector<CMenuItem*> items;
    items.swap(entries_);
    for (CMenuItem* item : items)
        item->forget();
    return true;
}

bool COptionMenu::checkEntry(long index, bool checked)
{
    if (index < 0 || index >= long(entries_.size()))
        return false;
    entries_[std::size_t(index)]->setChecked(checked);
    return true;
}

bool COptionMenu::checkEntryAlone(long index)
{
    // Only index ends up checked, and an out-of-range index clears every check. The result is
    // always true.
    for (long i = 0; i < long(entries_.size()); ++i)
        entries_[std::size_t(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(long index) const
{
    return index >= 0 && index < long(entries_.size()) && entries_[std::size_t(index)]->isChecked();
}

void COptionMenu::setPrefixNumbers(long mode)
{
    if (mode >= 0 && mode <= 4)
        prefixNumbers_ = mode;
}

void COptionMenu::toggleCurrentCheck()
{
    if (!(style_ & kMultipleCheckStyle))
        return;
    if (CMenuItem* item = getCurrent())
        item->setChecked(!item->isChecked());
}

void COptionMenu::setValue(float value)
{
    // Truncation picks the entry: 2.9 selects entry 2, while value_ keeps 2.9. Out-of-range values
    // change nothing.
    const long i = truncateToLong(value);
    if (i < 0 || i >= getNbEntries())
        return;
    currentIndex_ = i;
    toggleCurrentCheck();
    value_ = value;
    setDirty(true);
}

void COptionMenu::draw(CDrawContext* context)
{
    CMenuItem* item = getEntry(currentIndex_);
    // The click background is used only while this menu holds the frame's focus view.
    const bool open = parentFrame_ && parentFrame_->getFocusView() == this;
    drawText(context, item ? item->getTitle() : nullptr, open ? clickBackground_ : nullptr);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const long& buttons)
{
    // The buttons are stored even when the click is not handled.
    pressButtons_ = buttons;
    // Accepts left clicks, right clicks and clicks with control held.
    if (!(buttons & (kButtonLeft | kButtonRight | kModifierControl)))
        return kMouseNotHandled;
    beginEdit();
    if (clickBackground_)
        invalid();
    takeFocus();
    return kMouseHandledNoTracking;
}

COptionMenu* COptionMenu::getSubMenu(long index) const
{
    CMenuItem* item = getEntry(index);
    return item ? item->getSubmenu() : nullptr;
}

COptionMenu* COptionMenu::getLastItemMenu(long& index) const
{
    if (!lastChosenMenu_) {
        index = -1;
        return nullptr;
    }
    // The chosen index is the integer part of the value of the menu it was chosen in.
    index = truncateToLong(lastChosenMenu_->getValue());
    return lastChosenMenu_;
}

} // namespace GUI
