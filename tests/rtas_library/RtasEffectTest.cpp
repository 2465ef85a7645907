/*
 * Exercises the effect process through EffectHost. The tests cover the controls chunk (its size,
 * header, copying to a second process, comparison and refusal of a foreign header) and the master
 * bypass mapping. They also cover render-callback framing and failure, meter and clip queries,
 * port slot rules, stem lists, and an AS process driven through the library's numbered routines.
 * Each test sets processDefinition before opening a process, because DefineControls reads it as
 * the process is made. A fresh EffectHost per test clears the registry log, and its destructor
 * clears the definition again.
 */
#include "CPluginControl_Linear.h"
#include "CPluginControl_OnOff.h"
#include "EffectProcessAS.h"
#include "ProToolsFake.h"
#include "RtasEffectSupport.h"
#include "RtasHost.h"
#include "RtasRoutines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using rtastest::EffectHost;
using rtastest::TestEffectGroup;
using rtastest::TestEffectProcess;

CPluginControl* level(uint32_t id, double value)
{
    // An id of 0 gives a control without an id, as the seventy-seven-control test uses.
    return new CPluginControl_Linear(id, "Level", 0.0, 100.0, 0.01, value, true, 0, 0);
}

// Bypass first, then three linear levels and one switch (no entry for "none").
void standardControls(TestEffectProcess& process)
{
    process.AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Master Bypass", 0, true, nullptr, nullptr));
    // Control indices start at 1, so index 1 is the bypass just added.
    process.SetMasterBypassControlIndex(1);
    process.AddControl(level(FourCharCode("lev1"), 10));
    process.AddControl(level(FourCharCode("lev2"), 20));
    process.AddControl(new CPluginControl_OnOff(FourCharCode("swch"), "Switch", 0, true, nullptr, nullptr));
}

TestEffectProcess* openStandard(EffectHost& host, int32_t* index)
{
    // Set before opening because the definition is read while the process is created.
    rtastest::processDefinition() = standardControls;
    return host.open(index);
}

std::vector<uint8_t> chunkOf(CProcessGroupInterface& group, int32_t index, uint32_t id = FourCharCode("elck"))
{
    int32_t size = 0;
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_EQ(group.GetChunkSize(rtastest::effectTypeID, index, id, &size), 0);
    // At least 60 bytes, the size reported before any control exists, and filled with 0xEE so
    // bytes the chunk leaves unwritten stand out.
    std::vector<uint8_t> bytes(size_t(std::max(size, 60)), 0xEE);
    EXPECT_EQ(group.GetChunk(rtastest::effectTypeID, index, id, reinterpret_cast<SFicPlugInChunk*>(bytes.data())), 0);
    return bytes;
}

SFicPlugInChunk* record(std::vector<uint8_t>& bytes) { return reinterpret_cast<SFicPlugInChunk*>(bytes.data()); }

