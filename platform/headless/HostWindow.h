#pragma once

#include "Event.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace objc {
class Object;
}

namespace headless {

// The window of the host on the headless back-end: where it lies on the screen, the pointer
// (kept apart from the locations events carry: it is what a view reads outside the event
// stream), the first responder and the key-view moves asked of it. Main thread only.
class HostWindow {
public:
    explicit HostWindow(Point screenOrigin = Point());
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    Point screenOrigin() const { return screenOrigin_; }
    // A windowing layer moves the window when it learns where it lies now.
    void setScreenOrigin(Point onScreen) { screenOrigin_ = onScreen; }
    Point convertScreenToBase(Point onScreen) const;

    void setPointerOnScreen(Point onScreen) { pointer_ = onScreen; }
    Point pointerOnScreen() const { return pointer_; }
    // The pointer in window coordinates.
    Point mouseLocationOutsideOfEventStream() const { return convertScreenToBase(pointer_); }

    // responder (not retained) becomes the first responder when it answers "becomeFirstResponder"
    // with true; null makes the window itself first responder. A view leaving the window stops
    // being first responder.
    bool makeFirstResponder(objc::Object* responder);
    objc::Object* firstResponder() const { return firstResponder_; }
    void resignIfFirstResponder(const objc::Object* responder);

    // Keyboard focus handed on to the host's next or previous key view: logged as "next" or
    // "previous".
    void selectNextKeyView() { keyViewMoves_.push_back("next"); }
    void selectPreviousKeyView() { keyViewMoves_.push_back("previous"); }
    const std::vector<std::string>& keyViewMoves() const { return keyViewMoves_; }
    // The moves asked for since the last call, and the log starts over.
    std::vector<std::string> takeKeyViewMoves() { return std::exchange(keyViewMoves_, {}); }

private:
    Point screenOrigin_;
    Point pointer_;
    objc::Object* firstResponder_ = nullptr;
    std::vector<std::string> keyViewMoves_;
};

} // namespace headless
} // namespace platform
