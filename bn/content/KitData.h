#pragma once

#include "KitElements.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace bn {

// The name-keyed registry of everything the kit description declares. Filled once by the
// description reader on the thread that creates the plug-in, read-only afterwards (only the
// channels' streams and use counts change later, on the loader thread).
// Every failed check throws std::logic_error "KitData::<operation>: <message> : <name>"; what
// earlier operations added stays in place.
class KitData {
public:
    // Ordered by byte-wise name comparison; names are case-sensitive.
    template <class T>
    using Registry = std::map<std::string, boost::shared_ptr<T>>;

    void addVelocityGroup(const std::string& name);
    void addBindVelocity(const std::string& groupName, int start, int end);
    void addSample(const std::string& name);
    // Registers one channel per file name: a file name seen before reuses its channel (and its
    // first channel name). The channel stays registered even when the sample does not exist.
    void addBindChannel(const std::string& sampleName, const std::string& channelName,
                        const std::string& fileName);
    void addLayer(const std::string& name);
    void bindSample(const std::string& layerName, const std::string& sampleName);
    void addPart(const std::string& name, const std::string& showName, const std::string& groupName);
    void bindLayer(const std::string& partName, const std::string& layerName);
    void addInstrument(const std::string& name, const std::string& showName, int type);
    void bindPart(const std::string& instrumentName, const std::string& partName);
    void addKit(const std::string& name);
    void bindInstrument(const std::string& kitName, const std::string& instrumentName);

    // Appends the type of every instrument, in ascending name order, once for each time its
    // parts list a part named `partName`. Instruments of every kit count.
    void appendTypes(const std::string& partName, std::vector<int>& out) const;

    Registry<VelocityGroup> velocityGroups;
    Registry<Channel> channels;   // keyed by the channel's file name
    Registry<Sample> samples;
    Registry<Layer> layers;
    Registry<Part> parts;
    Registry<Instrument> instruments;
    Registry<Kit> kits;
};

} // namespace bn
