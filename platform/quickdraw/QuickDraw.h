#pragma once

// The part of QuickDraw that the RTAS library's views draw with, over cairo image surfaces.
//
// A port is a pixel surface with port bounds (whose top-left is the local origin), a clip region,
// RGB fore and back colours, a pen (size, mode, position) and a back pattern. Rectangles cover
// columns left .. right - 1 and rows top .. bottom - 1; one with bottom <= top or right <= left is
// empty. The pen hangs below and to the right of its position: a line from (h, v1) to (h, v2)
// with a 1 x 1 pen paints column h, rows v1 .. v2.
//
// One current port per process, as on the Mac: the host makes the ports and the plug-in draws in
// them, so this is a shared library. Main thread only; nothing here locks.

#include "MacCore.h"  /* Handle */
#include "MacTypes.h" /* Point, Rect */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QD_EXPORT __attribute__((visibility("default")))

// Components are 16 bits; the surface keeps the high 8 bits of each.
typedef struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
} RGBColor;

// An 8 x 8 one-bit pattern: a set bit paints the fore colour, a clear bit the back colour.
typedef struct Pattern {
    uint8_t pat[8];
} Pattern;

typedef struct OpaqueGrafPtr* CGrafPtr;
typedef CGrafPtr GrafPtr;
typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueRgnHandle* RgnHandle;
typedef struct OpaquePixPatHandle* PixPatHandle;

// Transfer modes (pen and text). They are kept in the port; everything paints as patCopy.
enum {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
};

// Ports and coordinates.
QD_EXPORT void GetPort(GrafPtr* port);
QD_EXPORT void SetPort(GrafPtr port);
QD_EXPORT Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
// Moves the current port's local coordinates so that its bounds' top-left is (h, v); the
// pixels and the clip region stay where they are on the surface.
QD_EXPORT void SetOrigin(int16_t h, int16_t v);
QD_EXPORT void LocalToGlobal(Point* point);
QD_EXPORT void GlobalToLocal(Point* point);
QD_EXPORT WindowRef GetWindowFromPort(CGrafPtr port);
QD_EXPORT CGrafPtr GetWindowPort(WindowRef window);
// A port's pixels described for copying: the first byte of its surface, the bytes from one row
// to the next and the port's bounds. Valid until the port is resized or disposed.
typedef struct BitMap {
    void* baseAddr;
    int32_t rowBytes;
    Rect bounds;
} BitMap;
// Null for a null port.
QD_EXPORT const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
// Records rect (local coordinates of the window's port) in the window's update list.
QD_EXPORT void InvalWindowRect(WindowRef window, const Rect* rect);

// Sets the current port to port and answers the previous one in old (either may be null).
QD_EXPORT void QDSwapPort(CGrafPtr port, CGrafPtr* old);

// Quartz drawing in a port. Here a Quartz context is a cairo context (the only handle that
// crosses the libraries) over the port's surface, in Quartz's own orientation: origin at the
// port's bottom-left, y growing upwards (the matrix is (1, 0, 0, -1, 0, height)). Begin answers
// 0 and a new context; end destroys it and clears the caller's reference; -50 for a null port or
// reference.
typedef struct _cairo* CGContextRef;
QD_EXPORT int32_t QDBeginCGContext(CGrafPtr port, CGContextRef* context);
QD_EXPORT int32_t QDEndCGContext(CGrafPtr port, CGContextRef* context);
// Puts the context's origin back at the port's bottom-left (its matrix as QDBeginCGContext made
// it); 0, or -50 for a null argument.
QD_EXPORT int32_t SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port);

// Clip of the current port (local coordinates).
QD_EXPORT void GetClip(RgnHandle region);
QD_EXPORT void SetClip(RgnHandle region);
QD_EXPORT void ClipRect(const Rect* rect);

// Pen and colours of the current port.
QD_EXPORT void PenNormal(void);
QD_EXPORT void PenSize(int16_t width, int16_t height);
QD_EXPORT void PenMode(int16_t mode);
QD_EXPORT void TextMode(int16_t mode);
QD_EXPORT void MoveTo(int16_t h, int16_t v);
QD_EXPORT void LineTo(int16_t h, int16_t v);
QD_EXPORT void Move(int16_t dh, int16_t dv);
QD_EXPORT void Line(int16_t dh, int16_t dv);
QD_EXPORT void GetPen(Point* position);
QD_EXPORT void RGBForeColor(const RGBColor* color);
QD_EXPORT void RGBBackColor(const RGBColor* color);
QD_EXPORT void GetForeColor(RGBColor* color);
QD_EXPORT void GetBackColor(RGBColor* color);

// Shapes. Paint fills with the fore colour, Erase with the back pattern, Frame draws the inside
// border with the pen size.
QD_EXPORT void PaintRect(const Rect* rect);
QD_EXPORT void EraseRect(const Rect* rect);
QD_EXPORT void FrameRect(const Rect* rect);
QD_EXPORT void PaintOval(const Rect* rect);
QD_EXPORT void EraseOval(const Rect* rect);
QD_EXPORT void FrameOval(const Rect* rect);

