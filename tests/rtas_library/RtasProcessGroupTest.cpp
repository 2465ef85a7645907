/*
 * Tests the process group as a host drives it once the plug-in is open: opening and closing
 * processes, broadcasts to every type, type ordering by kind, and requests forwarded to a process
 * by index. Each test first builds a HostEnvironment and then an Entered guard, which installs a
 * group factory, opens the plug-in on the probe bundle and closes it when it goes out of scope.
 * The group singleton is used only inside that guard. The checks read the fake Mac core's open-map
 * count and current resource file, and the ProToolsFake object counts, to show what the group
 * opened and left behind.
 */
#include "BundleRegistry.h"
#include "MacCore.h"
#include "ProToolsFake.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Type code under which the tests open processes. The default TestGroup accepts it, while a code
// such as 'Nope' makes the group throw CDAEError.
constexpr uint32_t testID = FourCharCode("Test");

// A type whose broadcasts answer a set code and count their calls.
class BroadcastType : public rtastest::TestType {
public:
    // answer is returned from every SetSampleRate call, so a test can make one type fail with a
    // code it chooses.
    BroadcastType(uint32_t id, int32_t answer) : TestType(id), answer_(answer) {}
    // Records the rate and counts the call, so a test can see that a type was reached even after
    // an earlier type in the list had failed.
    int32_t SetSampleRate(int32_t rate) override
    {
        ++calls;
        rate_ = rate;
        return answer_;
    }
    int calls = 0;
    int32_t rate_ = 0;

private:
    int32_t answer_;
};

// Guard that pairs NewMachOPlugIn with CloseMachOPlugIn and the bundle release. Tests declare it
// after the HostEnvironment, so it is destroyed first and the plug-in closes while the host
// environment still exists.
class Entered {
public:
    // With a group, installs a factory that returns that same object, so the singleton the library
    // builds is the test's own TestGroup. With null, the factory already set stays in place.
    explicit Entered(CProcessGroupInterface* group = nullptr)
    {
        if (group != nullptr)
            rtastest::setGroupFactory([group] { return group; });
        // A bundle for the resource map: the test bundle's folder.
        bundle_ = CfBundleCreate(RDX_RTAS_PROBE_BUNDLE_DIR);
        // result keeps the open's status, and tests assert it is 0 before using the group.
        result = NewMachOPlugIn(bundle_);
    }
    // Closes the plug-in before releasing the bundle it was opened on, which reverses the
    // constructor's order.
    ~Entered()
    {
        CloseMachOPlugIn();
        CfBundleRelease(bundle_);
    }
    // Reads the library's singleton back with an unchecked downcast, which is valid only when the
    // installed factory made a TestGroup.
    rtastest::TestGroup* group() const { return static_cast<rtastest::TestGroup*>(rtas::groupSingleton()); }
    int16_t result;

private:
    CfBundleRef bundle_;
};

