#include "DialogItem.h"

namespace {

int16_t ReadBig16(const uint8_t* p)
{
    return int16_t(uint16_t((p[0] << 8) | p[1]));
}

void WriteBig16(uint8_t* p, int16_t value)
{
    p[0] = uint8_t(uint16_t(value) >> 8);
    p[1] = uint8_t(value);
}

} // namespace

Rect GetDialogItemRect(const SDialogItem& item)
{
    return {ReadBig16(item.rect), ReadBig16(item.rect + 2), ReadBig16(item.rect + 4), ReadBig16(item.rect + 6)};
}

void SetDialogItemRect(SDialogItem& item, const Rect& rect)
{
    WriteBig16(item.rect, rect.top);
    WriteBig16(item.rect + 2, rect.left);
    WriteBig16(item.rect + 4, rect.bottom);
    WriteBig16(item.rect + 6, rect.right);
}
