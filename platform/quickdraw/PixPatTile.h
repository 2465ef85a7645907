#pragma once

// Our encoding of a 'ppat' resource: a small colour tile.
//   bytes 0..3   'P' 'P' 'T' '1'
//   bytes 4..5   width in pixels, big-endian, 1..64
//   bytes 6..7   height in pixels, big-endian, 1..64
//   then         width x height pixels, row by row, 3 bytes each (red, green, blue)

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kPixPatTileHeaderSize = 8, kPixPatTileMaxSide = 64 };

// Writes the tile of rgb (0xRRGGBB, row by row) into out; answers the byte count, or 0 when
// the sides are out of range or capacity is too small.
__attribute__((visibility("default"))) int32_t EncodePixPatTile(int16_t width, int16_t height,
    const uint32_t* rgb, uint8_t* out, int32_t capacity);

#ifdef __cplusplus
}
#endif
