#include "TimeWatch.h"

#include "DebugPrint.h"

namespace GUI {

TimeWatch::TimeWatch(const char* name, bool startNow) : name_(name ? name : "")
{
    if (startNow)
        start();
}

TimeWatch::~TimeWatch()
{
    stop();
}

void TimeWatch::start()
{
    startTicks_ = std::clock();
}

void TimeWatch::stop()
{
    if (startTicks_ == 0)
        return;
    // Printed as a long: an int would wrap after about 35 minutes of processor time.
    DebugPrint("%s took %ld\n", name_.c_str(), static_cast<long>(std::clock() - startTicks_));
    startTicks_ = 0;
}

} // namespace GUI
