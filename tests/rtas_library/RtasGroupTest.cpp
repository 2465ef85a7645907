/*
 * Checks the plain group's defaults, its requests to the host, its lock release in the idle pump,
 * the registry fetch, and the small helper types. For the defaults, callOperation builds every
 * argument of an operation from its parameter types. Each pointer is aimed at its own 16-byte
 * buffer of 0x5A, and afterwards untouched and valueIs read what the operation wrote.
 * RTAS_SELECTOR_TABLE expands to one such call per table row, so every listed operation is covered
 * in a single test.
 */
#include "DigiLibAccess.h"
#include "FrameworkStubs.h"
#include "HostServices.h"
#include "ProToolsFake.h"
#include "RtasTestSupport.h"
#include "RunLoop.h"
#include "SmartStructure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <type_traits>

namespace {

// One call of a group operation with every pointer argument aimed at its own buffer of 0x5A.
struct PointerArgument {
    // Bytes past pointeeSize must still hold 0x5A after the call, so a write wider than the
    // pointee shows up.
    uint8_t bytes[16];
    // 0 for opaque pointees, whose bytes are never read as a value.
    size_t pointeeSize;
    // Set for char pointers, whose first byte is read as a text length.
    bool isText;
};

struct Outcome {
    int32_t result;
    std::vector<PointerArgument> pointers;
};

template <class T>
T makeArgument(std::vector<PointerArgument>& pointers)
{
    // Pointer parameters get a new slot; all other parameters are value-initialised, so numbers
    // arrive as 0.
    if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_pointer_t<T>;
        // Growing the vector would move the earlier slots and leave the pointers already handed
        // out dangling. callOperation reserves one slot per parameter first, so no move happens.
        PointerArgument& slot = pointers.emplace_back();
        std::memset(slot.bytes, 0x5A, sizeof slot.bytes);
        // void and class pointees are opaque. SFicPlugInStemFormats is a class, but selector 137's
        // check reads its bytes, so its size is kept.
        if constexpr (std::is_void_v<Pointee> || (std::is_class_v<Pointee> && !std::is_same_v<Pointee, SFicPlugInStemFormats>))
            slot.pointeeSize = 0;  // opaque: nothing to read
        else
            slot.pointeeSize = sizeof(Pointee);
        slot.isText = std::is_same_v<Pointee, char>;
        return reinterpret_cast<T>(slot.bytes);
    } else {
        return T{};
    }
}

template <class... A>
Outcome callOperation(CProcessGroupInterface& group, int32_t (CProcessGroupInterface::*operation)(A...))
{
    Outcome outcome;
    outcome.pointers.reserve(sizeof...(A));
    // A braced initialiser evaluates the makeArgument calls left to right. Therefore pointers[i]
    // belongs to the i-th pointer parameter.
    std::tuple<A...> arguments{makeArgument<A>(outcome.pointers)...};
    outcome.result = std::apply([&](A... a) { return (group.*operation)(a...); }, arguments);
    return outcome;
}

// True when every byte from `from` to the end still holds 0x5A.
bool untouched(const PointerArgument& p, size_t from = 0)
{
    return std::all_of(p.bytes + from, p.bytes + sizeof p.bytes, [](uint8_t b) { return b == 0x5A; });
}

// Copies pointeeSize bytes into an int64 and sign-extends the result. It also requires every byte
// after the pointee to be untouched.
bool valueIs(const PointerArgument& p, int64_t value)
{
    int64_t stored = 0;
    std::memcpy(&stored, p.bytes, p.pointeeSize);
    // For example, a 2-byte pointee holding 0xFFFF has bit 15 set, so 65535 - 65536 = -1. A 4-byte
    // 0 stays 0.
    if (p.pointeeSize < 8 && (stored >> (8 * p.pointeeSize - 1) & 1))
        stored -= int64_t(1) << (8 * p.pointeeSize);  // sign
    return stored == value && untouched(p, p.pointeeSize);
}

