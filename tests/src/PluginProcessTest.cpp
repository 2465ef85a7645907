#include "PluginProcess.h"

#include "AudioStreamInt24.h"
#include "CountingNew.h"
#include "SetupData.h"

#include "TestOutputs.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A loaded stereo stream of constant samples.
class TestStream : public bn::AudioStreamInt24 {
public:
    TestStream(std::uint64_t frames, int value) : AudioStreamInt24("test", 44100.0f)
    {
        frames_ = frames;
        channels_ = 2;
        data_.reset(new bn::Int24[2 * frames]);
        std::fill(data_.get(), data_.get() + 2 * frames, bn::Int24::fromInt(value));
    }
};

struct KeyDef {
    int key;
    int type;           // instrument type of the key's part
    const char* group;  // velocity group: "Three" (1-42, 43-84, 85-127), "Gap" (1-42, 50-127), "Zero" (0-0)
    bool loaded = true; // whether the channels have streams
};

// A one-kit content model written straight into a SetupData, with its records for the audio
// thread: every key has a part of three layers, each layer one sample of a dry channel and
// a "Reverb" channel.
class Content {
public:
    explicit Content(std::uint64_t frames = 20000)
    {
        bn::KitData& kit = *setup.kitData;
        kit.addVelocityGroup("Three");
        kit.addBindVelocity("Three", 1, 42);
        kit.addBindVelocity("Three", 43, 84);
        kit.addBindVelocity("Three", 85, 127);
        kit.addVelocityGroup("Gap");
        kit.addBindVelocity("Gap", 1, 42);
        kit.addBindVelocity("Gap", 50, 127);
        kit.addVelocityGroup("Zero");
        kit.addBindVelocity("Zero", 0, 0);
        setup.mapData->addMap("active");
        for (int layer = 0; layer < 3; ++layer)
            streams.push_back(boost::make_shared<TestStream>(frames, 1000000 * (layer + 1)));
        reverbStream = boost::make_shared<TestStream>(frames, 500000);

        const KeyDef keys[] = {
            {22, 3, "Three"}, {36, 1, "Three"}, {38, 2, "Three"}, {40, 2, "Gap"},  {41, 3, "Zero"},
            {42, 4, "Three"}, {46, 4, "Three"}, {49, 6, "Three"}, {60, 9, "Three"}, {61, 0, "Three"},
            {62, 7, "Three", false},
        };
        for (const auto& k : keys)
            addKey(k);
        for (int key = 0; key < bn::keySlotCount; ++key)
            table.rebuild(setup, "active", key);
    }

    const bn::Int24* layerData(int layer) const { return streams[layer]->getSample(); }

    bn::SetupData setup;
    bn::KeyLookupTable table;
    std::vector<boost::shared_ptr<TestStream>> streams;
    boost::shared_ptr<TestStream> reverbStream;

private:
    void addKey(const KeyDef& k)
    {
        bn::KitData& kit = *setup.kitData;
        const std::string id = std::to_string(k.key);
        kit.addPart("P" + id, "P" + id, k.group);
        kit.addInstrument("I" + id, "I" + id, k.type);
        kit.bindPart("I" + id, "P" + id);
        for (int layer = 0; layer < 3; ++layer) {
            const std::string name = id + "-" + std::to_string(layer);
            kit.addSample(name);
            kit.addBindChannel(name, "Dry", name + ".wav");
            kit.addBindChannel(name, "Reverb", id + "-rev.wav");
            kit.addLayer(name);
            kit.bindSample(name, name);
            kit.bindLayer("P" + id, name);
            if (k.loaded) {
                kit.channels[name + ".wav"]->stream = streams[layer];
                kit.channels[id + "-rev.wav"]->stream = reverbStream;
            }
        }
        setup.mapData->addKey("active", k.key);
        setup.mapData->addKeyPart("active", k.key, "P" + id, 0, 127);
    }
};

bn::MidiEvent midi(int status, int data1, int data2, int frameOffset = 0)
{
    bn::MidiEvent e;
    e.frameOffset = frameOffset;
    e.midiData[0] = static_cast<std::uint8_t>(status);
    e.midiData[1] = static_cast<std::uint8_t>(data1);
    e.midiData[2] = static_cast<std::uint8_t>(data2);
    return e;
}

