/*
 * Turns each identifier into a ".mid" path under the main path's data folder, checks the file,
 * then scans it into a Rhythm whose channel-1 tracks become variations and all other tracks fills.
 * A rhythm is appended for every identifier, and it is empty when the file has a problem. Each
 * problem is kept as the path plus a short phrase, and problemText joins these into lines.
 */
#include "MidiData.h"

#include "FileHelpers.h"
#include "MainPath.h"
#include "RdxMidiFileRead.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace bn {

namespace {

// A Standard MIDI File's header chunk: "MThd", its length, format, track count and division.
constexpr std::uintmax_t midiHeaderBytes = 14;

// What is wrong with a file before it is read; empty when it is there to read.
std::string fileProblem(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path file(path);
    // With an error_code, a failed check returns false and is reported as missing; the parent
    // folder is checked to name a missing folder.
    if (!std::filesystem::exists(file, error)) {
        const std::filesystem::path folder = file.parent_path();
        if (!std::filesystem::is_directory(folder, error))
            return "is missing (there is no folder \"" + folder.string() + "\")";
        return "is missing";
    }
    if (!std::filesystem::is_regular_file(file, error))
        return "is not a file";
    if (!checkFileReadable(path))
        return "is unreadable";
    // Only a size read without error counts as empty.
    if (std::filesystem::file_size(file, error) == 0 && !error)
        return "is empty";
    return {};
}

// What the reader's integer codes (MidiFileRead) say of a file.
const char* readerProblem(int code)
{
    // Each listed reader code maps to its phrase; any other code reads as damaged.
    switch (code) {
    case 79:
        return "is unreadable";
    case 110:
        return "is not a MIDI file";
    case 121:
    case 212:
    case 2111:
    case 2112:
    case 2114:
    case 2115:
    case 2116:
        return "is cut short";
    default:
        return "is damaged";
    }
}

}  // namespace

MidiData::MidiData(std::vector<Rhythm>* rhythms, std::vector<std::string> identifiers)
    : rhythms_(rhythms), identifiers_(std::move(identifiers))
{
}

std::string MidiData::rhythmFilePath(const std::string& identifier)
{
    return getMainPath() + "/data/" + identifier + ".mid";
}

Rhythm MidiData::scanRhythm(const std::string& path, short& division)
{
    Rhythm rhythm;
    RdxMidiFileRead reader(path);
    reader.scan_midi();
    division = reader.getDivision();
    // A division of 0 or less returns an empty rhythm with no time signature, which process
    // reports as a problem.
    if (division <= 0)
        return rhythm;
    for (MidiObject* kind : {&rhythm.variations, &rhythm.fills}) {
        kind->numerator = reader.getNumerator();
        kind->denominator = reader.getDenominator();
    }
    for (const MidiTrack& track : reader.getTracks())
        (track.channel == 1 ? rhythm.variations : rhythm.fills).addMidiTrack(track);
    return rhythm;
}

Rhythm MidiData::readRhythm(const std::string& path)
{
    short division = 0;
    // A file that fails the readability check gives an empty Rhythm, and the division is
    // discarded.
    return checkFileReadable(path) ? scanRhythm(path, division) : Rhythm();
}

void MidiData::process()
{
    for (const std::string& identifier : identifiers_) {
        const std::string path = rhythmFilePath(identifier);
        Rhythm rhythm;
        std::string what = fileProblem(path);
        if (what.empty()) {
            try {
                short division = 0;
                rhythm = scanRhythm(path, division);
                std::error_code error;
                // A file shorter than the 14-byte header is cut short; a failed size read returns
                // the largest value, so that case reads as damaged.
                if (division <= 0)
                    what = std::filesystem::file_size(path, error) < midiHeaderBytes ? "is cut short" : "is damaged";
                else if (rhythm.variations.tracks.empty() && rhythm.fills.tracks.empty())
                    what = "holds no notes";
            } catch (int code) {
                rhythm = Rhythm();
                what = readerProblem(code);
            }
        }
        if (!what.empty())
            problems_.push_back({path, what});
        // The rhythm is pushed even on a problem, so rhythms_ keeps one entry per identifier, in
        // order; rhythms_ must not be null.
        rhythms_->push_back(std::move(rhythm));
    }
}

std::string MidiData::problemText(const std::vector<Problem>& problems)
{
    std::string text;
    for (const Problem& problem : problems) {
        // Problems are joined by newlines with no trailing one, and no problems give an empty
        // string.
        if (!text.empty())
            text += '\n';
        text += "MidiData::process: The rhythm file cannot be read : " + problem.path + " " + problem.what;
    }
    return text;
}

}  // namespace bn
