#pragma once
// The tables that name the content: the 36 rhythms and the 12 kits. Both are built when the
// plug-in is loaded, before any plug-in object exists, and never change; any thread may read
// them.

#include <array>
#include <cstdint>
#include <string>

// One row of the rhythm table.
class RhythmInfo {
public:
    RhythmInfo(std::string name, std::string identifier, std::string tempoRange, std::string metre,
               std::int64_t group);
    virtual ~RhythmInfo();

    std::string name;        // display name, "Ayoub-Zar"
    std::string identifier;  // three digits, "100".."135": the stem of the rhythm's ".mid" file
    std::string tempoRange;  // display text in beats per minute, "80-120"
    std::string metre;       // display text, "10/8 (3+2+2+3)"; the played metre comes from the file
    std::int64_t group;      // 0, 1 or 2: the drum set ("Instrument") that goes with the rhythm
};

constexpr int kRhythmCount = 36;
constexpr int kKitCount = 12;

// Row k has the identifier 100 + k; "Rhythm" is the row index.
extern const std::array<RhythmInfo, kRhythmCount> g_rhythmInfo;

// Kit names as the kit description knows them. Rows 0..5 natural, 6..11 processed; in each
// half the three drum sets, then the same sets in their " +" form.
extern const std::array<std::string, kKitCount> g_kitInfo;

// The g_kitInfo row for an "Instrument" value (0..5, held to that range) and the
// "Natural / Processed" stop (0 natural, anything else processed).
int kitIndex(int instrument, int naturalProcessed);
