// The plug-in as a host sees it through its record: identity, parameters, pins, canDo, programs,
// the entry's refusals and the event call's tolerance of bad lists.
#include "PluginFixture.h"

#include "ERect.h"
#include "PluginAudioData.h"
#include "PluginProcess.h"
#include "VstEffect.h"
#include "VstOpcodes.h"
#include "VstPluginMain.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rdx::vsthost::HostedPlugin;

// Packs four characters into one code with the first character in the top byte, so
// ('A','B','C','D') gives 0x41424344.
int32_t fourCharCode(char a, char b, char c, char d)
{
    // Each character is widened to uint32_t before shifting, so the shift by 24 is done unsigned,
    // and only the finished value is turned into the int32_t that the record's fields hold.
    return static_cast<int32_t>(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16
                                | static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d));
}

// Reads the fields of the record that the entry hands to the host and checks them against fixed
// values.
TEST(VstEffect, RecordCarriesTheInstrumentsIdentity)
{
    auto plugin = vsttest::makePlugin();
    // A reference into the record that the host itself would read, not a copy of it.
    const AEffect& e = plugin->effect();
    EXPECT_EQ(e.magic, fourCharCode('V', 's', 't', 'P'));
    EXPECT_EQ(e.numPrograms, 1);
    // 77 matches kParamCount, so index 77 is the first one outside the table in the later range
    // tests.
    EXPECT_EQ(e.numParams, 77);
    EXPECT_EQ(e.numInputs, 0);
    // Sixteen outputs are the eight stereo pairs whose labels the pin test checks.
    EXPECT_EQ(e.numOutputs, 16);
    EXPECT_EQ(e.uniqueID, fourCharCode('1', 'f', 'w', '0'));
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(e.initialDelay, 0);
    // Can replace (0x10), synth (0x100), can double-replace (0x1000); no editor yet (0x1).
    EXPECT_EQ(e.flags, 0x10 | 0x100 | 0x1000);

    EXPECT_EQ(plugin->text(effGetEffectName), "Brennic Ritmova Drum");
    EXPECT_EQ(plugin->text(effGetVendorString), "Brennic Audio");
    EXPECT_EQ(plugin->text(effGetProductString), "Brennic Ritmova Drum");

    // The entry asked the version first; the constructor's resume asked for MIDI.
    EXPECT_EQ(plugin->requestCount(audioMasterVersion), 1);
    EXPECT_EQ(plugin->requestCount(audioMasterWantMidi), 1);
}

// Each case is sent through the dispatcher with its index, value and pointer, and the return value
// must equal the case's answer.
TEST(VstEffect, DispatcherAnswers)
{
    auto plugin = vsttest::makePlugin();
    // effEditGetRect gets the address of this pointer; it must still be null afterwards, which
    // shows no rectangle was handed back.
    ERect* rect = nullptr;
    void* chunk = nullptr;
    // A parsable text is offered to effString2Parameter and effGetInputProperties, so their answer
    // of 0 does not depend on an empty buffer.
    char text[64] = "0.5";
    struct Case {
        const char* what;
        int32_t opcode;
        int32_t index;
        intptr_t value;
        void* ptr;
        intptr_t answer;
    };
    const Case cases[] = {
        {"vendor version", effGetVendorVersion, 0, 0, nullptr, 1240},
        {"interface version", effGetVstVersion, 0, 0, nullptr, 2400},
        {"category synth", effGetPlugCategory, 0, 0, nullptr, 2},
        {"current program", effGetProgram, 0, 0, nullptr, 0},
        {"no tail size", effGetTailSize, 0, 0, nullptr, 0},
        {"no soft bypass", effSetBypass, 0, 1, nullptr, 0},
        {"no chunks", effGetChunk, 0, 0, &chunk, 0},
        {"no text to parameter", effString2Parameter, 4, 0, text, 0},
        {"no inputs", effGetInputProperties, 0, 0, text, 0},
        {"no vendor extension", effVendorSpecific, fourCharCode('s', 'H', 'i', '!'), 0, nullptr, 0},
        {"begin set program", effBeginSetProgram, 0, 0, nullptr, 0},
        {"end set program", effEndSetProgram, 0, 0, nullptr, 0},
        {"no editor rectangle", effEditGetRect, 0, 0, &rect, 0},
        {"no editor to open", effEditOpen, 0, 0, nullptr, 0},
        {"identify", effIdentify, 0, 0, nullptr, fourCharCode('N', 'v', 'E', 'f')},
    };
    for (const auto& c : cases) {
        // Names the failing case in the gtest output, since every case runs the same assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plugin->dispatch(c.opcode, c.index, c.value, c.ptr), c.answer);
    }
    EXPECT_EQ(rect, nullptr);
}

