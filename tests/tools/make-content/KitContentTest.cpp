// The generated kits as the plug-in plays them: read back through the kit description reader and
// the sample reader, hit by hit.
#include "GeneratedKits.h"

#include "ContentCheck.h"
#include "KitCatalog.h"
#include "KitWriter.h"
#include "NoteLayout.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

using kittest::Hit;
using kittest::loadHit;

const std::string& kitName(int row)
{
    return content::catalogKits().at(row).name;
}

double db(double level)
{
    return 20 * std::log10(std::max(level, 1e-12));
}

bool isMetal(const content::NoteSound& note)
{
    return note.strip == content::Strip::HiHat || note.strip == content::Strip::Ride ||
           note.strip == content::Strip::Crash || note.note == 58 || note.note == 54;
}

TEST(GeneratedKits, PassTheirOwnCheck)
{
    std::ostringstream report;
    EXPECT_TRUE(content::checkKits(kittest::generatedFolder(), report)) << report.str();
    EXPECT_EQ(report.str().find("problem: "), std::string::npos) << report.str();
}

// Levels and lengths of every note of the layout, in one kit of each drum set. The top layers
// stay well below full scale: the engine's default mix puts all eight strips on one output pair
// and its limiter's make-up adds about 8 dB, so top layers peaking near -2.5 dBFS, as they once
// did, clipped the first render. Yet even the softest pedal hi-hat stroke is heard.
TEST(GeneratedKits, HitsHaveSensibleLevelsAndLengths)
{
    constexpr double topLayerHighestDbfs = -6.0;
    constexpr double topLayerLowestDbfs = -32.0;
    constexpr double softestLowestDbfs = -45.0;
    for (int row : {6, 1, 5}) {
        for (const content::NoteSound& note : content::noteLayout) {
            SCOPED_TRACE(testing::Message() << kitName(row) << ", note " << note.note << " " << note.name);
            const Hit loud = loadHit(kitName(row), note.note, 127, false);
            const Hit soft = loadHit(kitName(row), note.note, 1, false);
            const Hit wet = loadHit(kitName(row), note.note, 127, true);
            EXPECT_GT(db(loud.peak()), topLayerLowestDbfs);
            EXPECT_LT(db(loud.peak()), topLayerHighestDbfs);
            EXPECT_LT(soft.peak(), loud.peak());
            EXPECT_GT(db(soft.peak()), softestLowestDbfs);
            // Drums and hand drums are short; cymbals ring longer (a crash 3 s and more to -40 dB);
            // nothing rings past 4 s, and no room past 2.5 s.
            EXPECT_LT(loud.seconds(), isMetal(note) ? 4.0 : 1.0);
            EXPECT_LE(wet.seconds(), 2.5);
            // Every sample starts at its attack and ends faded to silence.
            EXPECT_GT(loud.peakIn(0, 0.05), 0.5 * loud.peak());
            EXPECT_LT(loud.peakIn(loud.seconds() - 0.002, loud.seconds()), 0.005 * loud.peak());
            EXPECT_LT(wet.peakIn(wet.seconds() - 0.002, wet.seconds()), 0.005 * wet.peak());
        }
    }
}

// Every sample of every kit, each layer dry, processed and room alike, ends in a fade to silence:
// a sample that stops on a step clicks each time the engine reaches its end. The chains of the
// processed hits ring on after the natural hit's fade, so they are where a step hides.
TEST(GeneratedKits, EverySampleEndsInAFadeToSilence)
{
    constexpr double lsb = 1.0 / 8388607.0;
    std::set<std::string> seen;
    for (const content::KitDef& kit : content::catalogKits()) {
        for (const content::SoundDef* sound : content::kitSounds(kit)) {
            const content::VelocityLayers& layers = content::layersOf(*sound);
            for (int layer = 0; layer < layers.count; ++layer) {
                for (bool reverb : {false, true}) {
                    const Hit hit = loadHit(kit.name, sound->note, layers.top[layer], reverb);
                    if (!seen.insert(hit.fileName).second)
                        continue;
                    SCOPED_TRACE(hit.fileName);
                    ASSERT_GT(hit.seconds(), 0.01);
                    EXPECT_LE(hit.peakIn(hit.seconds() - 1 / 44100.0, hit.seconds()), 2 * lsb);
                    EXPECT_LT(db(hit.peakIn(hit.seconds() - 0.001, hit.seconds())), db(hit.peak()) - 60);
                }
            }
        }
    }
    EXPECT_GT(seen.size(), 800u);
}

