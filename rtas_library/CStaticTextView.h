#pragma once

#include "CCustomView.h"

#include <string>

// A view holding a dialog item's text. It takes the text, rect and enabled flag from the item
// record; drawing and editing the text belong to the static text views built on it.
class CStaticTextView : public CCustomView {
public:
    void InitFromItem(const SDialogItem* item) override;

    const std::string& GetText() const { return text_; }

protected:
    std::string text_;
};
