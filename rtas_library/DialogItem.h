#pragma once

#include "QuickDraw.h"

#include <cstdint>

// One item of a dialog item list ('DITL') in the resource's byte layout, 16-bit values
// big-endian: reserved 4 bytes, the display rect (top, left, bottom, right), the type, the data
// length and the data (padded to an even length). AddStaticTextView builds one the same way.
struct SDialogItem {
    uint8_t reserved[4];
    uint8_t rect[8];
    uint8_t type;
    uint8_t dataLength;
    uint8_t data[256];
};
static_assert(sizeof(SDialogItem) == 270, "the item's bytes, with room for 255 data bytes and the pad");

// Item types after masking with 0x7C; bit 0x80 marks a disabled item.
enum : uint8_t {
    kUserDialogItem = 0,
    kControlDialogItem = 4,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kDisabledDialogItem = 0x80
};

Rect GetDialogItemRect(const SDialogItem& item);
void SetDialogItemRect(SDialogItem& item, const Rect& rect);