// Pixel patterns. A 'ppat' here is a tile in our own encoding (PixPatTile.h); a malformed one
// gives null. GetPixPat reads the 'ppat' resource of the current resource file.
QD_EXPORT PixPatHandle GetPixPat(int16_t resourceId);
QD_EXPORT PixPatHandle NewPixPat(void);
QD_EXPORT void DisposePixPat(PixPatHandle pattern);
QD_EXPORT void CopyPixPat(PixPatHandle source, PixPatHandle destination);
QD_EXPORT PixPatHandle NewPixPatFromTile(const void* bytes, int32_t size);
// Erasing paints the back pixel pattern, tiled from the surface's top-left. BackPixPat copies
// the pattern into the port (the caller may dispose its own at once); BackPat replaces it by a
// one-bit pattern, painted in the fore and back colours of the moment of erasing.
QD_EXPORT void BackPixPat(PixPatHandle pattern);
QD_EXPORT void BackPat(const Pattern* pattern);
QD_EXPORT void GetPortBackPixPat(CGrafPtr port, PixPatHandle destination);
QD_EXPORT Pattern* GetQDGlobalsWhite(Pattern* white);

// Rectangles.
QD_EXPORT void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
QD_EXPORT void OffsetRect(Rect* rect, int16_t dh, int16_t dv);
QD_EXPORT void InsetRect(Rect* rect, int16_t dh, int16_t dv);
// Both answer whether the result is non-empty; an empty result is all zeros.
QD_EXPORT uint8_t SectRect(const Rect* a, const Rect* b, Rect* result);
QD_EXPORT void UnionRect(const Rect* a, const Rect* b, Rect* result);
QD_EXPORT uint8_t EqualRect(const Rect* a, const Rect* b);
QD_EXPORT uint8_t EmptyRect(const Rect* rect);
QD_EXPORT uint8_t PtInRect(Point point, const Rect* rect);

// Regions.
QD_EXPORT RgnHandle NewRgn(void);
QD_EXPORT void DisposeRgn(RgnHandle region);
QD_EXPORT void RectRgn(RgnHandle region, const Rect* rect);
QD_EXPORT void SetEmptyRgn(RgnHandle region);
QD_EXPORT void CopyRgn(RgnHandle source, RgnHandle destination);
QD_EXPORT void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result);
QD_EXPORT void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result);
QD_EXPORT void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result);
QD_EXPORT void OffsetRgn(RgnHandle region, int16_t dh, int16_t dv);
// Shrinks (positive) or grows (negative) the region by dh columns on each side and dv rows.
QD_EXPORT void InsetRgn(RgnHandle region, int16_t dh, int16_t dv);
QD_EXPORT Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
QD_EXPORT uint8_t EmptyRgn(RgnHandle region);
QD_EXPORT uint8_t RectInRgn(const Rect* rect, RgnHandle region);
// The region as rectangles in band order: top to bottom, then left to right.
QD_EXPORT int32_t CountRegionRects(RgnHandle region);
QD_EXPORT uint8_t GetRegionRect(RgnHandle region, int32_t index, Rect* rect);

// Text of the current port: family (3 and every other family draw in the desktop's sans-serif
// face, 4 in its monospace face), size in pixels, face (bold 1, italic 2). DrawText draws at the
// pen (the baseline's left end) in the fore colour and moves the pen past the text.
enum { normal = 0, bold = 1, italic = 2 };
typedef struct FontInfo {
    int16_t ascent;
    int16_t descent;
    int16_t widMax;
    int16_t leading;
} FontInfo;
QD_EXPORT void TextFont(int16_t family);
QD_EXPORT void TextSize(int16_t size);
QD_EXPORT void TextFace(int16_t face);
QD_EXPORT void DrawText(const void* text, int16_t first, int16_t count);
QD_EXPORT int16_t TextWidth(const void* text, int16_t first, int16_t count);
QD_EXPORT void GetFontInfo(FontInfo* info);