// As the engine plays it, a layer sounds at velocity / (layer top) of its sample: each layer's
// sample must be louder than the one below, and the step into the next layer must not drop.
// The layers cover 1..127 without a gap, with at least five of them.
TEST(GeneratedKits, LayersGrowLouderWithVelocity)
{
    for (const content::KitDef& kit : content::catalogKits()) {
        const auto& map = kittest::generatedSetup().mapData->maps.at(kit.name);
        for (int note = 0; note < 128; ++note) {
            if (!map->keys[note])
                continue;
            // Both ends of every layer, softest first.
            std::vector<int> velocities;
            std::vector<int> starts;
            int expectedStart = 1;
            for (const auto& range : map->keys[note]->mapParts.front()->part->velocityGroup->velocities) {
                EXPECT_EQ(range->start, expectedStart) << kit.name << ", note " << note;
                velocities.push_back(range->start);
                velocities.push_back(range->end);
                starts.push_back(range->start);
                expectedStart = range->end + 1;
            }
            EXPECT_EQ(expectedStart, 128) << kit.name << ", note " << note;
            EXPECT_GE(starts.size(), 5u) << kit.name << ", note " << note;
            for (bool reverb : {false, true}) {
                SCOPED_TRACE(testing::Message() << kit.name << ", note " << note << (reverb ? ", Reverb" : ", dry"));
                double previousPeak = 0, previousRms = 0, previousPlayed = 0;
                for (int velocity : velocities) {
                    const Hit hit = loadHit(kit.name, note, velocity, reverb);
                    const double played = hit.peak() * velocity / hit.velEnd;
                    EXPECT_GT(played, previousPlayed) << "velocity " << velocity;
                    if (std::find(starts.begin(), starts.end(), velocity) != starts.end()) {
                        EXPECT_GT(hit.peak(), previousPeak) << "velocity " << velocity;
                        EXPECT_GT(hit.rms(), previousRms) << "velocity " << velocity;
                        previousPeak = hit.peak();
                        previousRms = hit.rms();
                    }
                    previousPlayed = played;
                }
            }
        }
    }
}

// Each instrument has its own place in the spectrum, and no two pads sound alike.
TEST(GeneratedKits, InstrumentsDifferInBandEnergies)
{
    struct Expectation {
        int note;
        int firstBand, lastBand;  // bands 0: <150 Hz, 1: 150-600, 2: 600-2500, 3: 2.5-7 kHz, 4: >7 kHz
        double minimumShare;      // of the energy in those bands
    };
    const Expectation cases[] = {
        {36, 0, 0, 0.6},  // kick: below 150 Hz
        {38, 1, 1, 0.4},  // snare: its head between 150 and 600 Hz ...
        {38, 3, 4, 0.05}, // ... and its wires above 2.5 kHz
        {47, 0, 1, 0.9},  // tom
        {42, 3, 4, 0.7},  // closed hi-hat
        {46, 3, 4, 0.7},  // open hi-hat
        {51, 1, 4, 0.95}, // ride: no low end
        {49, 2, 4, 0.5},  // crash
        {61, 0, 1, 0.9},  // goblet drum dum
        {56, 2, 3, 0.7},  // goblet drum tek
        {54, 3, 4, 0.7},  // tambourine
    };
    for (int row : {0, 6}) {
        for (const Expectation& c : cases) {
            SCOPED_TRACE(testing::Message() << kitName(row) << ", note " << c.note);
            const std::vector<double> shares = loadHit(kitName(row), c.note, 127, false).bandShares();
            double share = 0;
            for (int b = c.firstBand; b <= c.lastBand; ++b)
                share += shares[b];
            EXPECT_GT(share, c.minimumShare);
        }
        const int pads[] = {36, 38, 47, 42, 51, 49, 61, 56};
        std::map<int, std::vector<double>> profiles;
        for (int pad : pads)
            for (double share : loadHit(kitName(row), pad, 127, false).bandShares())
                profiles[pad].push_back(std::max(-60.0, 10 * std::log10(share + 1e-12)));
        for (int a : pads)
            for (int b : pads) {
                if (a >= b)
                    continue;
                double distance = 0;
                for (int band = 0; band < 5; ++band)
                    distance += std::fabs(profiles[a][band] - profiles[b][band]);
                EXPECT_GT(distance, 10.0) << kitName(row) << ": pads " << a << " and " << b << " sound alike";
            }
    }
}