TEST(VstEffect, ParameterTextsAreTheParameterTablesAtDefaults)
{
    auto plugin = vsttest::makePlugin();
    // A freshly built table holds the defaults, and so it is the reference for every text and
    // value the plug-in reports before anything is changed.
    const PluginAudioData table;
    for (int i = 0; i < kParamCount; ++i) {
        SCOPED_TRACE(testing::Message() << "parameter " << i);
        const auto* p = table.getParam(i);
        EXPECT_EQ(plugin->text(effGetParamName, i), p->getName());
        EXPECT_EQ(plugin->text(effGetParamLabel, i), p->getLabel());
        EXPECT_EQ(plugin->text(effGetParamDisplay, i), p->getDataStr());
        EXPECT_EQ(plugin->getParameter(i), p->get());
    }
    struct Known {
        int index;
        const char* name;
        const char* label;
        const char* display;
    };
    // These fixed strings pin down known texts, independent of what the table itself returns.
    const Known known[] = {
        {0, "Rhythm", "Variation", "0"},      {4, "Master Volume", "db", "100.0"}, {6, "Bpm", "Bpm", "120"},
        {7, "Play", "", "Passive"},            {13, "Limiter On/Off", "", "Active"}, {19, "Natural / Processed", "", "Active"},
        {25, "Kick Volume", "db", "-2500"},    {27, "Snare Play", "", "Passive"}, {44, "HiHat Velocity", "Velocity", "127"},
        {75, "Perc2 Out", "", "0"},            {76, "Mapping", "Mapping", "0"},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(plugin->text(effGetParamName, k.index), k.name);
        EXPECT_EQ(plugin->text(effGetParamLabel, k.index), k.label);
        EXPECT_EQ(plugin->text(effGetParamDisplay, k.index), k.display);
    }
}

TEST(VstEffect, ParameterChangesReachTheEngineAndItsTexts)
{
    auto plugin = vsttest::makePlugin();
    struct Change {
        int index;
        float value;
        const char* display;
    };
    // Changes are applied in order on one plug-in; Bpm at 1.0 shows "320" and at 0.0 shows "20",
    // and Rhythm at 3/35 shows "3".
    const Change changes[] = {
        {6, 1.0f, "320"}, {6, 0.0f, "20"}, {0, 3.0f / 35.0f, "3"}, {13, 0.0f, "Passive"},
        {4, 0.5f, "50.00"}, {76, 1.0f, "1"}, {11, 0.37f, "37"},
    };
    // The record's object pointer is the AudioEffect base; the dynamic_cast reaches the VstEffect
    // and its engine, and the ASSERT stops the test if the cast fails.
    auto* effect = dynamic_cast<VstEffect*>(static_cast<AudioEffect*>(plugin->effect().object));
    ASSERT_NE(effect, nullptr);
    for (const auto& c : changes) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << c.value);
        plugin->setParameter(c.index, c.value);
        EXPECT_EQ(plugin->text(effGetParamDisplay, c.index), c.display);
        EXPECT_FLOAT_EQ(plugin->getParameter(c.index), c.value);
        // The engine's own parameter must carry the same value, which shows the change went past
        // the host-facing copy.
        EXPECT_FLOAT_EQ(effect->getEngine()->getAudioData()->getParam(c.index)->get(), c.value);
    }
}

