#include "CTooltipSupport.h"

#include "CFrame.h"
#include "CGUITimer.h"
#include "NativeTooltip.h"

#include <memory>

// The tooltip support's steps that show and hide the native tooltip window (NativeTooltip.h).
// A platform layer with tooltips of its own (help tags) brings this file's four operations in
// their place.
namespace GUI {

void CTooltipSupport::onMouseExited(CView*, CFrame*)
{
    if (!hoverView_)
        return;
    switch (state_) {
    case kHidden:
        resetTimer();
        break;
    case kShowing:
        state_ = kHidden;
        if (frameHasNativeView())
            nsViewRemoveTooltip(frame_, false);
        resetTimer();
        break;
    default:   // visible, hiding, just shown
        state_ = kHiding;
        timer_->setFireTime(200);
        timer_->start();
        break;
    }
    hoverView_ = nullptr;
}

void CTooltipSupport::onMouseDown(CFrame*, const CPoint&)
{
    if (state_ == kHidden)
        return;
    resetTimer();
    hide();
}

CMessageResult CTooltipSupport::notify(CBaseObject*, const char* message)
{
    if (message != CGUITimer::kMsgTimer)
        return kMessageUnknown;
    switch (state_) {
    case kJustShown:
        // The 100 ms after showing ignore small moves; from now on any move out of the box hides.
        state_ = kVisible;
        resetTimer();
        break;
    case kShowing:
        showTooltip();
        timer_->setFireTime(100);
        break;
    case kHiding:
        hide();
        resetTimer();
        break;
    default:
        break;
    }
    return kMessageNotified;
}

void CTooltipSupport::showTooltip()
{
    if (!hoverView_)
        return;
    long size = 0;
    if (!hoverView_->getAttributeSize(kCViewTooltipAttribute, size) || size < 0)
        return;
    // One more zero byte than the attribute: its own terminator is optional.
    std::unique_ptr<char[]> text(new char[std::size_t(size) + 1]());
    long read = 0;
    if (!hoverView_->getAttribute(kCViewTooltipAttribute, size, text.get(), read))
        return;
    state_ = kJustShown;
    if (frameHasNativeView())
        nsViewSetTooltip(hoverView_, text.get());
}

} // namespace GUI
