/*
 * Turns the command-line options into a RenderPlan before any audio runs. It first checks the data
 * folder, then looks up the kit and rhythm rows by name or number. When a rhythm is chosen, it
 * reads the rhythm file for its variation and fill counts and its metre. It merges MIDI from a
 * file and from the options, works out the length in bars and frames, and checks the fill and
 * accent bars against that length. The order matters: the bar checks and the MIDI trimming need
 * the length, and the length needs the metre. describe turns a finished plan into one line for the
 * user.
 */
#include "RenderPlan.h"

#include "FileHelpers.h"
#include "MainPath.h"
#include "MidiData.h"
#include "RhythmInfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace rdx::render {

namespace {

std::string lowerCase(std::string text)
{
    // Each char goes through unsigned char, because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The row `text` names as a whole number 0..count-1, else -1.
int rowNumber(const std::string& text, int count)
{
    // Three digits at most keeps std::stoi from overflowing. Signs and spaces are not digits, so
    // text like "-1" falls through to the name search.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
    const int row = std::stoi(text);
    // A number past the table, such as "12" with 12 kits, returns -1, so it is then tried as a
    // name and finally reported as unknown.
    return row < count ? row : -1;
}

template <class Names>
int findRow(const std::string& text, const Names& names, const char* what)
{
    const int count = static_cast<int>(names.size());
    const int row = rowNumber(text, count);
    if (row >= 0)
        return row;
    // The match ignores letter case, and the first of any equal names wins.
    for (int i = 0; i < count; ++i)
        if (lowerCase(names[i]) == lowerCase(text))
            return i;
    std::ostringstream message;
    message << "unknown " << what << " \"" << text << "\": give a row 0.." << count - 1 << " or one of";
    for (int i = 0; i < count; ++i)
        message << (i == 0 ? " \"" : ", \"") << names[i] << '"';
    throw std::runtime_error(message.str());
}

bool isFolder(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, and the result is false when the path is missing or is not a
    // directory.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bn::Rhythm readRhythmFile(const std::string& dataFolder, const RhythmInfo& info)
{
    // For example, folder "/d" and identifier "x" give "/d/data/x.mid".
    const std::string path = dataFolder + "/data/" + info.identifier + ".mid";
    if (!bn::checkFileReadable(path))
        throw std::runtime_error("cannot read the rhythm file of " + info.name + ", \"" + path + "\"");
    // The reader reports a malformed file by throwing an int. Only int is turned into a message
    // here; other exceptions pass through unchanged.
    try {
        bn::Rhythm rhythm = bn::MidiData::readRhythm(path);
        // A rhythm with no variation is rejected, because the plan's variation must be a row
        // 0..count-1.
        if (rhythm.variations.tracks.empty())
            throw std::runtime_error("the rhythm file of " + info.name + ", \"" + path + "\", has no variation");
        return rhythm;
    } catch (int code) {
        throw std::runtime_error("the rhythm file of " + info.name + ", \"" + path + "\", is malformed (reader code " +
                                 std::to_string(code) + ")");
    }
}

// `bars` sorted, once each. Throws std::runtime_error naming `option` for a bar that starts at or
// after the end of a render `limit` bars long: it would never play.
std::vector<int> barsBelow(std::vector<int> bars, double limit, const char* option)
{
    // Sorting and removing duplicates means only the largest bar needs checking. For example, with
    // limit 7.5, bar 7 passes, while bar 8 throws and reports "0..7".
    std::sort(bars.begin(), bars.end());
    bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
    if (!bars.empty() && bars.back() >= limit) {
        std::ostringstream message;
        message << option << " " << bars.back() << " lies past the render's end: it lasts " << limit << " bars (0.."
                << static_cast<long long>(std::ceil(limit)) - 1 << ")";
        throw std::runtime_error(message.str());
    }
    return bars;
}

}  // namespace

std::int64_t RenderPlan::barStartFrame(int bar) const
{
    // With 4 beats a bar, 120 BPM and 44100 Hz, there are 22050 frames a beat, so bar 2 starts at
    // 2 × 4 × 22050 = 176400.
    return static_cast<std::int64_t>(std::floor(bar * barBeats * framesPerBeat()));
}

int findRhythmRow(const std::string& text)
{
    // g_rhythmInfo holds records, so the names are copied out for findRow.
    std::vector<std::string> names;
    for (const RhythmInfo& info : g_rhythmInfo)
        names.push_back(info.name);
    return findRow(text, names, "rhythm");
}

int findKitRow(const std::string& text)
{
    return findRow(text, g_kitInfo, "kit");
}

std::string resolveDataFolder(const std::string& requested)
{
    // An empty request means the settings file decides the folder.
    if (!requested.empty())
        return requested;
    try {
        return getMainPath();
    } catch (const std::exception& e) {
        // The settings file's path is added to the message so the user knows which file failed.
        throw std::runtime_error("cannot read the settings file \"" + getPreferencesFile() + "\": " + e.what());
    }
}

RenderPlan makePlan(const RenderOptions& options, const std::string& dataFolder)
{
    RenderPlan plan;
    plan.dataFolder = dataFolder;
    // The folder is named with where it came from: --data, the settings file, or neither (the
    // default folder, which scripts/install-content fills, as it fills the one the settings
    // file names).
    std::string folder = "the data folder \"" + dataFolder + "\"";
    std::string advice = ": run scripts/install-content, or name one with --data DIR";
    const std::string settingsFile = bn::dataFolderSettingsFile();
    if (!options.dataFolder.empty()) {
        folder += " that --data names";
        // The user named this folder with --data, so the install advice would not apply and is
        // dropped.
        advice.clear();
    } else if (!settingsFile.empty()) {
        folder += " that the settings file \"" + settingsFile + "\" names";
    }
    // The folder is checked before any table lookup or file read, so a bad folder is reported
    // before any other error.
    if (!isFolder(dataFolder))
        throw std::runtime_error(folder + " does not exist" + advice);
    if (!bn::checkFileReadable(dataFolder + "/data/SetupData.xml"))
        throw std::runtime_error(folder + " has no readable \"data/SetupData.xml\"" + advice);

    plan.kitRow = findKitRow(options.kit);
    plan.bpm = options.bpm;
    plan.humanize = options.humanize;
    plan.mapping = options.mapping;
    plan.hostClock = options.hostClock;
    plan.sampleRate = options.sampleRate;
    plan.blockFrames = options.blockFrames;

    // Without a rhythm, the counts stay 0 and the metre keeps the struct's 4/4 defaults.
    if (!options.rhythm.empty()) {
        plan.rhythmRow = findRhythmRow(options.rhythm);
        const RhythmInfo& info = g_rhythmInfo[static_cast<std::size_t>(plan.rhythmRow)];
        const bn::Rhythm rhythm = readRhythmFile(dataFolder, info);
        plan.variationCount = static_cast<int>(rhythm.variations.tracks.size());
        plan.fillCount = static_cast<int>(rhythm.fills.tracks.size());
        if (options.variation >= plan.variationCount)
            throw std::runtime_error(info.name + " has " + std::to_string(plan.variationCount) + " variations (0.." +
                                     std::to_string(plan.variationCount - 1) + "), not " +
                                     std::to_string(options.variation));
        plan.variation = options.variation;
        if (options.fill) {
            if (*options.fill >= plan.fillCount)
                throw std::runtime_error(info.name + " has " + std::to_string(plan.fillCount) + " fills, not fill " +
                                         std::to_string(*options.fill));
            plan.fill = *options.fill;
        } else {
            // As the editor's link of variation and fill: the fill of the variation's number, or
            // the last fill when there are fewer.
            plan.fill = std::max(0, std::min(plan.variation, plan.fillCount - 1));
        }
        // A fill bar needs a fill to play, and a rhythm with no fills has none.
        if (!options.fillAt.empty() && plan.fillCount == 0)
            throw std::runtime_error(info.name + " has no fill to play at --fill-at");
        plan.numerator = rhythm.variations.numerator;
        plan.denominator = rhythm.variations.denominator;
        plan.barBeats = rhythm.variations.getBarLength();
    }

    if (!options.midiFile.empty())
        plan.midi = readMidiInput(options.midiFile, plan.bpm, plan.sampleRate);
    // stable_sort keeps equal-frame messages in their order: messages from the file first, then
    // the option notes.
    if (!options.notes.empty()) {
        plan.midi.insert(plan.midi.end(), options.notes.begin(), options.notes.end());
        std::stable_sort(plan.midi.begin(), plan.midi.end(),
                         [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
    }

    // With the numbers above, 4 × 22050 = 88200 frames a bar.
    const double framesPerBar = plan.barBeats * plan.framesPerBeat();
    // Precedence: --frames, then --bars, then the length of MIDI alone, then one bar with nothing
    // at all. With a rhythm and neither option, bars keeps its default of 8.
    if (options.frames) {
        plan.bars = static_cast<double>(*options.frames) / framesPerBar;
    } else if (options.bars) {
        plan.bars = *options.bars;
    } else if (plan.rhythmRow < 0 && !plan.midi.empty()) {
        // The MIDI file alone: to its last message, and two seconds for the last notes to ring.
        plan.bars = (static_cast<double>(plan.midi.back().frame) + 2.0 * plan.sampleRate) / framesPerBar;
    } else if (plan.rhythmRow < 0) {
        plan.bars = 1.0;
    }
    // The 1e-6 stops floating-point noise from adding a frame. For example, 8 bars × 88200 gives
    // exactly 705600 frames.
    plan.totalFrames = options.frames ? *options.frames : static_cast<std::int64_t>(std::ceil(plan.bars * framesPerBar - 1e-6));
    // bars may be fractional here, for instance after --frames.
    plan.fillBars = barsBelow(options.fillAt, plan.bars, "--fill-at");
    plan.accentBars = barsBelow(options.accentAt, plan.bars, "--accent-at");
    // Messages at or after totalFrames would never reach a render call, so they are dropped.
    plan.midi.erase(std::remove_if(plan.midi.begin(), plan.midi.end(),
                                   [&plan](const TimedMidi& m) { return m.frame >= plan.totalFrames; }),
                    plan.midi.end());
    return plan;
}

std::string describe(const RenderPlan& plan)
{
    std::ostringstream text;
    // The rhythm part appears only when a rhythm plays.
    if (plan.rhythmRow >= 0) {
        const RhythmInfo& info = g_rhythmInfo[static_cast<std::size_t>(plan.rhythmRow)];
        text << info.name << " (rhythm " << plan.rhythmRow << ", " << plan.numerator << "/" << plan.denominator
             << "), variation " << plan.variation << " of " << plan.variationCount << ", fill " << plan.fill << " of "
             << plan.fillCount;
        if (!plan.fillBars.empty()) {
            text << " at bar";
            for (int bar : plan.fillBars)
                text << ' ' << bar;
        }
        text << ", ";
    }
    if (!plan.midi.empty())
        text << plan.midi.size() << " MIDI messages" << (plan.mapping == 1 ? " (V-Drums mapping)" : "") << ", ";
    if (!plan.accentBars.empty()) {
        text << "accent at bar";
        for (int bar : plan.accentBars)
            text << ' ' << bar;
        text << ", ";
    }
    // The seconds are totalFrames divided by the sample rate; for example, 705600 / 44100 = 16 s.
    text << "kit " << plan.kitRow << " \"" << g_kitInfo[static_cast<std::size_t>(plan.kitRow)] << "\", " << plan.bpm
         << " BPM (" << (plan.hostClock ? "host clock" : "internal clock") << "), humanize " << plan.humanize << ", "
         << plan.bars << " bars = " << static_cast<double>(plan.totalFrames) / plan.sampleRate << " s at "
         << plan.sampleRate << " Hz in blocks of " << plan.blockFrames;
    return text.str();
}

}  // namespace rdx::render
