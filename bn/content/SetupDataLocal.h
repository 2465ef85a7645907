#pragma once

#include "Handshake.h"
#include "KeyLookup.h"
#include "Loader.h"
#include "SetupData.h"
#include "WakeSignal.h"

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bn {

// The content model of one plug-in instance with the samples of the kit in use.
//
// It reads the kit description at construction and adds the key map "active", which holds, slot
// by slot, the Key objects of the kit whose channels are loaded (an empty slot: nothing loaded).
//
// loadKit (loader thread) changes a kit in three steps. First, while the old kit plays on, it
// prepares every key whose content changes: it loads what only the new content uses and builds
// the key's new lookup record. A slot empty in both kits, or with the same channels and an equal
// record, needs nothing: its key plays on through the change. Then it names all the changing keys
// at once in the handshake (see Handshake): the audio thread removes their voices in one render
// call, the loader puts the new records in place (pointer work) and accepts notes again. Last, it
// releases what only the old contents used. So a kit change costs one render call of the audio
// thread, however many keys change. During a change the old and the new channels of the changing
// keys are loaded together.
//
// A slow load (a cold disk, resampling) hands over in several steps: once it holds
// defaultHandOverBytes of new data and defaultHandOverSeconds have passed since the last
// hand-over (thresholds setHandOver may change), what it has prepared goes over, in rising key
// order, and the rest follows. A kit read from the page cache at the stream rate goes over in one.
//
// Streams carry the rate they were loaded at. A load first empties, in one handshake of their
// own, the slots that still hold a stream of another rate than the current one (a channel can be
// replaced only once no key plays it, and several keys may share it), then loads the kit at the
// current rate.
class SetupDataLocal : public Loader, public SetupData {
public:
    // Main thread. Reads the description `xmlPath` (its errors leave: std::logic_error,
    // boost::bad_lexical_cast) and adds the map "active" with 200 empty slots; a description that
    // names a map "active" itself fails with the duplicate-map error.
    SetupDataLocal(const std::string& xmlPath, const std::string& dataFolder);
    ~SetupDataLocal() override;

    // Loader thread. Swaps "active" to the kit `name` (see the class comment): one handshake for
    // all the keys whose content changes, or one per hand-over of a slow load. A set stop flag
    // (a newer request, the thread's end) seen before or during a handshake abandons what is not
    // yet handed over: nothing of it is swapped, everything it read is let go, and the flag is
    // cleared. Keys handed over before keep the new kit; the next load compares against that
    // mixed state.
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
    // Loader thread: whether reloadKit would load.
    bool reloadDue() const;
    // Loader thread: whether "active" holds the whole kit `name`: the last load was of it, it
    // ended without a stop and read every sample, at the current rate.
    bool holdsWhole(const std::string& name) const;
    // Loader thread: the texts of the samples the loads since the last call could not read, each
    // once, in the order they failed; the list is empty afterwards.
    std::vector<std::string> takeLoadErrors();
    // Any thread: sets or clears the stop flag; setting it also wakes the handshake wait.
    virtual void setStop(bool stop);
    // Any thread: clears the stop flag unless a load has obeyed it already (a load clears the flag
    // as it obeys it). True when it cleared it: the load under way goes on as if never stopped.
    bool withdrawStop() noexcept { return stop_.exchange(false, std::memory_order_acq_rel); }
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

    // New data a slow load gathers, and time it runs, before it hands what it has over.
    static constexpr int64_t defaultHandOverBytes = 4 * 1024 * 1024;
    static constexpr double defaultHandOverSeconds = 0.150;
    // Any thread (tests, tools): other thresholds for the hand-overs of the loads to come; the
    // next check of a load under way reads them too.
    void setHandOver(int64_t bytes, double seconds) noexcept
    {
        handOverBytes_.store(bytes, std::memory_order_relaxed);
        handOverSeconds_.store(seconds, std::memory_order_relaxed);
    }

private:
    // One changing key, prepared while its old content still plays.
    struct Change {
        int key = -1;
        boost::shared_ptr<Key> newKey;   // what the slot becomes; null: the key becomes empty
        Channels loaded;                 // what only the new content uses, loaded and counted
        Channels released;               // what only the old content uses, released after the swap
        KeyLookup record;                // the new record; after the swap, the old one
    };

    // True when slot `key` of "active" needs no handshake to become the kit's `newKey`: empty in
    // both, already that key, or the same channels with a record that answers alike (the slot
    // then takes `newKey` at once). The audio thread keeps playing such a key through the load.
    bool keepsItsContent(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey);
    // Loads what only the new content of `key` uses and builds its record. A sample that cannot
    // be read makes the change an emptying of the key. False when the key needs no change after
    // all (it was empty and its new content could not be read).
    bool prepareKey(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey, Change& change);
    // Names the keys of `changes` in one handshake, swaps them in, accepts notes again, then
    // releases the old contents; `changes` is emptied. False (everything read let go, nothing
    // swapped) when a stop came first or during the wait.
    bool handOver(std::vector<Change>& changes);
    // Lets go of what `changes` loaded and empties it. Nothing is swapped.
    void abandon(std::vector<Change>& changes) noexcept;
    void noteLoadError(const std::string& text);
    // Empties the slots that hold a stream of another rate, in one handshake. False when stopped.
    bool releaseStaleKeys();
    bool holdsStaleStream(int key) const;
    bool anyStaleStream() const;
    void emptyKey(int key);

    std::string xmlPath_;
    // Loader thread from here on.
    std::string kitName_;     // the kit "active" is being or has been swapped to
    bool lastLoadStopped_ = false;
    bool lastLoadFailed_ = false;  // a sample of the last load could not be read
    double lastLoadRate_ = 0.0;   // the stream rate when the last load began
    std::vector<std::string> loadErrors_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> handOverBytes_{defaultHandOverBytes};
    std::atomic<double> handOverSeconds_{defaultHandOverSeconds};
    Handshake handshake_;
    KeyLookupTable keys_;
    Map* active_ = nullptr;   // the map "active", owned by mapData
};

} // namespace bn
