// Renders with the generated content and finds the hits in the WAV files: each must start within
// one frame of where the rhythm file (or the MIDI file) puts its note, none missing, none extra.
//
// The renders run at 20 BPM with each instrument on its own output pair and no reverb send, so
// that every hit rises well above what still rings on its pair (at faster tempi a soft stroke
// on a ringing goblet drum or finger cymbal is not found to the frame by looking at the audio).
#include "OnsetDetect.h"
#include "RenderSupport.h"

#include "MidiData.h"
#include "MidiFileWriter.h"
#include "NoteLayout.h"
#include "RhythmInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>

namespace {

using rdx::render::RenderOptions;
using rdx::render::RenderPlan;
using rendertest::Rendered;

constexpr int slowBpm = 20;
constexpr int kickStrip = 1;
constexpr int crashStrip = 6;

using StripOnsets = std::array<std::set<std::int64_t>, kInstrumentCount + 1>;  // index: strip 1..8

int stripOf(int note)
{
    for (const auto& sound : content::noteLayout)
        if (sound.note == note)
            return static_cast<int>(sound.strip);
    return 0;
}

bn::Rhythm readRhythm(const RenderPlan& plan)
{
    const std::string& identifier = g_rhythmInfo[static_cast<std::size_t>(plan.rhythmRow)].identifier;
    return bn::MidiData::readRhythm(rendertest::contentFolder + "/data/" + identifier + ".mid");
}

// Where the rhythm file's notes start: bar by bar, the variation, or the fill in a fill bar, each
// pattern repeating from beat 0 of the clock; the note at beat t starts on frame floor(t x frames
// per beat). An accent adds the kick and the crash at its bar's first frame.
StripOnsets expectedOnsets(const RenderPlan& plan)
{
    StripOnsets onsets;
    const bn::Rhythm rhythm = readRhythm(plan);
    const double framesPerBeat = plan.framesPerBeat();
    const double endBeat = plan.bars * plan.barBeats;
    for (int bar = 0; bar < std::ceil(plan.bars); ++bar) {
        const bool fill = std::count(plan.fillBars.begin(), plan.fillBars.end(), bar) > 0;
        const bn::MidiTrack& pattern = fill ? rhythm.fills.tracks.at(static_cast<std::size_t>(plan.fill))
                                            : rhythm.variations.tracks.at(static_cast<std::size_t>(plan.variation));
        const double from = bar * plan.barBeats;
        const double to = std::min(from + plan.barBeats, endBeat);
        for (auto m = static_cast<std::int64_t>(std::floor(from / pattern.length)); m * pattern.length < to; ++m) {
            for (const bn::AutoMidiEvent& e : pattern.events) {
                const double beat = static_cast<double>(m) * pattern.length + e.position;
                if (beat < from || beat >= to)
                    continue;
                const int strip = stripOf(e.note);
                EXPECT_NE(strip, 0) << "note " << e.note << " is not in the generated kits' layout";
                onsets[static_cast<std::size_t>(strip)].insert(static_cast<std::int64_t>(std::floor(beat * framesPerBeat)));
            }
        }
    }
    for (int bar : plan.accentBars) {
        onsets[kickStrip].insert(plan.barStartFrame(bar));
        onsets[crashStrip].insert(plan.barStartFrame(bar));
    }
    return onsets;
}

StripOnsets detectedOnsets(const WavIn& wav)
{
    StripOnsets onsets;
    if (wav.channelCount != rdx::render::engineOutputCount)
        return onsets;
    for (int strip = 1; strip <= kInstrumentCount; ++strip) {
        const auto& left = wav.channels[static_cast<std::size_t>(2 * (strip - 1))];
        const auto& right = wav.channels[static_cast<std::size_t>(2 * (strip - 1) + 1)];
        std::vector<double> pair(left.size());
        for (std::size_t n = 0; n < pair.size(); ++n)
            pair[n] = left[n] + right[n];
        for (std::int64_t frame : detectOnsets(pair))
            onsets[static_cast<std::size_t>(strip)].insert(frame);
    }
    return onsets;
}

// Every expected onset found at its frame or the next, and nothing else found.
void expectOnsetsMatch(const StripOnsets& expected, const StripOnsets& detected)
{
    int count = 0;
    for (int strip = 1; strip <= kInstrumentCount; ++strip) {
        SCOPED_TRACE(testing::Message() << "strip " << strip);
        std::set<std::int64_t> unmatched = detected[static_cast<std::size_t>(strip)];
        for (std::int64_t frame : expected[static_cast<std::size_t>(strip)]) {
            auto found = unmatched.lower_bound(frame - 1);
            if (found != unmatched.end() && *found <= frame + 1) {
                unmatched.erase(found);
                ++count;
            } else {
                ADD_FAILURE() << "no hit found at frame " << frame;
            }
        }
        for (std::int64_t frame : unmatched)
            ADD_FAILURE() << "a hit at frame " << frame << " that no note asks for";
    }
    EXPECT_GT(count, 0);
}

// Renders `o` into 16 outputs, each instrument on its own pair, and matches the onsets.
Rendered renderAndMatchOnsets(RenderOptions o)
{
    o.layout = rdx::render::OutputLayout::Channels16;
    testfiles::TempFolder folder;
    Rendered r = rendertest::renderDirect(o, folder, rendertest::routeInstrumentsApart);
    EXPECT_EQ(r.wav.channelCount, 16);
    EXPECT_EQ(static_cast<std::int64_t>(r.wav.frames()), r.plan.totalFrames);
    expectOnsetsMatch(expectedOnsets(r.plan), detectedOnsets(r.wav));
    return r;
}

struct OnsetCase {
    const char* rhythm;
    int variation;
    double bars;
    std::vector<int> fillAt;
    std::vector<int> accentAt;
};

TEST(RenderOnsets, MatchTheRhythmFileNotes)
{
    const OnsetCase cases[] = {
        {"Maksum", 3, 2, {}, {}},          // 4/4
        {"Churchuna", 0, 1, {}, {}},       // 10/8
        {"Laz Havasi", 2, 2, {}, {}},      // 7/8
        {"Samai Thakil", 5, 1, {}, {}},    // 10/4
        {"Dishka", 0, 1.5, {}, {}},        // 12/8, half a bar at the end
        {"Maksum", 3, 3, {1, 2}, {0, 2}},  // fills in two bars in a row, accents
        {"Malfuf", 0, 3, {0}, {1}},        // 2/4, a fill from beat 0
    };
    for (const OnsetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rhythm << " variation " << c.variation << ", " << c.bars << " bars");
        RenderOptions o = rendertest::options(c.rhythm, c.variation, c.bars, slowBpm);
        o.fillAt = c.fillAt;
        o.accentAt = c.accentAt;
        renderAndMatchOnsets(o);
    }
}

