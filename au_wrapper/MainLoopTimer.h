#pragma once

// A repeating timer on the main thread's run loop: the host program's loop when it exports the
// process services (platform/services), else the loop of the thread that starts it. Whoever
// pumps that loop fires it. Main thread: started, fired and stopped there.
class MainLoopTimer {
public:
    using Callback = void (*)(void* context);

    MainLoopTimer() = default;
    ~MainLoopTimer() { stop(); }
    MainLoopTimer(const MainLoopTimer&) = delete;
    MainLoopTimer& operator=(const MainLoopTimer&) = delete;

    // First fire after firstDelaySeconds, then every intervalSeconds. False when the loop took
    // no timer. A running timer is stopped first.
    bool start(double firstDelaySeconds, double intervalSeconds, Callback callback, void* context);
    void stop();
    bool isRunning() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;  // the host's timer handle or a local runloop::Timer
    bool hostTimer_ = false;
};