using Outputs = TestOutputs;

class Engine : public testing::Test {
protected:
    Engine() { engine.setKeyLookup(&content.table, &refusals); }

    void setParam(int index, float value) { engine.getAudioData()->getParam(index)->set(value); }
    void setStrip(int instrument, int strip, float value) { setParam(g_mixerParams[instrument][strip], value); }

    // Notes of the sounding voices, one entry per voice, in order.
    std::vector<int> voiceNotes() const
    {
        std::vector<int> notes;
        for (int i = 0; i < engine.getVoices().activeCount(); ++i)
            notes.push_back(static_cast<int>(engine.getVoices().voice(i).note));
        return notes;
    }
    const Voice& voice(int i) const { return engine.getVoices().voice(i); }

    Content content;
    bn::KeyRefusals refusals;
    PluginProcess engine;
};

} // namespace

TEST_F(Engine, VelocityPicksTheLayerAndIsRescaledToIt)
{
    struct Case {
        int key, velocity, velocityParam; // velocityParam: the strip's Velocity, 0..127
        int layer, expected;
    };
    const Case cases[] = {
        {38, 30, 127, 0, 30 * 127 / 42}, {38, 84, 127, 1, 127},         {38, 100, 127, 2, 100},
        {38, 100, 64, 1, 64 * 127 / 84},  // capped at 64 by the Velocity parameter
        {40, 45, 127, 0, 45},             // between the ranges: no rescale, layer 0
        {41, 100, 0, 0, 0},               // capped at 0 in a range ending at 0: no division
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " velocity " << c.velocity << " cap " << c.velocityParam);
        engine.noteOff(0, -2);
        const int strip = c.key == 41 ? 2 : 1;
        setStrip(strip, kStripVelocity, static_cast<float>(c.velocityParam) / 127.0f);
        engine.noteOn(0, c.key, c.velocity, 0);
        ASSERT_EQ(engine.getVoices().activeCount(), 2);
        EXPECT_EQ(voice(0).velocity, c.expected);
        EXPECT_EQ(voice(0).data, content.layerData(c.layer));
        EXPECT_FALSE(voice(0).reverb);
        EXPECT_TRUE(voice(1).reverb);
        setStrip(strip, kStripVelocity, 1.0f);
    }
}

TEST_F(Engine, ReverbChannelTakesTheSendLevel)
{
    setStrip(1, kStripVolume, 0.5f);
    setStrip(1, kStripReverb, 0.5f);
    setParam(kParamReverb, 0.4f);
    engine.noteOn(0, 38, 100, 0);
    ASSERT_EQ(engine.getVoices().activeCount(), 2);
    EXPECT_FLOAT_EQ(voice(0).level, 0.5f);
    EXPECT_FLOAT_EQ(voice(1).level, 0.5f * 0.5f * 0.4f);
    EXPECT_EQ(voice(0).instrument, 2);
}

TEST_F(Engine, ClosedAndPedalHiHatChokeTheOpenOne)
{
    for (int choker : {42, 44}) {
        SCOPED_TRACE(choker);
        engine.noteOff(0, -2);
        engine.noteOn(0, 46, 100, 0);
        setStrip(3, kStripMute, 1.0f); // a muted (42) or unmapped (44) hi-hat chokes all the same
        engine.noteOn(0, choker, 100, 0);
        setStrip(3, kStripMute, 0.0f);
        ASSERT_EQ(voiceNotes(), (std::vector<int>{46, 46}));
        EXPECT_FALSE(voice(0).unreleased);
        EXPECT_FLOAT_EQ(voice(0).releaseStep, 7.5f / 44100.0f);
    }
}

TEST_F(Engine, SameKeyFadesItsEarlierStrokes)
{
    struct Case {
        int key;
        float step;
    };
    const Case cases[] = {{38, 1.0f / (2.5f * 44100.0f)}, {46, 7.5f / 44100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine.noteOff(0, -2);
        engine.noteOn(0, c.key, 100, 0);
        engine.noteOn(0, c.key, 100, 0);
        ASSERT_EQ(engine.getVoices().activeCount(), 4);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(voice(i).unreleased);
            EXPECT_FLOAT_EQ(voice(i).releaseStep, c.step);
            EXPECT_TRUE(voice(i + 2).unreleased);
        }
    }
}