TEST(RtasEffect, ControlsChunkMovesToASecondProcessButNotTheBypass)
{
    rtastest::processDefinition() = standardControls;
    EffectHost host(new TestEffectGroup);
    ASSERT_EQ(host.result, 0);
    int32_t first = 0, second = 0;
    TestEffectProcess* a = host.open(&first);
    TestEffectProcess* b = host.open(&second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->ApplyControlValue(2, 12345678);
    a->ApplyControlValue(3, -5000000);
    a->ApplyControlValue(4, INT32_MAX);   // the switch on
    a->SetBypass(0, 1);
    std::vector<uint8_t> chunk = chunkOf(*host.group(), first);
    // The switch is discrete: the chunk holds lev1, lev2 (16 bytes each) and swch (12).
    EXPECT_EQ(record(chunk)->fSize, 56 + 4 + 16 + 16 + 12);
    int32_t before = 0;
    // Read before SetChunk so the unchanged bypass can be checked afterwards.
    b->GetControlValue(1, &before);
    ASSERT_EQ(host.group()->SetChunk(rtastest::effectTypeID, second, FourCharCode("elck"), record(chunk)), 0);
    int32_t value = 0;
    b->GetControlValue(2, &value);
    EXPECT_EQ(value, 12345678);
    b->GetControlValue(3, &value);
    EXPECT_EQ(value, -5000000);
    b->GetControlValue(4, &value);
    EXPECT_EQ(value, INT32_MAX);
    b->GetControlValue(1, &value);
    EXPECT_EQ(value, before);   // the bypass is not restored

    // A chunk with only lev1 leaves lev2 alone.
    ChunkDataParser parser;
    parser.AddDouble("lev1", 50.0);
    std::vector<uint8_t> partial(size_t(parser.GetChunkSize()), 0);
    parser.Write(record(partial));
    // A hand-built chunk needs the plug-in's manufacturer and product IDs, or SetChunk refuses its
    // header.
    record(partial)->fManufacturerID = rtastest::effectManufacturer;
    record(partial)->fProductID = rtastest::effectPlugInID;
    ASSERT_EQ(host.group()->SetChunk(rtastest::effectTypeID, second, FourCharCode("elck"), record(partial)), 0);
    b->GetControlValue(2, &value);
    // The linear control maps 0..100 across the signed integer range, so 50 lands at 0.
    EXPECT_EQ(value, 0);   // 50 is the middle of 0..100
    b->GetControlValue(3, &value);
    EXPECT_EQ(value, -5000000);
}

TEST(RtasEffect, SeventySevenControlsWithoutIdsComeBackEachToItsOwn)
{
    rtastest::processDefinition() = [](TestEffectProcess& process) {
        for (int k = 0; k < 77; ++k)
            process.AddControl(level(0, k));
    };
    EffectHost host(new TestEffectGroup);
    int32_t first = 0, second = 0;
    TestEffectProcess* a = host.open(&first);
    TestEffectProcess* b = host.open(&second);
    ASSERT_NE(b, nullptr);
    for (int32_t k = 1; k <= 77; ++k)
        a->ApplyControlValue(k, int32_t(-2000000000 + int64_t(k) * 50000000));
    std::vector<uint8_t> chunk = chunkOf(*host.group(), first);
    // 984 bytes minus the 928-byte payload leaves the 56-byte header.
    EXPECT_EQ(record(chunk)->fSize, 984);
    ChunkDataParser parser;
    parser.Read(record(chunk));
    EXPECT_EQ(parser.GetPayloadSize(), 928);
    ASSERT_EQ(host.group()->SetChunk(rtastest::effectTypeID, second, FourCharCode("elck"), record(chunk)), 0);
    for (int32_t k = 1; k <= 77; ++k) {
        int32_t expected = 0, value = 0;
        a->GetControlValue(k, &expected);
        b->GetControlValue(k, &value);
        // A tolerance of 2 allows for rounding through the control's units; the strictly rising
        // check shows each value went to its own control and not all to one.
        EXPECT_NEAR(value, expected, 2) << k;   // through the control's units and back
        if (k > 1) {
            int32_t previous = 0;
            b->GetControlValue(k - 1, &previous);
            EXPECT_GT(value, previous) << k;
        }
    }
}

TEST(RtasEffect, ChunkHeaderNamesThePlugInAndAnotherPlugInIsRefused)
{
    EffectHost host(new TestEffectGroup);
    int32_t index = 0;
    TestEffectProcess* process = openStandard(host, &index);
    ASSERT_NE(process, nullptr);
    std::vector<uint8_t> chunk = chunkOf(*host.group(), index);
    const SFicPlugInChunk* header = record(chunk);
    // Plug-in number 1 comes from SetPlugInName in the group's constructor.
    EXPECT_EQ(header->fPlugInNumber, 1);
    EXPECT_EQ(header->fManufacturerID, rtastest::effectManufacturer);
    EXPECT_EQ(header->fProductID, rtastest::effectPlugInID);
    EXPECT_EQ(header->fTypeID, rtastest::effectTypeID);
    EXPECT_EQ(header->fChunkID, FourCharCode("elck"));
    EXPECT_EQ(header->fReserved, 0);

    // Set after the chunk was taken, so an accepted chunk would have put the old value back.
    process->ApplyControlValue(2, 777);
    for (int field : {8, 12}) {
        std::vector<uint8_t> other = chunk;
        // One bit flipped at byte offset 8 or 12 of the header is enough for both SetChunk and
        // CompareChunk to refuse with -7157.
        other[size_t(field)] ^= 0x01;
        EXPECT_EQ(host.group()->SetChunk(rtastest::effectTypeID, index, FourCharCode("elck"), record(other)), -7157);
        uint8_t equal = 9;
        EXPECT_EQ(host.group()->CompareChunk(rtastest::effectTypeID, index, record(other), &equal), -7157);
        int32_t value = 0;
        process->GetControlValue(2, &value);
        EXPECT_EQ(value, 777) << field;
    }
}

TEST(RtasEffect, CompareChunkSeesAChangedValueOnly)
{
    EffectHost host(new TestEffectGroup);
    int32_t index = 0;
    TestEffectProcess* process = openStandard(host, &index);
    ASSERT_NE(process, nullptr);
    std::vector<uint8_t> chunk = chunkOf(*host.group(), index);
    uint8_t equal = 0;
    ASSERT_EQ(process->CompareChunk(record(chunk), &equal), 0);
    EXPECT_EQ(equal, 1);
    // The bypass is not part of the compared state.
    process->SetBypass(0, 1);   // the bypass does not count
    ASSERT_EQ(process->CompareChunk(record(chunk), &equal), 0);
    EXPECT_EQ(equal, 1);
    process->ApplyControlValue(3, 1500000000);
    ASSERT_EQ(process->CompareChunk(record(chunk), &equal), 0);
    EXPECT_EQ(equal, 0);
    // With another chunk ID the answer is equal, even though control 3 has changed.
    record(chunk)->fChunkID = FourCharCode("othr");
    ASSERT_EQ(process->CompareChunk(record(chunk), &equal), 0);
    EXPECT_EQ(equal, 1);
}

TEST(RtasEffect, OnlyTheBypassHidesTheControlsChunk)
{
    rtastest::processDefinition() = [](TestEffectProcess& process) {
        process.AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Master Bypass", 0, true, nullptr, nullptr));
        process.SetMasterBypassControlIndex(1);
    };
    EffectHost host(new TestEffectGroup);
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    // With only the bypass there is nothing to save, so no chunk is listed until "xtra" is added
    // at position 1.
    EXPECT_EQ(process->GetChunkControlCount(), 0);
    int32_t count = -1;
    process->GetNumChunks(&count);
    EXPECT_EQ(count, 0);
    process->AddChunk(FourCharCode("xtra"), "Extra", 8);
    process->GetNumChunks(&count);
    EXPECT_EQ(count, 1);
    uint32_t id = 0;
    EXPECT_EQ(process->GetChunkIDByIndex(1, &id), 0);
    EXPECT_EQ(id, FourCharCode("xtra"));
    // Positions past the table and below 1 (index -1 is position 0 here).
    for (int32_t index : {2, -1, -100}) {
        EXPECT_EQ(process->GetChunkIDByIndex(index, &id), -7157) << index;
        // A refused lookup still writes four spaces into id.
        EXPECT_EQ(id, FourCharCode("    "));
    }
    int32_t size = 0;
    EXPECT_EQ(process->GetChunkSize(FourCharCode("xtra"), &size), 0);
    // The 8 data bytes given to AddChunk are reported as a 64-byte chunk.
    EXPECT_EQ(size, 64);
    uint8_t name[256] = {};
    // The controls chunk keeps its name even though it is not listed; the name comes back length
    // byte first.
    process->GetChunkName(FourCharCode("elck"), name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Complete Controls State");
}

TEST(RtasEffect, SizeAskedBeforeTheControlsExistCoversTheWrittenChunk)
{
    // Built directly, without a host, so no controls exist at the first size query.
    TestEffectProcess process;
    int32_t early = 0;
    ASSERT_EQ(process.GetChunkSize(FourCharCode("elck"), &early), 0);
    EXPECT_EQ(early, 60);
    standardControls(process);
    int32_t later = 0;
    process.GetChunkSize(FourCharCode("elck"), &later);
    std::vector<uint8_t> bytes(size_t(later), 0);
    ASSERT_EQ(process.GetChunk(FourCharCode("elck"), record(bytes)), 0);
    EXPECT_EQ(record(bytes)->fSize, later);
    EXPECT_GT(later, early);
}

TEST(RtasEffect, BypassAtZeroIsOnForTheHostAndTheRender)
{
    rtastest::processDefinition() = standardControls;
    EffectHost host(new TestEffectGroup);
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    struct Case {
        int32_t value;
        uint8_t on;
    };
    // Zero and positive values count as bypassed and negative values as not, for both queries.
    for (Case c : {Case{0, 1}, Case{-1, 0}, Case{1, 1}, Case{INT32_MIN, 0}, Case{INT32_MAX, 1}}) {
        process->ApplyControlValue(1, c.value);
        uint8_t flag = 9;
        EXPECT_EQ(process->IsBypassed(0, &flag), 0);
        EXPECT_EQ(flag, c.on) << c.value;
        EXPECT_EQ(process->IsBypassedByte(), c.on != 0) << c.value;
    }
    int32_t value = 0;
    // SetBypass writes the extremes: INT32_MAX for on and INT32_MIN for off.
    process->SetBypass(0, 1);
    process->GetControlValue(1, &value);
    EXPECT_EQ(value, INT32_MAX);
    process->SetBypass(0, 0);
    process->GetControlValue(1, &value);
    EXPECT_EQ(value, INT32_MIN);
    int32_t index = 0;
    process->GetMasterBypassControlIndex(&index);
    EXPECT_EQ(index, 1);
}

using rdx::rtashost::RenderBlock;

// The block the process's host-side plug-in describes.
void* customData(TestEffectProcess& process) { return process.GetHostInstance()->DataBlock()->Bytes(); }

TEST(RtasEffect, CallbackRendersThirtyTwoFramesUnlessTheHostCounts)
{
    for (bool hostFrames : {false, true}) {
        rtastest::processDefinition() = standardControls;
        // The gestalt is set both before and after the host is built.
        ProToolsFakeSetGestalt(FourCharCode("vqta"), 1, 0);
        EffectHost host(new TestEffectGroup([&](CEffectTypeRTAS& type) {
            if (hostFrames)
                type.AddProperty(48);
        }));
        ProToolsFakeSetGestalt(FourCharCode("vqta"), 1, 0);
        TestEffectProcess* process = host.open();
        ASSERT_NE(process, nullptr);
        // Two inputs and two outputs of 64 frames with inputs at 0.5, as the 1.5 and 2.5 outputs
        // show.
        RenderBlock block(2, 2, 64, 0.5f);
        // Cleared first so the check shows the render callback set it.
        process->SetBlockRendered(false);
        block.run(&CEffectProcessRTAS::RenderCallback, customData(*process));
        EXPECT_EQ(process->lastFrames, hostFrames ? 64 : 32);
        EXPECT_TRUE(process->GetBlockRendered());
        EXPECT_EQ(block.output(0)[0], 1.5f);   // output 1 = input 1 + 1
        EXPECT_EQ(block.output(1)[0], 2.5f);
        // Buffers are numbered inputs first, so output 0 uses buffer 2.
        EXPECT_EQ(block.output(0), block.buffer(2));
    }
}

TEST(RtasEffect, ThrowingRenderPointsTheOutputsAtTheFallbackAndLeavesTheBlockUnmarked)
{
    rtastest::processDefinition() = standardControls;
    EffectHost host(new TestEffectGroup);
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    RenderBlock block(2, 2, 32, 0.5f);
    process->throwInRender = true;
    // Cleared first so the check shows the throwing render left it unset.
    process->SetBlockRendered(false);
    block.run(&CEffectProcessRTAS::RenderCallback, customData(*process));
    EXPECT_FALSE(process->GetBlockRendered());
    EXPECT_EQ(block.connection(0), block.buffer(0));   // inputs untouched
    EXPECT_EQ(block.output(0), block.fallback());
    EXPECT_EQ(block.output(1), block.fallback());
    // Nothing happens without a data block or a process.
    block.run(&CEffectProcessRTAS::RenderCallback, nullptr);
    EXPECT_EQ(block.output(0), block.buffer(2));
    // A null first argument must likewise return without touching the block.
    CEffectProcessRTAS::RenderCallback(nullptr, &block.context());
}

TEST(RtasEffect, ClipQueryAfterARenderWithoutMetersStaysInsideTheArrays)
{
    EffectHost host(new TestEffectGroup);
    int32_t index = 0;
    TestEffectProcess* process = openStandard(host, &index);
    ASSERT_NE(process, nullptr);
    int32_t meters = -1;
    process->GetNumMeters(&meters);
    EXPECT_EQ(meters, 0);
    RenderBlock block(2, 2, 32, 0.5f);
    block.run(&CEffectProcessRTAS::RenderCallback, customData(*process));
    // Selector 149 through the group: the process's GetMeters writes one value per output.
    uint8_t clip = 0;
    // No meters are defined, yet the override's GetMeters sets clip 1 for each output, so the clip
    // reads 1.
    EXPECT_EQ(host.group()->GetClipIndicator(rtastest::effectTypeID, index, &clip), 0);
    EXPECT_EQ(clip, 1);
    EXPECT_EQ(host.group()->ClearClipIndicators(rtastest::effectTypeID, index), 0);
    int32_t value = 5;
    EXPECT_EQ(process->GetMeterValue(1, &value), 0);
    // The 5 placed in value is overwritten with 0.
    EXPECT_EQ(value, 0);
}

TEST(RtasEffect, PortsOfStemChannelsTakeAnyPortAndTheOthersFollowTheSlotRules)
{
    rtastest::processDefinition() = [](TestEffectProcess& process) {
        standardControls(process);
        // A format-1 stem from channel 3 covers channels 3 and 4, the slots used below.
        process.AddAOSInfo(new CAOSInfo(1, 3, "Out 1-2"));
    };
    // Property 5 gives the type a side-chain slot at inputs + 1, here slot 3.
    EffectHost host(new TestEffectGroup([](CEffectTypeRTAS& type) { type.AddProperty(5); }));
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    SFicPortConnection a{}, b{};
    EXPECT_EQ(process->GetSideChainSlot(), 3);
    EXPECT_EQ(process->ConnectInput(3, &a), 0);   // the side-chain slot, also a stem channel
    EXPECT_TRUE(process->IsSideChainConnected());
    EXPECT_EQ(process->ConnectOutput(4, &a), 0);
    EXPECT_EQ(process->ConnectOutput(4, &b), 0);  // a stem channel takes a second port
    EXPECT_EQ(process->GetOutputSlot(4), &b);
    uint8_t flag = 0;
    EXPECT_EQ(process->IsOutputFree(4, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(process->ConnectOutput(1, &a), 0);
    // A slot outside the stem takes one port; a second is refused with -7101 for outputs and -7100
    // for inputs.
    EXPECT_EQ(process->ConnectOutput(1, &b), -7101);
    EXPECT_EQ(process->ConnectInput(1, &a), 0);
    EXPECT_EQ(process->ConnectInput(1, &b), -7100);
    // Slots 0 and 49 fall outside the 48 slots reported below.
    EXPECT_EQ(process->ConnectInput(49, &a), -7106);
    EXPECT_EQ(process->ConnectInput(0, &a), -7106);
    // Output 2 was never connected, so disconnecting it fails.
    EXPECT_EQ(process->DisconnectOutput(2), -7107);
    EXPECT_EQ(process->DisconnectInput(3), 0);
    EXPECT_FALSE(process->IsSideChainConnected());
    EXPECT_EQ(process->IsInputConnected(1000000, &flag), -7106);
    process->SetSlotCount(4);   // after EffectInit: no effect
    EXPECT_EQ(process->GetSlotCount(), 48);
    int16_t zero = 5;
    EXPECT_EQ(process->HandleSelector80(&zero), 0);
    EXPECT_EQ(zero, 0);
}

TEST(RtasStems, ChannelsNamesAndFormats)
{
    CAOSList list;
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(list.GetTotalChannels(), 0);
    EXPECT_FALSE(list.ContainsChannel(0));
    EXPECT_FALSE(list.ContainsChannel(1));
    // A null entry is refused and the list stays empty.
    EXPECT_EQ(list.AddEntry(nullptr), -7053);
    std::string longName(300, 'n');
    // The 300-character name is cut to 255 characters.
    ASSERT_EQ(list.AddEntry(new CAOSInfo(1, 3, longName.c_str())), 0);
    EXPECT_FALSE(list.ContainsChannel(2));
    EXPECT_TRUE(list.ContainsChannel(3));
    EXPECT_TRUE(list.ContainsChannel(4));
    EXPECT_FALSE(list.ContainsChannel(5));
    EXPECT_EQ(list.GetTotalChannels(), 2);
    SFicPlugInStemInfo info{};
    list.GetEntryInfo(0, &info);
    EXPECT_EQ(info.present, 1);
    EXPECT_EQ(info.firstChannel, 3);
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(std::strlen(info.name), 255u);
    SFicPlugInStemInfo untouched{7, 7, 7, "x"};
    // Indices 1 and -1 are past the single entry, so info is left as it was.
    list.GetEntryInfo(1, &untouched);
    list.GetEntryInfo(-1, &untouched);
    EXPECT_EQ(untouched.present, 7);
    try {
        // The constructor throws for format 13, so no object is built.
        CAOSInfo bad(13, 1, "bad");
        ADD_FAILURE() << "format 13 was built";
    } catch (const CDAEError& error) {
        EXPECT_EQ(error.code, -7401);
    }
    list.DeleteEntries();
    EXPECT_EQ(list.GetEntryCount(), 0);
}

TEST(RtasEffect, StemsReachTheHostThroughTheProcess)
{
    rtastest::processDefinition() = [](TestEffectProcess& process) {
        for (int k = 0; k < 8; ++k)
            process.AddAOSInfo(new CAOSInfo(1, 3 + 2 * k, ("Out " + std::to_string(2 * k + 1)).c_str()));
    };
    EffectHost host(new TestEffectGroup);
    int32_t index = 0;
    ASSERT_NE(host.open(&index), nullptr);
    int32_t count = 0;
    EXPECT_EQ(host.group()->GetNumAOS(rtastest::effectTypeID, index, &count), 0);
    EXPECT_EQ(count, 8);
    SFicPlugInStemInfo info{};
    EXPECT_EQ(host.group()->GetAOSInfo(rtastest::effectTypeID, index, 7, &info), 0);
    EXPECT_EQ(info.firstChannel, 17);
    EXPECT_STREQ(info.name, "Out 15");
}

// An AS process: the adaptor binds its ports and calls its render entry.
class TestASProcess : public CEffectProcessAS {
public:
    int32_t HandleSelector105(int32_t*) override
    {
        // Counts calls to the selector-105 entry, which the adaptor uses as this process's render.
        ++renders;
        return 0;
    }
    int renders = 0;
};

CProcess* createASProcess() { return new TestASProcess; }


TEST(RtasEffect, AnASProcessOpensWithAnAdaptorThatBindsItsPortsAndCallsItsRenderEntry)
{
    EffectHost host(new TestEffectGroup([](CEffectTypeRTAS& type) { type.SetProcessCreator(&createASProcess); }));
    ASSERT_EQ(host.result, 0);
    const uint32_t type = rtastest::effectTypeID;
    int32_t index = 0;
    // Routine 19 opens a process of the type through the library entry and writes its index.
    ASSERT_EQ(rtastest::routine<rtas::Routine19>(19)(type, &index), 0);
    auto* process = dynamic_cast<TestASProcess*>(host.group()->type->GetProcessByIndex(index));
    ASSERT_NE(process, nullptr);
    ASSERT_NE(process->GetHostInstance(), nullptr);
    CAdaptorPlugIn& plugIn = *process->GetHostInstance();
    EXPECT_EQ(plugIn.Worker()->GetCallback(), &RtasPortBindingCallback);
    // The host connects the stereo pair each way; a taken slot is refused.
    SFicPortConnection in1{}, in2{}, out1{}, out2{};
    // Routines 30 and 31 connect input and output slots; slot 1 is already taken when routine 30
    // is called again.
    ASSERT_EQ(rtastest::routine<rtas::Routine30>(30)(type, index, 1, &in1), 0);
    ASSERT_EQ(rtastest::routine<rtas::Routine30>(30)(type, index, 2, &in2), 0);
    ASSERT_EQ(rtastest::routine<rtas::Routine31>(31)(type, index, 1, &out1), 0);
    ASSERT_EQ(rtastest::routine<rtas::Routine31>(31)(type, index, 2, &out2), 0);
    EXPECT_EQ(rtastest::routine<rtas::Routine30>(30)(type, index, 1, &in2), -7100);
    rdx::rtashost::RenderBlock block(2, 2, 64);
    block.run(plugIn.Worker()->GetCallback(), plugIn.DataBlock()->Bytes());
    EXPECT_EQ(process->renders, 1);
    // After the run, the ports point at the block's buffers, inputs first: input 2 at buffer 1 and
    // output 2 at buffer 3.
    EXPECT_EQ(in2.buffer, block.buffer(1));
    EXPECT_EQ(out2.buffer, block.buffer(3));
    // Without its output slot the block is not rendered.
    ASSERT_EQ(rtastest::routine<rtas::Routine33>(33)(type, index, 2), 0);
    block.run(plugIn.Worker()->GetCallback(), plugIn.DataBlock()->Bytes());
    // Routine 33 has removed output slot 2, so the count stays at 1.
    EXPECT_EQ(process->renders, 1);
    EXPECT_EQ(rtastest::routine<rtas::Routine20>(20)(type, index), 0);
}

} // namespace
