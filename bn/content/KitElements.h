#pragma once

#include "Channel.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace bn {

// The elements of the kit registry (KitData). Built once while the kit description is read,
// read-only afterwards; lists keep the order of binding, and an element bound twice is listed
// twice (the same object).

// An inclusive range of MIDI velocities.
struct Velocity {
    Velocity(int start, int end);

    int start;
    int end;
};

// Velocity ranges; range i of a part's group selects the part's layer i.
struct VelocityGroup {
    explicit VelocityGroup(const std::string& name);

    std::string name;
    std::vector<boost::shared_ptr<Velocity>> velocities;
};

struct Sample {
    explicit Sample(const std::string& name);

    std::string name;
    std::vector<boost::shared_ptr<Channel>> channels;
};

struct Layer {
    explicit Layer(const std::string& name);

    std::string name;
    std::vector<boost::shared_ptr<Sample>> samples;
};

struct Part {
    Part(const std::string& name, const std::string& showName,
         const boost::shared_ptr<VelocityGroup>& velocityGroup);

    // The channels that a note on velocity layer `layerIndex` plays: those of the layer's first
    // sample. Null when the part has no such layer or the layer has no sample.
    // Any thread; allocates nothing.
    const std::vector<boost::shared_ptr<Channel>>* layerChannels(std::size_t layerIndex) const noexcept;

    std::string name;
    std::string showName;
    boost::shared_ptr<VelocityGroup> velocityGroup;
    std::vector<boost::shared_ptr<Layer>> layers;
};

struct Instrument {
    Instrument(const std::string& name, const std::string& showName, int type);

    std::string name;
    std::string showName;
    int type;   // mixer strip 1..8 (Kick .. Perc2); 0 plays nothing
    std::vector<boost::shared_ptr<Part>> parts;
};

struct Kit {
    explicit Kit(const std::string& name);

    std::string name;
    std::vector<boost::shared_ptr<Instrument>> instruments;
};

} // namespace bn
