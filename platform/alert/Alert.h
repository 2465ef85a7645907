#pragma once
// The alert layer behind bn::messageBox on Linux.
//
// An alert goes to the first of these that takes it:
// 1. a handler installed with setAlertHandler (tests and tools);
// 2. the host program's alert, when this copy of the layer lives in a bundle whose host is one of
//    ours and exports an alert in its table of process services (ProcessServices.h): rdx-render
//    and the hosts of tools/ write the bundle's alerts to standard error as they write their own;
// 3. the alert window installed with setAlertWindow (the plug-in's bundles install the X11 one):
//    shown modally, one at a time, in the order the alerts came;
// 4. standard error, also when the window cannot be shown (no display): a host scanning plug-ins
//    or a headless render is never blocked by an alert nobody can see.
//
// A thread whose alerts someone else may have to end (the loader thread, which the plug-in's
// close waits for) shows them inside an AlertStopScope; AlertStop::dismiss then closes them.

#include <atomic>
#include <functional>
#include <string>

namespace platform {

// Receives one alert: its title and its text.
using AlertHandler = std::function<void(const std::string& title, const std::string& text)>;

// Any thread (the loader thread too), never the audio thread. Shows one alert as the layer's
// comment says and returns once it is dealt with: for a window, once it was dismissed. A handler
// runs on the calling thread, outside the layer's locks, so it may itself show alerts or swap the
// handler; handlers are not serialised.
void showAlert(const std::string& title, const std::string& text);

// Any thread. Installs `handler` (an empty one restores the default) and returns the one it
// replaces, so that a caller can put it back.
AlertHandler setAlertHandler(AlertHandler handler);

// Shows one alert modally on the calling thread and returns once it has been dismissed: by the
// user, or as soon as dismissed() answers true (it is asked at least every 100 ms, also on other
// threads than the calling one). False when it could not be shown at all (no display, or
// dismissed before it showed); nothing is left on screen then.
using AlertWindow = bool (*)(const std::string& title, const std::string& text, const std::function<bool()>& dismissed);

// Any thread. The window for alerts that no handler and no host takes; null for none.
void setAlertWindow(AlertWindow window);

// Any thread. Writes "title: text" and a line end to standard error in one write, as the layer
// does for an alert it cannot show.
void writeAlertToStandardError(const std::string& title, const std::string& text);

// Ends the alerts of the threads that show them inside an AlertStopScope of it, from any other
// thread: the one on screen closes, the ones waiting their turn and later ones return at once,
// their title and text written to standard error so that nothing is lost.
class AlertStop {
public:
    // Any thread. Lasts until reset().
    void dismiss();
    void reset() { dismissed_.store(false, std::memory_order_release); }
    bool dismissed() const { return dismissed_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> dismissed_{false};
};

// While it lives, the calling thread's alerts follow stop (the innermost scope holds). Neither
// copied nor moved: it belongs to the thread that made it.
class AlertStopScope {
public:
    explicit AlertStopScope(AlertStop& stop);
    ~AlertStopScope();
    AlertStopScope(const AlertStopScope&) = delete;
    AlertStopScope& operator=(const AlertStopScope&) = delete;

private:
    AlertStop* previous_;
};

}  // namespace platform
