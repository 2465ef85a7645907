#pragma once

// Offscreen ports for hosts and tests: a port with its own window over a white surface, its
// pixels, the window's update list and a PNG of it.

#include "QuickDraw.h"

#ifdef __cplusplus
extern "C" {
#endif

// A port of width x height pixels with bounds {0, 0, height, width}, a wide-open clip, black
// fore and white back colours, a 1 x 1 pen at (0, 0) and a white back pattern. Null when a side
// is not positive.
QD_EXPORT CGrafPtr QDNewOffscreenPort(int16_t width, int16_t height);
// Disposes the port and its window; the current port becomes null when it was this one.
QD_EXPORT void QDDisposeOffscreenPort(CGrafPtr port);
// Gives the port a surface of width x height: the pixels that both share stay, new ones are
// white; bounds become {top, left, top + height, left + width}. False when a side is not positive.
QD_EXPORT uint8_t QDResizeOffscreenPort(CGrafPtr port, int16_t width, int16_t height);
// The port's surface, for a windowing layer that shows it (the port keeps its reference).
QD_EXPORT struct _cairo_surface* QDPortSurface(CGrafPtr port);
// Where the surface's top-left lies in global coordinates (0, 0 at first).
QD_EXPORT void QDSetPortGlobalOrigin(CGrafPtr port, int16_t h, int16_t v);
// 0xRRGGBB of the pixel at column x, row y of the surface (not local coordinates); 0 outside.
QD_EXPORT uint32_t QDPortPixel(CGrafPtr port, int16_t x, int16_t y);
// Writes the surface as a PNG; 0 on success.
QD_EXPORT int32_t QDWritePortPng(CGrafPtr port, const char* path);

// The window's update list: InvalWindowRect appends each rect, in surface coordinates.
QD_EXPORT int32_t QDCountInvalRects(WindowRef window);
QD_EXPORT uint8_t QDGetInvalRect(WindowRef window, int32_t index, Rect* rect);
QD_EXPORT void QDClearInvalRects(WindowRef window);

#ifdef __cplusplus
}
#endif
