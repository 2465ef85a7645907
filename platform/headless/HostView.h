#pragma once

#include "Event.h"
#include "HostWindow.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace objc {
class Object;
}

namespace headless {

// The parent handle a host gives a plug-in on the headless back-end: a view of the host's at an
// origin inside a window. It holds its subviews (one reference each), logs them as they come and
// go, and is the next responder of its subviews: the events they pass on are logged here.
//
// It must outlive the frames made in it; destroying it first lets go of the subviews it still
// holds. Main thread only.
class HostView {
public:
    HostView(HostWindow& window, Point originInWindow);
    ~HostView();
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    HostWindow& window() const { return window_; }
    Point originInWindow() const { return origin_; }

    const std::vector<objc::Object*>& subviews() const { return subviews_; }
    // "added <class name>" and "removed <class name>", in order.
    const std::vector<std::string>& subviewLog() const { return subviewLog_; }

    struct PassedEvent {
        std::string selector;
        Event event;
    };
    // Events a subview passed on to its next responder, in order.
    const std::vector<PassedEvent>& passedOn() const { return passedOn_; }
    // The events passed on since the last call, and the log starts over (a windowing layer
    // that forwards them keeps the log from growing).
    std::vector<PassedEvent> takePassedOn() { return std::exchange(passedOn_, {}); }

    // Called by the view layer (HeadlessView.h), not by hosts.
    void addSubview(objc::Object* view);
    void removeSubview(objc::Object* view);
    void receiveFromSubview(const std::string& selector, const Event& event);

private:
    HostWindow& window_;
    Point origin_;
    std::vector<objc::Object*> subviews_;
    std::vector<std::string> subviewLog_;
    std::vector<PassedEvent> passedOn_;
};

} // namespace headless
} // namespace platform
