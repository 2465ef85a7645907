// The instrument's RTAS bundle as Pro Tools finds and enters it, through the project's host.

#include "ControlValues.h"
#include "MacCore.h"
#include "PluginAudioData.h"
#include "Process.h"
#include "ProToolsFake.h"
#include "RtasBundleInstrument.h"
#include "RtasHost.h"
#include "SFicPlugInChunk.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Built from the bundle path and the architecture macro, this is the shared library that nm
// inspects below.
const std::string sharedObject = bundlePath + "/Contents/" RDX_ARCH "-linux/BrennicRitmovaDrumRTAS.so";

// Ignores the exit status. The callers judge only the command's printed output.
std::string run(const std::string& command)
{
    int status = 0;
    return testfiles::runCommand(command, status);
}

// Packs four characters into a big-endian code, first character in the top byte. For example,
// "ABCD" becomes 0x41424344.
uint32_t code(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// The process's meter read-out (CProcess::GetMeters), called through its vtable. The object
// lives in the bundle, whose type information is hidden: no dynamic type check of the call.
__attribute__((no_sanitize("vptr"))) void readMeters(CProcess* process, int32_t* values, uint8_t* clips)
{
    process->GetMeters(values, clips);
}

// Whether two blocks' 18 outputs are equal sample for sample.
bool sameOutputs(const rdx::rtashost::RenderBlock& a, const rdx::rtashost::RenderBlock& b, int frames)
{
    // Compares raw bytes with memcmp, so +0.0 and -0.0 count as different, and identical NaN bit
    // patterns count as equal.
    for (int c = 0; c < 18; ++c)
        if (std::memcmp(a.output(c), b.output(c), sizeof(float) * size_t(frames)) != 0)
            return false;
    return true;
}

} // namespace

TEST(RtasBundle, ExportsExactlyTheTenEntries)
{
    // nm prints address, kind and name on each line. The loop reads them in threes and keeps the
    // names.
    std::istringstream lines(run("nm -D --defined-only '" + sharedObject + "'"));
    std::set<std::string> names;
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        names.insert(name);
    // Set equality fails on any extra export as well as on a missing one.
    EXPECT_EQ(names, (std::set<std::string>{"NewMachOPlugIn", "CloseMachOPlugIn", "_PI_GetRoutineDescriptor",
                                            "CProcessGroupGetBundleRef", "CProcessGroupUseResourceFile",
                                            "CProcessGroupRestoreResourceFile", "CDSPDoHostCommand",
                                            "CDSPGetLoLong", "CDSPSendLoLong", "Dispatcher"}));
}

TEST(RtasBundle, InfoPlistReadsWithPlistlib)
{
    // Loads Info.plist with Python's plistlib and prints the bundle's executable name. A plist
    // plistlib cannot parse gives other output and fails the comparison.
    const std::string out = run("/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                "print(d['CFBundleExecutable'])\" '" + bundlePath + "/Contents/Info.plist'");
    EXPECT_EQ(out, "BrennicRitmovaDrumRTAS.so\n");
}

TEST(RtasBundle, NamesTheMakerTheProductAndItsType)
{
    // Clears the fake host's state before the bundle is opened.
    ProToolsFakeReset();
    rdx::rtashost::Host host;
    host.open(bundlePath);
    // Entry and callback must both succeed before any numbered routine is called.
    ASSERT_EQ(host.newPlugIn(), 0);
    ASSERT_EQ(host.giveCallback(), 0);
    uint32_t manufacturer = 0, plugIn = 0, type = 0;
    EXPECT_EQ(host.call<rtas::Routine6>(6, 1, &manufacturer, &plugIn, &type), 0);
    EXPECT_EQ(manufacturer, code("BNRD"));
    EXPECT_EQ(plugIn, code("1fw0"));
    EXPECT_EQ(type, code("SIns"));
    struct Case {
        int32_t length;
        std::string name;
    };
    // The length argument bounds the name. A limit of 31 gives the full name, and 12 gives its
    // first 12 characters.
    for (const Case& c : {Case{31, "Brennic Ritmova Drum"}, Case{12, "Brennic Ritm"}}) {
        char text[64] = {};
        EXPECT_EQ(host.call<rtas::Routine5>(5, 0x3F3F3F3Fu, c.length, text), 0);
        // Byte 0 is the length and the characters follow. The cast to uint8_t keeps lengths above
        // 127 from turning negative.
        EXPECT_EQ(std::string(text + 1, static_cast<std::uint8_t>(text[0])), c.name) << c.length;
    }
    char maker[64] = {};
    EXPECT_EQ(host.call<rtas::Routine12>(12, 63, maker), 0);
    EXPECT_EQ(std::string(maker + 1, static_cast<std::uint8_t>(maker[0])), "Brennic Audio");
    host.close();
}

