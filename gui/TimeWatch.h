#pragma once

#include <ctime>
#include <string>

namespace GUI {

// Measures the processor time a stretch of code takes and reports "<name> took <ticks>\n"
// (clock() ticks) through DebugPrint when stopped; a watch still running reports once when it is
// destroyed. A watch without a name reports with an empty name.
class TimeWatch {
public:
    explicit TimeWatch(const char* name = nullptr, bool startNow = true);
    ~TimeWatch();
    TimeWatch(const TimeWatch&) = delete;
    TimeWatch& operator=(const TimeWatch&) = delete;

    void start();
    void stop();   // prints only when running

private:
    std::string name_;
    std::clock_t startTicks_ = 0;   // 0 while stopped
};

} // namespace GUI
