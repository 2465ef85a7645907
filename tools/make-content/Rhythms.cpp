/*
 * Turns each composed rhythm into standard MIDI files. Each rhythm gets one file holding every
 * variation and then every fill, each on a track of its own, plus one drag-out file per single
 * pattern. writeRhythms calls composeRhythm once per row of the rhythm table and reuses that score
 * for all of the row's files. startFile must come first for each file, since it adds the conductor
 * track; addPattern then appends one note track per pattern.
 */
#include "Rhythms.h"

#include "MidiFileWriter.h"
#include "RhythmComposer.h"
#include "RhythmFiles.h"
#include "RhythmInfo.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <tuple>

namespace content {

namespace {

// A time signature and tempo track, then the notes of each pattern in a track of its own.
rdx::writers::MidiFileWriter startFile(const RhythmScore& score)
{
    // Format 1 (tracks played together), with the resolution that the patterns' ticks are measured
    // in.
    rdx::writers::MidiFileWriter file(1, ticksPerQuarter);
    const int conductor = file.addTrack();
    file.addTimeSignature(conductor, 0, score.metre.numerator, score.metre.denominator);
    file.addTempo(conductor, 0, score.tempoBpm);
    return file;
}

void addPattern(rdx::writers::MidiFileWriter& file, const Pattern& pattern)
{
    struct Event {
        uint32_t tick;
        bool on;
        int note;
        int velocity;
    };
    std::vector<Event> events;
    for (const PatternNote& n : pattern.notes) {
        events.push_back({n.tick, true, n.note, n.velocity});
        events.push_back({n.tick + n.lengthTicks, false, n.note, 0});
    }
    // At one tick the note-offs go first, so a note ended and struck again at once sounds again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        // false sorts before true, so at tick 480 an off of note 36 comes before an on of note 36.
        // Ties between different notes order by note number, which keeps the output the same on
        // every run.
        return std::make_tuple(a.tick, a.on, a.note) < std::make_tuple(b.tick, b.on, b.note);
    });
    const int track = file.addTrack();
    for (const Event& e : events) {
        if (e.on)
            file.addNoteOn(track, e.tick, pattern.channel, e.note, e.velocity);
        else
            file.addNoteOff(track, e.tick, pattern.channel, e.note);
    }
}

}  // namespace

std::string rhythmFilePath(const std::string& dataFolder, const std::string& identifier)
{
    return dataFolder + "/data/" + identifier + ".mid";
}

std::string dragOutFilePath(const std::string& dataFolder, const std::string& identifier, int number)
{
    if (number < 1 || number > dragOutFilesPerRhythm)
        throw std::invalid_argument("dragOutFilePath: no drag-out file number " + std::to_string(number));
    // Numbers below 10 get a leading zero: identifier "100" with number 7 gives "10007.mid", and
    // with number 25 gives "10025.mid".
    return dataFolder + "/data/" + identifier + (number < 10 ? "0" : "") + std::to_string(number) + ".mid";
}

void writeRhythms(const std::string& outDir)
{
    std::filesystem::create_directories(outDir + "/data");
    for (int k = 0; k < kRhythmCount; ++k) {
        const RhythmInfo& info = g_rhythmInfo[static_cast<std::size_t>(k)];
        const RhythmScore score = composeRhythm(k, info.name, info.metre, info.tempoRange);

        rdx::writers::MidiFileWriter file = startFile(score);
        // All the variations' tracks come before all the fills' tracks.
        for (const std::vector<Pattern>* kind : {&score.variations, &score.fills})
            for (const Pattern& pattern : *kind)
                addPattern(file, pattern);
        file.write(rhythmFilePath(outDir, info.identifier));

        for (int i = 0; i < patternsPerKind; ++i) {
            for (const bool fill : {false, true}) {
                rdx::writers::MidiFileWriter single = startFile(score);
                addPattern(single, fill ? score.fills[static_cast<std::size_t>(i)] : score.variations[static_cast<std::size_t>(i)]);
                // Fills start at 25, after the variations' numbers from 1 upwards; dragOutFilePath
                // throws for any number above dragOutFilesPerRhythm.
                single.write(dragOutFilePath(outDir, info.identifier, fill ? i + 25 : i + 1));
            }
        }
    }
}

}  // namespace content
