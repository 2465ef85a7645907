#include "Alert.h"

#include <cstdio>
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

// One write call per alert, so that alerts from several threads do not interleave.
void writeToStandardError(const std::string& title, const std::string& text) {
    const std::string line = title + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void showAlert(const std::string& title, const std::string& text) {
    AlertHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = installedHandler();
    }
    if (handler)
        handler(title, text);
    else
        writeToStandardError(title, text);
}

AlertHandler setAlertHandler(AlertHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    return std::exchange(installedHandler(), std::move(handler));
}

}  // namespace platform
