/*
 * Reads the items of an incoming Carbon drag from its pasteboard and hands them out as
 * NUL-terminated copies. The constructor fetches the pasteboard and item count. getType inspects
 * an item's flavors without reading data. first and next walk the items with cursor_, and convert
 * the first flavor of a known type in each. Each copy lives in data_ only until the next call or
 * destruction.
 */
#include "MacDragContainer.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace GUI {

namespace {

// Packs four characters with the first in the top byte, so fcc("abcd") is 0x61626364; the array
// reference accepts only a four-character literal.
constexpr OSType fcc(const char (&s)[5])
{
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

long typeOfFlavor(OSType flavor)
{
    // "utf8" counts as Unicode text like "utxt", but only "utxt" is later decoded from UTF-16;
    // "utf8" bytes pass through unchanged.
    if (flavor == fcc("utxt") || flavor == fcc("utf8"))
        return CDragContainer::kUnicodeText;
    if (flavor == fcc("furl"))
        return CDragContainer::kFile;
    if (flavor == fcc("TEXT") || flavor == fcc("XML "))
        return CDragContainer::kText;
    return CDragContainer::kUnknown;
}

std::vector<uint8_t> flavorBytes(PasteboardRef pasteboard, PasteboardItemID item, OSType flavor)
{
    UInt32 size = 0;
    // The first call passes no buffer and serves to learn the size; a failing status yields an
    // empty vector, which becomes an empty item.
    if (PasteboardCopyItemFlavorBytes(pasteboard, item, flavor, nullptr, 0, &size) != 0)
        return {};
    std::vector<uint8_t> bytes(size);
    PasteboardCopyItemFlavorBytes(pasteboard, item, flavor, bytes.data(), size, &size);
    return bytes;
}

// UTF-16 (the machine's order) to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const std::vector<uint8_t>& bytes)
{
    std::string out;
    // An odd trailing byte is dropped; memcpy reads each unit without assuming 2-byte alignment.
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        uint16_t u;
        std::memcpy(&u, &bytes[i * 2], 2);
        return u;
    };
    for (std::size_t i = 0; i < units; ++i) {
        uint32_t c = unit(i);
        // A high surrogate followed by a low one joins into one code point, and ++i consumes the
        // low unit. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
        // as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a "file://" URL, percent escapes decoded; empty for anything else.
std::string pathOfFileUrl(const std::string& url)
{
    std::string rest;
    if (url.compare(0, 16, "file://localhost") == 0)
        rest = url.substr(16);
    else if (url.compare(0, 7, "file://") == 0)
        rest = url.substr(7);
    else
        return {};
    if (rest.empty() || rest[0] != '/')
        return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Only '%' plus two hex digits is decoded, so "/tmp/a%20b" becomes "/tmp/a b"; a stray '%'
        // or "%zz" is kept literally.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path += char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

char* copyText(const std::string& text)
{
    char* data = static_cast<char*>(std::malloc(text.size() + 1));
    if (data) {
        std::memcpy(data, text.data(), text.size());
        data[text.size()] = 0;
    }
    return data;
}

} // namespace

MacDragContainer::MacDragContainer(DragRef drag) : drag_(drag)
{
    UInt32 count = 0;
    // On any failure pasteboard_ is null and count_ stays 0, so next returns no items.
    if (drag_ && GetDragPasteboard(drag_, &pasteboard_) == 0 && PasteboardGetItemCount(pasteboard_, &count) == 0)
        count_ = long(count);
    else
        pasteboard_ = nullptr;
}

MacDragContainer::~MacDragContainer()
{
    std::free(data_);
}

long MacDragContainer::getType(long index) const
{
    if (!drag_)
        return kError;
    PasteboardItemID item = 0;
    UInt32 flavors = 0;
    // Pasteboard items count from 1 while index counts from 0. The result is the first flavor, in
    // the item's own order, that typeOfFlavor knows.
    if (!pasteboard_ || PasteboardGetItemIdentifier(pasteboard_, UInt32(index + 1), &item) != 0 ||
        PasteboardGetItemFlavorCount(pasteboard_, item, &flavors) != 0 || flavors == 0)
        return kUnknown;
    for (UInt32 i = 0; i < flavors; ++i) {
        OSType flavor = 0;
        PasteboardGetItemFlavorType(pasteboard_, item, i, &flavor);
        const long type = typeOfFlavor(flavor);
        if (type != kUnknown)
            return type;
    }
    return kUnknown;
}

void* MacDragContainer::first(long& size, long& type)
{
    cursor_ = 0;
    return next(size, type);
}

void* MacDragContainer::next(long& size, long& type)
{
    std::free(data_);
    data_ = nullptr;
    size = 0;
    type = kUnknown;
    // cursor_ is the 1-based pasteboard index of the item being read; first resets it to 0 so this
    // lands on item 1.
    ++cursor_;
    PasteboardItemID item = 0;
    UInt32 flavors = 0;
    if (!pasteboard_ || PasteboardGetItemIdentifier(pasteboard_, UInt32(cursor_), &item) != 0 ||
        PasteboardGetItemFlavorCount(pasteboard_, item, &flavors) != 0)
        return nullptr;
    for (UInt32 i = 0; i < flavors; ++i) {
        OSType flavor = 0;
        PasteboardGetItemFlavorType(pasteboard_, item, i, &flavor);
        const long flavorType = typeOfFlavor(flavor);
        if (flavorType == kUnknown)
            continue;
        const std::vector<uint8_t> bytes = flavorBytes(pasteboard_, item, flavor);
        std::string text;
        if (flavor == fcc("utxt")) {
            text = utf16ToUtf8(bytes);
        } else if (flavor == fcc("furl")) {
            text = pathOfFileUrl(std::string(bytes.begin(), bytes.end()));
            if (text.size() >= 1024)
                text.resize(1023);
        } else {
            text.assign(bytes.begin(), bytes.end());
        }
        data_ = copyText(text);
        if (!data_)
            return nullptr;
        size = long(text.size());
        type = flavorType;
        return data_;
    }
    // An item with no known flavor gives null with size 0 and kUnknown, yet the cursor has
    // advanced, so another next call moves on.
    return nullptr;
}

} // namespace GUI
