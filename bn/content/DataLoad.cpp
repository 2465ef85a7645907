#include "DataLoad.h"

#include "MainPath.h"
#include "MessageBox.h"

#include <boost/thread/locks.hpp>

#include <exception>

namespace bn {

namespace {

// Kit names up to this length are copied into the request fields without allocating.
constexpr std::size_t nameReserve = 128;

const char* const reinstallText = "Unable to find some samples. Please re-install Brennic Ritmova Drum.";
const char* const errorTitle = "ERROR";

// Loader thread: the failure of a load, in the two boxes (the first only when there is a text).
// Each text is told once, by its box: where no alert can be shown the box is a line on
// standard error already. An alert handler that throws is ignored: nothing may leave run.
void reportLoadError(const char* text) noexcept
{
    try {
        if (text)
            messageBox(text, errorTitle);
        messageBox(reinstallText, errorTitle);
    } catch (...) {
    }
}

// Loader thread: the samples one load could not read, each text once, then the advice once.
void reportSampleErrors(const std::vector<std::string>& texts) noexcept
{
    if (texts.empty())
        return;
    try {
        for (const std::string& text : texts)
            messageBox(text.c_str(), errorTitle);
    } catch (...) {
    }
    reportLoadError(nullptr);
}

} // namespace

DataLoad::DataLoad(const std::string& xmlPath) : sdl_(xmlPath, getMainPath())
{
    requestedName_.reserve(nameReserve);
}

DataLoad::~DataLoad() = default;

void DataLoad::requestLoadKit(const std::string& name)
{
    {
        const boost::lock_guard<boost::mutex> lock(requestMutex_);
        requestedName_.assign(name);
        pending_ = true;
        loading_.store(true, std::memory_order_release);
        sdl_.setStop(true);
    }
    sdl_.wakeLoader();
}

bool DataLoad::tryRequestLoadKit(const std::string& name) noexcept
{
    try {
        const boost::unique_lock<boost::mutex> lock(requestMutex_, boost::try_to_lock);
        if (!lock.owns_lock())
            return false;
        requestedName_.assign(name);
        pending_ = true;
        loading_.store(true, std::memory_order_release);
        sdl_.setStop(true);
    } catch (...) {
        return false;   // a name past the reserve that could not be copied: nothing changed
    }
    sdl_.wakeLoader();
    return true;
}

void DataLoad::setSampleRate(double rate)
{
    const double before = sdl_.getStreamRate();
    sdl_.setSampleRate(rate);
    if (sdl_.getStreamRate() == before)
        return;
    {
        // A load under way stops; the reload then takes the kit up again at the new rate.
        const boost::lock_guard<boost::mutex> lock(requestMutex_);
        reloadWanted_ = true;
        loading_.store(true, std::memory_order_release);
        sdl_.setStop(true);
    }
    sdl_.wakeLoader();
}

void DataLoad::setStopRequested(bool stop)
{
    if (stop)
        alertStop_.dismiss();
    else
        alertStop_.reset();
    {
        const boost::lock_guard<boost::mutex> lock(requestMutex_);
        stopRequested_.store(stop, std::memory_order_release);
        sdl_.setStop(stop);
    }
    sdl_.wakeLoader();
}

void DataLoad::getType(int key, std::vector<int>& out)
{
    sdl_.getType("active", key, out);
}

void DataLoad::getChannels(int key, int velocity, std::vector<boost::shared_ptr<Channel>>& out, int& velStart,
                           int& velEnd)
{
    sdl_.getChannels("active", key, velocity, out, velStart, velEnd);
}

SetupDataLocal* DataLoad::getSdlRef()
{
    return &sdl_;
}

void DataLoad::run()
{
    const platform::AlertStopScope alerts(alertStop_);
    std::string name;
    name.reserve(nameReserve);
    for (;;) {
        bool reload = false;
        {
            boost::unique_lock<boost::mutex> lock(requestMutex_);
            while (!pending_ && !reloadWanted_ && !stopRequested_.load(std::memory_order_acquire)) {
                loading_.store(false, std::memory_order_release);
                lock.unlock();
                sdl_.sleepLoader();
                lock.lock();
            }
            if (stopRequested_.load(std::memory_order_acquire))
                return;
            if (pending_) {
                name.assign(requestedName_);
                pending_ = false;
                // Whatever becomes of this load (done, stopped, failed), look for streams of an
                // old rate afterwards: a rate change may have come before or during it.
                reloadWanted_ = true;
            } else {
                reload = true;
                reloadWanted_ = false;
            }
            // Under the lock: a request or stop after this point sets the flag again for the load.
            sdl_.setStop(false);
        }
        try {
            if (reload)
                sdl_.reloadKit();
            else
                sdl_.loadKit(name);
            reportSampleErrors(sdl_.takeLoadErrors());
        } catch (const std::exception& e) {
            reportSampleErrors(sdl_.takeLoadErrors());
            reportLoadError(e.what());
        } catch (...) {
            reportSampleErrors(sdl_.takeLoadErrors());
            reportLoadError(nullptr);
        }
        sdl_.trimSampleMemory();
    }
}

} // namespace bn
