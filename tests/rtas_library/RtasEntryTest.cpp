/*
 * Calls the library's entry routines directly, without loading a bundle. Covered are selector
 * lookup, routines with no group, how group exceptions turn into result codes, which routines take
 * the group's section for a given lock flag, and what closing clears. A test that needs a group
 * makes a HostEnvironment, sets a factory through rtastest, and calls NewMachOPlugIn; the group it
 * makes is then reached through rtas::groupSingleton. routine<T>(selector) fetches an entry, cast
 * to that routine's signature, for calling.
 */
#include "BundleRegistry.h"
#include "ProToolsFake.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using rtastest::routine;

// Looks up every selector from 0 to 200. Refused are the ten listed plus everything above 175;
// each of these answers -9007 and writes null.
TEST(RtasEntry, LookupRefusesUnknownSelectors)
{
    const std::set<uint32_t> refused = {11, 13, 21, 26, 34, 60, 61, 106, 107, 174};
    for (uint32_t selector = 0; selector <= 200; ++selector) {
        // found starts non-null so that a refusal is seen to clear it, not merely leave it alone.
        void* found = reinterpret_cast<void*>(&selector);
        int32_t result = GetRoutineForSelector(selector, &found);
        if (selector > 175 || refused.count(selector)) {
            EXPECT_EQ(result, -9007) << selector;
            EXPECT_EQ(found, nullptr) << selector;
        } else {
            EXPECT_EQ(result, 0) << selector;
            EXPECT_NE(found, nullptr) << selector;
        }
    }
    // The exported descriptor holds the lookup function itself and a null reserved field.
    EXPECT_EQ(_PI_GetRoutineDescriptor.lookup, &GetRoutineForSelector);
    EXPECT_EQ(_PI_GetRoutineDescriptor.reserved, nullptr);
}

