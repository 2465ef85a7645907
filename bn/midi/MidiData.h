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
    // rhythms: the list to append to (the engine's RhythmKind::rhythms), not owned.
    MidiData(std::vector<Rhythm>* rhythms, std::vector<std::string> identifiers);

    // Main thread, before the loader thread starts. Appends one Rhythm per identifier, in order,
    // read from getMainPath() + "/data/" + identifier + ".mid". A missing or unreadable file, or
    // one whose division is 0 or negative, leaves an empty Rhythm in its place, so rhythm numbers
    // never shift. So does a file with malformed contents, after a message box titled "Error":
    //   MidiData::process: The rhythm file cannot be read : <path> (reader error <code>)
    // with the reader's integer code (see MidiFileRead).
    void process();

    // The pattern file of one rhythm: getMainPath() + "/data/" + identifier + ".mid".
    static std::string rhythmFilePath(const std::string& identifier);

    // Reads one pattern file; an empty Rhythm when the file cannot be read or its division is not
    // positive. Throws the reader's integer codes for malformed contents.
    static Rhythm readRhythm(const std::string& path);

private:
    std::vector<Rhythm>* rhythms_;
    std::vector<std::string> identifiers_;
};

}  // namespace bn
