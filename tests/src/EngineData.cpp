/*
 * Writes engine test data folders: a format-1 MIDI rhythm at 480 ticks per quarter note, and an
 * XML kit description with generated 24-bit mono WAV samples. Both writers create the data folder
 * first, so they can be called in either order. writeKits builds each XML section in its own
 * string while looping over kits and keys, then writes the sections in a fixed order. For every
 * key, names chain by prefix (sample S, layer L, part P, instrument I) around one id,
 * "k<row>_<key>". kitKeys and writeKits both read keyTypes, so the keys a kit maps are exactly
 * those kitKeys returns.
 */
#include "EngineData.h"

#include "MidiFileWriter.h"
#include "RhythmInfo.h"
#include "WavWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <utility>

namespace enginetest {

namespace {

constexpr int division = 480;

struct KeyType {
    int key;
    int type; // mixer strip 1..8
};
// Table order sets the order of kitKeys and of the instruments in each kit.
const KeyType keyTypes[] = {{36, 1}, {37, 2}, {38, 2}, {47, 3}, {42, 4}, {44, 4},
                            {46, 4}, {51, 5}, {49, 6}, {61, 7}, {56, 8}};

// For example, element("Name", "Dry") gives "<Name>Dry</Name>".
std::string element(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

} // namespace

void writeRhythm(const std::string& folder, const std::string& identifier, const std::vector<Pattern>& variations,
                 const std::vector<Pattern>& fills, int numerator, int denominator)
{
    std::filesystem::create_directories(folder + "/data");
    rdx::writers::MidiFileWriter file(1, division);
    const int conductor = file.addTrack();
    file.addTimeSignature(conductor, 0, numerator, denominator);
    file.addTempo(conductor, 0, 120.0);
    // Each pattern gets its own track, so variations take tracks 1 onward after the conductor
    // (track 0), then fills; each note ends 10 ticks after it starts.
    auto add = [&](const Pattern& pattern, int channel) {
        const int track = file.addTrack();
        for (const auto& n : pattern) {
            file.addNoteOn(track, static_cast<std::uint64_t>(n.tick), channel, n.note, n.velocity);
            file.addNoteOff(track, static_cast<std::uint64_t>(n.tick) + 10, channel, n.note);
        }
    };
    for (const auto& p : variations)
        add(p, 1);
    for (const auto& p : fills)
        add(p, 10);
    file.write(folder + "/data/" + identifier + ".mid");
}

const std::vector<int>& kitKeys()
{
    // Built once, on the first call; C++ static initialisation makes that single build
    // thread-safe.
    static const std::vector<int> keys = [] {
        std::vector<int> k;
        for (const auto& kt : keyTypes)
            k.push_back(kt.key);
        return k;
    }();
    return keys;
}

void writeKits(const std::string& folder, const std::vector<KitSpec>& kits)
{
    std::filesystem::create_directories(folder + "/data");
    std::string samples, layers, parts, instruments, kitsXml, maps;
    for (const auto& kit : kits) {
        // Files and names depend only on the row, so two specs with the same row write to the same
        // files and give duplicate names.
        const std::string prefix = "k" + std::to_string(kit.row) + "_";
        std::filesystem::create_directories(folder + "/samples/k" + std::to_string(kit.row));
        std::string kitInstruments, keys;
        for (const auto& kt : keyTypes) {
            const std::string id = prefix + std::to_string(kt.key);
            const std::string file = "k" + std::to_string(kit.row) + "/" + std::to_string(kt.key) + ".wav";
            // The seed depends only on row and key (row 6, key 36 gives 6036), so the noise is the
            // same on every run. The left and right files draw from this one generator in turn,
            // which is why the two sides differ.
            std::mt19937 noise(static_cast<std::uint32_t>(kit.row * 1000 + kt.key));
            std::uniform_int_distribution<std::int32_t> draw(-kit.value, kit.value);
            // Each Filename in the XML stands for a pair of files, named with "-L" and "-R" added.
            for (const char* side : {"-L", "-R"}) {
                std::vector<std::int32_t> data(static_cast<std::size_t>(kit.frames), kit.value);
                if (kit.noise)
                    for (auto& x : data)
                        x = draw(noise);
                rdx::writers::writeWav24Mono(folder + "/samples/" + file + side, data, 44100, true);
            }
            samples += "<Sample>" + element("Name", "S" + id) +
                       "<Channel>" + element("Name", "Dry") + element("Filename", file) + "</Channel></Sample>\n";
            layers += "<Layer>" + element("Name", "L" + id) + element("Sample", "S" + id) + "</Layer>\n";
            parts += "<Part>" + element("Name", "P" + id) + element("Showname", "P") +
                     element("VelocityGroup", "Full") + element("Layer", "L" + id) + "</Part>\n";
            instruments += "<Instrument>" + element("Name", "I" + id) + element("Showname", "I") +
                           element("Type", std::to_string(kt.type)) + element("Part", "P" + id) + "</Instrument>\n";
            kitInstruments += element("Instrument", "I" + id);
            keys += "<Key>" + element("Number", std::to_string(kt.key)) + "<Part>" + element("Name", "P" + id) +
                    element("VelStart", "1") + element("VelEnd", "127") + "</Part></Key>\n";
        }
        // at() throws std::out_of_range for a row outside g_kitInfo, before SetupData.xml is
        // opened.
        const std::string name = g_kitInfo.at(static_cast<std::size_t>(kit.row));
        kitsXml += "<Kit>" + element("Name", name) + kitInstruments + "</Kit>\n";
        maps += "<Map>" + element("Name", name) + "\n" + keys + "</Map>\n";
    }
    // With no kits, the file still holds the velocity group, with every other section empty.
    std::ofstream xml(folder + "/data/SetupData.xml", std::ios::trunc);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SetupData>\n"
        << "<VelocityGroup><Name>Full</Name><Velocity><start>1</start><end>127</end></Velocity></VelocityGroup>\n"
        << samples << layers << parts << instruments << kitsXml << maps << "</SetupData>\n";
    // The stream state is checked once, after all the writes, so any failed write shows up here.
    if (!xml)
        throw std::runtime_error("writeKits: cannot write " + folder + "/data/SetupData.xml");
}

} // namespace enginetest
