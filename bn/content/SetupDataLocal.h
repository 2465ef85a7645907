#pragma once

#include "Handshake.h"
#include "KeyLookup.h"
#include "Loader.h"
#include "SetupData.h"
#include "WakeSignal.h"

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace bn {

// The content model of one plug-in instance with the samples of the kit in use.
//
// It reads the kit description at construction and adds the key map "active", which holds, slot
// by slot, the Key objects of the kit whose channels are loaded (an empty slot: nothing loaded).
// loadKit (loader thread) walks the 200 key slots and, for each slot whose content changes,
// meets the audio thread in the handshake (see Handshake) before it touches the slot: it releases
// what only the old content used, loads what only the new one uses, keeps what both share, and
// rebuilds the key's lookup record, all inside the key's window. A slot empty in both, or with the
// same channels and an equal record, takes no handshake: its key plays on through the load. The audio thread reads the records (getKeyLookup) for
// every key but the loading key, without a lock.
//
// Streams carry the rate they were loaded at. A load first empties, key by key, every slot that
// still holds a stream of another rate than the current one (a channel can be replaced only once
// no key plays it, and several keys may share it), then loads the kit at the current rate.
class SetupDataLocal : public Loader, public SetupData {
public:
    // Main thread. Reads the description `xmlPath` (its errors leave: std::logic_error,
    // boost::bad_lexical_cast) and adds the map "active" with 200 empty slots; a description that
    // names a map "active" itself fails with the duplicate-map error.
    SetupDataLocal(const std::string& xmlPath, const std::string& dataFolder);
    ~SetupDataLocal() override;

    // Loader thread. Swaps "active" to the kit `name`, key by key, one handshake per key whose
    // content changes. A set stop flag ends it at the next key boundary (the flag is cleared then); keys
    // already swapped keep the new kit, the next load compares against that mixed state.
    // Throws std::logic_error "SetupDataLocal::loadKit: The kit name does not exist : <name>" or
    // "... The map name does not exist : <name>" before touching anything. A sample that cannot
    // be read (std::exception from the reader) leaves only its key empty, with nothing counted
    // for it; the load goes on with the next key and the reader's text is kept for
    // takeLoadErrors, once per load however many keys use the file.
    // The handshake is back at (-1, false) however it ends.
    virtual void loadKit(const std::string& name);
    // Loader thread. Loads the kit of the last loadKit that got past its name checks again when
    // "active" may not hold it at the current rate: the last load was stopped, it ran at another
    // rate, or a slot holds a stream of another rate. The keys with such streams are emptied
    // first, then the kit loads at the current rate, all through the handshake. Otherwise (or
    // before any kit) it does nothing. Stops and throws as loadKit does.
    void reloadKit();
    // Loader thread: the texts of the samples the loads since the last call could not read, each
    // once, in the order they failed; the list is empty afterwards.
    std::vector<std::string> takeLoadErrors();
    // Any thread: sets or clears the stop flag; setting it also wakes the handshake wait.
    virtual void setStop(bool stop);
    // Any thread, for a caller serving the handshake by hand: the pair (loading key, waiting flag),
    // the mutex that guards it, and the signal that wakes the loader after the flag is cleared.
    virtual void getLoadingKey(std::pair<int, bool>** pair, boost::mutex** mutex, WakeSignal** signal);

    // The handshake and the records of "active" for the audio thread (see Handshake, KeyLookupTable).
    Handshake& getHandshake() noexcept { return handshake_; }
    const Handshake& getHandshake() const noexcept { return handshake_; }
    const KeyLookupTable& getKeyLookup() const noexcept { return keys_; }

    // Loader thread (run's request wait): sleeps until the next wake-up of the loader.
    void sleepLoader() noexcept { handshake_.sleepLoader(); }
    // Any thread, without blocking.
    void wakeLoader() noexcept { handshake_.wakeLoader(); }

private:
    // Stop flag check, handshake, stop flag check. True when key `key` is released to the loader.
    bool enterKey(int key);
    // True when slot `key` of "active" needs no handshake to become the kit's `newKey`: empty in
    // both, already that key, or the same channels with a record that answers alike (the slot
    // then takes `newKey` at once). The audio thread keeps playing such a key through the load.
    bool keepsItsContent(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey);
    // Empties the slots that hold a stream of another rate. False when stopped.
    bool releaseStaleKeys();
    bool holdsStaleStream(int key) const;
    bool anyStaleStream() const;
    void swapKey(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey);
    void emptyKey(int key);

    std::string xmlPath_;
    // Loader thread from here on.
    std::string kitName_;     // the kit "active" is being or has been swapped to
    bool lastLoadStopped_ = false;
    double lastLoadRate_ = 0.0;   // the stream rate when the last load began
    std::vector<std::string> loadErrors_;
    std::atomic<bool> stop_{false};
    Handshake handshake_;
    KeyLookupTable keys_;
    Map* active_ = nullptr;   // the map "active", owned by mapData
};

} // namespace bn
