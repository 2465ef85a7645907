/*
 * Tests for an RTAS DSP library and its adaptor plug-in, run against a fake Pro Tools framework
 * that logs every entry call and lets a test fix gestalts, entry results, failures and the host's
 * DSP manager. Each DSP test opens processes through an EffectHost wrapped around a
 * TestEffectGroup, clears the fake's log, drives one operation and then reads back the matching
 * calls with callsOf. The adaptor tests build a CAdaptorPlugIn around a BindingProcess and a
 * PropertyType through AdaptorFixture, which routes host callbacks into a registry log. The fake's
 * settings, the host callback and the cached host services are process-wide, so tests that change
 * them set them back to null or reset them before returning.
 */
#include "AdaptorPlugIn.h"
#include "DigiLibAccess.h"
#include "HostServices.h"
#include "ProToolsFake.h"
#include "RtasEffectSupport.h"
#include "RtasHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

using rtastest::EffectHost;
using rtastest::RegistryEntry;
using rtastest::TestEffectGroup;
using rtastest::TestEffectProcess;

// Walks the fake's whole call log in recorded order and keeps only calls whose entry is in the
// list, so a test can compare exact sequences; an empty list always yields an empty vector.
std::vector<ProToolsFakeCall> callsOf(std::initializer_list<int32_t> entries)
{
    std::vector<ProToolsFakeCall> calls;
    for (int32_t k = 0; k < ProToolsFakeCallCount(); ++k) {
        ProToolsFakeCall call{};
        ProToolsFakeGetCall(k, &call);
        if (std::find(entries.begin(), entries.end(), call.entry) != entries.end())
            calls.push_back(call);
    }
    return calls;
}

// Closing number 2 leaves 1 and 3 taken, so the next open reuses 2; with 1, 2 and 3 all taken
// again, the one after that gets 4.
TEST(RtasDsp, TheLowestFreeNumberGoesToTheNextProcess)
{
    EffectHost host(new TestEffectGroup);
    int32_t a = 0, b = 0, c = 0;
    ASSERT_NE(host.open(&a), nullptr);
    ASSERT_NE(host.open(&b), nullptr);
    ASSERT_NE(host.open(&c), nullptr);
    EXPECT_EQ(c, 3);
    // CloseProcess answers 0 when the numbered process was closed.
    ASSERT_EQ(host.group()->CloseProcess(rtastest::effectTypeID, 2), 0);
    int32_t next = 0;
    ASSERT_NE(host.open(&next), nullptr);
    EXPECT_EQ(next, 2);
    int32_t after = 0;
    ASSERT_NE(host.open(&after), nullptr);
    EXPECT_EQ(after, 4);
}

// A group whose manufacturer ID is "Digi" makes the spec call carry the identity 0x87654321 and
// that ID; any other group sends identity 0 and the test manufacturer, and in both cases the spec
// is left with identity 0.
TEST(RtasDsp, DigidesignMixerIdentityReachesTheSpecCall)
{
    struct MixerGroup : TestEffectGroup {
        MixerGroup() { SetManufacturerNameAndID("Mixer Maker", FourCharCode("Digi")); }
        void CreateEffectTypes() override
        {
            // Same type ID as the plain test group, so only the manufacturer differs between the
            // two loop passes.
            type = new CEffectTypeRTAS(rtastest::effectTypeID, FourCharCode("Mixr"), 0);
            type->SetStemFormats(1, 1, -1);
            type->SetProcessCreator(&rtastest::createTestEffectProcess);
            AddEffectType(type);
        }
    };
    for (bool mixer : {true, false}) {
        TestEffectGroup* group = mixer ? new MixerGroup : new TestEffectGroup;
        EffectHost host(group);
        TestEffectProcess* process = host.open();
        ASSERT_NE(process, nullptr);
        // Cleared after opening, so the one spec call counted comes from CreatePlugInSpec alone.
        ProToolsFakeClearCalls();
        SFicEngineSpec spec{};
        EXPECT_EQ(process->CreatePlugInSpec(&spec), 0);
        std::vector<ProToolsFakeCall> calls = callsOf({kFakeCreatePlugInSpec});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].identity, mixer ? 0x87654321u : 0u);
        EXPECT_EQ(uint32_t(calls[0].arguments[0]), mixer ? FourCharCode("Digi") : rtastest::effectManufacturer);
        EXPECT_EQ(uint32_t(calls[0].arguments[2]), rtastest::effectTypeID);
        EXPECT_EQ(spec.identity, 0u);   // the process's own identity afterwards
    }
}

