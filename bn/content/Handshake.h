#pragma once

#include "WakeSignal.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <utility>

namespace bn {

// The kit-swap handshake between the loader thread and the audio thread.
//
// Before the loader changes the samples of key k it sets the pair to (k, true) and sleeps. The
// audio thread, once per render call, removes every voice of k, clears the flag and wakes the
// loader; only then does the loader release and load k's channels and rebuild k's lookup record.
// From the moment the loader names k until it names the next key (or -1 at the end), noteOn
// refuses k: it reads the atomic loading key, which always holds the pair's key, without a lock.
// So a voice never reads samples the loader frees, and no voice reads k's record while the loader
// rebuilds it. noteOn and the render's serve() must run on one thread (the audio thread): a note
// that read the key just before the loader named it is started before the serve that removes it.
//
// The mutex guards the pair. The loader holds it only to set the pair and to look at it between
// sleeps; the audio thread only ever try-locks it and, when it is busy, serves in its next block.
// The loader sleeps on the WakeSignal, never under the mutex, so waking it never blocks.
class Handshake {
public:
    Handshake() = default;
    Handshake(const Handshake&) = delete;
    Handshake& operator=(const Handshake&) = delete;

    // Audio thread, once per render call, before the voice mix. Never blocks, never allocates:
    // try-locks the mutex, and when the loader waits on key k calls removeKeyVoices(k) (which must
    // end every voice of k at once), clears the waiting flag, unlocks and wakes the loader.
    // True when it served a key; false when there was nothing to serve or the mutex was busy.
    template <class RemoveKeyVoices>
    bool serve(RemoveKeyVoices&& removeKeyVoices) noexcept;

    // Audio thread (noteOn), any thread: the key the loader is swapping, -1 when none. Pairs with
    // the loader's release store: once a read returns another value than k, k's new record and
    // channels are complete.
    const std::atomic<int>& loadingKey() const noexcept { return loadingKey_; }

    // Loader thread: names `key` as the one it waits for, sets the flag and sleeps until the audio
    // thread has served it or `stop` is set (both checked under the mutex). True when served.
    bool awaitRelease(int key, const std::atomic<bool>& stop);
    // Loader thread: back to (-1, false); noteOn accepts every key again.
    void finish();

    // Any thread: wakes the loader thread without blocking.
    void wakeLoader() noexcept { wake_.wake(); }
    // Loader thread: sleeps until the next wake (see WakeSignal).
    void sleepLoader() noexcept { wake_.wait(); }

    // For a caller that serves the handshake by hand: the pair is read and written under the
    // mutex; after clearing the flag the caller wakes the loader through the signal.
    std::pair<int, bool>* pair() noexcept { return &pair_; }
    boost::mutex* mutex() noexcept { return &mutex_; }
    WakeSignal* signal() noexcept { return &wake_; }

private:
    std::pair<int, bool> pair_{-1, false};   // (loading key, waiting flag); under mutex_
    boost::mutex mutex_;
    std::atomic<int> loadingKey_{-1};        // pair_.first, for reads without the mutex
    WakeSignal wake_;
};

template <class RemoveKeyVoices>
bool Handshake::serve(RemoveKeyVoices&& removeKeyVoices) noexcept
{
    try {
        boost::unique_lock<boost::mutex> lock(mutex_, boost::try_to_lock);
        if (!lock.owns_lock() || pair_.first < 0 || !pair_.second)
            return false;
        removeKeyVoices(pair_.first);
        pair_.second = false;
    } catch (...) {
        return false;   // the flag stays set: the next block tries again
    }
    wake_.wake();
    return true;
}

} // namespace bn
