/*
 * Constructs a channel and reports its stream only when it is a 24-bit planar stream with sample
 * data and at least one frame.
 */
#include "Channel.h"

#include "AudioStreamInt24.h"

namespace bn {

Channel::Channel(const std::string& name, const std::string& fileName)
    : name(name), fileName(fileName)
{
}

const AudioStreamInt24* Channel::loadedStream() const noexcept
{
    const auto* planar = dynamic_cast<const AudioStreamInt24*>(stream.get());
    if (!planar || !planar->getSample() || planar->getFrames() == 0)
        return nullptr;
    return planar;
}

} // namespace bn
