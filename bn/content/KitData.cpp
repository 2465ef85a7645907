/*
 * Fills the name-keyed registries of a kit description. Each add creates an element under a new
 * name, and each bind looks up two existing elements by name and appends the second to a list of
 * the first. This builds the chain kit → instrument → part → layer → sample → channel by
 * reference, with a velocity group hanging off each part. Elements must be added before they are
 * bound, since every bind resolves both names at call time. appendTypes is the only reading
 * method.
 */
#include "KitData.h"

#include "ContentError.h"

#include <boost/make_shared.hpp>

namespace bn {

namespace {

const char* const prefix = "KitData::";

// Returns a reference to the stored pointer, so callers take no extra copy; an unknown name throws
// rather than inserting an entry as the map's operator[] would.
template <class T>
const boost::shared_ptr<T>& find(const KitData::Registry<T>& registry, const std::string& name,
                                 const char* operation, const char* message)
{
    return findOrThrow(registry, name, prefix, operation, message);
}

template <class T>
void requireAbsent(const KitData::Registry<T>& registry, const std::string& name, const char* operation,
                   const char* message)
{
    // count is 0 or 1 for a std::map, so any existing entry, whatever pointer it holds, makes the
    // name taken.
    if (registry.count(name) != 0)
        throwContentError(prefix, operation, message, name);
}

// Messages for names that must already exist, shared because several operations report the same
// missing kind.
const char* const groupMissing = ": The velocity group name does not exist : ";
const char* const sampleMissing = ": The sample name does not exist : ";
const char* const layerMissing = ": The layer name does not exist : ";
const char* const partMissing = ": The part name does not exist : ";
const char* const instrumentMissing = ": The instrument name does not exist : ";

} // namespace

void KitData::addVelocityGroup(const std::string& name)
{
    requireAbsent(velocityGroups, name, "addVelocityGroup", ": The velocity group name already exists : ");
    velocityGroups[name] = boost::make_shared<VelocityGroup>(name);
}

void KitData::addBindVelocity(const std::string& groupName, int start, int end)
{
    // Ranges are appended in call order and stored as given; that order decides which layer a
    // velocity selects, since the first range holding it wins.
    const auto& group = find(velocityGroups, groupName, "addBindVelocity", groupMissing);
    group->velocities.push_back(boost::make_shared<Velocity>(start, end));
}

void KitData::addSample(const std::string& name)
{
    requireAbsent(samples, name, "addSample", ": The sample name already exists : ");
    samples[name] = boost::make_shared<Sample>(name);
}

void KitData::addBindChannel(const std::string& sampleName, const std::string& channelName,
                             const std::string& fileName)
{
    // Looked up by file name, not channel name: two samples naming the same file share one Channel
    // object, so that file is read and counted as one stream.
    auto channel = channels.find(fileName);
    if (channel == channels.end())
        channel = channels.emplace(fileName, boost::make_shared<Channel>(channelName, fileName)).first;
    const auto& sample = find(samples, sampleName, "addBindChannel", sampleMissing);
    sample->channels.push_back(channel->second);
}

void KitData::addLayer(const std::string& name)
{
    requireAbsent(layers, name, "addLayer", ": The layer name already exists : ");
    layers[name] = boost::make_shared<Layer>(name);
}

void KitData::bindSample(const std::string& layerName, const std::string& sampleName)
{
    const auto& layer = find(layers, layerName, "bindSample", layerMissing);
    const auto& sample = find(samples, sampleName, "bindSample", sampleMissing);
    layer->samples.push_back(sample);
}

void KitData::addPart(const std::string& name, const std::string& showName, const std::string& groupName)
{
    // The group is resolved before the duplicate check, so a call with a missing group and a taken
    // name reports the missing group.
    const auto& group = find(velocityGroups, groupName, "addPart", groupMissing);
    requireAbsent(parts, name, "addPart", ": The part name already exists : ");
    parts[name] = boost::make_shared<Part>(name, showName, group);
}

void KitData::bindLayer(const std::string& partName, const std::string& layerName)
{
    // The layer is resolved before the part, so with both missing the layer error is thrown;
    // nothing is appended unless both exist.
    const auto& layer = find(layers, layerName, "bindLayer", layerMissing);
    const auto& part = find(parts, partName, "bindLayer", partMissing);
    part->layers.push_back(layer);
}

void KitData::addInstrument(const std::string& name, const std::string& showName, int type)
{
    requireAbsent(instruments, name, "addInstrument", ": The instrument name already exists : ");
    instruments[name] = boost::make_shared<Instrument>(name, showName, type);
}

void KitData::bindPart(const std::string& instrumentName, const std::string& partName)
{
    const auto& instrument = find(instruments, instrumentName, "bindPart", instrumentMissing);
    const auto& part = find(parts, partName, "bindPart", partMissing);
    instrument->parts.push_back(part);
}

void KitData::addKit(const std::string& name)
{
    requireAbsent(kits, name, "addKit", ": The kit name does already exist : ");
    kits[name] = boost::make_shared<Kit>(name);
}

void KitData::bindInstrument(const std::string& kitName, const std::string& instrumentName)
{
    const auto& kit = find(kits, kitName, "bindInstrument", ": The kit name does not exist : ");
    const auto& instrument = find(instruments, instrumentName, "bindInstrument", instrumentMissing);
    kit->instruments.push_back(instrument);
}

void KitData::appendTypes(const std::string& partName, std::vector<int>& out) const
{
    // Compares parts by name, not identity. For example, instrument "a" (type 1) listing part p
    // twice and instrument "b" (type 3) listing it once append 1, 1, 3.
    for (const auto& entry : instruments) {
        const Instrument& instrument = *entry.second;
        for (const auto& part : instrument.parts)
            if (part->name == partName)
                out.push_back(instrument.type);
    }
}

} // namespace bn