TEST_F(Engine, SoloAndMuteDecideWhichNotesStart)
{
    setStrip(1, kStripSolo, 1.0f);
    engine.noteOn(0, 36, 100, 0);
    EXPECT_EQ(engine.getVoices().activeCount(), 0);
    engine.noteOn(0, 38, 100, 0);
    EXPECT_EQ(engine.getVoices().activeCount(), 2);
    setStrip(1, kStripSolo, 0.0f);
    setStrip(0, kStripMute, 1.0f);
    engine.noteOn(0, 36, 100, 0);
    EXPECT_EQ(engine.getVoices().activeCount(), 2);
}

TEST_F(Engine, NotesWithoutAPlayableKeyStartNothing)
{
    // Instrument types 9 and 0, a key without loaded samples, an empty slot, notes outside the map.
    for (long note : {60L, 61L, 62L, 63L, 200L, 250L, -5L, -1L}) {
        SCOPED_TRACE(note);
        engine.noteOn(0, note, 100, 0);
        EXPECT_EQ(engine.getVoices().activeCount(), 0);
    }
    PluginProcess unwired;
    unwired.noteOn(0, 38, 100, 0);
    EXPECT_EQ(unwired.getVoices().activeCount(), 0);
}

TEST_F(Engine, KeyBeingSwappedIsRefused)
{
    refusals.set(38, true);
    engine.noteOn(0, 38, 100, 0);
    engine.noteOn(0, 36, 100, 0);
    EXPECT_EQ(voiceNotes(), (std::vector<int>{36, 36}));
    refusals.set(38, false);
    engine.noteOn(0, 38, 100, 0);
    EXPECT_EQ(voiceNotes(), (std::vector<int>{36, 36, 38, 38}));
    engine.noteOff(-1, 36);
    EXPECT_EQ(voiceNotes(), (std::vector<int>{38, 38}));
    engine.noteOff(0, -2);
    EXPECT_EQ(engine.getVoices().activeCount(), 0);
}