// "Processed" is the natural recording compressed and equalised: denser (a lower crest factor),
// a different spectrum, the same length; the room ("Reverb") is the same file for both.
TEST(GeneratedKits, ProcessedIsCompressedAndEqualisedNatural)
{
    for (int drumSet = 0; drumSet < 3; ++drumSet) {
        for (int note : {36, 38, 47, 61}) {
            SCOPED_TRACE(testing::Message() << kitName(drumSet) << " against " << kitName(drumSet + 6) << ", note " << note);
            const Hit natural = loadHit(kitName(drumSet), note, 127, false);
            const Hit processed = loadHit(kitName(drumSet + 6), note, 127, false);
            EXPECT_NE(natural.fileName, processed.fileName);
            EXPECT_EQ(natural.seconds(), processed.seconds());
            EXPECT_LT(db(processed.peak() / processed.rms()), db(natural.peak() / natural.rms()) - 1.0);
            const auto a = natural.bandShares(), b = processed.bandShares();
            double difference = 0;
            for (int band = 0; band < 5; ++band)
                difference += std::fabs(10 * std::log10(a[band] + 1e-12) - 10 * std::log10(b[band] + 1e-12));
            EXPECT_GT(difference, 1.5);
            EXPECT_EQ(loadHit(kitName(drumSet), note, 127, true).fileName,
                      loadHit(kitName(drumSet + 6), note, 127, true).fileName);
        }
    }
}

// The "Reverb" channel is the room alone: silent until the room answers, longer than a short hit.
TEST(GeneratedKits, ReverbChannelHoldsOnlyTheRoom)
{
    for (int row : {0, 1, 2}) {
        for (int note : {36, 38, 37, 41, 47, 50, 61, 56, 60, 63, 64}) {
            SCOPED_TRACE(testing::Message() << kitName(row) << ", note " << note);
            const Hit dry = loadHit(kitName(row), note, 127, false);
            const Hit wet = loadHit(kitName(row), note, 127, true);
            EXPECT_NE(dry.fileName, wet.fileName);
            EXPECT_GT(dry.peakIn(0, 0.003), 0.2 * dry.peak());
            EXPECT_LT(wet.peakIn(0, 0.003), 0.02 * wet.peak());
            EXPECT_GT(wet.seconds(), dry.seconds());
            EXPECT_GT(db(wet.peak()), db(dry.peak()) - 12.0);
        }
    }
}

// A " +" kit changes the percussion only: its drums are the plain kit's files, so a swap between
// them loads nothing but the percussion; and the " +" goblet drum is a different drum.
TEST(GeneratedKits, PlusKitsChangeOnlyThePercussion)
{
    for (int row : {0, 1, 2, 6, 7, 8}) {
        SCOPED_TRACE(kitName(row) + " against " + kitName(row + 3));
        for (int note : {36, 38, 42, 49, 51})
            EXPECT_EQ(loadHit(kitName(row), note, 100, false).fileName, loadHit(kitName(row + 3), note, 100, false).fileName);
        for (int note : {61, 56})
            EXPECT_NE(loadHit(kitName(row), note, 100, false).fileName, loadHit(kitName(row + 3), note, 100, false).fileName);
    }
}

TEST(GeneratedKits, SameBytesWhateverTheThreadCount)
{
    testfiles::TempFolder again;
    content::writeKits(again.path(), 3);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kittest::generatedFolder())) {
        if (!entry.is_regular_file())
            continue;
        const auto relative = std::filesystem::relative(entry.path(), kittest::generatedFolder());
        ++files;
        ASSERT_EQ(testfiles::readBytes(entry.path().string()), testfiles::readBytes(again.file(relative.string())))
            << relative;
    }
    EXPECT_GT(files, 100u);
}

}  // namespace