// The interface's defaults, as its documentation lists them by answer.
const std::set<int> answerZeroShort = {10, 17, 22, 40, 41, 79, 80};
const std::set<int> answerZeroLong = {25, 35, 42, 45, 53, 54, 82, 85, 86, 89, 109, 132, 145, 147, 148, 172};
const std::set<int> answerZeroByte = {27, 29, 51, 52, 146, 149};
const std::set<int> answerEmptyText = {5, 44, 90, 131};
// These must answer -7000; what they do to their arguments is not checked.
const std::set<int> answer7000 = {91, 92, 93, 94, 95, 96, 97, 101, 102, 103, 104, 105, 108, 158, 159, 166, 167, 168, 169, 170, 173};

// Each selector's outcome is checked against its group's expected answer. A selector named in no
// set or branch must answer 0 and leave every pointer argument's bytes exactly as they were.
TEST(RtasGroup, DefaultsRowByRow)
{
    rtastest::PlainGroup group;
    std::map<int, Outcome> outcomes;
// Each table row becomes one call stored under its selector. Only the selector and operation
// columns are used here.
#define RTAS_CALL(sel, op, route, lock, def, n, types) outcomes[sel] = callOperation(group, &CProcessGroupInterface::op);
    RTAS_SELECTOR_TABLE(RTAS_CALL)
#undef RTAS_CALL
    for (const auto& [selector, outcome] : outcomes) {
        SCOPED_TRACE(testing::Message() << "selector " << selector);
        const auto& pointers = outcome.pointers;
        // The last pointer argument. The branches that use it rely on each of those selectors
        // having at least one pointer.
        auto last = [&]() -> const PointerArgument& { return pointers.back(); };
        if (answerZeroShort.count(selector) || answerZeroLong.count(selector) || answerZeroByte.count(selector)) {
            EXPECT_EQ(outcome.result, 0);
            EXPECT_TRUE(valueIs(last(), 0));
        } else if (selector == 28 || selector == 88) {
            EXPECT_EQ(outcome.result, 0);
            EXPECT_TRUE(valueIs(last(), 1));
        } else if (selector == 126) {
            EXPECT_EQ(outcome.result, 0);
            EXPECT_TRUE(valueIs(pointers[0], 0));
            EXPECT_TRUE(valueIs(pointers[1], 0));
        } else if (answerEmptyText.count(selector)) {
            EXPECT_EQ(outcome.result, 0);
            for (const auto& p : pointers) {
                if (p.isText) {
                    EXPECT_EQ(p.bytes[0], 0);
                }
            }
        } else if (answer7000.count(selector)) {
            EXPECT_EQ(outcome.result, -7000);
        } else if (selector == 137) {
            EXPECT_EQ(outcome.result, -7110);
            int32_t formats[3];
            std::memcpy(formats, last().bytes, sizeof formats);
            EXPECT_EQ(formats[0], -100);
            EXPECT_EQ(formats[1], -100);
            EXPECT_EQ(formats[2], -100);
        } else if (selector == 156) {
            EXPECT_EQ(outcome.result, -7304);
        } else if (selector == 128 || selector == 175) {
            EXPECT_EQ(outcome.result, -9007);
            EXPECT_TRUE(valueIs(last(), 0));
        } else {
            EXPECT_EQ(outcome.result, 0);
            for (const auto& p : pointers)
                EXPECT_TRUE(untouched(p)) << "an argument was written";
        }
    }
}

