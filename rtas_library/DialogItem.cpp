/*
 * Converts dialog template and item list resources between their big-endian byte layout and the
 * structs of DialogItem.h. The readers check each offset against the given size before copying,
 * and they fill the caller's output only after the whole resource has parsed, so a failure leaves
 * that output as it was. The writers lay out the same bytes, with zero pad bytes, so a written
 * resource reads back to the same fields.
 */
#include "DialogItem.h"

#include "DAEError.h"

#include <algorithm>
#include <cstring>

namespace {

// The first byte is the high one: 0x01 0x02 gives 258, and 0xFF 0xFE gives -2.
int16_t ReadBig16(const uint8_t* p)
{
    return int16_t(uint16_t((p[0] << 8) | p[1]));
}

// This is the inverse of ReadBig16, writing the high byte first.
void WriteBig16(uint8_t* p, int16_t value)
{
    p[0] = uint8_t(uint16_t(value) >> 8);
    p[1] = uint8_t(value);
}

} // namespace

// The four fields are read in the resource's order (top, left, bottom, right), two bytes each.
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

namespace {

// The bytes 00 00 01 00 give 256.
int32_t ReadBig32(const uint8_t* p)
{
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

constexpr size_t templateFixedSize = 20;   // up to the title's length byte
constexpr size_t itemHeaderSize = 14;      // reserved, rect, type, length

} // namespace

int32_t ReadDialogTemplate(const uint8_t* bytes, size_t size, SDialogTemplate* dialog)
{
    // All 20 fixed bytes must be present; only the title's length byte may be absent.
    if (bytes == nullptr || size < templateFixedSize)
        return DAEErr::CheckFailed;
    SDialogTemplate read;
    read.bounds = {ReadBig16(bytes), ReadBig16(bytes + 2), ReadBig16(bytes + 4), ReadBig16(bytes + 6)};
    read.procID = ReadBig16(bytes + 8);
    // The bytes at offsets 11 and 13 are pad bytes and are not read.
    read.visible = bytes[10] != 0;
    read.goAway = bytes[12] != 0;
    read.refCon = ReadBig32(bytes + 14);
    read.itemListID = ReadBig16(bytes + 18);
    // A template without its title byte is accepted as untitled; a title past the end is not.
    if (size > templateFixedSize) {
        // With size 25 and a length byte of 4, the template needs 20 + 1 + 4 = 25 bytes and is
        // accepted; a length byte of 5 is rejected.
        const size_t length = bytes[templateFixedSize];
        if (templateFixedSize + 1 + length > size)
            return DAEErr::CheckFailed;
        read.title.assign(reinterpret_cast<const char*>(bytes + templateFixedSize + 1), length);
    }
    *dialog = std::move(read);
    return 0;
}

int32_t ReadDialogItemList(const uint8_t* bytes, size_t size, std::vector<SDialogItem>* items)
{
    if (bytes == nullptr || size < 2)
        return DAEErr::CheckFailed;
    // The count word holds the number of items minus one.
    const int32_t count = int32_t(ReadBig16(bytes)) + 1;
    // A count word of -1 (0xFFFF) gives zero items, and words from -32768 to -2 give negative
    // counts, which are rejected.
    if (count < 0)
        return DAEErr::CheckFailed;
    std::vector<SDialogItem> read;
    size_t at = 2;
    for (int32_t k = 0; k < count; ++k) {
        // at never passes size (see the clamped advance below), so size - at cannot wrap around.
        if (size - at < itemHeaderSize)
            return DAEErr::CheckFailed;
        SDialogItem item{};
        std::memcpy(item.reserved, bytes + at, 4);
        std::memcpy(item.rect, bytes + at + 4, 8);
        item.type = bytes[at + 12];
        item.dataLength = bytes[at + 13];
        at += itemHeaderSize;
        // Data is padded to an even length: 5 bytes take 6, and 4 take 4.
        const size_t padded = (size_t(item.dataLength) + 1) & ~size_t(1);
        // The last item's pad byte may be missing; its data may not.
        if (size - at < item.dataLength)
            return DAEErr::CheckFailed;
        // dataLength is at most 255, which always fits item.data.
        std::memcpy(item.data, bytes + at, item.dataLength);
        // The advance is clamped so that at stays within size when the last pad byte is missing.
        at += std::min(padded, size - at);
        read.push_back(item);
    }
    *items = std::move(read);
    return 0;
}

std::vector<uint8_t> WriteDialogTemplate(const SDialogTemplate& dialog)
{
    // The title is cut at 255 bytes, the most its length byte can hold; the zero fill leaves the
    // pad bytes at 11 and 13 as 0.
    std::vector<uint8_t> bytes(templateFixedSize + 1 + std::min<size_t>(dialog.title.size(), 255), 0);
    WriteBig16(&bytes[0], dialog.bounds.top);
    WriteBig16(&bytes[2], dialog.bounds.left);
    WriteBig16(&bytes[4], dialog.bounds.bottom);
    WriteBig16(&bytes[6], dialog.bounds.right);
    WriteBig16(&bytes[8], dialog.procID);
    bytes[10] = dialog.visible ? 1 : 0;
    bytes[12] = dialog.goAway ? 1 : 0;
    // refCon is written as two halves, high first, which ReadBig32 joins back into the same value.
    WriteBig16(&bytes[14], int16_t(uint32_t(dialog.refCon) >> 16));
    WriteBig16(&bytes[16], int16_t(dialog.refCon));
    WriteBig16(&bytes[18], dialog.itemListID);
    // The length byte comes from the buffer size, so it is the title's length after the cut.
    bytes[templateFixedSize] = uint8_t(bytes.size() - templateFixedSize - 1);
    std::memcpy(&bytes[templateFixedSize + 1], dialog.title.data(), bytes[templateFixedSize]);
    return bytes;
}

std::vector<uint8_t> WriteDialogItemList(const std::vector<SDialogItem>& items)
{
    std::vector<uint8_t> bytes(2, 0);
    // An empty list writes -1, which ReadDialogItemList reads back as zero items.
    WriteBig16(&bytes[0], int16_t(int32_t(items.size()) - 1));
    for (const SDialogItem& item : items) {
        const size_t at = bytes.size();
        const size_t padded = (size_t(item.dataLength) + 1) & ~size_t(1);
        // resize zero-fills, so the pad byte after odd-length data is 0.
        bytes.resize(at + itemHeaderSize + padded, 0);
        std::memcpy(&bytes[at], item.reserved, 4);
        std::memcpy(&bytes[at + 4], item.rect, 8);
        bytes[at + 12] = item.type;
        bytes[at + 13] = item.dataLength;
        std::memcpy(&bytes[at + itemHeaderSize], item.data, item.dataLength);
    }
    return bytes;
}

SDialogItem MakeDialogItem(uint8_t type, const Rect& rect, const void* data, size_t length)
{
    SDialogItem item{};
    SetDialogItemRect(item, rect);
    item.type = type;
    // Data longer than 255 bytes is cut; when the length is 0, data is not read and may be null.
    item.dataLength = uint8_t(std::min<size_t>(length, 255));
    if (item.dataLength > 0)
        std::memcpy(item.data, data, item.dataLength);
    return item;
}
