#pragma once

#include "AudioStream.h"
#include "ObjectCounter.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace bn {

class AudioStreamInt24;

// One sample file of the kit description. The registry (KitData::channels, keyed by file name)
// holds every channel for the life of the content model, so a voice that copies a channel's
// shared pointer never frees it when it lets go.
// `stream` is set and released by the loader thread only, and only for channels that no key of
// the map "active" plays while it does so (the key-by-key handshake); the audio thread reads it
// for the keys it may play. Empty until the loader has read the file.
class Channel {
public:
    Channel(const std::string& name, const std::string& fileName);

    // The stream with its 24-bit planar data (getSample(), getFrames()), or null while the channel
    // holds no stream, a stream of another kind, or one without frames. The audio thread calls it
    // when it starts a voice on a key it may play; allocates nothing, takes no lock.
    const AudioStreamInt24* loadedStream() const noexcept;

    std::string name;
    std::string fileName;   // relative to the data folder's "samples" folder
    boost::shared_ptr<AudioStream> stream;
    ObjectCounter useCount; // loader thread only
};

} // namespace bn