TEST(RtasBundle, ListsTheBypassThenTheEngineParametersInEngineOrder)
{
    Instrument instrument;
    int16_t count = 0;
    // Routine 40 reports the control count: the bypass plus 77 engine controls.
    ASSERT_EQ(instrument.host().call<rtas::Routine40>(40, typeId, instrument.index(), &count), 0);
    EXPECT_EQ(count, 78);
    const PluginAudioData table;
    for (int32_t control = 1; control <= 78; ++control) {
        char name[256] = {};
        ASSERT_EQ(instrument.host().call<rtas::Routine44>(44, typeId, instrument.index(), control, name), 0);
        // Control 1 is the bypass. Every other control is compared with the table's parameter of
        // the same number.
        const std::string expected = control == 1 ? "Master Bypass" : table.getParam(control)->getName();
        // Only the first characters of the returned name are checked, so the returned name must
        // start with the expected one.
        EXPECT_EQ(std::string(name).substr(0, expected.size()), expected) << control;
    }
}

TEST(RtasBundle, EighteenPortsEachWayAndStemsAfterTheMainPair)
{
    Instrument instrument;
    EXPECT_EQ(instrument.plugIn().outputs, 18);
    instrument.preRoll();
    // Every instrument on its own pair; the pads on.
    for (int k = 0; k < 8; ++k) {
        // Strip k's out value is k/7, so strip 0 gets 0.0 and strip 7 gets 1.0. Each strip's play
        // switch is set to 1.0.
        instrument.set(g_mixerParams[k][kStripOut], floatToControlLong(static_cast<float>(k) / 7.0f));
        instrument.set(g_mixerParams[k][kStripPlay], floatToControlLong(1.0f));
    }
    auto block = instrument.render(512);
    // Every one of the 18 outputs must carry some nonzero sample in the block.
    for (int c = 0; c < 18; ++c) {
        const float* out = block.output(c);
        bool sounds = false;
        for (int i = 0; i < 512; ++i)
            sounds = sounds || out[i] != 0.0f;
        EXPECT_TRUE(sounds) << "channel " << c;
    }
    // The first output pair must equal the second pair exactly.
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(block.output(0)[i], block.output(2)[i]) << i;
        ASSERT_EQ(block.output(1)[i], block.output(3)[i]) << i;
    }
}

TEST(RtasBundle, PacketAtOffsetHundredStartsTheKickAtFrameHundred)
{
    Instrument instrument;
    instrument.preRoll();
    std::uint8_t packet[16] = {};
    const std::uint32_t offset = 100;
    // Bytes 0 to 3 hold the frame offset in native byte order. Bytes 8 to 10 hold a note-on for
    // note 36 at velocity 127.
    std::memcpy(packet, &offset, 4);
    packet[8] = 0x90;
    packet[9] = 36;
    packet[10] = 127;
    ProToolsFakeSetMIDIEvents(1, 1, packet);
    auto block = instrument.render(512);
    // Clears the fake events so later renders get no MIDI.
    ProToolsFakeSetMIDIEvents(1, 0, nullptr);
    // Frames 0 to 99 must be silent and frame 100 must not be.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block.output(0)[i], 0.0f) << i;
    EXPECT_NE(block.output(0)[100], 0.0f);
}

TEST(RtasBundle, BypassedEveryOutputCarriesItsInput)
{
    Instrument instrument;
    instrument.preRoll();
    instrument.set(9, floatToControlLong(1.0f)); // Play: the sequencer would sound on the first pair
    // INT32_MAX on control 1 turns the bypass on.
    ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::max()), 0);
    auto block = instrument.render(256, 0.375f, 0, -0.5f);
    for (int c = 0; c < 18; ++c)
        for (int i = 0; i < 256; i += 51)
            EXPECT_EQ(block.output(c)[i], 0.375f) << c << " " << i;
    // INT32_MIN on control 1 turns the bypass off.
    ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::min()), 0); // off
    auto playing = instrument.render(256, 0.375f);
    EXPECT_NE(playing.output(17)[10], 0.375f); // the engine writes its channels again
}

TEST(RtasBundle, OpensAndClosesTwoHundredInstancesAndLoadsTwentyTimes)
{
    for (int load = 0; load < 20; ++load) {
        Instrument instrument;
        // Odd-numbered loads render 64 frames before the opens and closes.
        if (load % 2)
            instrument.render(64);
        // The first load opens and closes 200 instances and later loads do 2. Each close uses the
        // index its open returned.
        for (int i = 0; i < (load == 0 ? 200 : 2); ++i) {
            int32_t index = 0;
            ASSERT_EQ(instrument.host().call<rtas::Routine19>(19, typeId, &index), 0);
            ASSERT_EQ(instrument.host().call<rtas::Routine20>(20, typeId, index), 0);
        }
    }
}

