#pragma once

#include "ObjectCounter.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace bn {

// The sample streams live in bn/stream; a channel only holds one.
class AudioStream;

// One sample file of the kit description. The registry (KitData::channels, keyed by file name)
// holds every channel for the life of the content model, so a voice that copies a channel's
// shared pointer never frees it when it lets go.
// `stream` is set and released by the loader thread only, and only for channels that no key of
// the map "active" plays while it does so (the key-by-key handshake); the audio thread reads it
// for the keys it may play. Empty until the loader has read the file.
class Channel {
public:
    Channel(const std::string& name, const std::string& fileName);

    std::string name;
    std::string fileName;   // relative to the data folder's "samples" folder
    boost::shared_ptr<AudioStream> stream;
    ObjectCounter useCount; // loader thread only
};

} // namespace bn