// The plain group's own state starts at 44100 and a time code of 5 and 0. Setters then store
// exactly what they are given.
TEST(RtasGroup, OwnDefaults)
{
    rtastest::PlainGroup group;
    EXPECT_EQ(group.GetSampleRate(), 44100);
    EXPECT_EQ(group.GetTimeCodeCode(), 5);
    EXPECT_EQ(group.GetTimeCodeValue(), 0);

    // Filled with 'x' so that only the bytes actually written are taken as the name.
    char name[16];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(group.GetManufacturerName(31, name), 0);
    EXPECT_EQ(std::string(name, 6), "\x05Other");
    // The limit truncates: a limit of 3 gives the length byte 3 followed by "Oth".
    EXPECT_EQ(group.GetManufacturerName(3, name), 0);
    EXPECT_EQ(std::string(name, 4), "\x03Oth");

    int32_t count = -1;
    uint32_t values[2] = {0, 0};
    // Property 21 writes a count of 0 when the capacity is 0, and one value, 27, when there is
    // room for two. Property 20 has no values.
    EXPECT_EQ(group.GetGroupProperty(21, &count, 0, values), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(group.GetGroupProperty(21, &count, 2, values), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(values[0], 27u);
    EXPECT_EQ(group.GetGroupProperty(20, &count, 2, values), 0);
    EXPECT_EQ(count, 0);

    int32_t a = 5, b = 6;
    EXPECT_EQ(group.HandleSelector36(&a, &b, 0, 1, 0), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(group.FindTypeForFormats(nullptr, 0, 0), -7055);
    EXPECT_EQ(group.MatchType(nullptr, 0, 0, 0, 0, 0), -7055);

    SFicTimeCodeInfo timeCode{3, 0, 123456};
    EXPECT_EQ(group.SetTimeCode(&timeCode), 0);
    EXPECT_EQ(group.GetTimeCodeCode(), 3);
    EXPECT_EQ(group.GetTimeCodeValue(), 123456);
    EXPECT_EQ(group.SetSampleRate(48000), 0);
    EXPECT_EQ(group.GetSampleRate(), 48000);
    EXPECT_EQ(group.SetBroadcastValue(1, 77), 0);
    EXPECT_EQ(group.GetBroadcastValue(), 77);
}

// Supported are 0..175 and 65530..65535, while 176..65529 are not. The int16_t cast turns
// 65530..65535 into -6..-1.
TEST(RtasGroup, SupportsSelectors)
{
    rtastest::PlainGroup group;
    const std::pair<uint16_t, bool> cases[] = {{0, true}, {175, true}, {176, false}, {65529, false}, {65530, true}, {65535, true}};
    for (const auto& [selector, supported] : cases)
        EXPECT_EQ(group.SupportsSelector(int16_t(selector)), supported) << selector;
}

// Without a host callback, each request answers -7175 and records nothing. RequestHostAction still
// zeroes both of its out-values.
TEST(RtasGroup, HostRequestsNeedTheCallback)
{
    rtastest::HostEnvironment host;
    rtastest::PlainGroup group;
    int32_t a = 9, b = 9;
    EXPECT_EQ(group.RequestHostAction(&a, &b, 1, 2, 3, 4), -7175);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(group.NotifyHost(1, 2), -7175);
    EXPECT_EQ(group.NotifyHost4(1, 2, 3, 4), -7175);
    EXPECT_EQ(group.NotifyHostPair(1, 2), -7175);
    EXPECT_EQ(group.RequestHost19(1, 2, 3), -7175);
    EXPECT_TRUE(rtastest::requests().empty());
}

// RequestHostAction uses request 17 only while the 'fshw' gestalt answers 1; when the gestalt is
// unset or 0, it uses 10. Each request returns the callback's answer, -33.
TEST(RtasGroup, HostActionSelectorFollowsTheGestalt)
{
    rtastest::HostEnvironment host;
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    rtastest::PlainGroup group;
    group.SetHostCallback(&rtastest::recordingCallback);
    int context = 0;
    group.SetHostContext(&context);
    int32_t a = 0, b = 0;

    rtastest::callbackAnswer() = -33;
    EXPECT_EQ(group.RequestHostAction(&a, &b, 1, 2, 3, 4), -33);  // no 'fshw': selector 10
    ProToolsFakeSetGestalt(FourCharCode("fshw"), 1, 0);
    EXPECT_EQ(group.RequestHostAction(&a, &b, 1, 2, 3, 4), -33);
    ProToolsFakeSetGestalt(FourCharCode("fshw"), 0, 0);
    EXPECT_EQ(group.RequestHostAction(&a, &b, 1, 2, 3, 4), -33);

    const auto& requests = rtastest::requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].selector, 10);
    EXPECT_EQ(requests[1].selector, 17);
    EXPECT_EQ(requests[2].selector, 10);
    // In the request-17 block the four numbers are stored in reverse: z holds the last argument
    // (4) and w the first (1). The request-10 block leaves them 0.
    rtas::HostActionBlock block;
    ASSERT_EQ(requests[1].block.size(), sizeof block);
    std::memcpy(&block, requests[1].block.data(), sizeof block);
    EXPECT_EQ(block.a, &a);
    EXPECT_EQ(block.b, &b);
    EXPECT_EQ(block.hostContext, &context);
    EXPECT_EQ(block.z, 4);
    EXPECT_EQ(block.y, 3);
    EXPECT_EQ(block.x, 2);
    EXPECT_EQ(block.w, 1);
    std::memcpy(&block, requests[0].block.data(), sizeof block);
    EXPECT_EQ(block.z, 0);
    EXPECT_EQ(block.w, 0);
}

// Each call is recorded as a request selector with a block of 32-bit words. Selectors 14 and 19
// pad to four words with zeros, and 15 carries just two words.
TEST(RtasGroup, RequestBlocks)
{
    rtastest::HostEnvironment host;
    rtastest::PlainGroup group;
    group.SetHostCallback(&rtastest::recordingCallback);
    EXPECT_EQ(group.NotifyHost4(1, 2, 3, 4), 0);
    EXPECT_EQ(group.NotifyHostPair(5, 6), 0);
    EXPECT_EQ(group.RequestHost19(7, 8, 9), 0);
    EXPECT_EQ(group.RequestHost15(10, 11), 0);
    const auto& requests = rtastest::requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::pair<int16_t, std::vector<int32_t>> expected[] = {
        {12, {1, 2, 3, 4}}, {14, {5, 6, 0, 0}}, {19, {7, 8, 9, 0}}, {15, {10, 11}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].selector, expected[i].first);
        // The block size is a whole number of 4-byte words, so the words can be compared as int32
        // values.
        std::vector<int32_t> words(requests[i].block.size() / 4);
        std::memcpy(words.data(), requests[i].block.data(), requests[i].block.size());
        EXPECT_EQ(words, expected[i].second);
    }
}

