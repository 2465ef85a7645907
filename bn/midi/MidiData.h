#pragma once
#include "Rhythm.h"

#include <string>
#include <vector>

namespace bn {

// Number of rhythm pattern files the engine reads: one per row of the rhythm table.
constexpr int rhythmFileCount = 36;

// Reads the rhythm pattern files into the engine's rhythm list. The engine passes the identifiers
// of its rhythm table ("100" .. "135"), so this library does not depend on the engine.
class MidiData {
public:
    // One rhythm file that gives no notes: its path and what is wrong with it, in words that
    // follow the path ("is missing", "is unreadable", "is empty", "is not a MIDI file", "is cut
    // short", "is damaged", "holds no notes").
    struct Problem {
        std::string path;
        std::string what;
    };

    // rhythms: the list to append to (the engine's RhythmKind::rhythms), not owned.
    MidiData(std::vector<Rhythm>* rhythms, std::vector<std::string> identifiers);

    // Main thread, before the loader thread starts. Appends one Rhythm per identifier, in order,
    // read from getMainPath() + "/data/" + identifier + ".mid". A file that is missing,
    // unreadable or malformed, or that holds no notes, leaves an empty Rhythm in its place, so
    // rhythm numbers never shift, and is listed in problems(). Shows nothing: the caller knows
    // which rhythms it cannot do without.
    void process();

    // What process() found, in the order of the identifiers.
    const std::vector<Problem>& problems() const { return problems_; }
    // The problems, one line each (none: empty):
    //   MidiData::process: The rhythm file cannot be read : <path> <what>
    static std::string problemText(const std::vector<Problem>& problems);

    // The pattern file of one rhythm: getMainPath() + "/data/" + identifier + ".mid".
    static std::string rhythmFilePath(const std::string& identifier);

    // Reads one pattern file; an empty Rhythm when the file cannot be read or its division is not
    // positive. Throws the reader's integer codes for malformed contents.
    static Rhythm readRhythm(const std::string& path);

private:
    // readRhythm's reading, on a file that is there; `division` is the header's.
    static Rhythm scanRhythm(const std::string& path, short& division);

    std::vector<Rhythm>* rhythms_;
    std::vector<std::string> identifiers_;
    std::vector<Problem> problems_;
};

}  // namespace bn
