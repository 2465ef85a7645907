/*
 * Checks the VST 2 records against the fixed 64-bit layout, the packing of four-character codes,
 * the defaults the plug-in base writes into its AEffect, the flag and plain setters, and the
 * delivery of a host event list through the dispatcher. Offsets and sizes are compared field by
 * field, so a failure names the field. The EventReader probe shows that a list stored behind a
 * header with room for more events than declared still reaches the plug-in intact.
 */
#include "ProbePlugin.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

using namespace testing_vst2;

namespace {

// One row per field: the measured offset and size next to the expected ones.
struct FieldCase {
    const char* field;
    std::size_t offset;
    std::size_t size;
    std::size_t expectedOffset;
    std::size_t expectedSize;
};

// Builds a FieldCase from offsetof and sizeof, with the label "Record.member" made by turning both
// names into strings.
#define FIELD(Record, member, offset, size) \
    {#Record "." #member, offsetof(Record, member), sizeof(Record::member), offset, size}

// The 64-bit layout every host and plug-in shares.
TEST(VstRecords, FieldsSitAtTheInterfaceOffsets)
{
    // Pointers take 8 bytes, so AEffect's 4-byte magic at 0 is followed by padding up to
    // dispatcher at 8, and the same gap sits between flags at 56 and resvd1 at 64.
    // VstEvents.events declares only two pointers (16 bytes), and speakers declares eight 112-byte
    // speakers.
    const FieldCase cases[] = {
        FIELD(AEffect, magic, 0, 4), FIELD(AEffect, dispatcher, 8, 8), FIELD(AEffect, process, 16, 8),
        FIELD(AEffect, setParameter, 24, 8), FIELD(AEffect, getParameter, 32, 8), FIELD(AEffect, numPrograms, 40, 4),
        FIELD(AEffect, numParams, 44, 4), FIELD(AEffect, numInputs, 48, 4), FIELD(AEffect, numOutputs, 52, 4),
        FIELD(AEffect, flags, 56, 4), FIELD(AEffect, resvd1, 64, 8), FIELD(AEffect, resvd2, 72, 8),
        FIELD(AEffect, initialDelay, 80, 4), FIELD(AEffect, realQualities, 84, 4), FIELD(AEffect, offQualities, 88, 4),
        FIELD(AEffect, ioRatio, 92, 4), FIELD(AEffect, object, 96, 8), FIELD(AEffect, user, 104, 8),
        FIELD(AEffect, uniqueID, 112, 4), FIELD(AEffect, version, 116, 4), FIELD(AEffect, processReplacing, 120, 8),
        FIELD(AEffect, processDoubleReplacing, 128, 8), FIELD(AEffect, future, 136, 56),
        FIELD(VstTimeInfo, samplePosition, 0, 8), FIELD(VstTimeInfo, sampleRate, 8, 8),
        FIELD(VstTimeInfo, nanoseconds, 16, 8), FIELD(VstTimeInfo, quarterNotePosition, 24, 8),
        FIELD(VstTimeInfo, tempoBpm, 32, 8), FIELD(VstTimeInfo, barStartQuarterNotes, 40, 8),
        FIELD(VstTimeInfo, cycleStartQuarterNotes, 48, 8), FIELD(VstTimeInfo, cycleEndQuarterNotes, 56, 8),
        FIELD(VstTimeInfo, timeSigNumerator, 64, 4), FIELD(VstTimeInfo, timeSigDenominator, 68, 4),
        FIELD(VstTimeInfo, smpteOffset, 72, 4), FIELD(VstTimeInfo, smpteFrameRate, 76, 4),
        FIELD(VstTimeInfo, samplesToNextClock, 80, 4), FIELD(VstTimeInfo, flags, 84, 4),
        FIELD(VstEvents, numEvents, 0, 4), FIELD(VstEvents, reserved, 8, 8), FIELD(VstEvents, events, 16, 16),
        FIELD(VstEvent, type, 0, 4), FIELD(VstEvent, byteSize, 4, 4), FIELD(VstEvent, deltaFrames, 8, 4),
        FIELD(VstEvent, flags, 12, 4), FIELD(VstEvent, data, 16, 16),
        FIELD(VstMidiEvent, type, 0, 4), FIELD(VstMidiEvent, byteSize, 4, 4), FIELD(VstMidiEvent, deltaFrames, 8, 4),
        FIELD(VstMidiEvent, flags, 12, 4), FIELD(VstMidiEvent, noteLength, 16, 4),
        FIELD(VstMidiEvent, noteOffset, 20, 4), FIELD(VstMidiEvent, midiData, 24, 4),
        FIELD(VstMidiEvent, detune, 28, 1), FIELD(VstMidiEvent, noteOffVelocity, 29, 1),
        FIELD(VstMidiEvent, reserved1, 30, 1), FIELD(VstMidiEvent, reserved2, 31, 1),
        FIELD(VstPinProperties, label, 0, 64), FIELD(VstPinProperties, flags, 64, 4),
        FIELD(VstPinProperties, arrangementType, 68, 4), FIELD(VstPinProperties, shortLabel, 72, 8),
        FIELD(VstPinProperties, future, 80, 48),
        FIELD(ERect, top, 0, 2), FIELD(ERect, left, 2, 2), FIELD(ERect, bottom, 4, 2), FIELD(ERect, right, 6, 2),
        FIELD(VstKeyCode, character, 0, 8), FIELD(VstKeyCode, virt, 8, 1), FIELD(VstKeyCode, modifier, 9, 1),
        FIELD(VstSpeakerProperties, azimuth, 0, 4), FIELD(VstSpeakerProperties, name, 16, 64),
        FIELD(VstSpeakerProperties, type, 80, 4), FIELD(VstSpeakerProperties, future, 84, 28),
        FIELD(VstSpeakerArrangement, type, 0, 4), FIELD(VstSpeakerArrangement, numChannels, 4, 4),
        FIELD(VstSpeakerArrangement, speakers, 8, 8 * 112),
    };
    // SCOPED_TRACE puts the field's label on any failure inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.offset, c.expectedOffset);
        EXPECT_EQ(c.size, c.expectedSize);
    }
    // Whole-record sizes catch trailing padding that no field offset reveals; for example,
    // AEffect's last field ends at 136 + 56 = 192.
    EXPECT_EQ(sizeof(AEffect), 192u);
    EXPECT_EQ(sizeof(VstTimeInfo), 88u);
    EXPECT_EQ(sizeof(VstMidiEvent), 32u);
    EXPECT_EQ(sizeof(VstEvent), 32u);
    EXPECT_EQ(sizeof(VstPinProperties), 128u);
    EXPECT_EQ(sizeof(ERect), 8u);
    EXPECT_EQ(sizeof(VstSpeakerProperties), 112u);
}

#undef FIELD

// The first character goes in the high byte: "1fw0" packs as 0x31, 0x66, 0x77, 0x30 from high byte
// to low.
TEST(VstRecords, FourCharacterCodesPutTheFirstCharacterInTheHighestByte)
{
    EXPECT_EQ(kEffectMagic, 0x56737450);
    EXPECT_EQ(vstFourCharCode("1fw0"), 0x31667730);
    EXPECT_EQ(kEffectIdentifyAnswer, 0x4E764566);
}

// A new probe must carry the base's defaults. flags 16 is the canProcessReplacing bit in the next
// test's table.
TEST(VstRecords, TheBaseFillsTheRecordWithItsDefaults)
{
    ProbePlugin plugin(nullptr);
    const AEffect& record = *plugin.getAeffect();
    EXPECT_EQ(record.magic, vstFourCharCode("VstP"));
    EXPECT_NE(record.dispatcher, nullptr);
    EXPECT_NE(record.process, nullptr);
    EXPECT_NE(record.setParameter, nullptr);
    EXPECT_NE(record.getParameter, nullptr);
    EXPECT_NE(record.processReplacing, nullptr);
    EXPECT_NE(record.processDoubleReplacing, nullptr);
    EXPECT_EQ(record.numPrograms, ProbePlugin::kPrograms);
    EXPECT_EQ(record.numParams, ProbePlugin::kParams);
    EXPECT_EQ(record.numInputs, 1);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.flags, 16);
    EXPECT_EQ(record.ioRatio, 1.0f);
    // The cast through AudioEffect* makes the check hold even if that base does not sit at the
    // start of ProbePlugin.
    EXPECT_EQ(record.object, static_cast<void*>(static_cast<AudioEffect*>(&plugin)));
    EXPECT_EQ(record.uniqueID, vstFourCharCode("NoEf"));
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.resvd1, 0);
    EXPECT_EQ(record.resvd2, 0);
    EXPECT_EQ(record.initialDelay, 0);
    EXPECT_EQ(record.realQualities, 0);
    EXPECT_EQ(record.offQualities, 0);
    EXPECT_EQ(record.user, nullptr);
    // Comparing against a zero array of the same size checks every byte of future.
    const char zeros[sizeof record.future] = {};
    EXPECT_EQ(std::memcmp(record.future, zeros, sizeof zeros), 0);
    EXPECT_EQ(plugin.getSampleRate(), 44100.0f);
    EXPECT_EQ(plugin.getBlockSize(), 1024);
    EXPECT_EQ(plugin.getProgram(), 0);
    EXPECT_EQ(plugin.getEditor(), nullptr);
}

