#include "CStaticTextView.h"

#include "DialogItem.h"

void CStaticTextView::InitFromItem(const SDialogItem* item)
{
    if (!item)
        return;
    text_.assign(reinterpret_cast<const char*>(item->data), item->dataLength);
    SetRect(GetDialogItemRect(*item));
    SetEnabled((item->type & kDisabledDialogItem) == 0);
}
