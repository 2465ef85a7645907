#pragma once
// The alert layer behind bn::messageBox on Linux.
//
// Until the GUI toolkit's X11 layer brings a modal alert window, the default writes the
// title and the text to standard error and returns at once: a host scanning plug-ins is
// never blocked by an alert nobody can see. Tests and tools install a handler of their own.

#include <functional>
#include <string>

namespace platform {

// Receives one alert: its title and its text.
using AlertHandler = std::function<void(const std::string& title, const std::string& text)>;

// Any thread (the loader thread too). Shows one alert through the installed handler, or
// through the default when none is installed. The handler runs on the calling thread,
// outside the layer's lock, so it may itself show alerts or swap the handler.
void showAlert(const std::string& title, const std::string& text);

// Any thread. Installs `handler` (an empty one restores the default) and returns the one
// it replaces, so that a caller can put it back.
AlertHandler setAlertHandler(AlertHandler handler);

}  // namespace platform
