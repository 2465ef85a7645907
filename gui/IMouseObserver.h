#pragma once

#include "CPoint.h"

namespace GUI {

class CFrame;
class CView;

// Told by a frame what the mouse does over it (the tooltip support is one): the deepest view
// under the mouse changing (always the exit of the old view before the entry of the new one),
// every move before the frame routes it, and every press. Points are in frame coordinates.
// Neither side owns the other. GUI thread only.
class IMouseObserver {
public:
    virtual ~IMouseObserver() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    // Also when the view is about to be removed from the frame or the frame goes away.
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    virtual void onMouseMoved(CFrame* frame, const CPoint& where) = 0;
    virtual void onMouseDown(CFrame* frame, const CPoint& where) = 0;
};

} // namespace GUI
