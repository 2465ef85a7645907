#pragma once

#include "CBaseObject.h"

namespace platform {
namespace runloop {
class Timer;
}
} // namespace platform

namespace GUI {

// The toolkit's one timer: a repeating timer on the GUI thread's run loop that calls
// target->notify(this, kMsgTimer) every fireTime milliseconds, the first call one interval after
// start. The target is not remembered: its owner keeps it alive and stops (or forgets) the timer
// before it goes. The interval is fireTime × 0.001 s worked out in single precision and widened
// (200 ms runs at 0.2000000030 s), as the timers were always computed.
//
// GUI thread only: the run loop is the starting thread's, pumped by the editor's idle.
class CGUITimer : public CBaseObject {
public:
    static const char* const kMsgTimer;   // "timer fired"; compare the pointer, not the text

    CGUITimer(CBaseObject* target, int fireTime);
    ~CGUITimer() override;   // stops the timer

    // True when the timer runs afterwards (also when it ran already); false when the run loop
    // took no timer.
    virtual bool start();
    // True when it was running.
    virtual bool stop();
    // An unchanged value answers false and changes nothing. Otherwise the timer stops, takes the
    // value and, when it was running, starts again (start's answer); a stopped one answers true.
    virtual bool setFireTime(int ms);

    int getFireTime() const { return fireTime_; }
    bool isRunning() const;

private:
    static void timerCallback(platform::runloop::Timer* timer, void* context);

    int fireTime_;
    CBaseObject* target_;                               // not remembered
    platform::runloop::Timer* runLoopTimer_ = nullptr;  // one reference while running
};

} // namespace GUI
