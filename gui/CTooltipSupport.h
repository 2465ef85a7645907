#pragma once

#include "CBaseObject.h"
#include "CPoint.h"
#include "IMouseObserver.h"

namespace GUI {

class CGUITimer;

// Shows the tooltip of the view under the mouse (its 'cvtt' attribute, UTF-8) once the mouse
// has rested there for the delay, and fades it when the mouse moves on, leaves or presses. It is
// its frame's mouse observer and runs one CGUITimer through these states:
//
//   hidden (0)     enter a view with a tooltip         -> showing, timer d (50 ms after hiding)
//   showing (3)    timer                               -> just shown (text shown), timer 100 ms
//   just shown (4) timer                               -> visible, timer stopped
//   visible (1)    move outside the 4 x 4 box          -> hiding, timer 200 ms
//   visible, just shown, hiding: exit the view         -> hiding, timer 200 ms
//   hiding (2)     timer                               -> hidden, the window fades
//   showing        exit the view                       -> hidden, timer stopped
//   any but hidden: press                              -> hidden, the window fades
//
// The view under the mouse is not remembered: the frame reports its exit before it is removed.
// The frame is remembered for the support's lifetime. Without a native view the states run but
// nothing shows. onMouseExited, onMouseDown, showTooltip and notify are the build's own
// (CTooltipSupportNative.cpp); the rest is here. GUI thread only.
class CTooltipSupport : public CBaseObject, public IMouseObserver {
public:
    enum State { kHidden = 0, kVisible = 1, kHiding = 2, kShowing = 3, kJustShown = 4 };

    // delay in milliseconds. Becomes frame's mouse observer.
    CTooltipSupport(CFrame* frame, int delay = 1000);
    // Removes any tooltip window at once and detaches from the frame.
    ~CTooltipSupport() override;
    CTooltipSupport(const CTooltipSupport&) = delete;
    CTooltipSupport& operator=(const CTooltipSupport&) = delete;

    // Answers kMessageNotified for the timer's message only.
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    void onMouseEntered(CView* view, CFrame* frame) override;
    void onMouseExited(CView* view, CFrame* frame) override;
    void onMouseMoved(CFrame* frame, const CPoint& where) override;
    void onMouseDown(CFrame* frame, const CPoint& where) override;

    void showTooltip();
    void hideTooltip();

    int getState() const { return state_; }
    CView* getHoverView() const { return hoverView_; }
    const CGUITimer* getTimer() const { return timer_; }

protected:
    // State hidden, and the frame's window (if any) starts to fade.
    void hide();
    // Stops the timer and sets it back to the delay.
    void resetTimer();
    bool frameHasNativeView() const;

    CGUITimer* timer_;
    CFrame* frame_;                // remembered
    CView* hoverView_ = nullptr;   // not remembered
    int delay_;
    int state_ = kHidden;
    CPoint lastPosition_;
};

} // namespace GUI
