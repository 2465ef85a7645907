/*
 * Loads a kit into the map "active" key slot by key slot while the audio thread keeps playing. For
 * each changed key it diffs the old and new channel lists, loads only the new channels and records
 * a Change. Batches of changes pass through the Handshake, which has the audio thread release the
 * keys before their slots and lookup records are swapped; only then are old-only channels
 * unloaded. A stop flag, checked between keys and around each hand-over, abandons the pending
 * batch. Status fields from the last load let reloadKit and holdsWhole judge whether the kit is
 * complete at the current rate.
 */
#include "SetupDataLocal.h"

#include "AudioStreamInt24.h"
#include "ContentConfig.h"
#include "SetupDataParseXml.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace bn {

namespace {

const char* const activeMap = "active";

using Clock = std::chrono::steady_clock;

// Returns the pair to (-1, false) when loadKit leaves, by return or by exception.
class HandshakeFinish {
public:
    explicit HandshakeFinish(Handshake& handshake) : handshake_(handshake) {}
    ~HandshakeFinish() { handshake_.finish(); }
    HandshakeFinish(const HandshakeFinish&) = delete;
    HandshakeFinish& operator=(const HandshakeFinish&) = delete;

private:
    Handshake& handshake_;
};

} // namespace

SetupDataLocal::SetupDataLocal(const std::string& xmlPath, const std::string& dataFolder)
    : Loader(dataFolder), xmlPath_(xmlPath)
{
    SetupDataParseXml reader(xmlPath_, this);
    reader.parse();
    // Added after parsing, so a description that already declares a map named "active" makes
    // addMap throw and construction fail.
    mapData->addMap(activeMap);
    // A raw pointer is kept; the map stays owned by mapData's registry for the object's life.
    active_ = mapData->maps.at(activeMap).get();
}

SetupDataLocal::~SetupDataLocal() = default;

void SetupDataLocal::setStop(bool stop)
{
    // The flag is stored before the loader is woken, so the woken loader reads it.
    stop_.store(stop, std::memory_order_release);
    if (stop)
        handshake_.wakeLoader();
}

// The pointers lead into handshake_ and stay valid as long as this object.
void SetupDataLocal::getLoadingKey(std::pair<int, bool>** pair, boost::mutex** mutex, WakeSignal** signal)
{
    *pair = handshake_.pair();
    *mutex = handshake_.mutex();
    *signal = handshake_.signal();
}

void SetupDataLocal::loadKit(const std::string& name)
{
    // Both names are checked before any status field changes, so an unknown name leaves the last
    // load's status as it was.
    if (kitData->kits.find(name) == kitData->kits.end())
        throw std::logic_error("SetupDataLocal::loadKit: The kit name does not exist : " + name);
    const auto map = mapData->maps.find(name);
    if (map == mapData->maps.end())
        throw std::logic_error("SetupDataLocal::loadKit: The map name does not exist : " + name);
    const Map& kit = *map->second;
    kitName_ = name;
    // Every early return and every exception leaves these showing an unfinished load, which makes
    // reloadDue true.
    lastLoadStopped_ = true;   // until the last key is done
    lastLoadFailed_ = false;
    lastLoadRate_ = getStreamRate();

    const HandshakeFinish finish(handshake_);
    // Keys holding streams at an old rate are emptied first, so the loop finds them different from
    // the kit and reloads them at the current rate.
    if (!releaseStaleKeys())
        return;
    std::vector<Change> changes;
    try {
        auto lastHandOver = Clock::now();
        int64_t gathered = 0;   // bytes read since the last hand-over
        for (int key = 0; key < keySlotCount; ++key) {
            const boost::shared_ptr<Key>& newKey = kit.keys[static_cast<std::size_t>(key)];
            // exchange consumes the flag, so one setStop(true) stops one load; changes not yet
            // handed over are discarded.
            if (stop_.exchange(false, std::memory_order_acq_rel)) {
                abandon(changes);
                return;
            }
            if (keepsItsContent(key, name, newKey))
                continue;
            const int64_t before = loadedBytes();
            Change change;
            if (prepareKey(key, name, newKey, change))
                changes.push_back(std::move(change));
            gathered += loadedBytes() - before;
            // Both thresholds must be reached. For example, with a byte threshold of 8 MB, keys
            // adding 5 MB and then 4 MB are handed over together after the second, and only once
            // the time threshold has also passed since the last hand-over.
            if (gathered >= handOverBytes_.load(std::memory_order_relaxed) &&
                std::chrono::duration<double>(Clock::now() - lastHandOver).count() >=
                    handOverSeconds_.load(std::memory_order_relaxed)) {
                if (!handOver(changes))
                    return;
                gathered = 0;
                lastHandOver = Clock::now();
            }
        }
        // Hands over whatever the loop left below the thresholds.
        if (!handOver(changes))
            return;
    } catch (...) {
        // Keys handed over earlier stay installed; only the pending loads are taken back.
        abandon(changes);
        throw;
    }
    lastLoadStopped_ = false;
}

