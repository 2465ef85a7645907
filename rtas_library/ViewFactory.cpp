/*
 * Turns a dialog item's description text into a view by parsing it and calling the creator the
 * parser resolves. AddStaticTextView builds such an item from a plain string and falls back to a
 * static text view whenever CreateViewFromItem reports failure through its ok flag. Views stay in
 * a unique_ptr until they are handed over, so a throw or a refusal deletes the half-built view.
 */
#include "ViewFactory.h"

#include "CDescriptionParser.h"
#include "CStaticTextView.h"
#include "DAEError.h"
#include "DialogItem.h"

#include <algorithm>
#include <cstring>
#include <memory>

CCustomView* CreateViewFromItem(const SDialogItem* item, bool* ok)
{
    *ok = false;
    if (!item)
        return nullptr;
    auto parser = std::make_unique<CDescriptionParser>();
    if (!parser->Parse(reinterpret_cast<const char*>(item->data), item->dataLength))
        return nullptr;
    ViewCreator creator = parser->GetCreator();
    ThrowIfNull(reinterpret_cast<const void*>(creator));
    std::unique_ptr<CCustomView> view(creator());
    ThrowIfNull(view.get());
    view->SetEnabled((item->type & kDisabledDialogItem) == 0);
    view->SetRect(GetDialogItemRect(*item));
    view->InitFromItem(item);
    // Only the description step is guarded; errors thrown by the steps above reach the caller.
    try {
        view->InitFromDescription(*parser);
    } catch (const CDAEError&) {
        return nullptr;
    }
    *ok = true;
    return view.release();
}

CCustomView* AddStaticTextView(CPlugInView* parent, const char* text, int16_t left, int16_t top, int16_t width,
                               int16_t height, bool enabled)
{
    ThrowIfNull(parent);
    auto item = std::make_unique<SDialogItem>();
    std::memset(item.get(), 0, sizeof *item);
    SetDialogItemRect(*item, {top, left, int16_t(top + height), int16_t(left + width)});
    item->type = uint8_t(enabled ? kStaticTextDialogItem : kStaticTextDialogItem | kDisabledDialogItem);
    // Capped at 255 bytes because dataLength is one byte; for example, a 300-character text keeps
    // its first 255.
    const size_t length = text ? std::min<size_t>(std::strlen(text), 255) : 0;
    for (size_t i = 0; i < length; ++i)
        item->data[i] = uint8_t(text[i] == '`' ? '"' : text[i]);
    item->dataLength = uint8_t(length);

    bool ok = false;
    std::unique_ptr<CCustomView> view(CreateViewFromItem(item.get(), &ok));
    if (!ok) {
        view = std::make_unique<CStaticTextView>();
        view->InitFromItem(item.get());
    }
    // Released before AddSubView because the parent takes ownership of the view.
    CCustomView* added = view.release();
    parent->AddSubView(added, true);
    added->AttachedToParent();
    return added;
}

void SetViewSize(CPlugInView* view, int16_t width, int16_t height)
{
    if (view)
        view->SetRect({0, 0, height, width});
}
