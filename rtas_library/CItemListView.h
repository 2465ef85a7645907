#pragma once

#include "CCustomView.h"
#include "DialogItem.h"

#include <vector>

class CDescriptionParser;
class CScrollControlView;

// A view built from the items of a dialog item list ('DITL'): each item becomes the view its
// text describes, or the view of its kind (user item, system control, static text, icon,
// picture). Item rects are relative to the list. Main thread only.
class CItemListView : public CCustomView {
public:
    // Bounds of one build (a list or dialog and everything built inside it): lists, and dialogs,
    // nested at most this deep, and at most this many views made from items in all.
    static constexpr int kMaxNesting = 64;
    static constexpr int kMaxViews = 10000;

    // Scroll control views still bound are left unbound.
    ~CItemListView() override;
    // Scrolls the content by (dh, dv): moves every child and redraws the list.
    virtual void ScrollBy(int16_t dh, int16_t dv);
    // The union of the children's rects; empty without children.
    virtual void GetContentBounds(Rect* bounds);

    void DrawTree(const Rect* rect) override;
    // Reads the item list (the plug-in's resource file current; an id of -1 or a missing list:
    // -7053; a corrupt one: -7400, before any view is made) and builds the items. A list that
    // is already being built further up (an item that holds its own list, directly or through
    // other lists or dialogs), or a build past kMaxNesting or kMaxViews, fails with -7400.
    void Open() override;
    // After the custom view's group, a group with the item list id.
    void InitFromDescription(CDescriptionParser& parser) override;

    // Binds the scroll control views named by the description (found among the ancestors'
    // sub-trees) to this list, then resolves the children.
    void ResolveLinks() override;
    void ReleaseLinks() override;

    // How far ScrollBy has moved the content up (v) and left (h) in all.
    Point GetScrollOffset() const { return scrolled_; }
    CScrollControlView* GetScrollControl(int16_t axis) const;
    void SetScrollControlIDs(uint32_t horizontal, uint32_t vertical);
    // A scroll control view going away before the list.
    void ForgetScrollControl(CScrollControlView* view);
    int16_t GetItemListID() const { return itemListID_; }
    void SetItemListID(int16_t id) { itemListID_ = id; }

protected:
    // Builds the views of the items and moves them by the list's top-left.
    void BuildItems(const std::vector<SDialogItem>& items);

    int16_t itemListID_ = -1;
    uint32_t horizontalScrollID_ = 0x4E4F4E45;   // 'NONE'
    uint32_t verticalScrollID_ = 0x4E4F4E45;
    CScrollControlView* horizontalScroll_ = nullptr;
    CScrollControlView* verticalScroll_ = nullptr;
    Point scrolled_{0, 0};
};

// The root view made from a dialog template ('DLOG'): its size and its item list, with the
// 'ppat' background pattern the whole dialog is erased with.
class CDialogView : public CItemListView {
public:
    ~CDialogView() override;
    virtual int16_t GetDialogID() { return dialogID_; }
    virtual void SetDialogID(int16_t id) { dialogID_ = id; }
    virtual int16_t GetBackPatternID() { return backPatternID_; }
    virtual void SetBackPatternID(int16_t id) { backPatternID_ = id; }

    // Whether the plug-in's resources hold the 'DLOG' of the dialog id.
    bool HasDialogResource();
    // Reads the template (missing: -7053, corrupt: -7400), takes its size, turns itself off for
    // clicks (its enabled children take them) and builds its item list. A dialog already being
    // built further up (a pop-up of itself among its items), or a build past kMaxNesting or
    // kMaxViews, fails with -7400.
    void Open() override;
    // With a port, loads the background pattern once.
    void SetPort(GrafPtr port) override;
    PixPatHandle GetBackPixPat() override;

private:
    int16_t dialogID_ = 1;
    int16_t backPatternID_ = 1000;
    PixPatHandle backPattern_ = nullptr;
};

// Reads a resource of the plug-in's resource file whole; false when it is missing.
bool ReadPlugInResource(uint32_t type, int16_t id, std::vector<uint8_t>* bytes);