bool SetupDataLocal::prepareKey(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey,
                                Change& change)
{
    // oldAll comes through the lookups on "active", so it lists every channel the current key
    // counts, duplicates included.
    const boost::shared_ptr<Key>& slot = active_->keys[static_cast<std::size_t>(key)];
    change.key = key;
    Channels oldAll;
    if (slot)
        getChannels(activeMap, key, oldAll);
    if (newKey) {
        Channels oldOnly = oldAll;
        Channels newOnly;
        getChannels(kitName, key, newOnly);
        // For example, old a, b and new b, c give oldOnly a and newOnly c: c is loaded now, and a
        // is released after the hand-over.
        compareAndDeleteTheSame(oldOnly, newOnly);
        // What both contents use stays loaded and counted for this key throughout.
        change.record = KeyLookup::build(*this, kitName, key);
        try {
            load(newOnly);
            change.newKey = newKey;
            change.loaded = std::move(newOnly);
            change.released = std::move(oldOnly);
            return true;
        } catch (const std::exception& e) {
            // load took back its own counts. The key becomes empty; the rest of the kit loads.
            noteLoadError(e.what());
            change.record = KeyLookup();
        }
    }
    // Reached without newKey or after a failed load, so every old channel is released, shared ones
    // included. Returns false only when the slot was already empty, since nothing then changes for
    // the audio thread.
    change.released = std::move(oldAll);
    return static_cast<bool>(slot);
}

bool SetupDataLocal::handOver(std::vector<Change>& changes)
{
    if (changes.empty())
        return true;
    KeySet keys;
    for (const Change& change : changes)
        keys.add(change.key);
    // Stop is checked before the wait, passed into it and checked after it, so a stop at any of
    // these points abandons the batch with the slots untouched.
    if (stop_.exchange(false, std::memory_order_acq_rel) || !handshake_.awaitRelease(keys, stop_) ||
        stop_.exchange(false, std::memory_order_acq_rel)) {
        handshake_.finish();
        abandon(changes);
        return false;
    }
    // The audio thread has ended every voice of these keys and starts none on them.
    for (Change& change : changes) {
        // Slot and lookup record are replaced together while the audio thread holds off these
        // keys.
        active_->keys[static_cast<std::size_t>(change.key)] = change.newKey;
        keys_.install(change.key, change.record);
    }
    handshake_.finish();
    // Old-only channels are unloaded only once no slot points at them any more; their counts
    // decide which streams are actually freed.
    for (Change& change : changes)
        unload(change.released);
    changes.clear();   // the old records go with them
    return true;
}

void SetupDataLocal::abandon(std::vector<Change>& changes) noexcept
{
    // Only the loaded channels are undone; the released ones still belong to the old content,
    // which stays in its slots.
    for (Change& change : changes)
        unload(change.loaded);
    changes.clear();
}

void SetupDataLocal::noteLoadError(const std::string& text)
{
    lastLoadFailed_ = true;
    // Identical texts are kept once, for example the same unreadable file reported by several
    // keys.
    if (std::find(loadErrors_.begin(), loadErrors_.end(), text) == loadErrors_.end())
        loadErrors_.push_back(text);
}

