/*
 * Defines the fixed table of rhythm skeletons, one row per rhythm, that the composer reads. Each
 * row gives a step length in ticks, a skeleton string with one character per step, an answer
 * string of the same length, an optional grouping text, and pulse, fine and swing values. In the
 * rows checked, the answer keeps every skeleton stroke in place and fills some of its rests with
 * extra strokes, for example Wahda "D---T---" becomes "D--kT-k-". The skeleton length times the
 * step gives the cycle length: Chiftetelli's 16 eighths make eight quarters.
 */
#include "RhythmPatterns.h"

namespace content {

namespace {
// Q, E and S are one-letter aliases so that the table's step, pulse and fine columns stay narrow.
// Each is the tick length of a quarter, eighth or sixteenth note.
constexpr int Q = quarterTicks;
// Most rows use E as the pulse. Only Samai Thakil, Sudasi and Zorofat step and pulse in quarters,
// and those three use E as their fine unit.
constexpr int E = eighthTicks;
// S is the fine unit of most rows. It is also the step of the quick rows, where each skeleton
// character is one sixteenth: Baio's 16 characters × S make one 4/4 bar. Every grouping given here
// adds up to its skeleton's character count, as in Malfuf, where 3+3+2 makes 8 steps.
constexpr int S = sixteenthTicks;
}  // namespace

// The skeletons are the strokes a goblet-drum player keeps while the rhythm runs. The rhythms of
// 6 to 16 steps a bar are written in eighths or quarters as they are counted; the quick ones of
// the 4/4 and 2/4 families in sixteenths. Two-bar cycles (Chiftetelli, Masmoudy Kebir) keep their
// long form.
const RhythmPattern rhythmPatterns[rhythmCount] = {
    // name               step  skeleton              answer                grouping          pulse fine swing
    {"Ayoub-Zar",         S, "D-KDT---D-KDT-T-",   "D-KDT-k-D-KDTkTk",   nullptr,           E, S, 0},
    {"Baio",              S, "D--D--T-D--D-TT-",   "D--D-kT-D--DkTT-",   "3+3+2+3+3+2",     E, S, 0},
    {"Chiftetelli",       E, "D--T--T-D-D-T---",   "D-kT-kT-D-DkT-Tk",   "3+3+2+2+2+4",     E, S, 0},
    {"Churchuna",         E, "D-TT-D-T-T",         "D-TTkD-TkT",         nullptr,           E, S, 0},
    {"Dabkkah",           E, "D-DTD-T-",           "D-DTDkTk",           nullptr,           E, S, 0},
    {"Darig",             E, "D--T-TD-T-T-",       "D-kT-TD-TkTk",       nullptr,           E, S, 0},
    {"Daza",              E, "D-TD-TT-TD-T",       "D-TD-TTkTDkT",       nullptr,           E, S, 0},
    {"Dishka",            E, "D-TT-TD-TT-T",       "DkTTkTDkTTkT",       nullptr,           E, E, 0},
    {"Fallahi",           S, "DT-TD-T-DT-TD-T-",   "DT-TDkT-DTkTDTTk",   nullptr,           E, S, 0},
    {"Fazani",            S, "D--TD-T-D-TTD-T-",   "D-kTD-TkD-TTDkTk",   nullptr,           E, S, 0},
    {"Jirk",              S, "D-TD-TD-T-TD-T--",   "D-TDkTD-TkTD-TkT",   "3+3+2+3+3+2",     E, S, 0},
    {"Karachi",           E, "D-TDT-T-",           "DkTDTkTk",           nullptr,           E, S, 0},
    {"Laz Havasi",        E, "D-T-DTT",            "DkTkDTT",            nullptr,           E, E, 0},
    {"Libi",              S, "D--T--D-T-DTT-T-",   "D-kT-kD-TkDTTkTk",   "3+3+2+2+2+2+2",   E, S, 0},
    {"Maghrebi",          E, "D-TD-T",             "DkTDkT",             nullptr,           E, S, 0},
    {"Maksum",            E, "DT-TD-T-",           "DT-TDTT-",           nullptr,           E, S, 0},
    {"Malfuf",            S, "D--T--T-",           "D-kT-kT-",           "3+3+2",           E, S, 0},
    {"Mambo Sudani",      S, "D-T--TD-T-D--TT-",   "D-Tk-TD-TkD-kTTk",   nullptr,           E, S, 0},
    {"Masmoudy Kebir",    E, "D-D---T-D---T---",   "D-D-k-T-D-k-T-Tk",   nullptr,           E, S, 0},
    {"Nubian Reggae",     E, "k-T-D-TT",           "k-TkD-TT",           nullptr,           E, S, 20},
    {"Nubian Samba",      S, "K-T-D-TKK-T-D-TK",   "K-TkD-TKKkT-DkTK",   nullptr,           E, S, 15},
    {"Rai",               E, "D-TD-TT-",           "DkTDkTTk",           "3+3+2",           E, S, 0},
    {"Rhumba Khaligi",    S, "D--T--D-T-DT-T--",   "D-kT-kD-TkDT-Tk-",   "3+3+2+3+3+2",     E, S, 25},
    {"Rhumba Masri",      S, "D--D--T-",           "D-kD-kT-",           "3+3+2",           E, S, 0},
    {"Roman Havasi",      E, "D-T-D-T-T",          "DkTkDkTkT",          "2+2+2+3",         E, S, 0},
    {"Saidi",             E, "DT-DD-T-",           "DT-DDkTk",           nullptr,           E, S, 0},
    {"Samai Thakil",      Q, "D--T-D-DT-",         "D-kT-DkDTk",         nullptr,           Q, E, 0},
    {"Sudasi",            Q, "D-T-D--T-TD--T-T",   "D-TkD-kT-TDk-TkT",   nullptr,           Q, E, 0},
    {"Sufi",              E, "D--TD-T-",           "D-kTD-Tk",           nullptr,           E, S, 0},
    {"Tom Tom",           E, "D-D-TT",             "DkD-TT",             nullptr,           E, S, 0},
    {"Uncle Fallahi",     S, "D-TTD-T-D-TTD-TT",   "DkTTDkTkDkTTDkTT",   nullptr,           E, S, 0},
    {"Wahda",             E, "D---T---",           "D--kT-k-",           nullptr,           E, S, 0},
    {"Wahrani",           E, "D-TT-T",             "DkTTkT",             nullptr,           E, S, 0},
    {"Wals",              E, "D-T-T-",             "D-TkTk",             nullptr,           E, S, 0},
    {"Zafa",              S, "D-TKT-TKD-T-T-TK",   "D-TKTkTKDkTkTKTK",   nullptr,           E, S, 0},
    {"Zorofat",           Q, "D-TD-TDTD-T-T",      "DkTDkTDTDkTkT",      nullptr,           Q, E, 0},
};

}  // namespace content