// Each row names the single bit its setter owns; switching it on and then off must leave every
// other bit as the default record had it.
TEST(VstRecords, EachFlagSetterSetsAndClearsOnlyItsBit)
{
    const struct {
        const char* setter;
        std::function<void(ProbePlugin&, bool)> set;
        int32_t bit;
    } cases[] = {
        {"__hasClipDeprecated", [](ProbePlugin& p, bool on) { p.__hasClipDeprecated(on); }, 2},
        {"__hasVuDeprecated", [](ProbePlugin& p, bool on) { p.__hasVuDeprecated(on); }, 4},
        {"__canMonoDeprecated", [](ProbePlugin& p, bool on) { p.__canMonoDeprecated(on); }, 8},
        {"canProcessReplacing", [](ProbePlugin& p, bool on) { p.canProcessReplacing(on); }, 16},
        {"programsAreChunks", [](ProbePlugin& p, bool on) { p.programsAreChunks(on); }, 32},
        {"isSynth", [](ProbePlugin& p, bool on) { p.isSynth(on); }, 256},
        {"noTail", [](ProbePlugin& p, bool on) { p.noTail(on); }, 512},
        {"__wantAsyncOperationDeprecated", [](ProbePlugin& p, bool on) { p.__wantAsyncOperationDeprecated(on); }, 1024},
        {"__hasExternalBufferDeprecated", [](ProbePlugin& p, bool on) { p.__hasExternalBufferDeprecated(on); }, 2048},
        {"canDoubleReplacing", [](ProbePlugin& p, bool on) { p.canDoubleReplacing(on); }, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        // A fresh plug-in for each row keeps one setter's bit out of the next row's starting
        // value.
        ProbePlugin plugin(nullptr);
        const int32_t before = plugin.getAeffect()->flags;
        c.set(plugin, true);
        EXPECT_EQ(plugin.getAeffect()->flags, before | c.bit);
        c.set(plugin, false);
        EXPECT_EQ(plugin.getAeffect()->flags, before & ~c.bit);
    }
}

// Each setter writes straight into the record the host reads; "1fw0" comes back through uniqueID
// as 0x31667730.
TEST(VstRecords, PlainSettersWriteTheRecord)
{
    ProbePlugin plugin(nullptr);
    plugin.setNumInputs(0);
    plugin.setNumOutputs(16);
    plugin.setUniqueID(vstFourCharCode("1fw0"));
    plugin.setInitialDelay(64);
    plugin.__setRealtimeQualitiesDeprecated(3);
    plugin.__setOfflineQualitiesDeprecated(4);
    const AEffect& record = *plugin.getAeffect();
    EXPECT_EQ(record.numInputs, 0);
    EXPECT_EQ(record.numOutputs, 16);
    EXPECT_EQ(record.uniqueID, 0x31667730);
    EXPECT_EQ(record.initialDelay, 64);
    EXPECT_EQ(record.realQualities, 3);
    EXPECT_EQ(record.offQualities, 4);
}

// A plug-in that reads a host's event list the way an instrument does.
class EventReader : public ProbePlugin {
public:
    using ProbePlugin::ProbePlugin;
    // Skips every event whose type is not MIDI and reads the rest through VstMidiEvent, whose
    // first 16 bytes match VstEvent in the layout table. The 1 it returns is what the dispatcher
    // hands back to the host.
    int32_t processEvents(VstEvents* events) override
    {
        for (int32_t i = 0; i < events->numEvents; ++i) {
            VstEvent* event = events->events[i];
            if (event->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            seen.push_back({midi->deltaFrames, midi->midiData[0], midi->midiData[1]});
        }
        return 1;
    }
    // Keeps only the delta, the status byte and the key, which is enough to check order and
    // content.
    struct Seen {
        int32_t deltaFrames;
        uint8_t status;
        uint8_t key;
        bool operator==(const Seen& o) const
        {
            return deltaFrames == o.deltaFrames && status == o.status && key == o.key;
        }
    };
    std::vector<Seen> seen;
};

// The list holds five events, more than the two pointers VstEvents declares, so the reader has to
// index past the header's own array. The non-MIDI event in slot 1 must be skipped, leaving four
// notes with deltas 0, 10, 20 and 30 and keys 36 to 39.
TEST(VstRecords, AHostEventListLongerThanTheHeaderReachesThePlugin)
{
    // As a host builds it: MIDI records made once, a list with room for more than two.
    VstMidiEvent notes[4]{};
    VstEvent other{};
    // Any type other than kVstMidiType works, because the reader has to skip this event.
    other.type = kVstMidiType + 5;
    other.byteSize = 24;
    VstEventsStorage<8> list{};
    for (int i = 0; i < 4; ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = 24;
        notes[i].deltaFrames = 10 * i;
        notes[i].midiData[0] = 0x90;
        notes[i].midiData[1] = static_cast<uint8_t>(36 + i);
        notes[i].midiData[2] = 100;
    }
    list.at(0) = reinterpret_cast<VstEvent*>(&notes[0]);
    list.at(1) = &other;
    list.at(2) = reinterpret_cast<VstEvent*>(&notes[1]);
    list.at(3) = reinterpret_cast<VstEvent*>(&notes[2]);
    list.at(4) = reinterpret_cast<VstEvent*>(&notes[3]);
    // numEvents is set by hand to the five filled slots, and the reader loops exactly that many
    // times.
    list.header.numEvents = 5;

    EventReader plugin(nullptr);
    AEffect* record = plugin.getAeffect();
    // The list reaches the plug-in as a host sends it: through the dispatcher with
    // effProcessEvents and the header's address as ptr.
    EXPECT_EQ(record->dispatcher(record, effProcessEvents, 0, 0, &list.header, 0), 1);
    const std::vector<EventReader::Seen> expected = {{0, 0x90, 36}, {10, 0x90, 37}, {20, 0x90, 38}, {30, 0x90, 39}};
    EXPECT_EQ(plugin.seen, expected);
}

} // namespace