// Records, at each turn of the run loop, how many levels of the group's section are held.
std::vector<int32_t> heldAtTurn;

// Holds three nested levels, then pumps. During the one run-loop turn the timer sees 0 sections
// held, and afterwards all three levels are back. A second pump with nothing held still turns
// once, as MacCoreEventAvailCount shows.
TEST(RtasGroup, IdlePumpReleasesEveryLevelAroundTheTurn)
{
    rtastest::HostEnvironment host;
    rtastest::setGroupFactory([] { return new rtastest::TestGroup; });
    ASSERT_EQ(NewMachOPlugIn(nullptr), 0);
    auto* group = static_cast<rtastest::TestGroup*>(rtas::groupSingleton());
    ASSERT_NE(group->GetCriticalSection(), nullptr);

    heldAtTurn.clear();
    // Fires every millisecond. The lambda captures nothing, so it can serve as a plain callback
    // and records into the global vector.
    auto* timer = platform::runloop::Timer::create(0, 0.001, [](platform::runloop::Timer*, void*) {
        heldAtTurn.push_back(ProToolsFakeSectionsHeld());
    }, nullptr);
    platform::runloop::RunLoop::current().addTimer(timer);

    group->EnterLock();
    group->EnterLock();
    group->EnterLock();
    // Each turn of the pump adds one to this counter.
    uint64_t before = MacCoreEventAvailCount();
    group->IdlePump();
    EXPECT_EQ(MacCoreEventAvailCount(), before + 1);
    EXPECT_EQ(heldAtTurn, std::vector<int32_t>{0});
    EXPECT_EQ(group->LockCount(), 3);
    EXPECT_EQ(ProToolsFakeSectionsHeld(), 3);
    group->LeaveLock();
    group->LeaveLock();
    group->LeaveLock();

    // With nothing held it still turns once.
    group->IdlePump();
    EXPECT_EQ(MacCoreEventAvailCount(), before + 2);
    EXPECT_EQ(group->LockCount(), 0);
    // The timer is invalidated before release so that it stops firing once the test ends.
    timer->invalidate();
    timer->release();
}

