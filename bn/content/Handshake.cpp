#include "Handshake.h"

namespace bn {

bool Handshake::awaitRelease(int key, const std::atomic<bool>& stop)
{
    boost::unique_lock<boost::mutex> lock(mutex_);
    pair_.second = true;
    pair_.first = key;
    loadingKey_.store(key, std::memory_order_release);
    while (pair_.second && !stop.load(std::memory_order_acquire)) {
        lock.unlock();
        wake_.wait();
        lock.lock();
    }
    return !pair_.second;
}

void Handshake::finish()
{
    const boost::lock_guard<boost::mutex> lock(mutex_);
    pair_ = std::make_pair(-1, false);
    loadingKey_.store(-1, std::memory_order_release);
}

} // namespace bn