TEST(RenderOnsets, BlockSizesAndClocksGiveTheSameAudio)
{
    struct ClockCase {
        int blockFrames;
        bool hostClock;
    };
    const ClockCase cases[] = {{512, false}, {64, false}, {4096, false}, {512, true}, {4096, true}};
    std::vector<std::vector<double>> reference;
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "blocks of " << c.blockFrames << (c.hostClock ? ", host clock" : ""));
        RenderOptions o = rendertest::options("Maksum", 3, 1, slowBpm);
        o.blockFrames = c.blockFrames;
        o.hostClock = c.hostClock;
        const Rendered r = renderAndMatchOnsets(o);
        if (r.wav.channelCount != 16)
            return;
        if (reference.empty()) {
            reference = r.wav.channels;
            continue;
        }
        ASSERT_EQ(r.wav.frames(), reference[0].size());
        for (std::size_t ch = 0; ch < reference.size(); ++ch) {
            const auto mismatch =
                std::mismatch(reference[ch].begin(), reference[ch].end(), r.wav.channels[ch].begin());
            EXPECT_TRUE(mismatch.first == reference[ch].end())
                << "output " << ch + 1 << " differs from blocks of 512 first at frame "
                << (mismatch.first - reference[ch].begin());
        }
    }
}

TEST(RenderOnsets, MidiFilePlaysAtItsTicksThroughTheChosenMapping)
{
    // Ticks of 480 to the beat. 27 and 40 are V-Drums notes (a tom and the snare); the standard
    // layout leaves them silent.
    struct Note {
        std::uint64_t tick;
        int note;
        int standardStrip;  // 0: silent
        int vDrumsStrip;
    };
    const Note notes[] = {
        {0, 36, 1, 1}, {240, 27, 0, 3}, {480, 38, 2, 2}, {777, 40, 0, 2}, {1200, 42, 4, 4}, {1800, 61, 7, 7},
    };
    testfiles::TempFolder folder;
    const std::string midiPath = folder.file("input.mid");
    rdx::writers::MidiFileWriter file(0, 480);
    const int track = file.addTrack();
    for (const Note& n : notes) {
        file.addNoteOn(track, n.tick, 10, n.note, 100);
        file.addNoteOff(track, n.tick + 120, 10, n.note);
    }
    file.write(midiPath);

    for (int mapping : {0, 1}) {
        SCOPED_TRACE(mapping == 1 ? "V-Drums mapping" : "standard layout");
        RenderOptions o = rendertest::options("", 0, 1, slowBpm);
        o.midiFile = midiPath;
        o.mapping = mapping;
        o.layout = rdx::render::OutputLayout::Channels16;
        const Rendered r = rendertest::renderDirect(o, folder, rendertest::routeInstrumentsApart);
        StripOnsets expected;
        for (const Note& n : notes) {
            const int strip = mapping == 1 ? n.vDrumsStrip : n.standardStrip;
            if (strip != 0)
                expected[static_cast<std::size_t>(strip)].insert(
                    static_cast<std::int64_t>(std::floor(n.tick / 480.0 * r.plan.framesPerBeat())));
        }
        expectOnsetsMatch(expected, detectedOnsets(r.wav));
    }
}

}  // namespace