TEST_F(Engine, MidiNotesPlayWithTheSelectedMapping)
{
    struct Case {
        int mapping;
        std::vector<bn::MidiEvent> events;
        std::vector<int> notes; // of the started voices, two per note
    };
    const Case cases[] = {
        {0, {midi(0x90, 22, 90)}, {22, 22}},
        {0, {midi(0x99, 22, 90)}, {22, 22}}, // any channel
        {0, {midi(0x90, 38, 0), midi(0x80, 38, 64), midi(0xE0, 0, 64)}, {}},
        {0, {midi(0xB0, 4, 100), midi(0x90, 22, 80)}, {22, 22}}, // no pedal rules in the standard table
        {1, {midi(0xB0, 4, 100), midi(0x90, 22, 80)}, {42, 42}},
        {1, {midi(0xB0, 4, 10), midi(0x90, 42, 80)}, {46, 46}},
        {1, {midi(0x90, 40, 80)}, {38, 38}},
        {1, {midi(0x90, 36, 80)}, {36, 36}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapping " << c.mapping << ", first status " << int(c.events[0].midiData[0]));
        PluginProcess fresh;
        fresh.setKeyLookup(&content.table, &refusals);
        fresh.getAudioData()->getParam(kParamMapping)->set(static_cast<float>(c.mapping));
        for (const auto& e : c.events)
            fresh.dispatchMidiEvent(e);
        fresh.process(nullptr, nullptr, 0, 0, 0); // applies the events on frame 0
        std::vector<int> notes;
        for (int i = 0; i < fresh.getVoices().activeCount(); ++i)
            notes.push_back(static_cast<int>(fresh.getVoices().voice(i).note));
        EXPECT_EQ(notes, c.notes);
        EXPECT_FALSE(fresh.getMidiFilter(1).hasState("PedalOn") && c.mapping == 0);
    }
}

TEST_F(Engine, MidiFrameOffsetDelaysTheVoice)
{
    engine.dispatchMidiEvent(midi(0x90, 36, 127, 100));
    Outputs o(512);
    engine.process(nullptr, o.pointers.data(), 512, 0, 16);
    EXPECT_TRUE(std::all_of(o.data[0].begin(), o.data[0].begin() + 100, [](double x) { return x == 0.0; }));
    EXPECT_NE(o.data[0][100], 0.0);
}

TEST_F(Engine, MidiEventsPastTheBlockWaitForTheirFrame)
{
    // Handed over in any order; the one at frame 700 sounds at frame 188 of the next block (a
    // plug-in shell may render a host block in several calls), and the controller moves the
    // pedal before the note at 900 plays under it.
    engine.getAudioData()->getParam(kParamMapping)->set(1.0f);
    engine.dispatchMidiEvent(midi(0x90, 22, 100, 900));
    engine.dispatchMidiEvent(midi(0x90, 36, 127, 700));
    engine.dispatchMidiEvent(midi(0xB0, 4, 100, 800));
    Outputs o(512);
    engine.process(nullptr, o.pointers.data(), 512, 0, 16);
    EXPECT_TRUE(std::all_of(o.data[0].begin(), o.data[0].end(), [](double x) { return x == 0.0; }));
    EXPECT_EQ(engine.getVoices().activeCount(), 0);
    engine.process(nullptr, o.pointers.data(), 512, 0, 16);
    EXPECT_EQ(o.data[0][187], 0.0);
    EXPECT_NE(o.data[0][188], 0.0);
    EXPECT_EQ(voiceNotes(), (std::vector<int>{36, 36, 42, 42})); // 22 with the pedal down: closed
}

TEST_F(Engine, AFullEventQueueDropsWhatNoLongerFits)
{
    setParam(kParamMapping, 1.0f); // where the pedal controller is acted on
    for (int i = 0; i < midiEventCapacity; ++i)
        engine.dispatchMidiEvent(midi(0xB0, 4, i % 128, i % 64));
    engine.dispatchMidiEvent(midi(0x90, 38, 100, 10)); // no room
    Outputs o(64);
    engine.process(nullptr, o.pointers.data(), 64, 0, 16);
    EXPECT_EQ(engine.getVoices().activeCount(), 0);
    engine.dispatchMidiEvent(midi(0x90, 38, 100, 10)); // the queue is empty again
    engine.process(nullptr, o.pointers.data(), 64, 0, 16);
    EXPECT_EQ(voiceNotes(), (std::vector<int>{38, 38}));
}

TEST_F(Engine, EventsTheEngineIgnoresTakeNoPlaceInTheQueue)
{
    // More than a queue's worth of each kind the engine does nothing with in a mapping, then a
    // note-on: it plays, at its frame.
    struct Ignored {
        bn::MidiEvent event;
        std::vector<int> mappings;
    };
    const Ignored ignored[] = {
        {midi(0x89, 38, 64), {0, 1}},  // note-off
        {midi(0x99, 38, 0), {0, 1}},   // note-on at velocity 0
        {midi(0xE9, 0, 64), {0, 1}},   // pitch bend
        {midi(0xA9, 38, 30), {0, 1}},  // key pressure
        {midi(0xD9, 30, 0), {0, 1}},   // channel pressure
        {midi(0xC9, 5, 0), {0, 1}},    // program change
        {midi(0xB9, 1, 90), {0, 1}},   // modulation
        {midi(0xB9, 64, 100), {0, 1}}, // the sustain pedal between its down and up values
        {midi(0xB9, 4, 100), {0}},     // the V-Drums hi-hat pedal: only its own mapping follows it
    };
    for (const Ignored& kind : ignored)
        for (int mapping : kind.mappings) {
            SCOPED_TRACE(testing::Message() << "mapping " << mapping << ", status " << int(kind.event.midiData[0])
                                            << ", data " << int(kind.event.midiData[1]));
            PluginProcess fresh;
            fresh.setKeyLookup(&content.table, &refusals);
            fresh.getAudioData()->getParam(kParamMapping)->set(static_cast<float>(mapping));
            for (int i = 0; i < midiEventCapacity + 100; ++i) {
                bn::MidiEvent e = kind.event;
                e.frameOffset = i % 40;
                fresh.dispatchMidiEvent(e);
            }
            fresh.dispatchMidiEvent(midi(0x99, 36, 100, 40));
            Outputs o(64);
            fresh.process(nullptr, o.pointers.data(), 64, 0, 16);
            EXPECT_EQ(o.data[0][39], 0.0);
            EXPECT_NE(o.data[0][40], 0.0);
            EXPECT_EQ(fresh.getVoices().activeCount(), 2);
        }
}

TEST_F(Engine, SustainPedalGoesDownAt127AndUpBelow64)
{
    struct Case {
        bool downBefore;
        int value;
        bool downAfter;
    };
    const Case cases[] = {{true, 127, true},  {true, 126, true},  {true, 64, true},  {true, 63, false},
                          {false, 127, true}, {false, 126, false}, {false, 64, false}, {false, 63, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pedal " << (c.downBefore ? "down" : "up") << ", then " << c.value);
        PluginProcess e;
        e.setKeyLookup(&content.table, &refusals);
        auto pedal = [&](int value) {
            e.dispatchMidiEvent(midi(0xB0, 64, value));
            e.process(nullptr, nullptr, 0, 0, 0);
        };
        pedal(c.downBefore ? 127 : 0);
        e.noteOn(0, 38, 100, 0);
        e.noteOn(0, 38, 100, 0); // lifts the first stroke's key; under the pedal it sounds on
        pedal(c.value);
        EXPECT_EQ(e.getSustain(), c.downAfter);
        // Pedal up releases the first stroke's voices then.
        EXPECT_EQ(e.getVoices().voice(0).unreleased, c.downBefore && c.downAfter);
        EXPECT_TRUE(e.getVoices().voice(2).unreleased);
    }
}

TEST_F(Engine, SustainPedalHoldsReleasesUntilItGoesUp)
{
    auto pedal = [&](int value) {
        engine.dispatchMidiEvent(midi(0xB0, 64, value));
        engine.process(nullptr, nullptr, 0, 0, 0); // applies it
    };
    pedal(127);
    EXPECT_TRUE(engine.getSustain());
    EXPECT_FALSE(engine.getPreviousSustain());
    engine.noteOn(0, 38, 100, 0);
    engine.noteOn(0, 38, 100, 0);
    ASSERT_EQ(engine.getVoices().activeCount(), 4);
    EXPECT_TRUE(voice(0).unreleased);
    EXPECT_FALSE(voice(0).keyDown);

    pedal(100); // half-way: no change
    EXPECT_TRUE(engine.getSustain());
    pedal(0);
    EXPECT_FALSE(engine.getSustain());
    EXPECT_TRUE(engine.getPreviousSustain());
    EXPECT_FALSE(voice(0).unreleased);
    EXPECT_FLOAT_EQ(voice(0).releaseStep, 20.0f / 44100.0f);
    EXPECT_TRUE(voice(2).unreleased); // its key is still down
}

namespace {
struct TimedMidi {
    int frame; // on the timeline
    bn::MidiEvent event;
};

// Renders 12000 frames with MIDI events dispatched in the blocks that hold them, in blocks of
// 4096, 1, 63, 512 and 10000 frames, and expects every block size to give the same 16 outputs.
void expectSameOutputForEveryBlockSizeWith(const Content& content, const bn::KeyRefusals& refusals,
                                           const std::vector<TimedMidi>& events)
{
    const int total = 12000;
    std::array<std::vector<double>, 16> reference;
    for (int block : {4096, 1, 63, 512, 10000}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        PluginProcess e;
        e.setKeyLookup(&content.table, &refusals);
        std::array<std::vector<double>, 16> out;
        for (int done = 0; done < total; done += block) {
            const int n = std::min(block, total - done);
            for (TimedMidi t : events)
                if (t.frame >= done && t.frame < done + n) {
                    t.event.frameOffset = t.frame - done;
                    e.dispatchMidiEvent(t.event);
                }
            Outputs o(n);
            e.process(nullptr, o.pointers.data(), n, 0, 16);
            for (int c = 0; c < 16; ++c)
                out[c].insert(out[c].end(), o.data[c].begin(), o.data[c].end());
        }
        if (reference[0].empty()) {
            reference = out;
            continue;
        }
        for (int c = 0; c < 16; ++c) {
            const auto diff = std::mismatch(out[c].begin(), out[c].end(), reference[c].begin());
            EXPECT_TRUE(diff.first == out[c].end())
                << "output " << c << " differs first at frame " << (diff.first - out[c].begin());
        }
    }
}

// Note-ons at velocity 100: (frame on the timeline, note).
void expectSameOutputForEveryBlockSize(const Content& content, const bn::KeyRefusals& refusals,
                                       const std::vector<std::pair<int, int>>& notes)
{
    std::vector<TimedMidi> events;
    for (const auto& note : notes)
        events.push_back({note.first, midi(0x90, note.second, 100)});
    expectSameOutputForEveryBlockSizeWith(content, refusals, events);
}
} // namespace

TEST_F(Engine, OutputDoesNotDependOnBlockSize)
{
    // Notes at fixed frames of the timeline, limiter on (the default), none fading another.
    expectSameOutputForEveryBlockSize(content, refusals, {{0, 36}, {700, 38}, {701, 42}, {5000, 46}, {9000, 49}});
}

TEST_F(Engine, FadesStartOnTheFrameOfTheNoteThatCausesThem)
{
    // A closed hi-hat chokes the open one and a restruck key fades the earlier stroke from the
    // new note's frame, whatever the block size.
    expectSameOutputForEveryBlockSize(content, refusals,
                                      {{0, 46}, {3000, 42}, {3100, 46}, {5000, 38}, {9000, 38}, {9000, 44}});

    // A note started first but sounding later is not faded by an earlier one (a humanized
    // pattern note may start past the frame of a later one).
    engine.noteOn(0, 46, 100, 400);
    engine.noteOn(0, 42, 100, 100);
    ASSERT_EQ(voiceNotes(), (std::vector<int>{46, 46, 42, 42}));
    EXPECT_TRUE(voice(0).unreleased);
}

TEST_F(Engine, SustainPedalReleaseStartsAtItsFrame)
{
    // Strokes lifted under the pedal fade from the frame it goes up (inside a block of 4096
    // frames, on the first frame of a block of 1); strokes after it fade their key's earlier
    // ones at once.
    expectSameOutputForEveryBlockSizeWith(content, refusals,
                                          {{0, midi(0xB0, 64, 127)},
                                           {0, midi(0x90, 38, 100)},
                                           {150, midi(0x90, 38, 90)},
                                           {700, midi(0x90, 36, 100)},
                                           {3000, midi(0xB0, 64, 0)},
                                           {3000, midi(0x90, 36, 80)},
                                           {3500, midi(0x90, 38, 70)},
                                           {6200, midi(0xB0, 64, 127)},
                                           {6300, midi(0x90, 49, 100)},
                                           {6400, midi(0x90, 49, 100)},
                                           {9500, midi(0xB0, 64, 0)}});
}

TEST_F(Engine, LimiterOffLeavesTheMixExactWhateverItsSettings)
{
    auto render = [&](float onOff, float limit, float makeUp) {
        PluginProcess e;
        e.setKeyLookup(&content.table, &refusals);
        e.getAudioData()->getParam(kParamLimiterOnOff)->set(onOff);
        e.getAudioData()->getParam(kParamLimiter)->set(limit);
        e.getAudioData()->getParam(kParamMakeUp)->set(makeUp);
        e.noteOn(0, 36, 127, 0);
        e.noteOn(0, 38, 127, 10);
        Outputs o(2048);
        e.process(nullptr, o.pointers.data(), 2048, 0, 16);
        return o.data;
    };
    EXPECT_EQ(render(0.0f, 0.3f, 0.4f), render(0.0f, 1.0f, 1.0f));
    EXPECT_NE(render(1.0f, 0.3f, 0.4f), render(0.0f, 0.3f, 0.4f));
}

TEST_F(Engine, OutParameterRoutesTheStripToItsPair)
{
    setStrip(1, kStripOut, 3.5f / 8.0f);
    engine.noteOn(0, 38, 100, 0);
    Outputs o(64);
    engine.process(nullptr, o.pointers.data(), 64, 0, 16);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(o.data[c][63] != 0.0, c == 6 || c == 7) << "output " << c;
}

namespace {
struct MeterLog : PluginProcess::Listener {
    void sendEvent(int, int, int) override {}
    void sendEvent(int type, int sub, double value) override { events.push_back({type, sub, value}); }
    struct Event {
        int type, sub;
        double value;
    };
    std::vector<Event> events;
};
} // namespace

TEST_F(Engine, MetersReportEachBlockToTheListener)
{
    MeterLog log;
    engine.setEventListener(&log);
    setParam(kParamLimiterOnOff, 0.0f);
    Outputs o(256);
    engine.process(nullptr, o.pointers.data(), 256, 0, 16);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].type, 1);
    EXPECT_EQ(log.events[0].sub, 0);
    EXPECT_EQ(log.events[1].sub, 1);
    EXPECT_EQ(log.events[0].value, -std::numeric_limits<double>::infinity());

    engine.noteOn(0, 36, 127, 0); // layer 2 at 3000000 + reverb, Kick volume 0.75
    engine.process(nullptr, o.pointers.data(), 256, 0, 16);
    ASSERT_EQ(log.events.size(), 4u);
    const double peak = (3000000.0 * 0.75 + 500000.0 * 0.75 * 0.47 * 0.4) / 8388607.0;
    EXPECT_NEAR(log.events[2].value, 1.0 + 20.0 * std::log10(peak) / 40.0, 1e-5);

    engine.setEventListener(nullptr);
    engine.process(nullptr, o.pointers.data(), 256, 0, 16);
    EXPECT_EQ(log.events.size(), 4u);
}

