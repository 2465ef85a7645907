/*
 * Builds the kit description as one XML string from the catalogue's sounds and kits, and each
 * section names only elements written in earlier sections. usedParts and instruments derive the
 * part and instrument lists from catalogSounds in a fixed order. partName, instrumentName and
 * layerName produce the names that tie the sections together, so a change to one naming rule must
 * keep every reference to it in step. Natural parts skip sounds marked processedOnly, while
 * Processed parts include every sound.
 */
#include "SetupXml.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace content {

namespace {

constexpr Strip allStrips[] = {Strip::Kick, Strip::Snare, Strip::Tom,   Strip::HiHat,
                               Strip::Ride, Strip::Crash, Strip::Perc1, Strip::Perc2};

const char* versionName(Version version)
{
    // Any version other than Natural and Processed is named "Reverb".
    return version == Version::Natural ? "Natural" : (version == Version::Processed ? "Processed" : "Reverb");
}

std::string layerName(const SoundDef& sound, Version version, int layer)
{
    // Layers are counted from 0 but named from 1: layer 0 of a part gets the suffix " 1".
    return partName(sound, version) + " " + std::to_string(layer + 1);
}

// A dry version and the set whose instruments list it.
struct PartUse {
    const SoundDef* sound;
    Version version;
};

// Every part the kits use, in catalogue order, each once.
std::vector<PartUse> usedParts()
{
    std::vector<PartUse> parts;
    // Natural parts come first, then Processed, each in catalogue order; the samples, layers and
    // parts sections all walk this same list, so their order follows it.
    for (Version version : {Version::Natural, Version::Processed})
        for (const SoundDef& sound : catalogSounds())
            if (version == Version::Processed || !sound.processedOnly)
                parts.push_back({&sound, version});
    return parts;
}

// The instruments: for each sound set and version, one per strip that the set has sounds on.
// A set's instrument lists all the set's parts of that strip, so every part belongs to exactly
// one instrument and the type lookup, which walks every instrument, finds one type for it.
struct InstrumentDef {
    std::string set;
    Version version;
    Strip strip;
    std::vector<const SoundDef*> sounds;
};

std::vector<InstrumentDef> instruments()
{
    std::vector<InstrumentDef> out;
    for (Version version : {Version::Natural, Version::Processed}) {
        // Distinct set names in the order they first appear in the catalogue, rebuilt for each
        // version.
        std::vector<std::string> sets;
        for (const SoundDef& sound : catalogSounds())
            if (std::find(sets.begin(), sets.end(), sound.set) == sets.end())
                sets.push_back(sound.set);
        for (const std::string& set : sets)
            for (Strip strip : allStrips) {
                InstrumentDef def{set, version, strip, {}};
                for (const SoundDef& sound : catalogSounds())
                    if (sound.set == set && sound.strip == strip &&
                        (version == Version::Processed || !sound.processedOnly))
                        def.sounds.push_back(&sound);
                // A set with no sound on a strip gets no instrument for that strip.
                if (!def.sounds.empty())
                    out.push_back(def);
            }
    }
    return out;
}

void sampleEntries(std::ostream& xml)
{
    for (const PartUse& use : usedParts())
        for (int layer = 0; layer < layersOf(*use.sound).count; ++layer) {
            // Each sample carries two channels: the layer's file of its own version, and the same
            // layer's Reverb file, which the Natural and the Processed sample of a sound both
            // name.
            xml << "    <Sample>\n"
                << "      <Name>" << layerName(*use.sound, use.version, layer) << "</Name>\n"
                << "      <Channel><Name>" << dryChannelName << "</Name><Filename>"
                << sampleFileName(*use.sound, use.version, layer) << "</Filename></Channel>\n"
                << "      <Channel><Name>" << reverbChannelName << "</Name><Filename>"
                << sampleFileName(*use.sound, Version::Reverb, layer) << "</Filename></Channel>\n"
                << "    </Sample>\n";
        }
}

}  // namespace

std::string partName(const SoundDef& sound, Version version)
{
    return sound.set + " " + sound.sound + " " + versionName(version);
}

std::string instrumentName(const std::string& set, Version version, Strip strip)
{
    return set + " " + versionName(version) + " " + stripName(strip);
}