// A host's normalised value is held to 0..1 (a NaN counts as 0) before the parameter sees it:
// "Master Volume" at 2.0 added 6 dB and at 1e30 overflowed the mix.
TEST(VstEffect, HostValuesPastZeroToOneActAsTheirEnds)
{
    auto plugin = vsttest::makePlugin();
    struct Case {
        float sent, actsAs;
    };
    const Case cases[] = {{2.0f, 1.0f}, {1e30f, 1.0f}, {HUGE_VALF, 1.0f}, {-1.0f, 0.0f},
                          {-HUGE_VALF, 0.0f}, {std::nanf(""), 0.0f}, {0.5f, 0.5f}};
    // For each parameter, the end value is set directly first and its display is kept; the
    // out-of-range value must then give that same value and display, so 2.0 reads back as exactly
    // 1.0.
    for (const int index : {4, 6, 15, 25}) { // Master Volume, Bpm, Reverb, Kick Volume
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " at " << c.sent);
            plugin->setParameter(index, c.actsAs);
            const std::string display = plugin->text(effGetParamDisplay, index);
            plugin->setParameter(index, c.sent);
            EXPECT_EQ(plugin->getParameter(index), c.actsAs);
            EXPECT_EQ(plugin->text(effGetParamDisplay, index), display);
        }
    }
}

// Out-of-range indices must read as empty texts and 0, and a set through them must not move any
// real parameter.
TEST(VstEffect, IndicesOutsideTheTableGiveNothing)
{
    auto plugin = vsttest::makePlugin();
    std::vector<float> before;
    for (int i = 0; i < kParamCount; ++i)
        before.push_back(plugin->getParameter(i));
    // INT_MIN and INT_MAX probe the range check at both extremes of int32_t.
    for (int32_t index : {-1, 77, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        EXPECT_EQ(plugin->text(effGetParamName, index), "");
        EXPECT_EQ(plugin->text(effGetParamLabel, index), "");
        EXPECT_EQ(plugin->text(effGetParamDisplay, index), "");
        EXPECT_EQ(plugin->getParameter(index), 0.0f);
        plugin->setParameter(index, 0.5f);
    }
    // Compares every parameter with the snapshot taken before the bad indices were used.
    for (int i = 0; i < kParamCount; ++i)
        EXPECT_EQ(plugin->getParameter(i), before[static_cast<std::size_t>(i)]) << "parameter " << i;
}

// The host's buffers: names 32 bytes, labels and display texts 64, program names 24. Nothing is
// written past the terminator.
TEST(VstEffect, TextsStayInsideTheHostsBuffers)
{
    auto plugin = vsttest::makePlugin();
    struct Query {
        int32_t opcode;
        int limit;  // bytes including the terminator
        int count;  // indices to ask
    };
    const Query queries[] = {
        {effGetParamName, 32, kParamCount}, {effGetParamLabel, 64, kParamCount}, {effGetParamDisplay, 64, kParamCount},
        {effGetProgramName, 24, 1},         {effGetEffectName, 32, 1},
    };
    for (const auto& q : queries) {
        for (int i = 0; i < q.count; ++i) {
            SCOPED_TRACE(testing::Message() << "opcode " << q.opcode << " index " << i);
            // The buffer is larger than any limit and filled with 0x7F, so any byte the plug-in
            // writes can be seen.
            char buffer[128];
            std::memset(buffer, 0x7F, sizeof buffer);
            plugin->dispatch(q.opcode, i, 0, buffer);
            // strnlen is bounded, so a text with no terminator gives 128 and fails the next
            // assertion.
            const std::size_t length = strnlen(buffer, sizeof buffer);
            // The length must stay below the limit, so a 32-byte name holds at most 31 characters
            // plus its terminator.
            ASSERT_LT(length, static_cast<std::size_t>(q.limit));
            // Every byte after the terminator must still hold the fill.
            for (std::size_t b = length + 1; b < sizeof buffer; ++b)
                ASSERT_EQ(buffer[b], 0x7F) << "byte " << b;
        }
    }
}

TEST(VstEffect, OutputPinsAreEightLabelledStereoPairs)
{
    auto plugin = vsttest::makePlugin();
    for (int32_t pin = 0; pin < 16; ++pin) {
        SCOPED_TRACE(testing::Message() << "pin " << pin);
        VstPinProperties p;
        // The 0x55 fill shows which fields the call writes.
        std::memset(&p, 0x55, sizeof p);
        ASSERT_TRUE(plugin->outputProperties(pin, p));
        // Both pins of a pair share their label: pin 4 gives 4 - 0 + 1 = 5 and pin 5 gives 5 - 1 +
        // 1 = 5, so both read "RDX Out 5-6".
        const int first = pin - pin % 2 + 1;
        EXPECT_STREQ(p.label, ("RDX Out " + std::to_string(first) + "-" + std::to_string(first + 1)).c_str());
        EXPECT_EQ(p.flags, 3);
        EXPECT_EQ(p.shortLabel[0], 0x55) << "the short label is left alone";
    }
    // Pins outside 0..15 must return false and leave the label unwritten.
    for (int32_t pin : {16, 17, -1, -2, INT_MIN}) {
        SCOPED_TRACE(testing::Message() << "pin " << pin);
        VstPinProperties p;
        std::memset(&p, 0x55, sizeof p);
        EXPECT_FALSE(plugin->outputProperties(pin, p));
        EXPECT_EQ(p.label[0], 0x55);
    }
}

TEST(VstEffect, CanDoAnswers)
{
    auto plugin = vsttest::makePlugin();
    struct Case {
        const char* text;
        int32_t answer;
    };
    // Only exact matches answer 1: a trailing character or a change of case gives -1, as does the
    // empty string.
    const Case cases[] = {
        {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1}, {"sendVstEvents", 1},
        {"sendVstMidiEvent", 1}, {"offline", -1},            {"bypass", -1},            {"", -1},
        {"receiveVstEventsX", -1}, {"receivevstevents", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plugin->canDo(c.text), c.answer);
    }
}

// There is a single program, so index 1 is refused, a rename is ignored, and any program number
// leaves the current program at 0.
TEST(VstEffect, TheOneProgramIsPresetZero)
{
    auto plugin = vsttest::makePlugin();
    EXPECT_EQ(plugin->text(effGetProgramName), "Preset 0");
    char name[64] = {};
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 0, 0, name), 1);
    EXPECT_STREQ(name, "Preset 0");
    char untouched[64] = "untouched";
    // The refusal returns 0 and leaves the buffer's text unchanged.
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 1, 0, untouched), 0);
    EXPECT_STREQ(untouched, "untouched");
    char other[] = "Other";
    plugin->dispatch(effSetProgramName, 0, 0, other);
    EXPECT_EQ(plugin->text(effGetProgramName), "Preset 0");
    for (intptr_t program : {intptr_t{1}, intptr_t{-1}, intptr_t{0}}) {
        plugin->dispatch(effSetProgram, 0, program);
        EXPECT_EQ(plugin->dispatch(effGetProgram), 0) << "after program " << program;
    }
}

