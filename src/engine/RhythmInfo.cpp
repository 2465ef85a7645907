/*
 * Holds the rhythm and kit name tables that the header declares, and maps the "Instrument" and
 * "Natural / Processed" values onto a kit row through kitIndex.
 */
#include "RhythmInfo.h"

#include <algorithm>
#include <utility>

// Takes each string by value and moves it into its member, so a caller that passes a temporary or
// an rvalue gives up its buffer instead of having it copied.
RhythmInfo::RhythmInfo(std::string name, std::string identifier, std::string tempoRange, std::string metre,
                       std::int64_t group)
    : name(std::move(name)),
      identifier(std::move(identifier)),
      tempoRange(std::move(tempoRange)),
      metre(std::move(metre)),
      group(group) {}

RhythmInfo::~RhythmInfo() = default;

// Brace-initialised constant rows built in order; the identifiers run from "100" up without a gap,
// which keeps row index and file stem in step (row 20 holds "120").
const std::array<RhythmInfo, kRhythmCount> g_rhythmInfo = {{
    {"Ayoub-Zar", "100", "80-120", "4/4", 0},
    {"Baio", "101", "85-125", "4/4", 1},
    {"Chiftetelli", "102", "70-110", "4/4", 2},
    {"Churchuna", "103", "70-110", "10/8 (3+2+2+3)", 0},
    {"Dabkkah", "104", "85-125", "4/4", 1},
    {"Darig", "105", "80-120", "12/8", 2},
    {"Daza", "106", "80-120", "12/8", 0},
    {"Dishka", "107", "210-290", "12/8", 1},
    {"Fallahi", "108", "75-115", "4/4", 2},
    {"Fazani", "109", "75-115", "4/4", 0},
    {"Jirk", "110", "80-120", "4/4", 1},
    {"Karachi", "111", "80-120", "4/4", 2},
    {"Laz Havasi", "112", "200-300", "7/8 (2+2+3)", 0},
    {"Libi", "113", "85-125", "4/4", 1},
    {"Maghrebi", "114", "75-115", "6/8", 2},
    {"Maksum", "115", "110-150", "4/4", 2},
    {"Malfuf", "116", "100-140", "2/4", 2},
    {"Mambo Sudani", "117", "100-140", "4/4", 2},
    {"Masmoudy Kebir", "118", "100-140", "4/4", 0},
    {"Nubian Reggae", "119", "60-94", "4/4", 1},
    {"Nubian Samba", "120", "95-135", "4/4", 1},
    {"Rai", "121", "75-115", "4/4", 2},
    {"Rhumba Khaligi", "122", "70-100", "4/4", 1},
    {"Rhumba Masri", "123", "85-125", "2/4", 2},
    {"Roman Havasi", "124", "105-145", "9/8", 0},
    {"Saidi", "125", "90-130", "4/4", 2},
    {"Samai Thakil", "126", "100-140", "10/4 (3+2+2+3)", 0},
    {"Sudasi", "127", "100-140", "16/4 (4+6+6)", 2},
    {"Sufi", "128", "80-120", "4/4", 2},
    {"Tom Tom", "129", "65-95", "6/8 (2+4)", 0},
    {"Uncle Fallahi", "130", "100-140", "4/4", 0},
    {"Wahda", "131", "70-110", "4/4", 0},
    {"Wahrani", "132", "70-110", "6/8", 2},
    {"Wals", "133", "105-145", "3/4", 2},
    {"Zafa", "134", "70-110", "4/4", 1},
    {"Zorofat", "135", "100-140", "13/4 (3+3+2+5)", 2},
}};

const std::array<std::string, kKitCount> g_kitInfo = {{
    "Gretsch Renown Maple Natural",
    "Istanbuldrums Natural",
    "Gretsch Vintage Antique 1970 Natural",
    "Gretsch Renown Maple Natural +",
    "Istanbuldrums Natural +",
    "Gretsch Vintage Antique 1970 Natural +",
    "Gretsch Renown Maple Processed",
    "Istanbuldrums Processed",
    "Gretsch Vintage Antique 1970 Processed",
    "Gretsch Renown Maple Processed +",
    "Istanbuldrums Processed +",
    "Gretsch Vintage Antique 1970 Processed +",
}};

int kitIndex(int instrument, int naturalProcessed) {
    // With kKitCount at 12 each half holds 6 rows: natural 0..5, processed 6..11.
    constexpr int kitsPerHalf = kKitCount / 2;
    // Out-of-range instruments are clamped rather than refused, so the result is always a valid
    // row: instrument 4 processed gives 4 + 6 = 10 ("Istanbuldrums Processed +"); instrument 9
    // natural clamps to 5; instrument -2 processed gives 0 + 6 = 6.
    return std::clamp(instrument, 0, kitsPerHalf - 1) + (naturalProcessed != 0 ? kitsPerHalf : 0);
}