// Process indices are numbered from 1. The first successful open opens the bundle's resource map,
// the last close shuts it, and the host's file stays current throughout.
TEST(RtasGroupProcess, ResourceMapOpenFromFirstOpenToLastClose)
{
    rtastest::HostEnvironment host;
    Entered entered(new rtastest::TestGroup);
    ASSERT_EQ(entered.result, 0);
    rtastest::TestGroup* group = entered.group();
    // Before any process is open, only the host's own map is open, so the count is 1.
    ASSERT_EQ(CurResFile(), host.hostResourceFile());
    ASSERT_EQ(MacCoreOpenMapCount(), 1);

    int32_t first = 0, second = 0;
    ASSERT_EQ(group->OpenProcess(testID, &first), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(MacCoreOpenMapCount(), 2);                // the bundle map is open
    EXPECT_EQ(CurResFile(), host.hostResourceFile());   // but the host's file stays current
    // The second open reuses the map that is already open, so the count stays at 2 while the index
    // advances to 2.
    ASSERT_EQ(group->OpenProcess(testID, &second), 0);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(MacCoreOpenMapCount(), 2);

    // Closing one of the two processes keeps the map open, because another process still uses it.
    EXPECT_EQ(group->CloseProcess(testID, first), 0);
    EXPECT_EQ(MacCoreOpenMapCount(), 2);
    // Closing index 7, which was never opened, returns -7126. The map count and the number of open
    // processes keep their values.
    EXPECT_EQ(group->CloseProcess(testID, 7), -7126);   // refused: nothing changes
    EXPECT_EQ(MacCoreOpenMapCount(), 2);
    EXPECT_EQ(group->GetNumOpenProcesses(), 1u);
    // Closing the last open process closes the bundle map, so the count falls back to 1.
    EXPECT_EQ(group->CloseProcess(testID, second), 0);
    EXPECT_EQ(MacCoreOpenMapCount(), 1);
    EXPECT_EQ(CurResFile(), host.hostResourceFile());
    // The fake tallies the objects it creates and deletes. Equal tallies show that the group
    // released everything the first open made.
    ProToolsFakeCounts counts;
    ProToolsFakeGetCounts(&counts);
    EXPECT_EQ(counts.objectsCreated, 2);                // the DAE server and standard object
    EXPECT_EQ(counts.objectsDeleted, 2);
}

// When a type refuses to open, OpenProcess returns -7055. An unknown type code throws instead of
// returning a status. Neither case leaves a map, a process or a live fake object behind.
TEST(RtasGroupProcess, FailedFirstOpenLeavesNothingOpen)
{
    rtastest::HostEnvironment host;
    auto* type = new rtastest::TestType;
    type->refuseOpen = true;
    Entered entered(new rtastest::TestGroup({type}));
    rtastest::TestGroup* group = entered.group();
    int32_t index = 0;
    EXPECT_EQ(group->OpenProcess(testID, &index), -7055);
    EXPECT_THROW(group->OpenProcess(FourCharCode("Nope"), &index), CDAEError);
    EXPECT_EQ(MacCoreOpenMapCount(), 1);
    EXPECT_EQ(CurResFile(), host.hostResourceFile());
    EXPECT_EQ(group->GetNumOpenProcesses(), 0u);
    ProToolsFakeCounts counts;
    ProToolsFakeGetCounts(&counts);
    EXPECT_EQ(counts.objectsCreated, counts.objectsDeleted);
}

// The broadcast answers the first failure in list order: b's -5, not c's -6. It still calls all
// three types.
TEST(RtasGroupProcess, BroadcastCallsEveryTypeAndAnswersTheFirstFailure)
{
    rtastest::HostEnvironment host;
    auto* a = new BroadcastType(FourCharCode("AAAA"), 0);
    auto* b = new BroadcastType(FourCharCode("BBBB"), -5);
    auto* c = new BroadcastType(FourCharCode("CCCC"), -6);
    Entered entered(new rtastest::TestGroup({a, b, c}));
    EXPECT_EQ(entered.group()->SetSampleRate(96000), -5);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    EXPECT_EQ(c->calls, 1);
    // c is reached after b has failed, and it receives the rate that was passed in.
    EXPECT_EQ(c->rate_, 96000);
    // The group keeps the rate it was given even though the broadcast reported a failure.
    EXPECT_EQ(entered.group()->GetSampleRate(), 96000);
}

// The second constructor argument is the type's kind, so a is kind 3, b is kind 0 and c is kind 5.
// Indices are numbered from 1.
TEST(RtasGroupProcess, EnablingAKindReordersAndRenumbers)
{
    rtastest::HostEnvironment host;
    auto* a = new rtastest::TestType(FourCharCode("AAAA"), 3);
    auto* b = new rtastest::TestType(FourCharCode("BBBB"), 0);
    auto* c = new rtastest::TestType(FourCharCode("CCCC"), 5);
    Entered entered(new rtastest::TestGroup({a, b, c}));
    rtastest::TestGroup* group = entered.group();
    // Types neither enabled nor of kind 0 go last.
    EXPECT_EQ(b->GetTypeIndex(), 1);
    EXPECT_EQ(a->GetTypeIndex(), 2);
    EXPECT_EQ(c->GetTypeIndex(), 3);
    int16_t count = 0;
    EXPECT_EQ(group->GetNumEnabledTypes(&count), 0);
    EXPECT_EQ(count, 1);

    // Enabling kind 5 moves c ahead of a, giving b 1, c 2 and a 3, and raises the enabled count
    // from 1 to 2.
    EXPECT_EQ(group->EnableTypesOfKind(5), 0);
    EXPECT_EQ(b->GetTypeIndex(), 1);
    EXPECT_EQ(c->GetTypeIndex(), 2);
    EXPECT_EQ(a->GetTypeIndex(), 3);
    EXPECT_EQ(group->GetNumEnabledTypes(&count), 0);
    EXPECT_EQ(count, 2);
    int32_t kind = 0;
    EXPECT_EQ(group->GetTypeKind(FourCharCode("CCCC"), &kind), 0);
    EXPECT_EQ(kind, 5);
    // GetTypeKind throws for a type the group does not hold, instead of returning a code.
    EXPECT_THROW(group->GetTypeKind(FourCharCode("DDDD"), &kind), CDAEError);
}

// Selector 2 on an open process writes a length-prefixed name: byte 11 followed by the 11
// characters of "stereo mode".
TEST(RtasGroupProcess, StereoModeForAStereoProcess)
{
    rtastest::HostEnvironment host;
    Entered entered(new rtastest::TestGroup);
    rtastest::TestGroup* group = entered.group();
    int32_t index = 0;
    ASSERT_EQ(group->OpenProcess(testID, &index), 0);
    uint8_t text[64];
    // The buffer is filled with 'x' so that bytes the call left unwritten would show. Comparing 12
    // bytes covers the length byte and the 11 characters.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(group->GetCodeName(testID, index, 2, text), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 12), "\x0Bstereo mode");
    // Selector 1 returns -7000. An index that is not open returns -7126, as CloseProcess does.
    EXPECT_EQ(group->GetCodeName(testID, index, 1, text), -7000);
    EXPECT_EQ(group->GetCodeName(testID, 9, 2, text), -7126);
    EXPECT_EQ(group->CloseProcess(testID, index), 0);
}

// Index 0 and the index after the open one both return -7126. For an unknown type, GetControlValue
// throws but GetProperty returns -7125.
TEST(RtasGroupProcess, ForwardsToTheProcessByIndex)
{
    rtastest::HostEnvironment host;
    Entered entered(new rtastest::TestGroup);
    rtastest::TestGroup* group = entered.group();
    int32_t index = 0;
    ASSERT_EQ(group->OpenProcess(testID, &index), 0);
    int32_t value = 5;
    EXPECT_EQ(group->GetControlValue(testID, index, 1, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(group->GetControlValue(testID, 0, 1, &value), -7126);
    EXPECT_EQ(group->GetControlValue(testID, index + 1, 1, &value), -7126);
    EXPECT_THROW(group->GetControlValue(FourCharCode("Nope"), index, 1, &value), CDAEError);
    int32_t property = 0;
    EXPECT_EQ(group->GetProperty(FourCharCode("Nope"), 21, &property), -7125);
    EXPECT_EQ(group->CloseProcess(testID, index), 0);
}

} // namespace

// This test sits outside the unnamed namespace. The guard's destructor closes the plug-in while a
// process is still open, and that alone closes the bundle's map.
TEST(RtasGroupProcess, ClosingTheBundleWithAProcessOpenClosesItsMap)
{
    rtastest::HostEnvironment host;
    {
        Entered entered(new rtastest::TestGroup);
        int32_t index = 0;
        ASSERT_EQ(entered.group()->OpenProcess(testID, &index), 0);
        ASSERT_EQ(MacCoreOpenMapCount(), 2);
    }
    EXPECT_EQ(MacCoreOpenMapCount(), 1);   // the host's own
    EXPECT_EQ(CurResFile(), host.hostResourceFile());
}
