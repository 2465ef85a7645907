// Pixel patterns and the port's back pattern.

#include "MacCore.h"
#include "PixPatTile.h"
#include "PortState.h"

#include <cstddef>

extern "C" {

PixPatHandle NewPixPat(void)
{
    // The caller frees the result with DisposePixPat.
    return new OpaquePixPatHandle;
}

void DisposePixPat(PixPatHandle pattern)
{
    delete pattern;
}

void CopyPixPat(PixPatHandle source, PixPatHandle destination)
{
    // Copies the whole record. A copy onto itself is skipped.
    if (source && destination && source != destination)
        *destination = *source;
}

PixPatHandle GetPixPat(int16_t resourceId)
{
    // Builds the four-character resource type 'ppat' in big-endian order.
    const ResType ppat = (ResType('p') << 24) | (ResType('p') << 16) | (ResType('a') << 8) | ResType('t');
    Handle resource = Get1Resource(ppat, resourceId);
    if (!resource || !*resource)
        return nullptr;
    // Decodes into a new pattern, so the resource can be released at once.
    PixPatHandle pattern = NewPixPatFromTile(*resource, GetHandleSize(resource));
    ReleaseResource(resource);
    return pattern;
}

PixPatHandle NewPixPatFromTile(const void* bytes, int32_t size)
{
    // Reads the format described in PixPatTile.h. It rejects a wrong tag, a side outside 1..64, or
    // a size that is not exact: a 2×3 tile must be 8 + 18 = 26 bytes.
    if (!bytes || size < kPixPatTileHeaderSize)
        return nullptr;
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (b[0] != 'P' || b[1] != 'P' || b[2] != 'T' || b[3] != '1')
        return nullptr;
    const int width = (b[4] << 8) | b[5];
    const int height = (b[6] << 8) | b[7];
    if (width < 1 || height < 1 || width > kPixPatTileMaxSide || height > kPixPatTileMaxSide)
        return nullptr;
    if (size != kPixPatTileHeaderSize + width * height * 3)
        return nullptr;
    auto* pattern = new OpaquePixPatHandle;
    pattern->isBits = false;
    pattern->width = width;
    pattern->height = height;
    pattern->rgb.resize(size_t(width) * height);
    const uint8_t* p = b + kPixPatTileHeaderSize;
    for (auto& pixel : pattern->rgb) {
        // Packs each pixel as 0xRRGGBB, the same layout patternSource copies into the tile.
        pixel = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        p += 3;
    }
    return pattern;
}

// Writes the same layout that NewPixPatFromTile reads, so the two round-trip.
int32_t EncodePixPatTile(int16_t width, int16_t height, const uint32_t* rgb, uint8_t* out, int32_t capacity)
{
    if (!rgb || !out || width < 1 || height < 1 || width > kPixPatTileMaxSide || height > kPixPatTileMaxSide)
        return 0;
    const int32_t size = kPixPatTileHeaderSize + width * height * 3;
    if (capacity < size)
        return 0;
    out[0] = 'P';
    out[1] = 'P';
    out[2] = 'T';
    out[3] = '1';
    out[4] = uint8_t(width >> 8);
    out[5] = uint8_t(width);
    out[6] = uint8_t(height >> 8);
    out[7] = uint8_t(height);
    uint8_t* p = out + kPixPatTileHeaderSize;
    for (int i = 0; i < width * height; ++i) {
        *p++ = uint8_t(rgb[i] >> 16);
        *p++ = uint8_t(rgb[i] >> 8);
        *p++ = uint8_t(rgb[i]);
    }
    return size;
}

void BackPixPat(PixPatHandle pattern)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port && pattern)
        port->backPattern = *pattern;
}

void BackPat(const Pattern* pattern)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || !pattern)
        return;
    // Starting from a default value drops any colour tile stored earlier by BackPixPat.
    port->backPattern = OpaquePixPatHandle{};
    port->backPattern.bits = *pattern;
}

void GetPortBackPixPat(CGrafPtr port, PixPatHandle destination)
{
    if (port && destination)
        *destination = port->backPattern;
}

Pattern* GetQDGlobalsWhite(Pattern* white)
{
    // A zero pattern has no bits set, so isPlain paints it with the back colour.
    if (white)
        *white = Pattern{};
    return white;
}

} // extern "C"