// The limiter stage is handed out only where the caller can run it on all 16 channels and no
// listener waits for the meters: with a listener attached it is refused, and attaching one ends it.
TEST_F(Engine, LimiterStageIsHandedOutOnlyToAllChannelsWithoutAListener)
{
    if (mainOutputChannels != 0) {
        EXPECT_FALSE(engine.handOutLimiterStage(true));
        GTEST_SKIP() << "the RTAS form never hands the stage out";
    }
    Outputs o(256);
    ASSERT_TRUE(engine.handOutLimiterStage(true));
    engine.noteOn(0, 36, 127, 0);
    engine.process(nullptr, o.pointers.data(), 256, 0, 16);
    const PluginProcess::LimiterStage* stage = engine.handedOutStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->frames, 256);
    EXPECT_EQ(stage->soundingPairs, 1u); // the kick on the first pair
    engine.process(nullptr, o.pointers.data(), 256, 0, 8); // 8 channels: the stage runs inside
    EXPECT_EQ(engine.handedOutStage(), nullptr);

    MeterLog log;
    engine.setEventListener(&log);
    EXPECT_FALSE(engine.handOutLimiterStage(true));
    engine.process(nullptr, o.pointers.data(), 256, 0, 16);
    EXPECT_EQ(engine.handedOutStage(), nullptr);
    EXPECT_EQ(log.events.size(), 2u);
    engine.setEventListener(nullptr);
    engine.process(nullptr, o.pointers.data(), 256, 0, 16);
    EXPECT_EQ(engine.handedOutStage(), nullptr); // attaching the listener ended it
}