// Records every request but fails only selector 18.
int16_t failingRegistryCallback(int16_t selector, ComponentRecord* component, char** handle)
{
    rtastest::recordingCallback(selector, component, handle);
    return selector == 18 ? -1 : 0;
}

// A failed registry fetch is made once and never retried. After it, register, unregister and
// describe still answer 0, and only one request 18 is recorded.
TEST(RtasGroup, FailedRegistryFetchIsNeverRepeated)
{
    rtastest::HostEnvironment host;
    rtas::ResetHostServices();
    int structure = 0;
    EXPECT_EQ(rtas::RegisterStructure(&structure, 3), 0);  // no callback yet: nothing asked
    EXPECT_TRUE(rtastest::requests().empty());
    rtas::setHostCallback(&failingRegistryCallback);
    EXPECT_EQ(rtas::RegisterStructure(&structure, 3), 0);
    EXPECT_EQ(rtas::UnregisterStructure(&structure), 0);
    EXPECT_EQ(rtas::SendStructureDescription(&structure, nullptr, 0), 0);
    EXPECT_EQ(rtastest::requests().size(), 1u);
    EXPECT_EQ(rtastest::requests()[0].selector, 18);
    // Clears the callback and the remembered fetch state so that later tests start fresh.
    rtas::setHostCallback(nullptr);
    rtas::ResetHostServices();
}

// Each declare returns the current size and then grows it by the field's width: 4, 4, 4, 8, 1. No
// alignment padding is added, so the double sits at 12 and the total is 21.
TEST(RtasGroup, SmartStructureFieldOffsets)
{
    CSmartStructure structure;
    // A new structure registers itself as the one under construction.
    EXPECT_EQ(CSmartStructure::UnderConstruction(), &structure);
    EXPECT_EQ(structure.DeclareLongField(), 0);
    EXPECT_EQ(structure.DeclareUnsignedField(), 4);
    EXPECT_EQ(structure.DeclareFloatField(), 8);
    EXPECT_EQ(structure.DeclareDoubleField(), 12);
    EXPECT_EQ(structure.DeclareByteField(), 20);
    EXPECT_EQ(structure.GetDataSize(), 21);
}

// CSet keeps each pointer once, and a second Remove of the same pointer is ignored. Positions
// start at 1, and both 0 and any position past the count give null. AddAll skips duplicates and
// keeps first-seen order, here &c then &a.
TEST(RtasGroup, KeyedSet)
{
    int a = 0, b = 0, c = 0;
    CSet<int> set;
    set.Add(&a);
    set.Add(&a);
    EXPECT_EQ(set.GetCount(), 1);
    set.Add(&b);
    set.Add(&c);
    set.Remove(&b);
    set.Remove(&b);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetElement(0), nullptr);
    EXPECT_EQ(set.GetElement(1), &a);
    EXPECT_EQ(set.GetElement(2), &c);
    EXPECT_EQ(set.GetElement(3), nullptr);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    set.AddAll(std::vector<int*>{&c, &a, &c});
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetElement(1), &c);
}

// Finish gives a block of 32-bit words: three appends make 12 bytes, and end - data is 3. The
// float 1.0 is stored as its bit pattern 0x3F800000. FreeFinished releases the block.
TEST(RtasGroup, WordListFinishes)
{
    CWordList list;
    list.AppendLong(-1);
    list.AppendUnsigned(7);
    list.AppendFloat(1.0f);
    CWordList::SFinished block = list.Finish();
    EXPECT_EQ(block.byteCount, 12);
    EXPECT_EQ(block.end - block.data, 3);
    EXPECT_EQ(block.data[0], -1);
    EXPECT_EQ(block.data[1], 7);
    EXPECT_EQ(uint32_t(block.data[2]), 0x3F800000u);
    CWordList::FreeFinished(block);
}

} // namespace
