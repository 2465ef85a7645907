#include "DataLoad.h"

#include "MainPath.h"
#include "MessageBox.h"

#include <boost/thread/locks.hpp>

#include <exception>
#include <iostream>

namespace bn {

namespace {

// Kit names up to this length are copied into the request fields without allocating.
constexpr std::size_t nameReserve = 128;

const char* const reinstallText = "Unable to find some samples. Please re-install Brennic Ritmova Drum.";
const char* const errorTitle = "ERROR";

// Loader thread: the failure of a load, in the two boxes (the first only when there is a text).
// An alert handler that throws is ignored: nothing may leave run.
void reportLoadError(const char* text) noexcept
{
    try {
        if (text) {
            messageBox(text, errorTitle);
            std::cout << text << std::endl;
        }
        messageBox(reinstallText, errorTitle);
    } catch (...) {
    }
}

} // namespace

DataLoad::DataLoad(const std::string& xmlPath) : sdl_(xmlPath, getMainPath())
{
    requestedName_.reserve(nameReserve);
    newestName_.reserve(nameReserve);
}

DataLoad::~DataLoad() = default;

void DataLoad::queueRequest(const std::string& name)
{
    requestedName_.assign(name);
    newestName_.assign(name);
    pending_ = true;
    kitRequested_ = true;
    sdl_.setStop(true);
}

void DataLoad::requestLoadKit(const std::string& name)
{
    {
        const boost::lock_guard<boost::mutex> lock(requestMutex_);
        queueRequest(name);
    }
    sdl_.wakeLoader();
}

void DataLoad::setSampleRate(double rate)
{
    const double before = sdl_.getStreamRate();
    sdl_.setSampleRate(rate);
    if (sdl_.getStreamRate() == before)
        return;
    {
        const boost::lock_guard<boost::mutex> lock(requestMutex_);
        if (!kitRequested_)
            return;
        // A waiting request loads at the new rate anyway; otherwise the newest kit is asked again.
        // Either way the load first empties the keys whose streams have the old rate.
        queueRequest(pending_ ? requestedName_ : newestName_);
    }
    sdl_.wakeLoader();
}

void DataLoad::setStopRequested(bool stop)
{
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
    std::string name;
    name.reserve(nameReserve);
    for (;;) {
        {
            boost::unique_lock<boost::mutex> lock(requestMutex_);
            while (!pending_ && !stopRequested_.load(std::memory_order_acquire)) {
                lock.unlock();
                sdl_.sleepLoader();
                lock.lock();
            }
            if (stopRequested_.load(std::memory_order_acquire))
                return;
            name.assign(requestedName_);
            pending_ = false;
            // Under the lock: a request or stop after this point sets the flag again for loadKit.
            sdl_.setStop(false);
        }
        try {
            sdl_.loadKit(name);
        } catch (const std::exception& e) {
            reportLoadError(e.what());
        } catch (...) {
            reportLoadError(nullptr);
        }
    }
}

} // namespace bn
