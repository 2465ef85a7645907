#pragma once

#include "QuickDraw.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    kIconDialogItem = 32,
    kPictureDialogItem = 64,
    kDisabledDialogItem = 0x80
};
// The low two bits of a control item.
enum : uint8_t { kButtonControlItem = 0, kCheckBoxControlItem = 1, kRadioButtonControlItem = 2, kResourceControlItem = 3 };

Rect GetDialogItemRect(const SDialogItem& item);
void SetDialogItemRect(SDialogItem& item, const Rect& rect);

// A dialog template ('DLOG'), big-endian: the window rect (top, left, bottom, right), the
// window definition (16 bits), visible (byte), a pad byte, close box (byte), a pad byte, the
// reference constant (32 bits), the item list id (16 bits) and the title (length-prefixed).
struct SDialogTemplate {
    Rect bounds;
    int16_t procID;
    bool visible;
    bool goAway;
    int32_t refCon;
    int16_t itemListID;
    std::string title;
};

// The readers take a resource's bytes and its size and read nothing outside them. A 'DITL'
// whose count or item lengths pass its size, or a 'DLOG' shorter than its fields and title, is
// corrupt: -7400, and nothing is given out. 0 otherwise.
int32_t ReadDialogTemplate(const uint8_t* bytes, size_t size, SDialogTemplate* dialog);
int32_t ReadDialogItemList(const uint8_t* bytes, size_t size, std::vector<SDialogItem>* items);
// The resources' bytes for a template or an item list (what tests and tools build).
std::vector<uint8_t> WriteDialogTemplate(const SDialogTemplate& dialog);
std::vector<uint8_t> WriteDialogItemList(const std::vector<SDialogItem>& items);
// An item of a type with its rect and data (at most 255 bytes).
SDialogItem MakeDialogItem(uint8_t type, const Rect& rect, const void* data, size_t length);
