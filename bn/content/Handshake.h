#pragma once

#include "ContentConfig.h"
#include "WakeSignal.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <array>
#include <atomic>
#include <bitset>
#include <utility>

namespace bn {

// A set of key slots 0 .. keySlotCount - 1.
class KeySet {
public:
    // Keys outside the slots are ignored.
    void add(int key) noexcept
    {
        if (key >= 0 && key < keySlotCount)
            bits_[static_cast<std::size_t>(key)] = true;
    }
    bool contains(int key) const noexcept
    {
        return key >= 0 && key < keySlotCount && bits_[static_cast<std::size_t>(key)];
    }
    bool empty() const noexcept { return bits_.none(); }
    int size() const noexcept { return static_cast<int>(bits_.count()); }
    void clear() noexcept { bits_.reset(); }
    // The lowest key of the set, -1 when it is empty.
    int lowest() const noexcept
    {
        for (int key = 0; key < keySlotCount; ++key)
            if (bits_[static_cast<std::size_t>(key)])
                return key;
        return -1;
    }
    // Calls f(key) for every key of the set, in rising order.
    template <class F>
    void forEach(F&& f) const
    {
        for (int key = 0; key < keySlotCount; ++key)
            if (bits_[static_cast<std::size_t>(key)])
                f(key);
    }
    bool operator==(const KeySet& other) const noexcept { return bits_ == other.bits_; }

private:
    std::bitset<keySlotCount> bits_;
};

// One flag per key slot: set while noteOn must start no voice on the key. Written by the loader
// (through the handshake), read by the audio thread without a lock.
class KeyRefusals {
public:
    KeyRefusals() noexcept
    {
        for (auto& flag : refused_)
            flag.store(false, std::memory_order_relaxed);
    }
    KeyRefusals(const KeyRefusals&) = delete;
    KeyRefusals& operator=(const KeyRefusals&) = delete;

    // Any thread. Pairs with set(key, false)'s release: once it reads false again, what the
    // loader did to the key before clearing the flag is visible. False outside the slots.
    bool refuses(int key) const noexcept
    {
        return key >= 0 && key < keySlotCount && refused_[static_cast<std::size_t>(key)].load(std::memory_order_acquire);
    }
    void set(int key, bool refused) noexcept
    {
        if (key >= 0 && key < keySlotCount)
            refused_[static_cast<std::size_t>(key)].store(refused, std::memory_order_release);
    }

private:
    std::array<std::atomic<bool>, keySlotCount> refused_;
};

// The kit-swap handshake between the loader thread and the audio thread.
//
// Before the loader changes the samples or the lookup records of a set of keys it names the whole
// set at once: the pair becomes (lowest key of the set, true), noteOn refuses every key of the
// set from then on (KeyRefusals), and the loader sleeps. The audio thread, at its next render
// call, removes every voice of every named key in one call, clears the flag and wakes the loader;
// only then does the loader swap the keys' records in and release what only their old contents
// used. finish() accepts notes on the keys again. So a voice never reads samples the loader frees,
// and no voice reads a record while the loader replaces it. noteOn and the render's serve() must
// run on one thread (the audio thread): a note that read a key's flag just before the loader set
// it is started before the serve that removes it.
//
// The mutex guards the pair and the named set. The loader holds it only to name a set and to look
// at the pair between sleeps; the audio thread only ever try-locks it and, when it is busy, serves
// in its next block. The loader sleeps on the WakeSignal, never under the mutex, so waking it
// never blocks.
class Handshake {
public:
    Handshake() = default;
    Handshake(const Handshake&) = delete;
    Handshake& operator=(const Handshake&) = delete;

    // Audio thread, once per render call, before the voice mix. Never blocks, never allocates:
    // try-locks the mutex, and when the loader waits on a set of keys calls removeKeyVoices(keys)
    // (a const KeySet&; it must end every voice of those keys at once), clears the waiting flag,
    // unlocks and wakes the loader. True when it served; false when there was nothing to serve
    // or the mutex was busy.
    template <class RemoveKeyVoices>
    bool serve(RemoveKeyVoices&& removeKeyVoices) noexcept;

    // Any thread (observers): the lowest key the loader has named, -1 when none.
    const std::atomic<int>& loadingKey() const noexcept { return loadingKey_; }
    // Audio thread (noteOn): the keys on which no voice may start.
    const KeyRefusals& refusals() const noexcept { return refusals_; }

    // Loader thread: names `keys` (not empty), sets the flag and sleeps until the audio thread
    // has served them or `stop` is set (both checked under the mutex). True when served. A stop
    // it obeys it also clears, so that whoever clears the flag first (see
    // SetupDataLocal::withdrawStop) knows whether the wait obeyed it.
    bool awaitRelease(const KeySet& keys, std::atomic<bool>& stop);
    // Loader thread: back to (-1, false) with no key named; noteOn accepts every key again.
    void finish();

    // Any thread: wakes the loader thread without blocking.
    void wakeLoader() noexcept { wake_.wake(); }
    // Loader thread: sleeps until the next wake (see WakeSignal).
    void sleepLoader() noexcept { wake_.wait(); }

    // For a caller that serves the handshake by hand: the pair (lowest named key, waiting flag)
    // and the named keys are read and written under the mutex; such a caller ends the voices of
    // waitingKeys(), clears the flag and then wakes the loader through the signal.
    std::pair<int, bool>* pair() noexcept { return &pair_; }
    const KeySet& waitingKeys() const noexcept { return named_; }
    boost::mutex* mutex() noexcept { return &mutex_; }
    WakeSignal* signal() noexcept { return &wake_; }

private:
    std::pair<int, bool> pair_{-1, false};   // (lowest named key, waiting flag); under mutex_
    KeySet named_;                            // under mutex_
    boost::mutex mutex_;
    std::atomic<int> loadingKey_{-1};         // pair_.first, for reads without the mutex
    KeyRefusals refusals_;
    WakeSignal wake_;
};

template <class RemoveKeyVoices>
bool Handshake::serve(RemoveKeyVoices&& removeKeyVoices) noexcept
{
    // No key named: nothing to serve, and no lock taken on the blocks between kit changes.
    // The loader names its keys and this key together under the mutex.
    if (loadingKey_.load(std::memory_order_acquire) < 0)
        return false;
    try {
        boost::unique_lock<boost::mutex> lock(mutex_, boost::try_to_lock);
        if (!lock.owns_lock() || pair_.first < 0 || !pair_.second)
            return false;
        removeKeyVoices(static_cast<const KeySet&>(named_));
        pair_.second = false;
    } catch (...) {
        return false;   // the flag stays set: the next block tries again
    }
    wake_.wake();
    return true;
}

} // namespace bn