TEST(RtasBundle, TheSequencerStandsStillWhileBypassed)
{
    // Two instances playing the same rhythm from "Play": the first is bypassed for 40 blocks
    // first. Its sequencer does not move meanwhile, so once back it plays what the second plays
    // from its start.
    Instrument instrument;
    instrument.openSecond();
    instrument.preRoll(0);
    instrument.preRoll(1);
    for (int which = 0; which < 2; ++which)
        instrument.set(kParamHumanize, floatToControlLong(0.0f), which);
    // Only the first instance is bypassed while it plays.
    ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::max()), 0);
    instrument.set(kParamPlay, floatToControlLong(1.0f), 0);
    // That is 40 × 512 = 20480 frames under bypass.
    for (int i = 0; i < 40; ++i)
        instrument.render(512);
    ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::min()), 0);
    // The second instance starts playing only once the first is back. Matching output then means
    // the first resumed from its rhythm's start.
    instrument.set(kParamPlay, floatToControlLong(1.0f), 1);
    bool sounded = false;
    for (int i = 0; i < 60; ++i) {
        auto first = instrument.render(512, 0.0f, 0);
        auto second = instrument.render(512, 0.0f, 1);
        // The two blocks must be byte-identical on all 18 outputs.
        ASSERT_TRUE(sameOutputs(first, second, 512)) << "block " << i;
        for (int f = 0; f < 512; ++f)
            sounded = sounded || first.output(0)[f] != 0.0f;
    }
    // At least one nonzero sample is required, so two silent instances cannot pass.
    EXPECT_TRUE(sounded);
}

TEST(RtasBundle, ControlsChunkRestoresSeventySevenValuesIntoASecondInstance)
{
    constexpr uint32_t controlsChunk = 0x656C636Bu; // 'elck'
    Instrument instrument;
    instrument.openSecond();
    // 77 different values, none a control's default.
    std::vector<int32_t> values;
    for (int32_t control = 2; control <= 78; ++control) {
        // A step of 51234567 keeps the values distinct and inside int32. Control 2 gets
        // -1999987655 and control 78 gets -2000000000 + 76 × 51234567 + 12345 = 1893839437.
        const auto value = int32_t(-2000000000LL + (control - 2) * 51234567LL + 12345);
        ASSERT_EQ(instrument.set(control, value), 0) << control;
        ASSERT_EQ(instrument.get(control), value) << control;
        // The second instance must not already hold the value, so the restore below is what puts
        // it there.
        ASSERT_NE(instrument.get(control, 1), value) << control;
        values.push_back(value);
    }
    int32_t size = 0;
    // Routine 65 gives the chunk's size, which must hold at least a chunk header.
    ASSERT_EQ(instrument.host().call<rtas::Routine65>(65, typeId, instrument.index(), controlsChunk, &size), 0);
    ASSERT_GE(size, int32_t(sizeof(SFicPlugInChunk)));
    std::vector<uint8_t> chunk(size_t(size), 0);
    auto* record = reinterpret_cast<SFicPlugInChunk*>(chunk.data());
    // Routine 66 fills the chunk from the first instance, and routine 67 applies it to the second.
    ASSERT_EQ(instrument.host().call<rtas::Routine66>(66, typeId, instrument.index(), controlsChunk, record), 0);
    ASSERT_EQ(instrument.host().call<rtas::Routine67>(67, typeId, instrument.secondIndex(), controlsChunk, record), 0);
    for (int32_t control = 2; control <= 78; ++control)
        EXPECT_EQ(instrument.get(control, 1), values[size_t(control - 2)]) << control;
}

TEST(RtasBundle, MetersThroughTheProcessTheHostDrives)
{
    // Bypassed, the outputs carry the inputs: the block's peak is the input value.
    struct Case {
        float peak;
        int32_t value;
        uint8_t clip;
    };
    // An input of 1.0 reads 2147483647 with no clip. An input of 1.0001 reads -1 with the clip
    // byte set.
    for (const Case c : {Case{1.0f, 2147483647, 0}, Case{1.0001f, -1, 1}}) {
        SCOPED_TRACE(c.peak);
        Instrument instrument;
        while (TickCount() < 2) // the library's meter poll reads at most once per two ticks
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::max()), 0);
        instrument.render(256, c.peak);
        int32_t values[2] = {};
        // Clip bytes are preset to 9, so a byte the read-out does not write cannot pass as 0 or 1.
        uint8_t clips[2] = {9, 9};
        readMeters(instrument.process(), values, clips);
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_EQ(values[channel], c.value) << channel;
            EXPECT_EQ(clips[channel], c.clip) << channel;
        }
        // The process's clip indicator (selector 149), which the library reads through the
        // same meter read-out.
        instrument.render(256, c.peak);
        uint8_t indicator = 9;
        ASSERT_EQ(instrument.host().call<rtas::Routine149>(149, typeId, instrument.index(), &indicator), 0);
        EXPECT_EQ(indicator, c.clip);
    }
}

// An input of 0.5 reads as 1073741824 (0.5 × 2^31). The second read, with no render between, must
// be near 0.7 of that, about 751619277, within 256.
TEST(RtasBundle, TwoMeterReadsWithoutARenderGiveThePeakThenSevenTenthsOfIt)
{
    Instrument instrument;
    ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::max()), 0);
    instrument.render(128, 0.5f);
    int32_t first[2] = {}, second[2] = {};
    uint8_t clips[2] = {};
    readMeters(instrument.process(), first, clips);
    readMeters(instrument.process(), second, clips);
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(first[channel], 1073741824) << channel;
        EXPECT_NEAR(double(second[channel]), 0.7 * first[channel], 256.0) << channel;
    }
}
