#pragma once
// The instrument's view in the library's view tree: a custom view of the type "NoUIView", which
// the group registers when it initialises. It stands in for the editor; until the editor is
// attached it draws and handles nothing of its own. Main thread.

#include "CCustomView.h"

class CTemplateNoUIView : public CCustomView {
public:
    CTemplateNoUIView() = default;
    ~CTemplateNoUIView() override = default;
};

// The view creator registered under "NoUIView": a new CTemplateNoUIView the caller owns.
CCustomView* createNoUIView();
