/*
 * Builds a small content folder on disk: a setup XML for three drum sounds, a pair of scrambled
 * 24-bit mono WAV files per sound channel, and one MIDI rhythm file. The samples table drives both
 * the audio files and every XML section, so names, paths and keys agree everywhere.
 * writeFixtureDataFolder creates the folders, then writes the audio, the XML and the rhythm, and
 * throws on a failed XML write.
 */
#include "FixtureKit.h"

#include "MidiFileWriter.h"
#include "RhythmInfo.h"
#include "WavWriter.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vsttest {

namespace {

// There is one row per drum. name serves as the sample, layer, part and instrument name, and key
// is the note the map assigns to it.
struct SampleDef {
    const char* name;      // sample, layer and part name
    const char* file;      // under samples/
    double hz;             // pitch of the decaying tone
    bool reverb;           // with a "Reverb" channel
    int key;
    int type;              // instrument type: 1 kick, 2 snare, 4 hi-hat
};

const SampleDef samples[] = {
    {"Fixture Kick", "fixture/kick.wav", 60.0, true, 36, 1},
    {"Fixture Snare", "fixture/snare.wav", 190.0, false, 38, 2},
    {"Fixture Hat", "fixture/hat.wav", 3100.0, false, 42, 4},
};

// A decaying tone with some edge at the start; left and right differ in phase.
std::vector<int32_t> tone(double hz, double phase, double level)
{
    // At 44100 Hz, 6000 frames last about 0.136 s, by which point exp(-40 t) has fallen to about
    // 0.004 of the start level.
    std::vector<int32_t> out(fixtureSampleFrames);
    for (int i = 0; i < fixtureSampleFrames; ++i) {
        const double t = i / 44100.0;
        // At t = 0 with phase 0 the value is the full level, which gives the sharp start; the
        // amplitude decays at a rate of 40 per second.
        const double v = level * std::exp(-t * 40.0) * std::cos(2.0 * M_PI * hz * t + phase);
        // The value is scaled to the 24-bit maximum, so level 0.8 peaks at about 6710886.
        out[static_cast<std::size_t>(i)] = static_cast<int32_t>(std::lround(v * 8388607.0));
    }
    return out;
}

void writePair(const std::string& samplesDir, const std::string& file, double hz, double level)
{
    const std::string path = samplesDir + "/" + file;
    // Written scrambled at the 44100 Hz the tone was computed for. The left file uses phase 0 and
    // the right 0.7 radians, so the channels differ.
    rdx::writers::writeWav24Mono(path + "-L", tone(hz, 0.0, level), 44100, true);
    rdx::writers::writeWav24Mono(path + "-R", tone(hz, 0.7, level), 44100, true);
}

std::string reverbFile(const SampleDef& s)
{
    std::string f = s.file;
    // Drops the last four characters, ".wav", so "fixture/kick.wav" becomes
    // "fixture/kick-reverb.wav".
    return f.substr(0, f.size() - 4) + "-reverb.wav";
}

std::string setupXml()
{
    // Row 6 of the kit table supplies the name used for both the kit and its key map.
    const std::string kit = g_kitInfo[6];
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SetupData>\n";
    // One velocity group covering 1 to 127 serves every part.
    x += "  <VelocityGroup><Name>All</Name><Velocity><start>1</start><end>127</end></Velocity></VelocityGroup>\n";
    // Each section refers by name to an earlier one: layers to samples, parts to layers,
    // instruments to parts, and then the kit to its instruments and the map to its parts.
    for (const auto& s : samples) {
        x += std::string("  <Sample><Name>") + s.name + "</Name><Channel><Name>Dry</Name><Filename>" + s.file
             + "</Filename></Channel>";
        if (s.reverb)
            x += "<Channel><Name>Reverb</Name><Filename>" + reverbFile(s) + "</Filename></Channel>";
        x += "</Sample>\n";
    }
    for (const auto& s : samples)
        x += std::string("  <Layer><Name>") + s.name + "</Name><Sample>" + s.name + "</Sample></Layer>\n";
    for (const auto& s : samples)
        x += std::string("  <Part><Name>") + s.name + "</Name><Showname>" + s.name
             + "</Showname><VelocityGroup>All</VelocityGroup><Layer>" + s.name + "</Layer></Part>\n";
    for (const auto& s : samples)
        x += std::string("  <Instrument><Name>") + s.name + "</Name><Showname>" + s.name + "</Showname><Type>"
             + std::to_string(s.type) + "</Type><Part>" + s.name + "</Part></Instrument>\n";
    x += "  <Kit><Name>" + kit + "</Name>";
    for (const auto& s : samples)
        x += std::string("<Instrument>") + s.name + "</Instrument>";
    x += "</Kit>\n";
    x += "  <Map><Name>" + kit + "</Name>\n";
    // Each key number from the table maps to its part across velocities 1 to 127.
    for (const auto& s : samples)
        x += "    <Key><Number>" + std::to_string(s.key) + "</Number><Part><Name>" + s.name
             + "</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>\n";
    x += "  </Map>\n</SetupData>\n";
    return x;
}

void writeRhythm(const std::string& path)
{
    // At 480 ticks per quarter note, an eighth is 240 ticks and a sixteenth is 120.
    constexpr int ppq = 480;
    rdx::writers::MidiFileWriter file(1, ppq);
    const int conductor = file.addTrack();
    file.addTimeSignature(conductor, 0, 4, 4);
    file.addTempo(conductor, 0, 120.0);
    // Variation 0: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
    const int first = file.addTrack();
    for (int eighth = 0; eighth < 8; ++eighth) {
        // Eighth 3 lands at 3 × 480 / 2 = 720. Velocity is 100 on even eighths and 70 on odd ones.
        const uint64_t tick = static_cast<uint64_t>(eighth) * ppq / 2;
        file.addNoteOn(first, tick, 1, 42, eighth % 2 == 0 ? 100 : 70);
        // The note-off has no velocity and comes 60 ticks after each hat note.
        file.addNoteOff(first, tick + 60, 1, 42);
    }
    for (int beat = 0; beat < 4; ++beat) {
        const uint64_t tick = static_cast<uint64_t>(beat) * ppq;
        // Even beats 0 and 2 (1 and 3 when counted from one) take the kick 36, and odd beats take
        // the snare 38.
        file.addNoteOn(first, tick, 1, beat % 2 == 0 ? 36 : 38, 110);
        file.addNoteOff(first, tick + 120, 1, beat % 2 == 0 ? 36 : 38);
    }
    // Variation 1: kick on every beat, off-beat snare.
    const int second = file.addTrack();
    for (int beat = 0; beat < 4; ++beat) {
        const uint64_t tick = static_cast<uint64_t>(beat) * ppq;
        // This track has only note-ons; the snare sits half a beat, 240 ticks, after each kick.
        file.addNoteOn(second, tick, 1, 36, 120);
        file.addNoteOn(second, tick + ppq / 2, 1, 38, 80);
    }
    // Fill 0: snare sixteenths.
    const int fill = file.addTrack();
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
        file.addNoteOn(fill, static_cast<uint64_t>(sixteenth) * ppq / 4, 10, 38, 60 + 4 * sixteenth);
    file.write(path);
}

}  // namespace

void writeFixtureDataFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string dataDir = folder + "/data";
    const std::string samplesDir = folder + "/samples";
    fs::create_directories(dataDir);
    // The sample paths carry the fixture/ prefix, so that subfolder must exist before the WAV
    // files are written.
    fs::create_directories(samplesDir + "/fixture");
    for (const auto& s : samples) {
        writePair(samplesDir, s.file, s.hz, 0.8);
        if (s.reverb)
            writePair(samplesDir, reverbFile(s), s.hz * 1.5, 0.3);
    }
    std::ofstream xml(dataDir + "/SetupData.xml", std::ios::binary | std::ios::trunc);
    xml << setupXml();
    // Closing flushes the file, and checking the stream afterwards catches a failed open, write or
    // flush.
    xml.close();
    if (!xml)
        throw std::runtime_error("cannot write " + dataDir + "/SetupData.xml");
    // The rhythm file is named after the first entry of the rhythm table.
    writeRhythm(dataDir + "/" + g_rhythmInfo[0].identifier + ".mid");
}

}  // namespace vsttest
