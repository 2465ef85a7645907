#pragma once

#include "CColor.h"
#include "COnOffButton.h"
#include "CViewContainer.h"

namespace GUI {

class CFontDesc;

// An on-off button that writes its label, centred, over its bitmap: in onTextColor while on,
// offTextColor while off. A press toggles it and tells the listener without tracking the mouse;
// something dragged over an off button turns it on (and tells the listener).
class CTabButton : public COnOffButton {
public:
    CTabButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const char* name);
    // The button, its own copy of the label, the font (remembered) and both colours.
    CTabButton(const CTabButton& other);
    ~CTabButton() override;

    // Remembers font (null keeps the one held).
    void setLabelFont(CFontDesc* font);
    CFontDesc* getLabelFont() const { return labelFont_; }
    void setTextColors(CColor onColor, CColor offColor);
    CColor getOnTextColor() const { return onTextColor_; }
    CColor getOffTextColor() const { return offTextColor_; }
    const char* getLabel() const { return label_; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CTabButton") || COnOffButton::isTypeOf(name); }
    CView* newCopy() const override { return new CTabButton(*this); }
    const char* getClassName() const override { return "CTabButton"; }

private:
    char* label_ = nullptr;             // heap copy, or null
    CFontDesc* labelFont_;              // remembered
    CColor onTextColor_ = {0, 0, 0, 255};
    CColor offTextColor_ = {90, 90, 90, 255};
};

// The record of one tab: its content view (owned: the record took over the caller's reference)
// and its button (held by the tab view's button strip).
class CTabChildView : public CBaseObject {
public:
    CTabChildView(CView* view, CTabChildView* previous, CControl* button);
    ~CTabChildView() override;
    CTabChildView(const CTabChildView&) = delete;
    CTabChildView& operator=(const CTabChildView&) = delete;

    CView* view;
    CTabChildView* previousTab;
    CTabChildView* nextTab = nullptr;
    CControl* button;
};

// A container that shows one of its tabs at a time, beside a strip of tab buttons along one
// edge. The strip is the tab view's first subview (a transparent container); the shown tab's view
// is the only other one. Pressing a button (or dragging over it) shows its tab: button i has the
// tag 20000 + i and the tab view as listener. tabRect's width is one button's width, half its
// height one button's height (button bitmaps stack the off image above the on image).
//
// The selected index is what selectTab last chose; adding the first tab shows it without
// selecting it. Buttons on the right and bottom edges stand in the strip's own coordinates as
// those on the left and top edges do. GUI thread only.
class CTabView : public CViewContainer, public CControlListener {
public:
    enum TabPosition { kPositionLeft = 0, kPositionRight, kPositionTop, kPositionBottom };
    enum TabAlignment { kAlignCenter = 0, kAlignLeft, kAlignRight, kAlignTop = kAlignLeft, kAlignBottom = kAlignRight };

    // tabRect from buttonBitmap's size (empty without one), which becomes the default bitmap of
    // the buttons addTab(view, name) makes.
    CTabView(const CRect& size, CFrame* parent, CBitmap* buttonBitmap, CBitmap* background = nullptr,
             TabPosition position = kPositionTop, long style = 0);
    CTabView(const CRect& size, CFrame* parent, const CRect& tabRect, CBitmap* background = nullptr,
             TabPosition position = kPositionTop, long style = 0);
    // The container (without its tabs), position, style, tabRect and default bitmap: a copy
    // starts with no tabs.
    CTabView(const CTabView& other);
    ~CTabView() override;

    // A transparent CTabButton labelled name, with bitmap or else the default bitmap.
    virtual bool addTab(CView* view, const char* name = nullptr, CBitmap* bitmap = nullptr);
    // Takes over the caller's reference on view and on button.
    virtual bool addTab(CView* view, CControl* button);
    // Releases the tab's view and button. Removing the shown tab shows the previous one, else the
    // next, else none.
    virtual bool removeTab(CView* view);
    virtual bool removeAllTabs();
    // Shows tab index (0 .. count - 1) and selects it; false for any other index.
    virtual bool selectTab(long index);
    virtual long getCurrentSelectedTab() const { return selectedIndex_; }
    // The part left for the tabs' content, in the tab view's own coordinates.
    virtual bool getTabViewSize(CRect& rect) const;
    // A copy of font at fontSize for every CTabButton, with these text colours.
    virtual void setTabFontStyle(CFontDesc* font, long fontSize, CColor selectedColor = {0, 0, 0, 255},
                                 CColor deselectedColor = {90, 90, 90, 255});
    virtual void alignTabs(TabAlignment alignment = kAlignCenter);
    void valueChanged(CControl* button) override;

    long getTabCount() const { return tabCount_; }
    // The view of the tab shown, or null.
    CView* getShownTabView() const { return shownTab_ ? shownTab_->view : nullptr; }
    const CRect& getTabRect() const { return tabRect_; }
    TabPosition getTabPosition() const { return edge_; }

    // Hidden tabs follow the change by their own autosize flags, then the container resizes.
    void setViewSize(const CRect& rect, bool invalid = true) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CTabView") || CViewContainer::isTypeOf(name); }
    CView* newCopy() const override { return new CTabView(*this); }
    const char* getClassName() const override { return "CTabView"; }

protected:
    // Shows child (null: none), hiding the tab shown.
    void setCurrentChild(CTabChildView* child);
    CViewContainer* buttonStrip() const;
    long tabWidth() const { return tabRect_.width(); }
    long tabHeight() const { return tabRect_.height() / 2; }
    // Button n's rectangle in the strip.
    CRect buttonRect(long n) const;

    long tabCount_ = 0;
    long selectedIndex_ = -1;
    TabPosition edge_;
    long tabStyle_;
    CRect tabRect_;
    CBitmap* defaultButtonBitmap_ = nullptr;   // remembered
    CTabChildView* firstTab_ = nullptr;
    CTabChildView* lastTab_ = nullptr;
    CTabChildView* shownTab_ = nullptr;
};

} // namespace GUI
