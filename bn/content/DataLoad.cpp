#include "DataLoad.h"

#include "MainPath.h"
#include "MessageBox.h"

#include <boost/thread/locks.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace bn {

namespace {

// Kit names up to this length are copied into the request fields without allocating.
constexpr std::size_t nameReserve = 128;

const char* const reinstallText = "Unable to find some samples. Please re-install Brennic Ritmova Drum.";

// The failures of one load that its first box names; the rest are counted after them.
constexpr std::size_t listedFailures = 10;

// Loader thread: what one load could not do, in two boxes at most, both titled "ERROR": the
// failures (the samples it could not read, then the text of a load that failed), the first ten
// and then how many more, and the advice to re-install. A load that failed without a text shows
// the advice alone. Where there is a list, all of it also goes to standard output, as a box
// names only ten. An alert handler that throws is ignored: nothing may leave run.
void reportLoadErrors(std::vector<std::string> texts, const char* failure) noexcept
{
    try {
        if (failure)
            texts.emplace_back(failure);
        if (!texts.empty()) {
            std::string shown;
            std::string all;
            for (std::size_t n = 0; n < texts.size(); ++n) {
                if (n < listedFailures)
                    shown += (n == 0 ? "" : "\n") + texts[n];
                all += texts[n] + "\n";
            }
            if (texts.size() > listedFailures)
                shown += "\nand " + std::to_string(texts.size() - listedFailures) + " more";
            std::fputs(all.c_str(), stdout);
            std::fflush(stdout);
            messageBox(shown.c_str(), loadErrorTitle);
        }
        messageBox(reinstallText, loadErrorTitle);
    } catch (...) {
    }
}

} // namespace

DataLoad::DataLoad(const std::string& xmlPath) : sdl_(xmlPath, getMainPath())
{
    requestedName_.reserve(nameReserve);
    takenName_.reserve(nameReserve);
}

DataLoad::~DataLoad() = default;

bool DataLoad::inHand(const std::string& name) const noexcept
{
    return (taken_ == Taken::loading || taken_ == Taken::whole || taken_ == Taken::reporting || taken_ == Taken::failed) &&
           name == takenName_;
}

bool DataLoad::asksNothingNew(const std::string& name) const noexcept
{
    return pending_ ? name == requestedName_ : inHand(name);
}

bool DataLoad::queueRequest(const std::string& name)
{
    if (asksNothingNew(name))
        return false;
    if (pending_ && inHand(name) && !otherStop_ && sdl_.withdrawStop()) {
        pending_ = false;   // as if the waiting request had never come
        loading_.store(loadingBeforeRequest_, std::memory_order_release);
        return false;
    }
    requestedName_.assign(name);
    if (!pending_)
        loadingBeforeRequest_ = loading_.load(std::memory_order_acquire);
    pending_ = true;
    loading_.store(true, std::memory_order_release);
    sdl_.setStop(true);
    return true;
}

void DataLoad::requestLoadKit(const std::string& name)
{
    {
        const boost::lock_guard<boost::mutex> lock(requestMutex_);
        if (!queueRequest(name))
            return;
    }
    sdl_.wakeLoader();
}

bool DataLoad::tryRequestLoadKit(const std::string& name) noexcept
{
    RequestLock requests(*this);
    return requests && requests.request(name);
}

DataLoad::RequestLock::RequestLock(DataLoad& loader) noexcept : loader_(loader)
{
    try {
        lock_ = boost::unique_lock<boost::mutex>(loader.requestMutex_, boost::try_to_lock);
    } catch (...) {
        // The mutex could not be tried: as if busy.
    }
}

DataLoad::RequestLock::~RequestLock()
{
    if (lock_.owns_lock())
        lock_.unlock();
    if (queued_)
        loader_.sdl_.wakeLoader();
}

bool DataLoad::RequestLock::request(const std::string& name) noexcept
{
    try {
        if (loader_.queueRequest(name))
            queued_ = true;
        return true;
    } catch (...) {
        return false;   // a name past the reserve that could not be copied: nothing changed
    }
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
        otherStop_ = true;
        sdl_.setStop(true);
        if (taken_ == Taken::whole)
            taken_ = Taken::loading;   // the reload brings it to the new rate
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
        if (stop)
            otherStop_ = true;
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
                loading_.store(false, std::memory_order_release);   // nothing asked of it
                lock.unlock();
                sdl_.sleepLoader();
                lock.lock();
            }
            if (stopRequested_.load(std::memory_order_acquire))
                return;
            if (pending_) {
                name.assign(requestedName_);
                pending_ = false;
                takenName_.assign(name);
                taken_ = Taken::loading;
                loadsBegun_.fetch_add(1, std::memory_order_acq_rel);
                // A rate change before this load left reloadWanted_ set, one during it sets it
                // again: either way the streams of an old rate are looked for afterwards.
            } else {
                reload = true;
                reloadWanted_ = false;
            }
            // Under the lock: a request or stop after this point sets the flag again for the load.
            sdl_.setStop(false);
            otherStop_ = false;
        }
        bool threw = false;
        std::string thrownText;   // the text of a standard exception, shown after the failures
        bool hasText = false;
        try {
            if (reload)
                sdl_.reloadKit();
            else
                sdl_.loadKit(name);
        } catch (const std::exception& e) {
            threw = true;
            try {
                thrownText = e.what();
                hasText = true;
            } catch (...) {
            }
        } catch (...) {
            threw = true;
        }
        std::vector<std::string> failures;
        try {
            failures = sdl_.takeLoadErrors();
        } catch (...) {
        }
        const bool failed = threw || !failures.empty();
        sdl_.trimSampleMemory();
        {
            const boost::lock_guard<boost::mutex> lock(requestMutex_);
            settlePass(name, failed);
        }
        // The load has succeeded or failed: whoever waits for it goes on while the boxes are up.
        if (failed) {
            reportLoadErrors(std::move(failures), hasText ? thrownText.c_str() : nullptr);
            const boost::lock_guard<boost::mutex> lock(requestMutex_);
            if (taken_ == Taken::reporting)
                taken_ = Taken::failed;
            reporting_.store(false, std::memory_order_release);
        }
    }
}

void DataLoad::settlePass(const std::string& name, bool failed) noexcept
{
    // A reload is due once a rate change stopped the load or came after its keys were read.
    bool reloadComing = false;
    try {
        reloadComing = reloadWanted_ && sdl_.reloadDue();
    } catch (...) {
        // No memory to look at the streams: the reload pass still runs and looks again.
    }
    // Also with a newer request waiting, which the loader takes up next: a request for this name
    // may yet withdraw it.
    if (taken_ != Taken::none) {
        if (sdl_.holdsWhole(name))
            taken_ = Taken::whole;
        else if (failed)
            taken_ = Taken::reporting;
        else if (!(reloadComing && taken_ == Taken::loading))
            taken_ = Taken::broken;
    }
    if (failed)
        reporting_.store(true, std::memory_order_release);
    if (reloadComing)
        return;
    if (pending_)
        loadingBeforeRequest_ = false;   // the request waiting keeps isLoading; withdrawn, nothing
    else
        loading_.store(false, std::memory_order_release);
}

} // namespace bn