namespace {
// A listener that the audio thread is still inside when the editor detaches it: it stays in
// its first send until the detach has begun, then lingers before it returns.
struct SlowListener : PluginProcess::Listener {
    void sendEvent(int, int, int) override {}
    void sendEvent(int, int, double) override
    {
        if (inside.exchange(true))
            return;
        while (!detaching.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        returned.store(true);
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> detaching{false};
    std::atomic<bool> returned{false};
};
} // namespace

TEST_F(Engine, DetachingTheListenerWaitsForASendUnderWay)
{
    // The editor frees its listener once setEventListener(nullptr) returns.
    SlowListener listener;
    engine.setEventListener(&listener);
    std::thread audio([&] {
        Outputs o(64);
        engine.process(nullptr, o.pointers.data(), 64, 0, 16);
    });
    while (!listener.inside.load())
        std::this_thread::yield();
    listener.detaching.store(true);
    engine.setEventListener(nullptr);
    EXPECT_TRUE(listener.returned.load());
    audio.join();
}

TEST_F(Engine, SampleRateMayChangeWhileTheAudioThreadRenders)
{
    // Some hosts set the rate from their main thread while rendering; the release rates and
    // the sequencer's rate are shared with the audio thread (ThreadSanitizer checks this).
    setParam(kParamPlay, 1.0f);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Outputs o(64);
        while (!stop.load()) {
            engine.noteOn(0, 38, 100, 0);
            engine.process(nullptr, o.pointers.data(), 64, 0, 16);
        }
    });
    for (int i = 0; i < 200; ++i)
        engine.setSampleRate(i % 2 ? 48000.0f : 44100.0f);
    stop.store(true);
    audio.join();
    EXPECT_EQ(engine.getSampleRate(), 48000.0f);
}

