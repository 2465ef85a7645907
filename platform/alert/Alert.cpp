#include "Alert.h"

#include "ProcessServices.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}

AlertHandler& installedHandler() {
    static AlertHandler handler;
    return handler;
}

std::atomic<AlertWindow>& installedWindow() {
    static std::atomic<AlertWindow> window{nullptr};
    return window;
}

// The alerts that want the window, in the order they came: the first is the one shown. Each
// entry is the address of a waiting call's own marker.
struct WindowQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<const void*> waiting;
};

WindowQueue& windowQueue() {
    static WindowQueue queue;
    return queue;
}

thread_local AlertStop* currentStop = nullptr;

// The window's turn for one alert: waits behind the alerts that came before, then shows it.
// False when it was not shown (dismissed before its turn, or no display).
bool showInWindow(AlertWindow window, const std::string& title, const std::string& text) {
    const AlertStop* stop = currentStop;
    const auto dismissed = [stop] { return stop != nullptr && stop->dismissed(); };
    WindowQueue& queue = windowQueue();
    const char marker = 0;
    {
        std::unique_lock<std::mutex> lock(queue.mutex);
        queue.waiting.push_back(&marker);
        queue.changed.wait(lock, [&] { return queue.waiting.front() == &marker || dismissed(); });
        if (queue.waiting.front() != &marker) {
            queue.waiting.erase(std::find(queue.waiting.begin(), queue.waiting.end(), &marker));
            queue.changed.notify_all();
            return false;
        }
    }
    bool shown = false;
    if (!dismissed()) {
        try {
            shown = window(title, text, dismissed);
        } catch (...) {
            shown = false;
        }
    }
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.waiting.pop_front();
    queue.changed.notify_all();
    return shown;
}

}  // namespace

void showAlert(const std::string& title, const std::string& text) {
    AlertHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = installedHandler();
    }
    if (handler) {
        handler(title, text);
        return;
    }
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, showAlert)) {
        host->showAlert(title.c_str(), text.c_str());
        return;
    }
    const AlertWindow window = installedWindow().load(std::memory_order_acquire);
    if (window != nullptr && showInWindow(window, title, text))
        return;
    writeAlertToStandardError(title, text);
}

// One write call per alert, so that alerts from several threads do not interleave.
void writeAlertToStandardError(const std::string& title, const std::string& text) {
    const std::string line = title + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

AlertHandler setAlertHandler(AlertHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    return std::exchange(installedHandler(), std::move(handler));
}

void setAlertWindow(AlertWindow window) {
    installedWindow().store(window, std::memory_order_release);
}

void AlertStop::dismiss() {
    dismissed_.store(true, std::memory_order_release);
    // Under the queue's lock, so that a call about to wait sees the flag or gets the wake-up.
    WindowQueue& queue = windowQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.changed.notify_all();
}

AlertStopScope::AlertStopScope(AlertStop& stop) : previous_(currentStop) {
    currentStop = &stop;
}

AlertStopScope::~AlertStopScope() {
    currentStop = previous_;
}

}  // namespace platform