int stripType(Strip strip)
{
    // The enum's underlying value is written as is, so reordering or renumbering Strip changes
    // every instrument's Type.
    return static_cast<int>(strip);
}

const char* stripName(Strip strip)
{
    switch (strip) {
    case Strip::Kick: return "Kick";
    case Strip::Snare: return "Snare";
    case Strip::Tom: return "Tom";
    case Strip::HiHat: return "HiHat";
    case Strip::Ride: return "Ride";
    case Strip::Crash: return "Crash";
    case Strip::Perc1: return "Perc1";
    case Strip::Perc2: return "Perc2";
    }
    // Reached only for a value outside the named strips.
    return "";
}

std::string setupDataXml()
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" << generatorMark << "\n<SetupData>\n";

    for (const VelocityLayers* layers : allVelocityLayers) {
        xml << "    <VelocityGroup>\n      <Name>" << layers->name << "</Name>\n";
        for (int layer = 0; layer < layers->count; ++layer) {
            // Each layer's range starts one above the previous layer's top: tops of 40, 90 and 127
            // give 1 to 40, 41 to 90 and 91 to 127.
            const int start = layer == 0 ? 1 : layers->top[layer - 1] + 1;
            xml << "      <Velocity><start>" << start << "</start><end>" << layers->top[layer] << "</end></Velocity>\n";
        }
        xml << "    </VelocityGroup>\n";
    }

    sampleEntries(xml);

    for (const PartUse& use : usedParts())
        for (int layer = 0; layer < layersOf(*use.sound).count; ++layer)
            xml << "    <Layer><Name>" << layerName(*use.sound, use.version, layer) << "</Name><Sample>"
                << layerName(*use.sound, use.version, layer) << "</Sample></Layer>\n";

    for (const PartUse& use : usedParts()) {
        // The part refers to its velocity group and layers by the names written in the sections
        // above.
        xml << "    <Part>\n      <Name>" << partName(*use.sound, use.version) << "</Name>\n      <Showname>"
            << use.sound->sound << "</Showname>\n      <VelocityGroup>" << layersOf(*use.sound).name << "</VelocityGroup>\n";
        for (int layer = 0; layer < layersOf(*use.sound).count; ++layer)
            xml << "      <Layer>" << layerName(*use.sound, use.version, layer) << "</Layer>\n";
        xml << "    </Part>\n";
    }

    for (const InstrumentDef& def : instruments()) {
        xml << "    <Instrument>\n      <Name>" << instrumentName(def.set, def.version, def.strip)
            << "</Name>\n      <Showname>" << stripName(def.strip) << "</Showname>\n      <Type>"
            << stripType(def.strip) << "</Type>\n";
        for (const SoundDef* sound : def.sounds)
            xml << "      <Part>" << partName(*sound, def.version) << "</Part>\n";
        xml << "    </Instrument>\n";
    }

    for (const KitDef& kit : catalogKits()) {
        xml << "    <Kit>\n      <Name>" << kit.name << "</Name>\n";
        // The strips in mixer order, each from the set that plays it in this kit.
        std::set<std::string> listed;
        for (Strip strip : allStrips)
            for (const SoundDef* sound : kitSounds(kit))
                if (sound->strip == strip) {
                    const std::string name = instrumentName(sound->set, kit.version, strip);
                    if (listed.insert(name).second)
                        xml << "      <Instrument>" << name << "</Instrument>\n";
                }
        xml << "    </Kit>\n";
    }

    for (const KitDef& kit : catalogKits()) {
        xml << "    <Map>\n      <Name>" << kit.name << "</Name>\n";
        std::vector<const SoundDef*> sounds = kitSounds(kit);
        // Keys are written in ascending note order, and each part answers the whole velocity range
        // 1 to 127 on its key.
        std::sort(sounds.begin(), sounds.end(), [](const SoundDef* a, const SoundDef* b) { return a->note < b->note; });
        for (const SoundDef* sound : sounds)
            xml << "      <Key><Number>" << sound->note << "</Number><Part><Name>" << partName(*sound, kit.version)
                << "</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>\n";
        xml << "    </Map>\n";
    }
    xml << "</SetupData>\n";
    return xml.str();
}

}  // namespace content
