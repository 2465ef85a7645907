// The instrument's RTAS bundle as Pro Tools finds and enters it, through the project's host.

#include "ControlValues.h"
#include "PluginAudioData.h"
#include "ProToolsFake.h"
#include "RtasHost.h"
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

const std::string bundlePath = RDX_RTAS_BUNDLE_DIR;
const std::string sharedObject = bundlePath + "/Contents/" RDX_ARCH "-linux/BrennicRitmovaDrumRTAS.so";

std::string run(const std::string& command)
{
    int status = 0;
    return testfiles::runCommand(command, status);
}

uint32_t code(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

const uint32_t typeId = 0x53496E73u; // 'SIns'

// The bundle opened as Pro Tools opens it, one instance made (selector 19) at 44100 Hz.
class Instrument {
public:
    Instrument()
    {
        ProToolsFakeReset();
        ProToolsFakeSetGestalt(0x73647368u, 0, -5551); // 'sdsh': no message service, values apply
        ProToolsFakeSetGestalt(0x76717461u, 1, 0);     // 'vqta': blocks of the host's frame count
        host_.open(bundlePath);
        EXPECT_EQ(host_.newPlugIn(), 0);
        EXPECT_EQ(host_.giveCallback(), 0);
        ProToolsFakeSetTransport(120.0, 0, 0); // stopped: only MIDI and "Play" start sounds
        EXPECT_EQ(host_.call<rtas::Routine7>(7, 44100), 0);
        EXPECT_EQ(host_.call<rtas::Routine19>(19, typeId, &index_), 0);
        EXPECT_TRUE(host_.lastPublished(&plugIn_));
    }
    ~Instrument()
    {
        host_.call<rtas::Routine20>(20, typeId, index_);
        host_.close();
    }
    int32_t set(int32_t control, int32_t value) { return host_.call<rtas::Routine46>(46, typeId, index_, control, value); }
    int32_t get(int32_t control)
    {
        int32_t value = 0;
        host_.call<rtas::Routine45>(45, typeId, index_, control, &value);
        return value;
    }
    // One block of `frames` with 18 inputs and 18 outputs, every input sample at `input`.
    rdx::rtashost::RenderBlock render(int32_t frames, float input = 0.0f)
    {
        rdx::rtashost::RenderBlock block(plugIn_.inputs, plugIn_.outputs, frames, input);
        block.run(plugIn_);
        return block;
    }
    // Silent blocks while the kit loads, as long as a host would wait before playing (the
    // interface tells nothing of the loader).
    void preRoll()
    {
        for (int i = 0; i < 400; ++i) {
            render(512);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    rdx::rtashost::Host& host() { return host_; }
    int32_t index() const { return index_; }
    const rdx::rtashost::PublishedPlugIn& plugIn() const { return plugIn_; }

private:
    rdx::rtashost::Host host_;
    int32_t index_ = 0;
    rdx::rtashost::PublishedPlugIn plugIn_;
};

} // namespace

TEST(RtasBundle, ExportsExactlyTheTenEntries)
{
    std::istringstream lines(run("nm -D --defined-only '" + sharedObject + "'"));
    std::set<std::string> names;
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"NewMachOPlugIn", "CloseMachOPlugIn", "_PI_GetRoutineDescriptor",
                                            "CProcessGroupGetBundleRef", "CProcessGroupUseResourceFile",
                                            "CProcessGroupRestoreResourceFile", "CDSPDoHostCommand",
                                            "CDSPGetLoLong", "CDSPSendLoLong", "Dispatcher"}));
}

TEST(RtasBundle, InfoPlistReadsWithPlistlib)
{
    const std::string out = run("/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                "print(d['CFBundleExecutable'])\" '" + bundlePath + "/Contents/Info.plist'");
    EXPECT_EQ(out, "BrennicRitmovaDrumRTAS.so\n");
}

TEST(RtasBundle, NamesTheMakerTheProductAndItsType)
{
    ProToolsFakeReset();
    rdx::rtashost::Host host;
    host.open(bundlePath);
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
    for (const Case& c : {Case{31, "Brennic Ritmova Drum"}, Case{12, "Brennic Ritm"}}) {
        char text[64] = {};
        EXPECT_EQ(host.call<rtas::Routine5>(5, 0x3F3F3F3Fu, c.length, text), 0);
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
    ASSERT_EQ(instrument.host().call<rtas::Routine40>(40, typeId, instrument.index(), &count), 0);
    EXPECT_EQ(count, 78);
    const PluginAudioData table;
    for (int32_t control = 1; control <= 78; ++control) {
        char name[256] = {};
        ASSERT_EQ(instrument.host().call<rtas::Routine44>(44, typeId, instrument.index(), control, name), 0);
        const std::string expected = control == 1 ? "Master Bypass" : table.getParam(control)->getName();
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
        instrument.set(g_mixerParams[k][kStripOut], floatToControlLong(static_cast<float>(k) / 7.0f));
        instrument.set(g_mixerParams[k][kStripPlay], floatToControlLong(1.0f));
    }
    auto block = instrument.render(512);
    for (int c = 0; c < 18; ++c) {
        const float* out = block.output(c);
        bool sounds = false;
        for (int i = 0; i < 512; ++i)
            sounds = sounds || out[i] != 0.0f;
        EXPECT_TRUE(sounds) << "channel " << c;
    }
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
    std::memcpy(packet, &offset, 4);
    packet[8] = 0x90;
    packet[9] = 36;
    packet[10] = 127;
    ProToolsFakeSetMIDIEvents(1, 1, packet);
    auto block = instrument.render(512);
    ProToolsFakeSetMIDIEvents(1, 0, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block.output(0)[i], 0.0f) << i;
    EXPECT_NE(block.output(0)[100], 0.0f);
}

TEST(RtasBundle, BypassedEveryOutputCarriesItsInput)
{
    Instrument instrument;
    instrument.preRoll();
    instrument.set(9, floatToControlLong(1.0f)); // Play: the sequencer would sound on the first pair
    ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::max()), 0);
    auto block = instrument.render(256, 0.375f);
    for (int c = 0; c < 18; ++c)
        for (int i = 0; i < 256; i += 51)
            EXPECT_EQ(block.output(c)[i], 0.375f) << c << " " << i;
    ASSERT_EQ(instrument.set(1, std::numeric_limits<int32_t>::min()), 0); // off
    auto playing = instrument.render(256, 0.375f);
    EXPECT_NE(playing.output(17)[10], 0.375f); // the engine writes its channels again
}

TEST(RtasBundle, OpensAndClosesTwoHundredInstancesAndLoadsTwentyTimes)
{
    for (int load = 0; load < 20; ++load) {
        Instrument instrument;
        if (load % 2)
            instrument.render(64);
        for (int i = 0; i < (load == 0 ? 200 : 2); ++i) {
            int32_t index = 0;
            ASSERT_EQ(instrument.host().call<rtas::Routine19>(19, typeId, &index), 0);
            ASSERT_EQ(instrument.host().call<rtas::Routine20>(20, typeId, index), 0);
        }
    }
}
