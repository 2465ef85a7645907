/*
 * Runs a repeating timer through the host program's main timer services when it exports both
 * addMainTimer and removeMainTimer, otherwise through a runloop::Timer on the current thread's
 * loop. handle_ and hostTimer_ record which path start took, so stop releases the timer the same
 * way.
 */
#include "MainLoopTimer.h"

#include "ProcessServices.h"
#include "RunLoop.h"

#include <cmath>

namespace runloop = platform::runloop;

namespace {

struct LocalTimer {
    MainLoopTimer::Callback callback;
    void* context;
    runloop::Timer* timer;
};

void fireLocal(runloop::Timer*, void* context)
{
    auto* local = static_cast<LocalTimer*>(context);
    local->callback(local->context);
}

} // namespace

bool MainLoopTimer::start(double firstDelaySeconds, double intervalSeconds, Callback callback, void* context)
{
    stop();
    const RdxProcessServices* host = platform::services::hostServices();
    // Both services are required, because stop later calls removeMainTimer on any handle that
    // addMainTimer returned.
    if (RDX_HOST_SERVICE(host, addMainTimer) && RDX_HOST_SERVICE(host, removeMainTimer)) {
        handle_ = host->addMainTimer(firstDelaySeconds, intervalSeconds, callback, context);
        hostTimer_ = true;
        return handle_ != nullptr;
    }
    // The LocalTimer is owned by handle_ and is deleted only in stop, after its timer is
    // invalidated.
    auto* local = new LocalTimer{callback, context, nullptr};
    // The first delay becomes whole nanoseconds, rounded: 0.25 s gives 250000000.
    const auto delay = runloop::Nanoseconds(std::llround(firstDelaySeconds * double(runloop::nanosecondsPerSecond)));
    local->timer = runloop::Timer::create(runloop::clock().now() + delay, intervalSeconds, fireLocal, local);
    runloop::RunLoop::current().addTimer(local->timer);
    handle_ = local;
    hostTimer_ = false;
    return true;
}

void MainLoopTimer::stop()
{
    if (handle_ == nullptr)
        return;
    if (hostTimer_) {
        platform::services::hostServices()->removeMainTimer(handle_);
    } else {
        auto* local = static_cast<LocalTimer*>(handle_);
        local->timer->invalidate();
        local->timer->release();
        delete local;
    }
    handle_ = nullptr;
}