TEST(RtasDsp, AListenerFailingThirdSwitchesTheFirstTwoBack)
{
    // Two inputs and the extra listener (property 5 answers 3).
    EffectHost host(new TestEffectGroup([](CEffectTypeRTAS& type) { type.AddProperty(5); }));
    // Listeners are numbered 1 and 2 for the two inputs and 3 for the one added by property 5.
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    ProToolsFakeClearCalls();
    // The third listener reactivation answers -1234, so listeners 1 and 2 are already switched on
    // when the failure comes.
    ProToolsFakeFailCall(kFakeReactivateListener, 3, -1234);
    SFicConnectionRecord record{11, 22};
    // The failure's code is passed back unchanged, and the listeners already reactivated are
    // deactivated in reverse order, 2 then 1; the talker is never reactivated and no side is
    // recorded.
    EXPECT_EQ(process->ConnectProcess(&record), -1234);
    EXPECT_FALSE(process->IsConnected());
    EXPECT_EQ(process->GetInputSide(), 0);
    std::vector<ProToolsFakeCall> calls = callsOf({kFakeReactivateListener, kFakeDeactivateListener});
    ASSERT_EQ(calls.size(), 5u);
    const int32_t expected[5][2] = {{kFakeReactivateListener, 1}, {kFakeReactivateListener, 2},
                                    {kFakeReactivateListener, 3}, {kFakeDeactivateListener, 2},
                                    {kFakeDeactivateListener, 1}};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(calls[k].entry, expected[k][0]) << k;
        EXPECT_EQ(calls[k].arguments[1], expected[k][1]) << k;
    }
    EXPECT_TRUE(callsOf({kFakeReactivateTalker}).empty());
}

TEST(RtasDsp, NotInTheLayoutCountsAsDone)
{
    EffectHost host(new TestEffectGroup);
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    // -7103 from either reactivation entry is taken as done, so the connection still succeeds and
    // records both sides.
    ProToolsFakeSetEntryResult(kFakeReactivateTalker, -7103);
    ProToolsFakeSetEntryResult(kFakeReactivateListener, -7103);
    SFicConnectionRecord record{11, 22};
    EXPECT_EQ(process->Connect(&record), 0);
    EXPECT_TRUE(process->IsConnected());
    EXPECT_EQ(process->GetInputSide(), 11);
    EXPECT_EQ(process->GetOutputSide(), 22);
    // The log was not cleared after opening, so this counts every talker reactivation since the
    // process was made.
    EXPECT_EQ(callsOf({kFakeReactivateTalker}).size(), 2u);
    EXPECT_EQ(process->Disconnect(), 0);
    EXPECT_FALSE(process->IsConnected());
    // Disconnecting clears the recorded sides as well as the connected flag.
    EXPECT_EQ(process->GetOutputSide(), 0);
}

TEST(RtasDsp, PreparationOnlyWhenTheEngineMovesConnectionsAndNoneIsOpen)
{
    // One row per case: the "cmvc" gestalt value, the status the fake answers for the preparation
    // query, and how many preparation calls the connection should make.
    struct Case {
        intptr_t movable;
        int32_t status;
        size_t preparations;
    };
    // Only the middle row, where the engine moves connections and the status shows none open,
    // makes the two calls: open with 1 and close with 0.
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 2}, Case{1, 1, 0}}) {
        EffectHost host(new TestEffectGroup);
        TestEffectProcess* process = host.open();
        ASSERT_NE(process, nullptr);
        ProToolsFakeSetGestalt(FourCharCode("cmvc"), c.movable, 0);
        ProToolsFakeSetEntryResult(kFakePrepareForConnectionsStatus, c.status);
        ProToolsFakeClearCalls();
        SFicConnectionRecord record{1, 2};
        EXPECT_EQ(process->Connect(&record), 0);
        std::vector<ProToolsFakeCall> calls = callsOf({kFakePrepareForConnections});
        ASSERT_EQ(calls.size(), c.preparations) << c.movable << c.status;
        if (c.preparations == 2) {
            EXPECT_EQ(calls[0].arguments[1], 1);   // opened, then closed
            EXPECT_EQ(calls[1].arguments[1], 0);
        }
    }
}

