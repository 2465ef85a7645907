/*
 * Exercises the MIDI side of an RTAS process against the fake DAE: version agreement on connect,
 * node registration in 16 slots, and what a version-2 or interface-less host refuses. It also
 * covers per-node event buffers, the 'midi' chunk that carries the instance ID, and disconnect.
 * Each test builds a MidiHost before its process, so the DAE library instance exists first. The
 * fake's calls are read back through counts and a call log filtered by operation number.
 */
#include "DigiLibAccess.h"
#include "EffectProcessMIDI.h"
#include "ProToolsFake.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Joins the RTAS effect process with the MIDI mixin; Render does nothing, since only MIDI
// behaviour is tested.
class MidiProcess : public CEffectProcessRTAS, public CEffectProcessMIDI {
public:
    int32_t Render(float**, float**, int32_t) override { return 0; }
};

struct MidiHost {
    MidiHost() { CDAELibAccess::CreateInstance(); }
    rtastest::HostEnvironment host;
};

std::vector<ProToolsFakeMIDICall> midiCalls(int32_t operation)
{
    std::vector<ProToolsFakeMIDICall> calls;
    for (int32_t k = 0; k < ProToolsFakeMIDICallCount(); ++k) {
        ProToolsFakeMIDICall call{};
        ProToolsFakeGetMIDICall(k, &call);
        if (call.operation == operation)
            calls.push_back(call);
    }
    return calls;
}

// Asks for the size, fetches a chunk of that size, and checks that the chunk's own size field
// matches.
std::vector<uint8_t> midiChunkOf(MidiProcess& process)
{
    int32_t size = 0;
    EXPECT_EQ(process.GetChunkSize(FourCharCode("midi"), &size), 0);
    std::vector<uint8_t> bytes(size_t(size), 0);
    EXPECT_EQ(process.GetChunk(FourCharCode("midi"), reinterpret_cast<SFicPlugInChunk*>(bytes.data())), 0);
    EXPECT_EQ(reinterpret_cast<SFicPlugInChunk*>(bytes.data())->fSize, size);
    return bytes;
}

TEST(RtasMidi, TheHighestVersionTheHostAcceptsIsAgreed)
{
    // The process offers versions from 7 downward. A host accepting up to 5 takes 8 - 5 = 3 offers
    // (7, 6, 5), with 5 agreed at index 2. A host accepting none makes ConnectMIDI return -1.
    for (int32_t highest = 1; highest <= 7; ++highest) {
        MidiHost host;
        ProToolsFakeSetMIDIHost(highest, 1);
        MidiProcess process;
        ASSERT_EQ(process.ConnectMIDI(), 0) << highest;
        EXPECT_EQ(process.GetMIDIConnection()->version, highest);
        EXPECT_TRUE(process.IsMIDIConnected());
        ASSERT_EQ(ProToolsFakeMIDIRegistrationCount(), 8 - highest);
        EXPECT_EQ(ProToolsFakeMIDIRegistrationVersion(0), 7);
        EXPECT_EQ(ProToolsFakeMIDIRegistrationVersion(7 - highest), highest);
    }
    MidiHost host;
    ProToolsFakeSetMIDIHost(0, 1);
    MidiProcess refused;
    EXPECT_EQ(refused.ConnectMIDI(), -1);
    EXPECT_FALSE(refused.IsMIDIConnected());
}

TEST(RtasMidi, SeventeenthNodeIsRefusedAndStaysUnregistered)
{
    MidiHost host;
    MidiProcess process;
    ASSERT_EQ(process.ConnectMIDI(), 0);
    std::vector<std::unique_ptr<CEffectMIDIRTASBufferedNode>> nodes;
    // Only 16 slots exist: nodes 0 to 15 register with result 0, while the 17th gets -9145 and
    // stays unregistered.
    for (int k = 0; k < 17; ++k) {
        nodes.push_back(std::make_unique<CEffectMIDIRTASBufferedNode>(process.GetMIDIConnection(), 0, "Node", 0));
        const int32_t result = nodes.back()->SetChannelMask(65535, 0);
        EXPECT_EQ(result, k < 16 ? 0 : -9145) << k;
        EXPECT_EQ(nodes.back()->IsRegistered(), k < 16) << k;
    }
    EXPECT_EQ(nodes[15]->GetSlotIndex(), 15);
    EXPECT_EQ(midiCalls(0).size(), 16u);
    EXPECT_EQ(midiCalls(0)[3].value, 65535);
    EXPECT_EQ(nodes[0]->SetChannelMask(1, 0), -9145);   // already registered
    // A freed slot is taken again.
    nodes[4].reset();
    EXPECT_EQ(midiCalls(6).size(), 1u);
    EXPECT_EQ(nodes[16]->SetChannelMask(65535, 1), 0);
    EXPECT_EQ(nodes[16]->GetSlotIndex(), 4);
}

