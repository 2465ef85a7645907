#pragma once

#include "CCursorType.h"
#include "CPoint.h"
#include "CRect.h"

#include <cstdint>

// The frame's side of the platform: the native view it draws in and the input state it reads
// outside the event stream. Each build links exactly one source file that defines these
// functions (CFrameNoNativeView.cpp where there is no windowing layer; a native layer brings its
// own in its place), so the portable frame never changes with the platform. GUI thread only.
namespace GUI {

class CFrame;

// A native view for frame inside the frame's system window, size in the window's coordinates;
// owned by the frame until destroyNSView. Null when none can be made: the frame then skips
// every request below.
void* createNSView(CFrame* frame, const CRect& size);
void destroyNSView(void* view);
// The frame calls the rest only while it has a native view. Rectangles and points are in the
// view's coordinates, y downwards.
void invalidNSViewRect(void* view, const CRect& rect);
// Moves the pixels of rect by distance and asks for the strips it uncovered to be redrawn.
void nsViewScrollRect(void* view, const CRect& rect, const CPoint& distance);
void resizeNSView(void* view, const CRect& size);
void getSizeOfNSView(void* view, CRect* size);
// The mouse position now, outside the event stream; false when unknown.
bool nsViewGetCurrentMouseLocation(void* view, CPoint& where);
void nsViewSetMouseCursor(CCursorType type);
// Where the platform lets a plug-in move its view: true when done or read. A layer that does
// not answers false and leaves x and y as they are.
bool nativeViewSetPosition(void* view, long x, long y);
bool nativeViewGetPosition(void* view, long& x, long& y);

// The time base and the input state the frame reads.
class FrameInputSource {
public:
    virtual ~FrameInputSource() = default;
    // Ticks of 1/60 s from a fixed moment, wrapping at 2^32.
    virtual std::uint32_t tickCount() = 0;
    // The mouse button held now: 0 none, 1 primary, 2 secondary, 3 middle, 4 and 5 the extra ones.
    virtual std::uint32_t buttonState() = 0;
    // The modifier keys held now: 0x100 command, 0x200 shift, 0x800 option, 0x1000 control.
    virtual std::uint32_t keyModifiers() = 0;
};

// The build's own source, defined beside the native functions.
FrameInputSource& platformFrameInput();
// What every frame reads: source when one is installed (a test, or a layer that learns the input
// state from its events), otherwise the build's own. Null goes back to the build's own. The
// source is not owned and must outlive its installation.
void setFrameInputSource(FrameInputSource* source);
FrameInputSource& frameInputSource();

} // namespace GUI