TEST(RtasDsp, ComponentQueries)
{
    EffectHost host(new TestEffectGroup);
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    void* out = nullptr;
    // Querying IProcess2 hands back the process itself and adds a reference; Release answering 1
    // shows that reference was the only one added.
    EXPECT_EQ(process->QueryInterface(DOA::IID_IProcess2, &out), 0);
    EXPECT_EQ(out, static_cast<IProcess2*>(process));
    EXPECT_EQ(process->Release(), 1u);
    // An unknown interface clears the out pointer as well as answering noInterface.
    EXPECT_EQ(process->QueryInterface(DOA::IID_IProcessGroup, &out), DOA::noInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host.group()->type->QueryInterface(DOA::IID_IProcessType, &out), 0);
    EXPECT_EQ(static_cast<IProcessType2*>(out)->GetTypeIdentifier(), rtastest::effectTypeID);
    // Each successful query adds a reference, so each is given back right away.
    host.group()->type->Release();
    EXPECT_EQ(host.group()->Component().QueryInterface(DOA::IID_IProcessGroup, &out), 0);
    host.group()->Component().Release();
    // The type's DSP list is the group's list number 1.
    EXPECT_EQ(host.group()->type->GetDSPCode(), FourCharCode("swDS"));
    EXPECT_EQ(host.group()->type->GetLinkedDSPList(), host.group()->GetDSPList(1));
}

// The host's DSP manager as the fake framework hands it out, which is also its service interface:
// it records what it is told. Its references are counted, never its life.
class FakeDSPManager : public IDSPManagerService {
public:
    // Answers only the service interface and IUnknown, adding one reference for each pointer
    // handed out; anything else clears the pointer.
    int32_t QueryInterface(const DOA::GUID& identifier, void** out) override
    {
        if (!DOA::SameIdentifier(identifier, DOA::IID_DSPManagerService) &&
            !DOA::SameIdentifier(identifier, DOA::IID_IUnknown)) {
            *out = nullptr;
            return DOA::noInterface;
        }
        *out = this;
        AddRef();
        return 0;
    }
    uint32_t AddRef() override { return uint32_t(++references); }
    // Release only counts down and never deletes, since the manager lives on the test's stack.
    uint32_t Release() override { return uint32_t(--references); }
    // Both recording methods answer the same value, so a test can see the manager's answer passed
    // through unchanged.
    int32_t ProcessChanged(IProcessType2* type, int32_t number, uint8_t added) override
    {
        changes.push_back({type, number, added});
        return answer;
    }
    int32_t GroupRequest(IProcessGroup* group, int32_t request, intptr_t value) override
    {
        requests.push_back({group, request, value});
        return answer;
    }
    struct Change {
        IProcessType2* type;
        int32_t number;
        uint8_t added;
    };
    struct GroupCall {
        IProcessGroup* group;
        int32_t request;
        intptr_t value;
    };
    std::vector<Change> changes;
    std::vector<GroupCall> requests;
    // Starts at 1 for the test's own hold; the final count shows whether the library's AddRef and
    // Release calls balanced.
    int32_t references = 1;
    // A value unlike 0, so an answer of 3 can only have come from this manager.
    int32_t answer = 3;
};

// Queries IProcessType2 and gives the reference straight back; the pointer stays usable only while
// the group, which owns the type, is alive.
IProcessType2* typeInterface(TestEffectGroup& group)
{
    void* found = nullptr;
    EXPECT_EQ(group.type->QueryInterface(DOA::IID_IProcessType2, &found), 0);
    group.type->Release();   // the type lives with the group
    return static_cast<IProcessType2*>(found);
}

// Added and removed processes and the group's requests reach the host's DSP manager through its
// service interface; without one, an announcement fails with -7080 and a request answers 0.
TEST(RtasDsp, TheDSPManagerHearsOfProcessesAndOfTheGroupsRequests)
{
    EffectHost host(new TestEffectGroup);
    int32_t number = 0;
    ASSERT_NE(host.open(&number), nullptr);
    IProcessType2* type = typeInterface(*host.group());
    // The services are reset after each change so the library looks the manager up again instead
    // of keeping an earlier answer.
    ProToolsFakeSetDSPManager(nullptr);
    rtas::ResetHostServices();
    EXPECT_EQ(type->AnnounceProcess(number, 1), -7080);
    EXPECT_EQ(host.group()->RequestDSPManager(5, 6), 0);

    FakeDSPManager manager;
    // Raises the count to 2; getting back to 1 at the end means the library released the
    // framework's reference along with any it took.
    manager.AddRef();   // the reference the framework hands out, which the library gives back
    ProToolsFakeSetDSPManager(&manager);
    rtas::ResetHostServices();
    EXPECT_EQ(type->AnnounceProcess(number, 1), 3);
    EXPECT_EQ(type->AnnounceProcess(number, 0), 3);
    ASSERT_EQ(manager.changes.size(), 2u);
    EXPECT_EQ(manager.changes[0].type, type);
    EXPECT_EQ(manager.changes[0].number, number);
    EXPECT_EQ(manager.changes[0].added, 1);
    EXPECT_EQ(manager.changes[1].added, 0);
    EXPECT_EQ(host.group()->RequestDSPManager(5, 6), 3);
    ASSERT_EQ(manager.requests.size(), 1u);
    EXPECT_EQ(manager.requests[0].group, static_cast<IProcessGroup*>(&host.group()->Component()));
    EXPECT_EQ(manager.requests[0].request, 5);
    EXPECT_EQ(manager.requests[0].value, 6);
    EXPECT_EQ(manager.references, 1);   // every reference the library took is given back
    // Cleared before the stack manager goes out of scope, so no later test reaches a dead object.
    ProToolsFakeSetDSPManager(nullptr);
    rtas::ResetHostServices();
}

