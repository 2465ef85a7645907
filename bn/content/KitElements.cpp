/*
 * Constructors for the kit elements, which only copy their arguments, and the single lookup a part
 * offers: the channel list of one velocity layer.
 */
#include "KitElements.h"

namespace bn {

Velocity::Velocity(int start, int end) : start(start), end(end) {}

VelocityGroup::VelocityGroup(const std::string& name) : name(name) {}

Sample::Sample(const std::string& name) : name(name) {}

Layer::Layer(const std::string& name) : name(name) {}

Part::Part(const std::string& name, const std::string& showName,
           const boost::shared_ptr<VelocityGroup>& velocityGroup)
    : name(name), showName(showName), velocityGroup(velocityGroup)
{
}

// Returns a pointer into the first sample's own vector, not a copy, so it stays valid while that
// sample lives; for example, index 2 of a part with two layers gives null.
const std::vector<boost::shared_ptr<Channel>>* Part::layerChannels(std::size_t layerIndex) const noexcept
{
    if (layerIndex >= layers.size() || layers[layerIndex]->samples.empty())
        return nullptr;
    return &layers[layerIndex]->samples.front()->channels;
}

Instrument::Instrument(const std::string& name, const std::string& showName, int type)
    : name(name), showName(showName), type(type)
{
}

Kit::Kit(const std::string& name) : name(name) {}

} // namespace bn
