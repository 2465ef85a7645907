/*
 * Reads back every rhythm file and its drag-out files with the plug-in's reader and checks them
 * against the rhythm table and the content rules. checkRhythms walks g_rhythmInfo and hands
 * checkRhythm a callback that prints and counts each problem. checkRhythm prefixes each problem
 * with the rhythm's identifier and name, then checks the metre, the number and lengths of the
 * variations and fills, and each pattern's notes through checkPattern. It writes one summary line
 * and compares each drag-out file with the matching pattern of the rhythm file. If a rhythm's
 * check throws, that becomes one problem and the walk goes on; the result is true only when no
 * problem was counted.
 */
#include "Rhythms.h"

#include "FileHelpers.h"
#include "MidiData.h"
#include "RhythmComposer.h"
#include "RhythmFiles.h"
#include "RhythmInfo.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace content {

namespace {

using Problem = std::function<void(const std::string&)>;

// Positions are compared as doubles, so the bounds of the final bar are widened or narrowed by
// this amount.
constexpr double positionTolerance = 1e-9;  // beats; positions are ticks / division

// Formats with the stream's default precision of 6 significant digits, so 3.5 prints as "3.5" and
// 4.0 as "4".
std::string beats(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The content rules of one pattern: notes of the layout, velocities 1..127, the last note-on
// after the final bar line and before the pattern end.
void checkPattern(const bn::MidiTrack& track, double barBeats, const std::string& what, const Problem& problem)
{
    // An empty track returns here because the bar check below reads events.back().
    if (track.events.empty()) {
        problem(what + ": no notes");
        return;
    }
    for (const bn::AutoMidiEvent& e : track.events) {
        if (!isLayoutNote(e.note))
            problem(what + ": note " + std::to_string(e.note) + " is not in the kits' note layout");
        if (e.velocity < 1 || e.velocity > 127)
            problem(what + ": velocity " + std::to_string(e.velocity) + " outside 1..127");
    }
    // The last event is taken as the latest note. With length 8 and bar 4 it must lie strictly
    // between 4 and 8 beats: 7.5 passes, while 4.0 and 8.0 fail.
    const double last = track.events.back().position;
    if (!(last > track.length - barBeats + positionTolerance && last < track.length - positionTolerance))
        problem(what + ": its last note at beat " + beats(last) + " is not inside its final bar (length " +
                beats(track.length) + " beats)");
}

// Only the event count, length, channel and each event's position, note and velocity are compared,
// pairwise in order and with exact equality.
bool samePattern(const bn::MidiTrack& a, const bn::MidiTrack& b)
{
    if (a.events.size() != b.events.size() || a.length != b.length || a.channel != b.channel)
        return false;
    for (std::size_t i = 0; i < a.events.size(); ++i)
        if (a.events[i].position != b.events[i].position || a.events[i].note != b.events[i].note ||
            a.events[i].velocity != b.events[i].velocity)
            return false;
    return true;
}

// Reads a file with the plug-in's reader; false (and a problem) when it is missing or malformed.
bool readFile(const std::string& path, bn::Rhythm& rhythm, const Problem& problem)
{
    // A missing or unreadable file is reported as such and not handed to the reader.
    if (!bn::checkFileReadable(path)) {
        problem("cannot read " + path);
        return false;
    }
    try {
        rhythm = bn::MidiData::readRhythm(path);
    } catch (int code) {
        problem(path + ": the MIDI reader fails with code " + std::to_string(code));
        return false;
    }
    return true;
}

void checkDragOutFiles(const std::string& dir, const RhythmInfo& info, const bn::Rhythm& rhythm, const Problem& problem)
{
    // Numbers 1..patternsPerKind are the variations and higher numbers are the fills. number − 1
    // and number − 25 give the index within each kind, so file 25 is compared with fill 0.
    for (int number = 1; number <= dragOutFilesPerRhythm; ++number) {
        const std::string path = dragOutFilePath(dir, info.identifier, number);
        bn::Rhythm single;
        if (!readFile(path, single, problem))
            continue;
        const bool fill = number > patternsPerKind;
        const std::size_t index = static_cast<std::size_t>(fill ? number - 25 : number - 1);
        const bn::MidiObject& kind = fill ? rhythm.fills : rhythm.variations;
        const bn::MidiObject& got = fill ? single.fills : single.variations;
        // The metre is compared only when the file holds exactly one track of the expected kind.
        // An index past the rhythm file's tracks skips the comparison; checkRhythm has already
        // reported the count.
        if (single.variations.tracks.size() + single.fills.tracks.size() != 1 || got.tracks.size() != 1)
            problem(path + ": holds no single " + (fill ? "fill" : "variation"));
        else if (got.numerator != kind.numerator || got.denominator != kind.denominator)
            problem(path + ": its metre differs from the rhythm file's");
        else if (index < kind.tracks.size() && !samePattern(got.tracks[0], kind.tracks[index]))
            problem(path + ": differs from " + (fill ? "fill " : "variation ") + std::to_string(index) +
                    " of the rhythm file");
    }
}

void checkRhythm(const std::string& dir, const RhythmInfo& info, std::ostream& report, const Problem& problem)
{
    const std::string label = info.identifier + " " + info.name;
    // Every problem of this rhythm goes through this wrapper, so its text starts with the
    // identifier and name.
    const Problem rhythmProblem = [&](const std::string& text) { problem(label + ": " + text); };
    bn::Rhythm rhythm;
    if (!readFile(rhythmFilePath(dir, info.identifier), rhythm, rhythmProblem))
        return;

    const Metre metre = parseMetre(info.metre);
    const bn::MidiObject& variations = rhythm.variations;
    const double bar = variations.getBarLength();
    // A metre mismatch is reported and checking goes on, so one run lists every problem of the
    // file.
    if (variations.numerator != metre.numerator || variations.denominator != metre.denominator)
        rhythmProblem("metre " + beats(variations.numerator) + "/" + beats(variations.denominator) +
                      " in the file, \"" + info.metre + "\" in the rhythm table");

    const std::size_t expected = static_cast<std::size_t>(patternsPerKind);
    if (variations.tracks.size() != expected || rhythm.fills.tracks.size() != expected)
        rhythmProblem(std::to_string(variations.tracks.size()) + " variations and " +
                      std::to_string(rhythm.fills.tracks.size()) + " fills, not " + std::to_string(expected) + " of each");
    for (std::size_t i = 0; i < variations.tracks.size(); ++i) {
        const bn::MidiTrack& track = variations.tracks[i];
        checkPattern(track, bar, label + ": variation " + std::to_string(i), problem);
        // All variations must last as long as variation 0, while every fill must last exactly one
        // bar, compared exactly.
        if (track.length != variations.tracks[0].length)
            rhythmProblem("variation " + std::to_string(i) + " lasts " + beats(track.length) + " beats, variation 0 " +
                          beats(variations.tracks[0].length));
    }
    for (std::size_t i = 0; i < rhythm.fills.tracks.size(); ++i) {
        const bn::MidiTrack& track = rhythm.fills.tracks[i];
        checkPattern(track, bar, label + ": fill " + std::to_string(i), problem);
        if (track.length != bar)
            rhythmProblem("fill " + std::to_string(i) + " lasts " + beats(track.length) + " beats, not one bar");
        if (track.channel != fillChannel)
            rhythmProblem("fill " + std::to_string(i) + " is on channel " + std::to_string(track.channel));
    }

    // With no variations the cycle is 0, so the report never indexes an empty vector; the bar > 0
    // guard avoids a division by zero. For example, a cycle of 8 beats over bars of 4 reports "2
    // bars".
    const double cycle = variations.tracks.empty() ? 0.0 : variations.tracks[0].length;
    report << label << ": metre " << beats(variations.numerator) << "/" << beats(variations.denominator) << " (\""
           << info.metre << "\"), " << variations.tracks.size() << " variations of " << beats(cycle) << " beats ("
           << beats(bar > 0 ? cycle / bar : 0) << (cycle == bar ? " bar), " : " bars), ") << rhythm.fills.tracks.size() << " fills of "
           << beats(rhythm.fills.tracks.empty() ? 0.0 : rhythm.fills.tracks[0].length) << " beats\n";
    // Drag-out problems use the same prefix. They are checked even when the rhythm file itself had
    // problems.
    checkDragOutFiles(dir, info, rhythm, rhythmProblem);
}

}  // namespace

bool checkRhythms(const std::string& dir, std::ostream& report)
{
    int problems = 0;
    const Problem problem = [&](const std::string& text) {
        report << "problem: " << text << "\n";
        ++problems;
    };
    for (const RhythmInfo& info : g_rhythmInfo) {
        // Catching here lets one failing rhythm leave the others checked.
        try {
            checkRhythm(dir, info, report, problem);
        } catch (const std::exception& e) {
            problem(info.identifier + " " + info.name + ": " + e.what());
        } catch (...) {
            problem(info.identifier + " " + info.name + ": unexpected failure");
        }
    }
    // The drag-out count is the table size times dragOutFilesPerRhythm, whether or not each file
    // could be read.
    report << "rhythms: " << g_rhythmInfo.size() << " rhythm files and " << g_rhythmInfo.size() * dragOutFilesPerRhythm
           << " drag-out files checked, " << problems << " problems\n";
    return problems == 0;
}

}  // namespace content
