/*
 * Keeps the host view's subviews, one reference each, logs each arrival and departure by class
 * name, and records the events subviews pass on.
 */
#include "HostView.h"

#include "HeadlessView.h"

#include "ClassRegistry.h"

#include <algorithm>

namespace platform {
namespace headless {

HostView::HostView(HostWindow& window, Point originInWindow) : window_(window), origin_(originInWindow) {}

HostView::~HostView()
{
    // removeFromSuperview lets go of the host's reference and takes the view off this list; the
    // loop relies on the list shrinking each time.
    while (!subviews_.empty())
        removeFromSuperview(subviews_.back());
}

void HostView::addSubview(objc::Object* view)
{
    view->retain();
    subviews_.push_back(view);
    subviewLog_.push_back("added " + view->getClass()->name());
}

void HostView::removeSubview(objc::Object* view)
{
    const auto found = std::find(subviews_.begin(), subviews_.end(), view);
    // A view not held here is ignored, so a second removal neither logs nor releases again.
    if (found == subviews_.end())
        return;
    subviews_.erase(found);
    subviewLog_.push_back("removed " + view->getClass()->name());
    view->release();
}

void HostView::receiveFromSubview(const std::string& selector, const Event& event)
{
    passedOn_.push_back(PassedEvent{selector, event});
}

} // namespace headless
} // namespace platform
