/*
 * Converts screen points to window coordinates by subtracting the window's screen origin, and
 * changes the first responder only when the candidate agrees.
 */
#include "HostWindow.h"

#include "Message.h"

namespace platform {
namespace headless {

HostWindow::HostWindow(Point screenOrigin) : screenOrigin_(screenOrigin), pointer_(screenOrigin) {}

Point HostWindow::convertScreenToBase(Point onScreen) const
{
    // Origin (100, 50) and screen point (130, 70) give (30, 20).
    return Point{onScreen.x - screenOrigin_.x, onScreen.y - screenOrigin_.y};
}

bool HostWindow::makeFirstResponder(objc::Object* responder)
{
    // A non-null responder must both implement "becomeFirstResponder" and answer true, else the
    // old first responder stays; null skips the check.
    if (responder && !(objc::respondsToSelector(responder, "becomeFirstResponder") &&
                       objc::send<bool()>(responder, "becomeFirstResponder")))
        return false;
    firstResponder_ = responder;
    return true;
}

void HostWindow::resignIfFirstResponder(const objc::Object* responder)
{
    if (responder && responder == firstResponder_)
        firstResponder_ = nullptr;
}

} // namespace headless
} // namespace platform