TEST(RtasMidi, VersionTwoHasNamesAndTheOldTransportOnly)
{
    MidiHost host;
    ProToolsFakeSetMIDIHost(2, 1);
    ProToolsFakeSetTransport(133.5, 1, 96000);
    MidiProcess process;
    ASSERT_EQ(process.ConnectMIDI(), 0);
    CEffectMIDIRTASBufferedNode node(process.GetMIDIConnection(), 0, "Brennic Ritmova Drum", 0);
    EXPECT_EQ(node.SetChannelMask(65535, 0), -9145);   // a changed flag needs version 3
    EXPECT_TRUE(node.IsRegistered());
    EXPECT_EQ(node.SetNodeFlag(1), 0);                  // unchanged
    ASSERT_EQ(midiCalls(9).size(), 1u);
    // The name is sent with the instance ID appended, which is 0 before a chunk sets it.
    EXPECT_STREQ(midiCalls(9)[0].name, "Brennic Ritmova Drum 0");
    CEffectMIDITransport transport(process.GetMIDIConnection());
    double tempo = 0;
    uint8_t playing = 0;
    int64_t position = -1;
    // Version 2 answers tempo and the playing flag, but the version-7 position read returns -9145
    // and leaves position at -1.
    EXPECT_EQ(transport.GetTransportValue(&tempo), 0);
    EXPECT_EQ(tempo, 133.5);
    EXPECT_EQ(transport.GetTransportFlag(&playing), 0);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(transport.GetTransportValueV7(&position), -9145);
    EXPECT_EQ(position, -1);
}

TEST(RtasMidi, AHostWithoutAnInterfaceLeavesEveryNodeOperationRefused)
{
    MidiHost host;
    // A second argument of 0 leaves no interface: the connect succeeds at version 0, and every
    // node and transport call returns -9145 while event queries read empty.
    ProToolsFakeSetMIDIHost(7, 0);
    MidiProcess process;
    ASSERT_EQ(process.ConnectMIDI(), 0);
    EXPECT_TRUE(process.IsMIDIConnected());
    EXPECT_EQ(process.GetMIDIConnection()->version, 0);
    CEffectMIDIRTASBufferedNode node(process.GetMIDIConnection(), 0, "Node", 0);
    EXPECT_EQ(node.SetChannelMask(65535, 0), -9145);
    EXPECT_EQ(node.SetName("Other"), -9145);
    EXPECT_EQ(node.SetNodeFlag(0), -9145);
    EXPECT_EQ(node.RegisterWithHost(1, "x"), -9145);
    EXPECT_EQ(node.GetNumEvents(), 0);
    EXPECT_EQ(node.GetEventBuffer(), nullptr);
    CEffectMIDITransport transport(process.GetMIDIConnection());
    double tempo = 0;
    EXPECT_EQ(transport.GetTransportValue(&tempo), -9145);
    CEffectMIDIRTASBufferedNode other(process.GetMIDIConnection(), 5, "Odd kind", 0);
    EXPECT_EQ(other.Attach(), -9145);
    EXPECT_EQ(other.Detach(), -9145);
}

TEST(RtasMidi, EventsOfTheNodesBlock)
{
    MidiHost host;
    MidiProcess process;
    ASSERT_EQ(process.ConnectMIDI(), 0);
    CEffectMIDIRTASBufferedNode first(process.GetMIDIConnection(), 0, "A", 0);
    CEffectMIDIRTASBufferedNode second(process.GetMIDIConnection(), 0, "B", 0);
    ASSERT_EQ(first.SetChannelMask(65535, 0), 0);
    ASSERT_EQ(second.SetChannelMask(65535, 0), 0);
    EXPECT_EQ(first.GetChannelMask(), 65535);
    const uint8_t packets[2][16] = {{0x90, 36, 127}, {0x80, 36, 0}};
    // The fake numbers slots from 1; only the second node sees the events, through the very buffer
    // passed in.
    ProToolsFakeSetMIDIEvents(1 + second.GetSlotIndex(), 2, packets);
    EXPECT_EQ(first.GetNumEvents(), 0);
    EXPECT_EQ(second.GetNumEvents(), 2);
    EXPECT_EQ(second.GetEventBuffer(), packets);
    ASSERT_EQ(midiCalls(14).size(), 2u);   // the flag changed from 1 to 0
    EXPECT_EQ(midiCalls(14)[1].slot, 1);
}

