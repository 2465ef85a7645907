/*
 * Drives the tooltip states from the frame's mouse reports with one timer; each step sets the fire
 * time before starting the timer, and the timer's own steps run in notify. hoverView_ is the view
 * with a tooltip under the mouse.
 */
#include "CTooltipSupport.h"

#include "CFrame.h"
#include "CGUITimer.h"
#include "NativeTooltip.h"

namespace GUI {

CTooltipSupport::CTooltipSupport(CFrame* frame, int delay)
    : timer_(new CGUITimer(this, delay)), frame_(frame), delay_(delay)
{
    // Remembered so the frame outlives the support; the destructor forgets it.
    if (frame_) {
        frame_->setMouseObserver(this);
        frame_->remember();
    }
}

CTooltipSupport::~CTooltipSupport()
{
    timer_->forget();
    if (frame_) {
        nsViewRemoveTooltip(frame_, true);
        // Left alone when another observer has taken the frame since.
        if (frame_->getMouseObserver() == this)
            frame_->setMouseObserver(nullptr);
        frame_->forget();
    }
}

void CTooltipSupport::onMouseEntered(CView* view, CFrame*)
{
    long size = 0;
    // A view with no tooltip, or an empty one, changes neither the state nor the view kept.
    if (!view || !view->getAttributeSize(kCViewTooltipAttribute, size) || size <= 0)
        return;
    hoverView_ = view;
    if (state_ == kHidden) {
        state_ = kShowing;
        timer_->setFireTime(delay_);
        timer_->start();
    } else if (state_ == kHiding) {
        state_ = kShowing;
        // Entering another tooltip view while one fades shows the new tooltip after 50 ms instead
        // of the full delay.
        timer_->setFireTime(50);
        timer_->start();
    }
}

void CTooltipSupport::onMouseMoved(CFrame*, const CPoint& where)
{
    if (hoverView_ && state_ != kJustShown) {
        // The box is centred on the previous reported position, not on where the mouse came to
        // rest. A single step of 3 pixels, say from h 10 to 13, leaves it, while steps of 1 pixel
        // never do.
        const CRect box(lastPosition_.h - 2, lastPosition_.v - 2, lastPosition_.h + 2, lastPosition_.v + 2);
        if (!box.pointInside(where)) {
            if (state_ == kVisible) {
                state_ = kHiding;
                timer_->setFireTime(200);
                timer_->start();
            } else if (state_ == kHidden) {
                // The timer restarts only when stop answers true, so a running count begins again.
                if (timer_->stop())
                    timer_->start();
            }
        }
    }
    lastPosition_ = where;
}

void CTooltipSupport::hideTooltip()
{
    if (state_ != kHidden)
        hide();
}

void CTooltipSupport::hide()
{
    state_ = kHidden;
    if (frameHasNativeView())
        nsViewRemoveTooltip(frame_, false);
}

void CTooltipSupport::resetTimer()
{
    timer_->stop();
    timer_->setFireTime(delay_);
}

bool CTooltipSupport::frameHasNativeView() const
{
    return frame_ && frame_->getNativeView();
}

} // namespace GUI
