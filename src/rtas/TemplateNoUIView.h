#pragma once
// The instrument's view in the library's view tree: a custom view of the type "NoUIView", which
// the group registers when it initialises. It stands in for the editor: once the process has
// given it the custom UI, drawing requests of the tree reach the custom UI's Draw and events its
// Redraw; before that it draws and handles nothing of its own. Main thread.

#include "CCustomView.h"

class ITemplateCustomUI;

class CTemplateNoUIView : public CCustomView {
public:
    CTemplateNoUIView() = default;
    ~CTemplateNoUIView() override = default;

    void DrawContent(const Rect* rect) override;
    void HandleEvent(const EventRecord* event) override;
    // The custom UI to forward to (not owned; null for none).
    virtual void SetCustomUI(ITemplateCustomUI* customUI) { customUI_ = customUI; }

    ITemplateCustomUI* GetCustomUI() const { return customUI_; }

private:
    ITemplateCustomUI* customUI_ = nullptr;
};

// The view creator registered under "NoUIView": a new CTemplateNoUIView the caller owns.
CCustomView* createNoUIView();