TEST(RtasMidi, ChunkKeepsTheInstanceIdAndRenamesTheNodes)
{
    MidiHost host;
    MidiProcess process;
    // Unconnected: no entry, 60 bytes, and restoring it answers -7082.
    std::vector<uint8_t> empty = midiChunkOf(process);
    EXPECT_EQ(empty.size(), 60u);
    EXPECT_EQ(process.SetChunk(FourCharCode("midi"), reinterpret_cast<SFicPlugInChunk*>(empty.data())), -7082);
    // Size taken before connecting, compared below with the size once connected.
    int32_t early = 0;
    process.GetChunkSize(FourCharCode("midi"), &early);
    ASSERT_EQ(process.ConnectMIDI(), 0);
    CEffectMIDIRTASBufferedNode node(process.GetMIDIConnection(), 0, "Drum", 0);
    ASSERT_EQ(node.SetChannelMask(65535, 0), 0);
    std::vector<uint8_t> connected = midiChunkOf(process);   // sized again once connected
    EXPECT_EQ(connected.size(), 80u);
    EXPECT_LT(early, int32_t(connected.size()));

    struct Case {
        const char* key;
        int32_t id;
    };
    // Each of the three keys sets the instance ID and renames the registered node to "Drum <id>".
    for (Case c : {Case{"OMS Node ID", 31}, Case{"Node ID", 32}, Case{"Instance ID", 33}}) {
        ChunkDataParser parser;
        parser.AddLong(c.key, c.id);
        std::vector<uint8_t> bytes(size_t(parser.GetChunkSize()), 0);
        parser.Write(reinterpret_cast<SFicPlugInChunk*>(bytes.data()));
        EXPECT_EQ(process.SetChunk(FourCharCode("midi"), reinterpret_cast<SFicPlugInChunk*>(bytes.data())), 0);
        EXPECT_EQ(process.GetInstanceID(), c.id) << c.key;
        EXPECT_STREQ(midiCalls(9).back().name, ("Drum " + std::to_string(c.id)).c_str());
    }
    ChunkDataParser parser;
    parser.AddLong("Other", 5);
    std::vector<uint8_t> bytes(size_t(parser.GetChunkSize()), 0);
    parser.Write(reinterpret_cast<SFicPlugInChunk*>(bytes.data()));
    // An unknown key is refused with -7082, and the ID keeps its last value, 33.
    EXPECT_EQ(process.SetChunk(FourCharCode("midi"), reinterpret_cast<SFicPlugInChunk*>(bytes.data())), -7082);
    EXPECT_EQ(process.GetInstanceID(), 33);

    // Both chunks are listed; 'elck' still goes to the effect process.
    int32_t count = 0;
    process.GetNumChunks(&count);
    EXPECT_EQ(count, 1);   // no controls: 'elck' is hidden
    uint32_t id = 0;
    EXPECT_EQ(process.GetChunkIDByIndex(1, &id), 0);
    EXPECT_EQ(id, FourCharCode("midi"));
}

TEST(RtasMidi, DisconnectZeroesTheRecord)
{
    MidiHost host;
    MidiProcess process;
    // Disconnecting an unconnected process succeeds without unregistering anything; a connected
    // one unregisters once and its record is zeroed.
    EXPECT_EQ(process.DisconnectIfConnected(), 0);
    EXPECT_EQ(ProToolsFakeMIDIUnregistrations(), 0);
    ASSERT_EQ(process.ConnectMIDI(), 0);
    EXPECT_EQ(process.DisconnectIfConnected(), 0);
    EXPECT_EQ(ProToolsFakeMIDIUnregistrations(), 1);
    EXPECT_FALSE(process.IsMIDIConnected());
    EXPECT_EQ(process.GetMIDIConnection()->interface, nullptr);
    EXPECT_EQ(process.GetMIDIConnection()->version, 0);
}

} // namespace
