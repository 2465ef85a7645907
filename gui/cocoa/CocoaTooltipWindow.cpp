/*
 * Shows a view's tooltip in a floating window kept per frame. nsViewSetTooltip finds or creates
 * the frame's CocoaTooltipWindow, stored as a frame attribute. set() sizes the window to its text
 * and places it under the view in screen coordinates. nsViewRemoveTooltip either forgets the
 * object at once or calls hide(), whose timer lowers the alpha on each notify until the last step
 * forgets it. The destructor then stops the timer, drops the attribute and deletes the window. A
 * set() during a fade cancels the fade and reuses the window.
 */
#include "CocoaTooltipWindow.h"

#include "NativeTooltip.h"

#include "CFrame.h"
#include "CGUITimer.h"
#include "CView.h"

#include "HeadlessView.h"
#include "HostView.h"
#include "TooltipWindow.h"

namespace GUI {

namespace {

using platform::headless::TooltipWindow;

// The window level the status-window level key stands for.
constexpr int statusWindowLevel = 25;
constexpr double shownAlpha = 0.95;
// From 0.95 in steps of 0.05, a fade takes 19 timer ticks, about 190 ms at 10 ms each.
constexpr double fadeStep = 0.05;
constexpr int fadeIntervalMs = 10;

// The attribute counts only when its stored size is exactly a pointer's; a missing attribute or
// any other size yields null.
CocoaTooltipWindow* tooltipWindowOf(CFrame* frame)
{
    CocoaTooltipWindow* window = nullptr;
    long size = 0;
    if (!frame || !frame->getAttribute(kTooltipWindowAttribute, sizeof(window), &window, size) ||
        size != long(sizeof(window)))
        return nullptr;
    return window;
}

// A frame is its own frame; any other view reports the frame it sits in.
CFrame* frameOf(CView* view)
{
    if (!view)
        return nullptr;
    if (view->isTypeOf("CFrame"))
        return static_cast<CFrame*>(view);
    return view->getFrame();
}

// A point in the frame's coordinates on the screen (y down), through the frame's native view and
// the host's view and window. Without a native view the frame's coordinates stand.
platform::headless::Point frameToScreen(CFrame* frame, const CPoint& inFrame)
{
    platform::headless::Point p{double(inFrame.h), double(inFrame.v)};
    auto* view = static_cast<platform::objc::Object*>(frame->getNativeView());
    if (!view)
        return p;
    const platform::headless::Rect viewFrame = platform::headless::viewFrame(view);
    p.x += viewFrame.x;
    p.y += viewFrame.y;
    if (platform::headless::HostView* host = platform::headless::superview(view)) {
        p.x += host->originInWindow().x + host->window().screenOrigin().x;
        p.y += host->originInWindow().y + host->window().screenOrigin().y;
    }
    return p;
}

} // namespace

CocoaTooltipWindow::CocoaTooltipWindow() = default;

CocoaTooltipWindow::~CocoaTooltipWindow()
{
    if (fadeTimer_)
        fadeTimer_->forget();
    if (frame_)
        frame_->removeAttribute(kTooltipWindowAttribute);
    if (window_) {
        window_->orderOut();
        delete window_;
    }
}

void CocoaTooltipWindow::set(CView* view, const char* text)
{
    // The timer is forgotten and cleared so a later hide() can start a fresh fade.
    if (fadeTimer_) {
        fadeTimer_->forget();
        fadeTimer_ = nullptr;
    }
    frame_ = frameOf(view);
    // The native window is created once and reused by later calls, keeping its level and
    // background colour.
    if (!window_) {
        window_ = new TooltipWindow();
        window_->setLevel(statusWindowLevel);
        window_->setBackgroundColor(1.0, 0.96, 0.76, 1.0);
    }
    window_->setText(text ? text : "");
    const double w = window_->fittingWidth();
    const double h = window_->fittingHeight();

    const CRect& size = view->getViewSize();
    // The anchor is the view's bottom-left corner in frame coordinates.
    CPoint anchor(size.left, size.bottom);
    view->localToFrame(anchor);
    const platform::headless::Point onScreen = frame_ ? frameToScreen(frame_, anchor)
                                                      : platform::headless::Point{double(anchor.h), double(anchor.v)};
    // Screen y grows downwards here: the window's top lies 4 pixels below the view's bottom.
    window_->setFrame({onScreen.x + (double(size.width()) - w) * 0.5, onScreen.y + 4, w, h});
    // The subject rectangle is the view on screen, reaching up from the bottom anchor by the
    // view's height.
    window_->setSubjectFrame(
        {onScreen.x, onScreen.y - double(size.height()), double(size.width()), double(size.height())});
    window_->setAlphaValue(shownAlpha);
    window_->orderFront();
}

void CocoaTooltipWindow::hide()
{
    if (fadeTimer_)
        return;
    // The timer sends its messages to this object's notify.
    fadeTimer_ = new CGUITimer(this, fadeIntervalMs);
    fadeTimer_->start();
}

CMessageResult CocoaTooltipWindow::notify(CBaseObject*, const char* message)
{
    if (message != CGUITimer::kMsgTimer)
        return kMessageUnknown;
    // Without a window, alpha counts down from 0, so the object is forgotten on the first tick.
    const double alpha = (window_ ? window_->alphaValue() : 0) - fadeStep;
    // Rounded to the step, so that 19 steps from 0.95 reach 0 exactly.
    if (alpha <= fadeStep * 0.5)
        forget();
    else
        window_->setAlphaValue(alpha);
    return kMessageNotified;
}

void nsViewSetTooltip(CView* view, const char* text)
{
    CFrame* frame = frameOf(view);
    if (!frame)
        return;
    CocoaTooltipWindow* window = tooltipWindowOf(frame);
    // A new object's only reference is the frame's attribute, which the destructor removes again.
    if (!window) {
        window = new CocoaTooltipWindow();
        frame->setAttribute(kTooltipWindowAttribute, sizeof(window), &window);
    }
    window->set(view, text);
}

void nsViewRemoveTooltip(CView* view, bool immediately)
{
    CocoaTooltipWindow* window = tooltipWindowOf(frameOf(view));
    if (!window)
        return;
    if (immediately)
        window->forget();
    else
        window->hide();
}

} // namespace GUI
