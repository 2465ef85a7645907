#include "SetupDataLocal.h"

#include "AudioStreamInt24.h"
#include "ContentConfig.h"
#include "SetupDataParseXml.h"

#include <algorithm>
#include <stdexcept>

namespace bn {

namespace {

const char* const activeMap = "active";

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

// What `all` holds beyond `some` (a sub-list of it), pair by pair.
Loader::Channels without(Loader::Channels all, const Loader::Channels& some)
{
    for (const auto& channel : some) {
        const auto it = std::find(all.begin(), all.end(), channel);
        if (it != all.end())
            all.erase(it);
    }
    return all;
}

} // namespace

SetupDataLocal::SetupDataLocal(const std::string& xmlPath, const std::string& dataFolder)
    : Loader(dataFolder), xmlPath_(xmlPath)
{
    SetupDataParseXml reader(xmlPath_, this);
    reader.parse();
    mapData->addMap(activeMap);
    active_ = mapData->maps.at(activeMap).get();
}

SetupDataLocal::~SetupDataLocal() = default;

void SetupDataLocal::setStop(bool stop)
{
    stop_.store(stop, std::memory_order_release);
    if (stop)
        handshake_.wakeLoader();
}

void SetupDataLocal::getLoadingKey(std::pair<int, bool>** pair, boost::mutex** mutex, WakeSignal** signal)
{
    *pair = handshake_.pair();
    *mutex = handshake_.mutex();
    *signal = handshake_.signal();
}

bool SetupDataLocal::enterKey(int key)
{
    if (stop_.exchange(false, std::memory_order_acq_rel))
        return false;
    handshake_.awaitRelease(key, stop_);
    // A stop ends the wait whether or not the key was served; the key then keeps its content.
    return !stop_.exchange(false, std::memory_order_acq_rel);
}

void SetupDataLocal::loadKit(const std::string& name)
{
    if (kitData->kits.find(name) == kitData->kits.end())
        throw std::logic_error("SetupDataLocal::loadKit: The kit name does not exist : " + name);
    const auto map = mapData->maps.find(name);
    if (map == mapData->maps.end())
        throw std::logic_error("SetupDataLocal::loadKit: The map name does not exist : " + name);
    const Map& kit = *map->second;
    kitName_ = name;
    lastLoadStopped_ = true;   // until the last key is done
    lastLoadRate_ = getStreamRate();

    const HandshakeFinish finish(handshake_);
    if (!releaseStaleKeys())
        return;
    for (int key = 0; key < keySlotCount; ++key) {
        const boost::shared_ptr<Key>& newKey = kit.keys[static_cast<std::size_t>(key)];
        if (stop_.exchange(false, std::memory_order_acq_rel))
            return;
        if (keepsItsContent(key, name, newKey))
            continue;
        if (!enterKey(key))
            return;
        try {
            swapKey(key, name, newKey);
        } catch (const std::exception& e) {
            // The key stays empty; the rest of the kit still loads.
            const std::string text = e.what();
            if (std::find(loadErrors_.begin(), loadErrors_.end(), text) == loadErrors_.end())
                loadErrors_.push_back(text);
        }
    }
    lastLoadStopped_ = false;
}

bool SetupDataLocal::keepsItsContent(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey)
{
    boost::shared_ptr<Key>& slot = active_->keys[static_cast<std::size_t>(key)];
    if (slot == newKey)
        return true;   // empty in both, or the kit's own key already
    if (!slot || !newKey)
        return false;
    Channels oldOnly;
    Channels newOnly;
    getChannels(activeMap, key, oldOnly);
    getChannels(kitName, key, newOnly);
    compareAndDeleteTheSame(oldOnly, newOnly);
    if (!oldOnly.empty() || !newOnly.empty() || !(KeyLookup::build(*this, kitName, key) == keys_[key]))
        return false;
    // The same channels, counted once for the key either way, and a record that answers alike:
    // the audio thread sees no change, so the slot moves to the kit's key without a handshake.
    slot = newKey;
    return true;
}

void SetupDataLocal::reloadKit()
{
    if (kitName_.empty())
        return;
    if (lastLoadStopped_ || lastLoadRate_ != getStreamRate() || anyStaleStream())
        loadKit(std::string(kitName_));
}

std::vector<std::string> SetupDataLocal::takeLoadErrors()
{
    std::vector<std::string> errors;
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
        const auto* planar = dynamic_cast<const AudioStreamInt24*>(channel->stream.get());
        return planar && planar->getRate() != rate;
    });
}

bool SetupDataLocal::releaseStaleKeys()
{
    for (int key = 0; key < keySlotCount; ++key) {
        if (!active_->keys[static_cast<std::size_t>(key)] || !holdsStaleStream(key))
            continue;
        if (!enterKey(key))
            return false;
        emptyKey(key);
    }
    return true;
}

void SetupDataLocal::emptyKey(int key)
{
    Channels channels;
    getChannels(activeMap, key, channels);
    unload(channels);
    active_->keys[static_cast<std::size_t>(key)].reset();
    keys_.rebuild(*this, activeMap, key);
}

void SetupDataLocal::swapKey(int key, const std::string& kitName, const boost::shared_ptr<Key>& newKey)
{
    boost::shared_ptr<Key>& slot = active_->keys[static_cast<std::size_t>(key)];
    if (!newKey) {
        if (slot)
            emptyKey(key);
        return;
    }

    Channels oldOnly;
    Channels newOnly;
    if (slot)
        getChannels(activeMap, key, oldOnly);
    getChannels(kitName, key, newOnly);
    const Channels newAll = newOnly;
    compareAndDeleteTheSame(oldOnly, newOnly);
    // What both contents use stays loaded and counted for this key throughout.
    const Channels shared = without(newAll, newOnly);

    unload(oldOnly);
    slot.reset();
    try {
        load(newOnly);
    } catch (...) {
        // load took back its own counts; release what the key kept from its old content, so an
        // empty slot always means nothing counted for the key.
        Channels kept = shared;
        unload(kept);
        keys_.rebuild(*this, activeMap, key);
        throw;
    }
    slot = newKey;
    keys_.rebuild(*this, activeMap, key);
}

} // namespace bn