bool SetupDataLocal::keepsItsContent(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey)
{
    boost::shared_ptr<Key>& slot = active_->keys[static_cast<std::size_t>(key)];
    // Pointer equality: the same Key object, or both slots empty.
    if (slot == newKey)
        return true;   // empty in both, or the kit's own key already
    if (!slot || !newKey)
        return false;
    Channels oldOnly;
    Channels newOnly;
    getChannels(activeMap, key, oldOnly);
    getChannels(kitName, key, newOnly);
    compareAndDeleteTheSame(oldOnly, newOnly);
    // A record is built just for this comparison; any difference in channels or record leaves the
    // key to prepareKey.
    if (!oldOnly.empty() || !newOnly.empty() || !(KeyLookup::build(*this, kitName, key) == keys_[key]))
        return false;
    // The same channels, counted once for the key either way, and a record that answers alike:
    // the audio thread sees no change, so the slot moves to the kit's key without a handshake.
    slot = newKey;
    return true;
}

void SetupDataLocal::reloadKit()
{
    // Passes a copy so that loadKit's name parameter does not refer to kitName_, which loadKit
    // assigns.
    if (reloadDue())
        loadKit(std::string(kitName_));
}

bool SetupDataLocal::reloadDue() const
{
    // False before any kit was loaded; otherwise true after a load that did not finish, after a
    // rate change, or while a stream is left at another rate.
    return !kitName_.empty() && (lastLoadStopped_ || lastLoadRate_ != getStreamRate() || anyStaleStream());
}

bool SetupDataLocal::holdsWhole(const std::string& name) const
{
    // Load errors count here but not in reloadDue: a kit with an unreadable file is not reloaded
    // by reloadKit, yet is not reported whole until the next load.
    return name == kitName_ && !lastLoadStopped_ && !lastLoadFailed_ && lastLoadRate_ == getStreamRate();
}

std::vector<std::string> SetupDataLocal::takeLoadErrors()
{
    std::vector<std::string> errors;
    // Swapping empties the stored list, so each error is handed out once.
    errors.swap(loadErrors_);
    return errors;
}

bool SetupDataLocal::anyStaleStream() const
{
    for (int key = 0; key < keySlotCount; ++key)
        if (active_->keys[static_cast<std::size_t>(key)] && holdsStaleStream(key))
            return true;
    return false;
}

bool SetupDataLocal::holdsStaleStream(int key) const
{
    Channels channels;
    getChannels(activeMap, key, channels);
    const double rate = getStreamRate();
    return std::any_of(channels.begin(), channels.end(), [rate](const boost::shared_ptr<Channel>& channel) {
        // Streams of other types never count as stale; the rate compared is the float-rounded one
        // from getStreamRate.
        const auto* planar = dynamic_cast<const AudioStreamInt24*>(channel->stream.get());
        return planar && planar->getRate() != rate;
    });
}

bool SetupDataLocal::releaseStaleKeys()
{
    KeySet stale;
    for (int key = 0; key < keySlotCount; ++key)
        if (active_->keys[static_cast<std::size_t>(key)] && holdsStaleStream(key))
            stale.add(key);
    // No handshake is needed when no key is stale.
    if (stale.empty())
        return true;
    if (stop_.exchange(false, std::memory_order_acq_rel) || !handshake_.awaitRelease(stale, stop_) ||
        stop_.exchange(false, std::memory_order_acq_rel)) {
        handshake_.finish();
        return false;
    }
    // Keys are emptied while the audio thread holds off them, before finish lets it use them
    // again.
    stale.forEach([this](int key) { emptyKey(key); });
    handshake_.finish();
    return true;
}

void SetupDataLocal::emptyKey(int key)
{
    Channels channels;
    getChannels(activeMap, key, channels);
    // Unloads while the slot still points at the key; this runs under the handshake, so no voice
    // plays these streams.
    unload(channels);
    active_->keys[static_cast<std::size_t>(key)].reset();
    // The record is rebuilt from the now empty slot, so the audio thread finds nothing on this
    // key.
    keys_.rebuild(*this, activeMap, key);
}

} // namespace bn
