#pragma once
// What one run of rdx-render is asked to do, as read from its command line.
#include "MidiInput.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rdx::render {

enum class OutputLayout {
    StereoSum,    // one stereo file: the 8 output pairs added together
    Channels16,   // one file of 16 channels, outputs 1..16
    StereoFiles,  // 8 stereo files, one per output pair: NAME-1-2.wav .. NAME-15-16.wav
};

enum class EnginePath {
    Plugin,  // the built plug-in's shared object, loaded like a host loads it
    Direct,  // the engine object in this process
    AudioUnit,  // the bundle's Audio Unit, through the Component Manager
    Rtas,    // the RTAS bundle, through the project's Pro Tools stand-in
};

struct RenderOptions {
    std::string rhythm;                 // name or row 0..35; empty: no rhythm plays (--midi alone)
    int variation = 0;                  // 0-based: "Sub Rhythm"
    std::optional<int> fill;            // 0-based: "Sub Attack"; unset follows the variation
    std::string kit = "6";              // name or row 0..11 of the kit table
    int bpm = 120;                      // "Bpm", 20..320
    int humanize = 10;                  // "Humanize" in percent, 0..100
    std::optional<double> bars;         // bars of the rhythm file's metre; unset: 8, or the MIDI file's length
    int sampleRate = 44100;
    int blockFrames = 512;
    std::vector<int> fillAt;            // 0-based bars that play the fill
    std::vector<int> accentAt;          // 0-based bars that start with "Accent"
    std::string midiFile;               // played through the engine's MIDI input
    std::vector<TimedMidi> notes;       // --note: note-ons through the MIDI input at their frames
    std::optional<std::int64_t> frames; // length in frames instead of bars
    int mapping = 0;                    // "Mapping": 0 standard, 1 V-Drums
    bool hostClock = false;             // a host transport from sample 0 instead of the internal clock
    std::string dataFolder;             // empty: the data folder that rdx.ini names
    std::string outPath;
    OutputLayout layout = OutputLayout::StereoSum;
    EnginePath engine = EnginePath::Plugin;
    std::string pluginPath;             // empty: the plug-in built beside this program
    bool singlePrecision = false;       // plug-in path: processReplacing instead of double precision
    std::string audioUnitBundle;        // the Audio Unit path: the bundle
    bool zeroCopy = false;              // Audio Unit path: the unit's own buffers instead of copies
    std::string rtasBundle;             // the RTAS path: the bundle
    std::string rtasFrameworks;         // RTAS path: the fake host frameworks (empty: those built here)
    // Plug-in and Audio Unit paths: blocks rendered and dropped, and time, before "Play" once the
    // kit is ready (more pre-roll than the wait for the kit).
    int preRollBlocks = 0;
    double preRollSeconds = 0.0;
    bool quiet = false;                 // no progress line
};

struct ParsedCommandLine {
    RenderOptions options;
    bool helpOnly = false;   // --help: print `help` and stop
    std::string help;
};

// Reads the command line (argv[0] is the program; `invocation` begins each line of the help's
// usage). Throws std::runtime_error with a message for the user on an unknown option, a missing
// --out or a value out of its range.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& invocation = "rdx-render");

}  // namespace rdx::render