TEST_F(Engine, MixingWithMidiInputAllocatesNothing)
{
    Outputs o(512);
    engine.process(nullptr, o.pointers.data(), 512, 0, 16);
    const int keys[] = {22, 36, 38, 40, 42, 46, 49};
    const long before = allocationCount();
    for (int block = 0; block < 10000; ++block) {
        if (block % 3 == 0)
            engine.dispatchMidiEvent(midi(0x90, keys[block % 7], 40 + block % 88, block % 512));
        if (block % 50 == 0) {
            setParam(kParamMapping, (block / 50) % 2 ? 1.0f : 0.0f);
            engine.dispatchMidiEvent(midi(0xB0, 4, block % 128));
            engine.dispatchMidiEvent(midi(0xB0, 64, block % 100 == 0 ? 127 : 0));
        }
        if (block % 1000 == 500) {
            // More than the queue holds, out of order and some past the block: the queue fills,
            // drops the rest, and the next blocks play what waits.
            for (int i = 0; i < midiEventCapacity + 50; ++i) {
                const int frame = (i * 37) % 700;
                if (i % 4 == 0)
                    engine.dispatchMidiEvent(midi(0x90, keys[i % 7], 1 + i % 127, frame));
                else
                    engine.dispatchMidiEvent(midi(0xB0, i % 3 == 0 ? 64 : 4, i % 128, frame));
            }
        }
        engine.process(nullptr, o.pointers.data(), 512, 0, 16);
    }
    EXPECT_EQ(allocationCount() - before, 0);
}