// TextEdit: one style, one edit record over a destination rectangle of the port that was current
// at TENew, text wrapped at its width and at line breaks ('\r' or '\n'), shown inside the view
// rectangle. Offsets count bytes: 0 .. teLength. TEKey types a character over the selection;
// 8 (backspace) deletes the selection or the byte before the caret, 28 and 29 (left, right)
// move the caret. TEClick puts the caret at the boundary nearest a point (local coordinates),
// or with extend (Shift) stretches the selection from its anchor to it. TEIdle blinks the caret
// of an active record every kTECaretTicks ticks. TEPaste replaces the selection with the scrap's
// 'TEXT'. Justification: teFlushDefault (left), teCenter, teFlushRight, teFlushLeft.
enum { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };
enum { kTECaretTicks = 30, kTEMaxLength = 32767 };
typedef struct TERec {
    Rect destRect;
    Rect viewRect;
    int16_t lineHeight;
    int16_t fontAscent;
    int16_t selStart;
    int16_t selEnd;
    int16_t anchor;      // the end a Shift-click keeps
    int16_t active;
    int16_t just;
    int16_t teLength;
    Handle hText;
    int16_t txFont;
    int16_t txFace;
    int16_t txSize;
    int16_t caretState;  // 1 while the caret shows
    uint32_t caretTime;  // tick of the last blink
    GrafPtr inPort;
} TERec;
typedef TERec* TEPtr;
typedef TEPtr* TEHandle;
QD_EXPORT TEHandle TENew(const Rect* destRect, const Rect* viewRect);
QD_EXPORT void TEDispose(TEHandle te);
QD_EXPORT void TESetText(const void* text, int32_t length, TEHandle te);
// The record's own text handle (teLength bytes); it stays the record's.
QD_EXPORT Handle TEGetText(TEHandle te);
QD_EXPORT void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle te);
QD_EXPORT void TEKey(char key, TEHandle te);
QD_EXPORT void TEClick(Point where, Boolean extend, TEHandle te);
QD_EXPORT void TEIdle(TEHandle te);
QD_EXPORT void TEActivate(TEHandle te);
QD_EXPORT void TEDeactivate(TEHandle te);
QD_EXPORT void TEDelete(TEHandle te);
QD_EXPORT void TEInsert(const void* text, int32_t length, TEHandle te);
QD_EXPORT void TEPaste(TEHandle te);
QD_EXPORT void TESetAlignment(int16_t just, TEHandle te);
// Draws the record's text, its selection (while active) and its caret, clipped to the view rect.
QD_EXPORT void TEUpdate(const Rect* rect, TEHandle te);
// Erases box and draws text in it, wrapped as in a record, with the justification.
QD_EXPORT void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just);
// The top-left of the caret at an offset (its line's top), and the offset nearest a point.
QD_EXPORT Point TEGetPoint(int16_t offset, TEHandle te);
QD_EXPORT int16_t TEGetOffset(Point where, TEHandle te);

// The scrap: one item per type, emptied by ZeroScrap. PutScrap adds a copy (0, or -108 when out
// of memory); GetScrap sizes dest (when not null) to the item and copies it in, answering its
// length, or noTypeErr (-102) when there is none. offset is set to 0.
enum { noTypeErr = -102 };
QD_EXPORT int32_t ZeroScrap(void);
QD_EXPORT int32_t PutScrap(int32_t length, uint32_t type, const void* source);
QD_EXPORT int32_t GetScrap(Handle dest, uint32_t type, int32_t* offset);

// Icons and pictures. An 'ICON' is 32 x 32 one-bit (128 bytes, rows of 4 bytes, most significant
// bit leftmost): PlotIcon paints its set bits in the fore colour, scaled to rect. A 'PICT' here
// holds a PNG image (the Mac picture format is not decoded): DrawPicture scales it into rect.
// A null, short or undecodable handle draws nothing.
typedef Handle PicHandle;
QD_EXPORT void PlotIcon(const Rect* rect, Handle icon);
QD_EXPORT void DrawPicture(PicHandle picture, const Rect* rect);

// Control Manager: buttons, check boxes and radio buttons drawn simply (a framed box with the
// centred title; a box crossed when on; a circle with a dot when on) in the current port.
typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
enum { pushButProc = 0, checkBoxProc = 1, radioButProc = 2 };
enum { kControlButtonPart = 10, kControlCheckBoxPart = 11 };
QD_EXPORT ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title, Boolean visible,
                                int16_t value, int16_t minimum, int16_t maximum, int16_t procID, int32_t refCon);
// From a 'CNTL' resource of the current resource file: rect, value, visible (byte), a pad
// byte, maximum, minimum, procID, refCon and the title; null when missing or short.
QD_EXPORT ControlRef GetNewControl(int16_t resourceId, WindowRef window);
// DisposeControl belongs to the Carbon stand-in (platform/carbon), which owns the Control
// Manager's names and hands these controls to QDDisposeControl.
QD_EXPORT void QDDisposeControl(ControlRef control);
QD_EXPORT void ShowControl(ControlRef control);
QD_EXPORT void HideControl(ControlRef control);
QD_EXPORT void Draw1Control(ControlRef control);
QD_EXPORT void MoveControl(ControlRef control, int16_t h, int16_t v);
QD_EXPORT Rect* GetControlBounds(ControlRef control, Rect* bounds);
QD_EXPORT int16_t GetControlValue(ControlRef control);
QD_EXPORT void SetControlValue(ControlRef control, int16_t value);
QD_EXPORT int32_t GetControlReference(ControlRef control);
QD_EXPORT uint8_t IsControlVisible(ControlRef control);
// Follows the mouse while the button is down; the part (10 button, 11 check box or radio
// button) when it is released inside the control, else 0. A button or check box flips no value:
// its owner does.
QD_EXPORT int16_t TrackControl(ControlRef control, Point start, void* action);

#ifdef __cplusplus
}
#endif