// Needs no group; the ASSERT guards that no earlier test left one behind. Selector 98 still
// answers 0 and writes 0 over the 7, and selector 43 answers 0.
TEST(RtasEntry, Selector98WithoutAGroup)
{
    ASSERT_EQ(rtas::groupSingleton(), nullptr);
    uint8_t out = 7;
    EXPECT_EQ(routine<rtas::Routine98>(98)(1, 2, 3, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(routine<rtas::EmptyRoutine>(43)(), 0);
}

// When the factory returns null, NewMachOPlugIn answers -7003 and leaves no group. A routine that
// needs the group then answers -7026.
TEST(RtasEntry, NoGroupFromTheFactory)
{
    rtastest::HostEnvironment host;
    rtastest::setGroupFactory([]() -> CProcessGroupInterface* { return nullptr; });
    EXPECT_EQ(NewMachOPlugIn(nullptr), -7003);
    EXPECT_EQ(rtas::groupSingleton(), nullptr);
    EXPECT_EQ(routine<rtas::Routine7>(7)(48000), -7026);
}

// Throws from three overrides so the mapping can be seen for each routine. MatchType instead
// records its arguments for the selector 138 test.
class ThrowingGroup : public rtastest::PlainGroup {
public:
    SFicTDMAutoElem* HandleSelector73(uint32_t, int32_t, int32_t) override { throw CDAEError(-7055); }
    int32_t SetSampleRate(int32_t) override { throw std::bad_alloc(); }
    int32_t GetControlValue(uint32_t, int32_t, int32_t, int32_t*) override { throw CDAEError(-74565); }
    int32_t MatchType(SFicPlugInSpec* spec, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override
    {
        matchSpec = spec;
        matchValues = {a, b, c, d, e};
        return 0;
    }
    SFicPlugInSpec* matchSpec = nullptr;
    std::vector<int32_t> matchValues;
};

// A CDAEError code passes through whole, even -74565, which is wider than 16 bits. bad_alloc
// becomes -9006.
TEST(RtasEntry, RoutinesMapTheirExceptions)
{
    rtastest::HostEnvironment host;
    rtastest::setGroupFactory([] { return new ThrowingGroup; });
    ASSERT_EQ(NewMachOPlugIn(nullptr), 0);
    // Selector 73 returns a pointer, so a throw shows up as null rather than as a code.
    EXPECT_EQ(routine<rtas::Routine73>(73)(1, 1, 1), nullptr);
    EXPECT_EQ(routine<rtas::Routine7>(7)(48000), -9006);
    int32_t value = 0;
    EXPECT_EQ(routine<rtas::Routine45>(45)(1, 1, 1, &value), -74565);
}

// Selector 138 passes the spec pointer and the five numbers 2..6 to MatchType unchanged and in
// order.
TEST(RtasEntry, Selector138HandsOnTheSixValuesInOrder)
{
    rtastest::HostEnvironment host;
    rtastest::setGroupFactory([] { return new ThrowingGroup; });
    ASSERT_EQ(NewMachOPlugIn(nullptr), 0);
    SFicPlugInSpec spec{};
    EXPECT_EQ(routine<rtas::Routine138>(138)(&spec, 2, 3, 4, 5, 6), 0);
    auto* group = static_cast<ThrowingGroup*>(rtas::groupSingleton());
    EXPECT_EQ(group->matchSpec, &spec);
    EXPECT_EQ(group->matchValues, (std::vector<int32_t>{2, 3, 4, 5, 6}));
}

// For each lock flag, counts how many enters each routine makes. Going by the table, 0 and 47 lock
// at flags 99 and 100, while 75, 105 and 144 lock only at 100. Flags 0 and 50 lock none of these.
TEST(RtasEntry, LockFlagDecidesWhichRoutinesLock)
{
    rtastest::HostEnvironment host;
    rtastest::setGroupFactory([] { return new rtastest::TestGroup; });
    ASSERT_EQ(NewMachOPlugIn(nullptr), 0);
    auto* group = static_cast<rtastest::TestGroup*>(rtas::groupSingleton());
    ASSERT_NE(group->GetCriticalSection(), nullptr);
    // An unknown type, so only the locking is observed; the routines' results are ignored.
    const uint32_t unknownType = FourCharCode("None");

    // Counts enters between two snapshots of the fake's counters. It also checks that every enter
    // had a matching leave, so a routine that locks must unlock before returning.
    auto entersFor = [&](uint32_t selector) {
        ProToolsFakeCounts before, after;
        ProToolsFakeGetCounts(&before);
        Rect rect{};
        OpaqueGrafPtr* port = nullptr;
        int32_t value = 0;
        switch (selector) {
        case 0: routine<rtas::Routine0>(0)(unknownType, 1, &rect); break;
        case 47: routine<rtas::Routine47>(47)(unknownType, 1, port); break;
        case 75: routine<rtas::Routine75>(75)(); break;
        case 105: routine<rtas::Routine105>(105)(unknownType, 1, &value); break;
        case 144: routine<rtas::Routine144>(144)(unknownType, 1); break;
        }
        ProToolsFakeGetCounts(&after);
        EXPECT_EQ(after.sectionEnters - before.sectionEnters, after.sectionLeaves - before.sectionLeaves);
        return after.sectionEnters - before.sectionEnters;
    };
    struct Case {
        int32_t flag;
        uint32_t selector;
        int enters;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 47, 0}, {0, 75, 0}, {0, 105, 0}, {0, 144, 0},
        {99, 0, 1}, {99, 47, 1}, {99, 75, 0}, {99, 105, 0}, {99, 144, 0},
        {100, 0, 1}, {100, 47, 1}, {100, 75, 1}, {100, 105, 1}, {100, 144, 1},
        // Between 0 and 98 selectors 0 and 47 neither take nor leave the lock.
        {50, 0, 0}, {50, 47, 0}, {50, 75, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", selector " << c.selector);
        group->SetLockFlag(c.flag);
        EXPECT_EQ(entersFor(c.selector), c.enters);
        // The lock count is back at 0 after each case, so no level is carried into the next case.
        EXPECT_EQ(group->LockCount(), 0);
    }
    EXPECT_EQ(ProToolsFakeSectionsHeld(), 0);
}

// A group whose destructor throws; the close test uses it.
class ThrowingDestructorGroup : public rtastest::PlainGroup {
public:
    ~ThrowingDestructorGroup() noexcept(false) override { throw CDAEError(-7400); }
};

// Close must clear the group even though its destructor throws -7400. It must also drop the extra
// retain on the bundle (2 back to 1) and forget the bundle ref and the callback. Afterwards,
// routines answer -7026 and leave their out-parameters alone.
TEST(RtasEntry, CloseClearsTheGroupEvenWhenItsDestructorThrows)
{
    rtastest::HostEnvironment host;
    CfBundleRef bundle = CfBundleCreate(RDX_RTAS_PROBE_BUNDLE_DIR);
    ASSERT_NE(bundle, nullptr);
    rtastest::setGroupFactory([] { return new ThrowingDestructorGroup; });
    ASSERT_EQ(NewMachOPlugIn(bundle), 0);
    // NewMachOPlugIn took its own retain on top of the one from CfBundleCreate.
    EXPECT_EQ(CfBundleRetainCount(bundle), 2);
    EXPECT_EQ(CProcessGroupGetBundleRef(), bundle);
    EXPECT_EQ(routine<rtas::Routine14>(14)(&rtastest::recordingCallback), 0);
    CloseMachOPlugIn();
    EXPECT_EQ(rtas::groupSingleton(), nullptr);
    EXPECT_EQ(CfBundleRetainCount(bundle), 1);
    EXPECT_EQ(CProcessGroupGetBundleRef(), nullptr);
    EXPECT_EQ(routine<rtas::Routine7>(7)(48000), -7026);
    int32_t value = 3;
    EXPECT_EQ(routine<rtas::Routine45>(45)(1, 1, 1, &value), -7026);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(rtas::hostCallback(), nullptr);
    // Releases the test's own retain, the last one left after close.
    CfBundleRelease(bundle);
}

// Values handed through the entry routines reach the group: selector 7 the sample rate, 111 the
// time code, 38 the host context and 14 the callback. Selector 12 returns the group's default
// manufacturer name.
TEST(RtasEntry, StoresWhatTheHostGives)
{
    rtastest::HostEnvironment host;
    rtastest::setGroupFactory([] { return new rtastest::PlainGroup; });
    ASSERT_EQ(NewMachOPlugIn(nullptr), 0);
    CProcessGroupInterface* group = rtas::groupSingleton();
    EXPECT_EQ(routine<rtas::Routine7>(7)(48000), 0);
    EXPECT_EQ(group->GetSampleRate(), 48000);
    // Fields in order: code, a middle field, value. Only the code (2) and the value (-9) are read
    // back.
    SFicTimeCodeInfo timeCode{2, 0, -9};
    EXPECT_EQ(routine<rtas::Routine111>(111)(&timeCode), 0);
    EXPECT_EQ(group->GetTimeCodeCode(), 2);
    EXPECT_EQ(group->GetTimeCodeValue(), -9);
    int context = 0;
    EXPECT_EQ(routine<rtas::Routine38>(38)(&context), 0);
    EXPECT_EQ(group->GetHostContext(), &context);
    EXPECT_EQ(routine<rtas::Routine14>(14)(&rtastest::recordingCallback), 0);
    EXPECT_EQ(rtas::hostCallback(), &rtastest::recordingCallback);
    // Only six bytes are written: a length byte of 5 plus "Other", which fits the 8-byte buffer.
    char text[8];
    EXPECT_EQ(routine<rtas::Routine12>(12)(31, text), 0);
    EXPECT_EQ(std::string(text, 6), "\x05Other");
}

} // namespace