TEST(EngineVoices, DensestRhythmAt320BpmStealsNoVoice)
{
    // The measured worst case of the generated rhythms at 320 BPM: 80 notes a second, each
    // with its "Reverb" channel, on samples longer than the run, at full volume, so every
    // restruck voice takes the full 2.5 s to fade.
    Content content(10 * 44100);
    bn::KeyRefusals refusals;
    PluginProcess engine;
    engine.setKeyLookup(&content.table, &refusals);
    for (int i = 0; i < kInstrumentCount; ++i)
        engine.getAudioData()->getParam(g_mixerParams[i][kStripVolume])->set(1.0f);
    const int keys[] = {22, 36, 38, 40, 41, 42, 46, 49};
    const int block = 441; // 100 blocks a second
    Outputs o(block);
    int peak = 0;
    for (int b = 0; b < 800; ++b) {
        for (int k = 0; k < 4; ++k) // one slot in five: 0.8 notes a block
            if ((b * 4 + k) % 5 == 0)
                engine.noteOn(0, keys[(b + k) % 8], 127, (k * 110) % block);
        engine.process(nullptr, o.pointers.data(), block, 0, 16);
        peak = std::max(peak, engine.getVoices().activeCount());
    }
    EXPECT_EQ(engine.getVoices().stolenCount(), 0);
    EXPECT_GT(peak, 200);
    EXPECT_LE(peak, 432); // the measured bound the capacity is sized from
}
