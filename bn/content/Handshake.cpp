#include "Handshake.h"

namespace bn {

bool Handshake::awaitRelease(const KeySet& keys, std::atomic<bool>& stop)
{
    if (keys.empty())
        return true;
    boost::unique_lock<boost::mutex> lock(mutex_);
    named_ = keys;
    // Refused before the audio thread can see the flag: after its serve no note starts on them.
    keys.forEach([this](int key) { refusals_.set(key, true); });
    pair_.second = true;
    pair_.first = keys.lowest();
    loadingKey_.store(pair_.first, std::memory_order_release);
    while (pair_.second) {
        if (stop.exchange(false, std::memory_order_acq_rel))
            return false;
        lock.unlock();
        wake_.wait();
        lock.lock();
    }
    return true;
}

void Handshake::finish()
{
    const boost::lock_guard<boost::mutex> lock(mutex_);
    pair_ = std::make_pair(-1, false);
    named_.forEach([this](int key) { refusals_.set(key, false); });
    named_.clear();
    loadingKey_.store(-1, std::memory_order_release);
}

} // namespace bn