// An allocator whose capacity, per-slot usage, result and handed-out instance the test sets, and
// which logs every instance it is asked to free.
class TestAllocator : public CDSPAllocator {
public:
    int32_t GetCapacity() override { return capacity; }
    int32_t GetUsageCount(int which) override { return usage[which]; }
    // Always writes both outputs, including a null instance when give is null, and then answers
    // result.
    int32_t AllocateInstance(CDSPProcess&, void** instance, int32_t* second) override
    {
        *instance = give;
        *second = 9;
        return result;
    }
    void FreeInstance(void* instance) override { freed.push_back(instance); }
    int32_t capacity = 5;
    // Four slots at 1 each, so 4 are in use.
    int32_t usage[4] = {1, 1, 1, 1};
    int32_t result = 0;
    void* give = nullptr;
    std::vector<void*> freed;
};

// A type's DSP allocator decides whether one more process fits and makes the DSP-side instances;
// a type without one answers -7027.
TEST(RtasDsp, ATypesDSPAllocatorDecidesRoomAndMakesInstances)
{
    EffectHost host(new TestEffectGroup);
    int32_t number = 0;
    TestEffectProcess* process = host.open(&number);
    ASSERT_NE(process, nullptr);
    IProcessType2* type = typeInterface(*host.group());
    uint8_t room = 7;
    void* instance = &room;
    int32_t second = -1;
    // Without an allocator both calls answer -7027.
    EXPECT_EQ(type->HasRoomForProcess(&room), -7027);
    EXPECT_EQ(type->AllocateDSPInstance(number, &instance, &second), -7027);

    // The type takes ownership; the reference kept here lets the test change the allocator after
    // the move.
    auto owned = std::make_unique<TestAllocator>();
    TestAllocator& allocator = *owned;
    host.group()->type->SetDSPAllocator(std::move(owned));
    EXPECT_EQ(type->HasRoomForProcess(&room), 0);
    // With 4 of 5 in use the answer is 1; dropping capacity to 4 makes it 0, though the call still
    // succeeds.
    EXPECT_EQ(room, 1);   // 4 used of 5
    allocator.capacity = 4;
    EXPECT_EQ(type->HasRoomForProcess(&room), 0);
    EXPECT_EQ(room, 0);

    int token = 0;
    struct Case {
        const char* what;
        int32_t result;
        void* give;
        bool refused;
        int32_t expected;
    };
    // An allocator error passes through; a null instance gives -7077; a refused instance is freed
    // once and gives -7300; only the last row succeeds.
    const Case cases[] = {{"the allocator's error", -5, &token, false, -5},
                          {"no instance", 0, nullptr, false, -7077},
                          {"the process refuses it: freed again", 0, &token, true, -7300},
                          {"made", 0, &token, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        allocator.result = c.result;
        allocator.give = c.give;
        allocator.freed.clear();
        // Makes the process reject the instance it is given, which should send that instance back
        // to the allocator.
        process->refuseDSPInstance = c.refused;
        EXPECT_EQ(type->AllocateDSPInstance(number, &instance, &second), c.expected);
        EXPECT_EQ(allocator.freed, c.refused ? std::vector<void*>{&token} : std::vector<void*>{});
    }
    // The last, successful row leaves the outputs and the process holding the allocator's instance
    // and second value.
    EXPECT_EQ(instance, &token);
    EXPECT_EQ(second, 9);
    EXPECT_EQ(process->GetDSPInstance(), &token);
    EXPECT_EQ(process->GetDSPInstanceValue(), 9);
    // A number with no open process is refused with -7053.
    EXPECT_EQ(type->AllocateDSPInstance(number + 1, &instance, &second), -7053);   // no such process
}

// The group answers a property by kind: 16 bits (kind 4) or 16 bytes (kind 1), -1 for others;
// and it asks the host with three values through callback selector 13.
TEST(RtasDsp, GroupPropertiesByKindAndTheGroupsThreeValueRequest)
{
    EffectHost host(new TestEffectGroup);
    int16_t value = 0;
    // Property 21 of the test group is 27 in both forms.
    EXPECT_EQ(host.group()->GetPropertyOfKind(4, 21, &value), 0);
    EXPECT_EQ(value, 27);
    // Filled with nonzero words so the check shows the 16-byte answer overwrites the rest with
    // zeros.
    uint32_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(host.group()->GetPropertyOfKind(1, 21, bytes), 0);
    EXPECT_EQ(bytes[0], 27u);
    EXPECT_EQ(bytes[1], 0u);
    EXPECT_EQ(bytes[3], 0u);
    for (int16_t kind : {0, 2, 3, 5})
        EXPECT_EQ(host.group()->GetPropertyOfKind(kind, 21, bytes), -1) << kind;

    rtas::setHostCallback(nullptr);
    // Without a host callback the request answers -7175.
    EXPECT_EQ(host.group()->RequestHost13(7, 8, 9), -7175);
    rtastest::requests().clear();
    rtas::setHostCallback(&rtastest::recordingCallback);
    EXPECT_EQ(host.group()->RequestHost13(7, 8, 9), 0);
    ASSERT_EQ(rtastest::requests().size(), 1u);
    EXPECT_EQ(rtastest::requests()[0].selector, 13);
    const std::vector<uint8_t>& block = rtastest::requests()[0].block;
    ASSERT_EQ(block.size(), 12u);
    int32_t words[3];
    // Copied out, not cast, because the recorded byte block need not be aligned for int32_t.
    std::memcpy(words, block.data(), sizeof words);
    EXPECT_EQ(words[0], 7);
    EXPECT_EQ(words[1], 8);
    EXPECT_EQ(words[2], 9);
    rtas::setHostCallback(nullptr);
}

// The adaptor plug-in's operations without a meaning of their own answer their defaults.
TEST(RtasAdaptor, DefaultAnswersOfAPlugIn)
{
    // The environment has to exist before any plug-in is made.
    rtastest::HostEnvironment host;
    CPlugIn plugIn(SFicCreationRecord{1, 2, 3, nullptr, 1});
    EXPECT_EQ(plugIn.GetLatency(), 0);
    EXPECT_EQ(plugIn.GetParameterInfo(1, nullptr), -9007);
    EXPECT_EQ(plugIn.HandleHostRequest(1, 0), -7157);
    int32_t value = 5;
    EXPECT_EQ(plugIn.GetPlugInProperty(1, &value), -7026);
    // The value is set to 0 even though the property is refused.
    EXPECT_EQ(value, 0);
    char name[8] = "abc";
    // The name is emptied even though it held text before.
    plugIn.GetPlugInName(name, 7);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(plugIn.GetCategoryCode(), FourCharCode("    "));
}

// ---- The adaptor plug-in ----

// A type whose properties, name and stems the test sets.
class PropertyType : public rtastest::TestType {
public:
    std::map<int32_t, int32_t> properties;
    const char* name = nullptr;
    std::vector<SFicPlugInStemInfo> stems;
    // Every selector succeeds; one the test has not set reads as 0.
    int32_t GetProperty(int32_t selector, int32_t* value) override
    {
        auto found = properties.find(selector);
        *value = found != properties.end() ? found->second : 0;
        return 0;
    }
    // Writes a length byte followed by the name's characters, with no terminator; with no name set
    // only a zero length byte is written.
    int32_t GetTypeName(int32_t, char* text) override
    {
        text[0] = 0;
        if (name != nullptr) {
            text[0] = char(std::strlen(name));
            std::memcpy(text + 1, name, std::strlen(name));
        }
        return 0;
    }
    int32_t GetNumAOS(int32_t, int32_t* count) override
    {
        *count = int32_t(stems.size());
        return 0;
    }
    int32_t GetAOSInfo(int32_t, int32_t index, SFicPlugInStemInfo* info) override
    {
        *info = stems.at(size_t(index));
        return 0;
    }
};

class BindingProcess : public rtastest::TestProcess {
public:
    BindingProcess(int16_t inputs, int16_t outputs) : TestProcess(inputs, outputs) {}
    // Counts each render and keeps the time value it was passed, then answers whatever the test
    // set, so a test can make the render fail.
    int32_t HandleSelector105(int32_t* value) override
    {
        ++renders;
        timeValue = *value;
        return answer;
    }
    int renders = 0;
    int32_t timeValue = -1;
    int32_t answer = 0;
};

struct AdaptorFixture {
    // The registry log is cleared and the callback installed before any plug-in is built, so the
    // log holds only that plug-in's entries.
    AdaptorFixture(int16_t inputs, int16_t outputs) : process(inputs, outputs)
    {
        CDAELibAccess::CreateInstance();   // the gestalts
        rtastest::registryLog().clear();
        rtas::setHostCallback(&rtastest::registryCallback);
        // The process reads the test-controlled type when the plug-in is built.
        process.SetType(&type);
    }
    ~AdaptorFixture()
    {
        // The plug-in is destroyed while the registry callback is still set, so its
        // unregistrations reach the log.
        plugIn.reset();
        rtas::setHostCallback(nullptr);
        rtas::ResetHostServices();
    }
    CAdaptorPlugIn& build(RtasRenderCallback callback = nullptr)
    {
        // The slot arrays are passed by address; tests fill them later to stand for connected
        // ports.
        plugIn = std::make_unique<CAdaptorPlugIn>(SFicCreationRecord{1, 2, 3, nullptr, 1}, &process, inputSlots,
                                                  outputSlots, callback);
        return *plugIn;
    }
    std::vector<int32_t> portNumbers(CSet<CPlugInPort>& set)
    {
        std::vector<int32_t> numbers;
        // Set elements are numbered from 1.
        for (int32_t k = 1; k <= set.GetCount(); ++k)
            numbers.push_back(set.GetElement(k)->GetNumber());
        return numbers;
    }
    rtastest::HostEnvironment host;
    PropertyType type;
    BindingProcess process;
    SFicPortConnection* inputSlots[48] = {};
    SFicPortConnection* outputSlots[48] = {};
    std::unique_ptr<CAdaptorPlugIn> plugIn;
};

TEST(RtasAdaptor, PortsFollowTheProcessAndTheTypeProperties)
{
    {
        AdaptorFixture f(0, 16);
        CAdaptorPlugIn& plugIn = f.build();
        EXPECT_EQ(plugIn.GetNumInputs(), 0);
        std::vector<int32_t> expected(16);
        for (int k = 0; k < 16; ++k)
            expected[size_t(k)] = k + 1;
        EXPECT_EQ(f.portNumbers(plugIn.OutputSet()), expected);
        // With no type name set, the plug-in is named "<unknown>".
        EXPECT_STREQ(plugIn.GetName(), "<unknown>");
    }
    {
        AdaptorFixture f(2, 4);
        // Property 41 raises the input count to the output count, here 2 to 4.
        f.type.properties[41] = 1;
        f.type.name = "Named";
        EXPECT_EQ(f.build().GetNumInputs(), 4);   // raised to the outputs
        EXPECT_STREQ(f.plugIn->GetName(), "Named");
    }
    {
        AdaptorFixture f(2, 2);
        f.type.properties[41] = 1;
        // With property 41 set, this stem list sets both port counts to 6, and the data block's
        // input count follows.
        f.type.stems = {SFicPlugInStemInfo{1, 3, 1, "a"}, SFicPlugInStemInfo{0, 5, 1, "absent"},
                        SFicPlugInStemInfo{1, 5, 1, "b"}};
        CAdaptorPlugIn& plugIn = f.build();
        EXPECT_EQ(plugIn.GetNumInputs(), 6);
        EXPECT_EQ(plugIn.GetNumOutputs(), 6);
        EXPECT_EQ(plugIn.DataBlock()->Fields().inputs, 6);
    }
    {
        AdaptorFixture f(2, 2);
        // Property 5 adds one more input port with number 7, after the process's inputs 1 and 2.
        f.type.properties[5] = 7;
        CAdaptorPlugIn& plugIn = f.build();
        EXPECT_EQ(f.portNumbers(plugIn.InputSet()), (std::vector<int32_t>{1, 2, 7}));
        SCustomDataFields fields = plugIn.DataBlock()->Fields();
        // The data block counts only the process's own inputs; the extra port is kept apart.
        EXPECT_EQ(fields.inputs, 2);
        EXPECT_EQ(fields.extraInputPort, 7);
        EXPECT_EQ(fields.process, static_cast<CProcess*>(&f.process));
        EXPECT_EQ(fields.inputSlots, f.inputSlots);
        // Counts are fixed once built: a different value is refused, and only the current value is
        // accepted.
        EXPECT_EQ(plugIn.SetNumInputs(5), -7152);   // fixed once built
        EXPECT_EQ(plugIn.SetNumOutputs(3), -7153);
        EXPECT_EQ(plugIn.SetNumOutputs(2), 0);
        // A negative number is ignored: nothing to refuse, nothing changes.
        EXPECT_EQ(plugIn.SetNumInputs(-1), 0);
        EXPECT_EQ(plugIn.SetNumOutputs(-3), 0);
        // The input count of 3 includes the extra port.
        EXPECT_EQ(plugIn.GetNumInputs(), 3);
        EXPECT_EQ(plugIn.GetNumOutputs(), 2);
        EXPECT_THROW(plugIn.GetInput(9), CDAEError);
    }
}

TEST(RtasAdaptor, HostFrameCountOnlyWhenTheHostOffersIt)
{
    for (intptr_t offered : {0, 1}) {
        AdaptorFixture f(2, 2);
        // Property 48 asks for the host's frame count, but the data block takes it only when the
        // "vqta" gestalt offers it.
        f.type.properties[48] = 1;
        ProToolsFakeSetGestalt(FourCharCode("vqta"), offered, 0);
        EXPECT_EQ(f.build().DataBlock()->Fields().useHostFrames, offered);
    }
}

TEST(RtasAdaptor, PortSlotRules)
{
    SFicPortConnection a{}, b{};
    SFicPortConnection* slots[2] = {};
    uint8_t flag = 9;
    // A slot outside the 2 present reads as not free, without an error.
    EXPECT_EQ(IsPortSlotFree(3, &flag, slots, 2), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(IsPortSlotFree(1, &flag, slots, 2), 0);
    EXPECT_EQ(flag, 1);
    // Slots are numbered from 1, so 0, like 3 or -1 below, is refused with -7106.
    EXPECT_EQ(IsPortSlotConnected(0, &flag, slots, 2), -7106);
    EXPECT_EQ(ConnectInputPortSlot(1, &a, slots, 2), 0);
    // An occupied slot refuses a second connection: -7100 for an input, -7101 for an output.
    EXPECT_EQ(ConnectInputPortSlot(1, &b, slots, 2), -7100);
    EXPECT_EQ(ConnectOutputPortSlot(1, &b, slots, 2), -7101);
    EXPECT_EQ(ConnectInputPortSlot(3, &b, slots, 2), -7106);
    EXPECT_EQ(ConnectOutputPortSlot(1, nullptr, slots, 2), 0);   // an empty value empties it
    EXPECT_EQ(slots[0], nullptr);
    // Disconnecting an empty slot answers -7107.
    EXPECT_EQ(DisconnectPortSlot(1, slots, 2), -7107);
    EXPECT_EQ(DisconnectPortSlot(-1, slots, 2), -7106);
    SFicStreamFormat format{};
    EXPECT_EQ(GetDefaultStreamFormat(0, 0, &format), 0);
    EXPECT_EQ(CheckStreamFormat(0, 0, &format), 0);
    EXPECT_EQ(format.sampleRate, 44100.0f);
    // Each of the three codes set to 3 in turn, and then a zero sample rate, makes the format fail
    // the check.
    for (int field = 0; field < 4; ++field) {
        SFicStreamFormat bad = format;
        if (field < 3)
            bad.codes[field] = 3;
        else
            bad.sampleRate = 0;
        EXPECT_EQ(CheckStreamFormat(0, 0, &bad), -7104) << field;
    }
}

TEST(RtasAdaptor, PublishingAndDestructionAsTheRegistrySeesThem)
{
    AdaptorFixture f(1, 2);
    CAdaptorPlugIn& plugIn = f.build();
    const size_t built = rtastest::registryLog().size();
    std::vector<void*> registered;
    for (const RegistryEntry& entry : rtastest::registryLog())
        if (entry.kind == RegistryEntry::Register)
            registered.push_back(entry.structure);
    // Building alone registers all six structures.
    EXPECT_EQ(registered.size(), 6u);   // plug-in, worker, data block, 1 input, 2 outputs
    ASSERT_EQ(plugIn.Publish(), 0);
    // Only the entries added after building are the ones Publish sent.
    std::vector<RegistryEntry> sent(rtastest::registryLog().begin() + long(built), rtastest::registryLog().end());
    ASSERT_EQ(sent.size(), 8u);   // 2, three ports, worker, data block, the plug-in's list, 3
    EXPECT_EQ(sent.front().words, std::vector<int32_t>{2});
    EXPECT_EQ(sent.back().words, std::vector<int32_t>{3});
    // Word 3 of a port entry holds its number.
    EXPECT_EQ(sent[1].words[3], 1);   // the first port's number
    const std::vector<int32_t>& worker = sent[4].words;
    EXPECT_EQ(worker[0], 6);
    // The worker's callback pointer is spread over words starting at index 1.
    EXPECT_EQ(rtastest::wordsToPointer(worker, 1), reinterpret_cast<void*>(&RtasPortBindingCallback));
    EXPECT_EQ(worker[3], 4);
    EXPECT_EQ(worker[4], 1);   // its inputs
    const std::vector<int32_t>& data = sent[5].words;
    EXPECT_EQ(data[1], rtas::kindData);
    // The data block is sent as 40 bytes at its own address.
    EXPECT_EQ(data[2], 40);
    EXPECT_EQ(rtastest::wordsToPointer(data, 3), plugIn.DataBlock()->Bytes());
    f.plugIn.reset();
    std::vector<void*> unregistered;
    for (const RegistryEntry& entry : rtastest::registryLog())
        if (entry.kind == RegistryEntry::Unregister)
            unregistered.push_back(entry.structure);
    // Sorted because only the set of structures has to match, not the order they were unregistered
    // in.
    std::sort(registered.begin(), registered.end());
    std::sort(unregistered.begin(), unregistered.end());
    EXPECT_EQ(unregistered, registered);
}

// A block of 64 frames at time 4321.
rdx::rtashost::RenderBlock bindingBlock(int32_t inputs, int32_t outputs)
{
    rdx::rtashost::RenderBlock block(inputs, outputs, 64);
    block.context().timeValue = 4321;
    return block;
}

TEST(RtasAdaptor, PlainCallbackWithAMissingSlotSkipsTheRender)
{
    AdaptorFixture f(2, 2);
    CAdaptorPlugIn& plugIn = f.build();
    SFicPortConnection in1{}, out1{}, out2{};
    // With input slot 2 empty, the plain callback fills in what it can but skips the render.
    f.inputSlots[0] = &in1;   // input 2 missing
    f.outputSlots[0] = &out1;
    f.outputSlots[1] = &out2;
    rdx::rtashost::RenderBlock block = bindingBlock(2, 2);
    // Cleared first so the check shows the callback itself set or left the flag.
    f.process.SetBlockRendered(false);
    block.run(plugIn.Worker()->GetCallback(), plugIn.DataBlock()->Bytes());
    EXPECT_EQ(f.process.renders, 0);
    EXPECT_FALSE(f.process.GetBlockRendered());
    EXPECT_EQ(in1.buffer, block.buffer(0));
    // The present input still receives its buffer and a frame count of 32.
    EXPECT_EQ(in1.frames, 32);
    // Outputs with no render point at the block's fallback buffer.
    EXPECT_EQ(block.output(0), block.fallback());
    EXPECT_EQ(block.output(1), block.fallback());
    EXPECT_EQ(block.connection(1), block.buffer(1));

    // All slots present: the render entry runs with 0, the outputs get frame count 0.
    SFicPortConnection in2{};
    f.inputSlots[1] = &in2;
    rdx::rtashost::RenderBlock full = bindingBlock(2, 2);
    full.run(plugIn.Worker()->GetCallback(), plugIn.DataBlock()->Bytes());
    EXPECT_EQ(f.process.renders, 1);
    // The plain callback passes a time value of 0 to the process, not the block's.
    EXPECT_EQ(f.process.timeValue, 0);
    EXPECT_TRUE(f.process.GetBlockRendered());
    // Buffers run inputs first, then outputs, so output 2 receives buffer 3.
    EXPECT_EQ(out2.buffer, full.buffer(3));
    EXPECT_EQ(out2.frames, 0);
    EXPECT_EQ(full.output(1), full.buffer(3));
}

TEST(RtasAdaptor, TimedCallbackPassesTheTimeValueAndMarksAFailedBlockRendered)
{
    AdaptorFixture f(2, 2);
    // Properties 38 and 48, with "vqta" offered, select the timed callback and the host's frame
    // count.
    f.type.properties[38] = 1;
    f.type.properties[48] = 1;
    ProToolsFakeSetGestalt(FourCharCode("vqta"), 1, 0);
    CAdaptorPlugIn& plugIn = f.build();
    EXPECT_EQ(plugIn.Worker()->GetCallback(), &RtasPortBindingCallbackTimed);
    SFicPortConnection in2{}, out1{}, out2{};
    f.inputSlots[1] = &in2;   // input 1 missing: skipped
    f.outputSlots[0] = &out1;
    f.outputSlots[1] = &out2;
    // A failing render answer, to show the block is still marked rendered.
    f.process.answer = -5;
    f.process.SetBlockRendered(false);
    rdx::rtashost::RenderBlock block = bindingBlock(2, 2);
    block.run(plugIn.Worker()->GetCallback(), plugIn.DataBlock()->Bytes());
    EXPECT_EQ(f.process.renders, 1);
    EXPECT_EQ(f.process.timeValue, 4321);
    EXPECT_TRUE(f.process.GetBlockRendered());
    // With host frames taken, each slot gets all 64 frames of the block.
    EXPECT_EQ(in2.frames, 64);
    EXPECT_EQ(out1.frames, 64);
    EXPECT_EQ(block.output(0), block.fallback());   // the entry failed
}

} // namespace
