#pragma once

#include "CParamDisplay.h"

#include <string>
#include <vector>

namespace GUI {

class COptionMenu;

// One entry of an option menu: a title (a separator's is empty), flags, an optional submenu and
// icon (one reference each), an optional key equivalent with its modifiers. A copy shares the
// submenu (one more reference).
class CMenuItem : public CBaseObject {
public:
    enum Flags : long { kDisabled = 1, kTitle = 2, kChecked = 4, kSeparator = 8 };

    CMenuItem(const char* title, long flags = 0, const char* keycode = nullptr, long keyModifiers = 0,
              CBitmap* icon = nullptr);
    CMenuItem(const char* title, COptionMenu* submenu, CBitmap* icon = nullptr);
    CMenuItem(const CMenuItem& other);
    ~CMenuItem() override;

    virtual void setTitle(const char* title);
    virtual void setSubmenu(COptionMenu* submenu);
    virtual void setKey(const char* keycode, long keyModifiers = 0);
    virtual void setEnabled(bool enabled = true);
    virtual void setChecked(bool checked = true);
    virtual void setIsTitle(bool title = true);
    virtual void setIsSeparator(bool separator = true);
    virtual void setIcon(CBitmap* icon);

    const char* getTitle() const { return hasTitle_ ? title_.c_str() : nullptr; }
    COptionMenu* getSubmenu() const { return submenu_; }
    const char* getKeycode() const { return hasKey_ ? key_.c_str() : nullptr; }
    long getKeyModifiers() const { return keyModifiers_; }
    CBitmap* getIcon() const { return icon_; }
    long getFlags() const { return flags_; }
    bool isEnabled() const { return !(flags_ & kDisabled); }
    bool isChecked() const { return flags_ & kChecked; }
    bool isTitle() const { return flags_ & kTitle; }
    bool isSeparator() const { return flags_ & kSeparator; }

private:
    void setFlag(long bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

    std::string title_;
    bool hasTitle_ = false;
    std::string key_;
    bool hasKey_ = false;
    COptionMenu* submenu_ = nullptr;   // remembered
    CBitmap* icon_ = nullptr;          // remembered
    long flags_ = 0;
    long keyModifiers_ = 0;
};

// Style bits of option menus, beside the display's.
enum COptionMenuStyle : long {
    kMultipleCheckStyle = 1,   // choosing an entry toggles its own check mark
    kPopupStyle = 0x200,       // opens with the current entry under the mouse
    kCheckStyle = 0x400,       // the current entry shows checked
};

// A pop-up menu control: shows the title of its current entry like a display and, clicked, runs
// the platform's menu of its entries (separators, checks, submenus) modally; the index chosen
// becomes the value of the menu (or submenu) it was chosen in, and the listener is told with that
// menu. Indexes count separators unless said otherwise.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* clickBackground = nullptr, long style = 0);
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    // Takes over the caller's reference; inserted at index (-1, the count or past the end appends).
    virtual CMenuItem* addEntry(CMenuItem* item, long index = -1);
    virtual CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    // "-" adds a separator.
    virtual CMenuItem* addEntry(const char* title, long index = -1, long itemFlags = 0);
    virtual CMenuItem* addSeparator();
    virtual CMenuItem* getCurrent() const;
    virtual long getCurrentIndex(bool countSeparator = false) const;
    // Index 0 or below gives the first entry; at or past the end, null.
    virtual CMenuItem* getEntry(long index) const;
    virtual long getNbEntries() const { return long(entries_.size()); }
    // False, changing nothing, for an index below 0, past the end or on a separator.
    virtual bool setCurrent(long index, bool countSeparator = true);
    virtual bool removeEntry(long index);
    virtual bool removeAllEntry();
    virtual bool checkEntry(long index, bool checked);
    virtual bool checkEntryAlone(long index);
    virtual bool isCheckEntry(long index) const;
    virtual void setNbItemsPerColumn(long count) { itemsPerColumn_ = count; }
    virtual long getNbItemsPerColumn() const { return itemsPerColumn_; }
    // 0 to 4; other values are ignored.
    virtual void setPrefixNumbers(long mode);
    long getPrefixNumbers() const { return prefixNumbers_; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    // Runs the platform menu (the build's own step, COptionMenuNative.cpp) and applies the choice.
    void takeFocus() override;
    void looseFocus() override {}
    // Stores v when its integer part names an entry; with multiple check toggles that entry.
    void setValue(float value) override;

    COptionMenu* getSubMenu(long index) const;
    COptionMenu* getLastItemMenu(long& index) const;
    long getLastResult() const { return lastChosenIndex_; }

    bool isTypeOf(const char* name) const override { return isClassName(name, "COptionMenu") || CParamDisplay::isTypeOf(name); }
    CView* newCopy() const override { return new COptionMenu(*this); }
    const char* getClassName() const override { return "COptionMenu"; }

private:
    void toggleCurrentCheck();

    std::vector<CMenuItem*> entries_;   // one reference each
    long currentIndex_ = -1;
    CBitmap* clickBackground_;          // remembered
    long pressButtons_ = 8;
    long itemsPerColumn_ = -1;
    long lastChosenIndex_ = -1;
    long prefixNumbers_ = 0;
    COptionMenu* lastChosenMenu_ = nullptr;
};

} // namespace GUI