// A host callback that answers 0 to every request, the version query included.
intptr_t versionZeroHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

TEST(VstEffect, EntryRefusesANullCallbackAndAHostOfVersionZero)
{
    // Sets up the fixture folder first, so the refusals below rest on the callback alone.
    vsttest::fixtureFolder();
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);
    EXPECT_EQ(VSTPluginMain(&versionZeroHost), nullptr);
}

TEST(VstEffect, EventCallSkipsNullListsAndNullEvents)
{
    auto plugin = vsttest::makePlugin();
    // Through the dispatcher a null list gives 0, while a direct call to processEvents with null
    // gives 1.
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, nullptr), 0) << "the base refuses a null pointer";
    auto* effect = static_cast<AudioEffectX*>(static_cast<AudioEffect*>(plugin->effect().object));
    EXPECT_EQ(effect->processEvents(nullptr), 1);

    // Three of the four slots are used, with a note-on between two null entries; the call must
    // skip the nulls and return 1.
    VstEventsStorage<4> list{};
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = 24;
    // Note-on status on the first MIDI channel, note 36, velocity 100.
    note.midiData[0] = 0x90;
    note.midiData[1] = 36;
    note.midiData[2] = 100;
    list.header.numEvents = 3;
    list.at(0) = nullptr;
    list.at(1) = reinterpret_cast<VstEvent*>(&note);
    list.at(2) = nullptr;
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, &list.header), 1);
    // A negative count must also return 1 from the call.
    list.header.numEvents = -5;
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, &list.header), 1);
}

}  // namespace
