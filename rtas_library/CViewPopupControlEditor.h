#pragma once

#include "CControlView.h"
#include "Carbon.h" /* the Menu Manager */

#include <memory>

class CDialogView;

// A pop-up menu (id 1000) that shows a whole dialog view (its 'DLOG' from the description) and
// lets the user change this editor's control in it. Up to four views of the dialog, named by
// identifier, show and change the same control while the menu is up: they join this editor's
// control view for that time. The menu is placed so that the first found view's hot spot lies
// under the click, inside the screen that holds the click and 5 pixels within its edges; a
// dialog larger than that scrolls when the mouse rests near an edge. The plug-in window's views
// under the menu are clipped while it is up and redrawn when it goes. Main thread only.
class CViewPopupControlEditor : public CControlEditor {
public:
    static constexpr int16_t kMenuID = 1000;
    static constexpr int kMaxViews = 4;
    static constexpr int16_t kScreenInset = 5;
    static constexpr int16_t kScrollArea = 12;
    static constexpr int16_t kMaxScrollStep = 16;

    ~CViewPopupControlEditor() override;
    // The dialog view's size.
    virtual void GetMenuSize(Point* size);
    // The menu's rect (global) for a click at point: the first found view's hot spot under the
    // point, kept inside the click's screen (-7400 when no screen holds the point).
    virtual void PlaceMenu(Rect* rect, Point point, int16_t* item);
    // With the mouse at point (global) near an edge of the menu beyond which dialog content is
    // hidden, scrolls the content by at most 16 pixels towards it.
    virtual void AutoScroll(Point point);
    // Moves the dialog view inside the menu by (dh, dv) and redraws it.
    virtual void ScrollMenuBy(int16_t dv, int16_t dh);

    void Track(const EventRecord* event, bool synthetic) override;
    // Builds the dialog view and finds the named views in it, cut loose from their control views.
    void Open() override;
    void DrawContent(const Rect* rect) override;
    // After the control editor's group, a group: an integer (the dialog id), then up to four
    // four-character codes.
    void InitFromDescription(CDescriptionParser& parser) override;

    // The library's menu definition for this editor: messages 0 (draw the dialog into the
    // menu), 2 (size), 3 (place), 7 (theme-savvy), 10 (item 1 inside the menu, else 0; the
    // point is kept as the chosen one) and 11 (nothing to hilite).
    static void MenuDefinition(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt, int16_t* whichItem);

    CDialogView* GetDialogView() const { return dialog_.get(); }
    int GetFoundViewCount() const;
    CPlugInView* GetFoundView(int index) const { return index >= 0 && index < kMaxViews ? views_[index] : nullptr; }
    int16_t GetDialogID() const { return dialogID_; }
    void SetDialogID(int16_t id) { dialogID_ = id; }
    void SetViewID(int index, uint32_t id);
    Point GetScrollOffset() const { return scroll_; }

private:
    void DrawMenu(const Rect* menuRect);
    void EndPopUp();

    MenuRef menu_ = nullptr;
    int16_t dialogID_ = -1;
    uint32_t viewIDs_[kMaxViews] = {};
    int viewIDCount_ = 0;
    CPlugInView* views_[kMaxViews] = {};
    std::unique_ptr<CDialogView> dialog_;
    Rect menuRect_{0, 0, 0, 0};     // global, while the menu is up
    Point scroll_{0, 0};            // how far the content is scrolled (v up, h left)
    Point chosen_{0, 0};            // the last point the menu found inside it, global
    bool chosenInside_ = false;
    bool poppedUp_ = false;
};
