/*
 * Checks how the framework access classes find, load and bind the two frameworks, and how the
 * exported stub functions answer before binding, with entries missing, and with a fake framework's
 * results. Each test builds a rtastest::HostEnvironment first. The default environment finds the
 * frameworks by identifier, while an empty argument registers none. TempFolder supplies throwaway
 * folders for path search. Counts and results set on the fake are read back through the
 * ProToolsFake calls.
 */
#include "DigiLibAccess.h"
#include "FrameworkStubs.h"
#include "ProToolsFake.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The frameworks folder comes from a build-time macro.
const std::string frameworks = RDX_RTAS_FRAMEWORKS_DIR;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "rtas-binding-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which works because std::string::data() is
        // writable.
        path_ = mkdtemp(pattern.data());
    }
    // The whole folder tree is removed, including the symlinks that tests create in it.
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Packs an int32_t status into a FicObject so that stubs returning objects can be compared with
// error codes.
FicObject code(int32_t value)
{
    return reinterpret_cast<FicObject>(intptr_t(value));
}

TEST(RtasBinding, FindsTheDAEByIdentifier)
{
    rtastest::HostEnvironment host;
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    ASSERT_NE(CDAELibAccess::Instance(), nullptr);
    EXPECT_STREQ(CfBundleIdentifier(CDAELibAccess::Instance()->GetBundle()), "com.digidesign.framework.DAE");
    EXPECT_EQ(fs::path(CfBundleFolder(CDAELibAccess::Instance()->GetBundle())), fs::path(frameworks) / "DAE.framework");
}

// The search runs beside the host first, then under the path root's Library/Frameworks. Symlinks
// stand in for real framework copies.
TEST(RtasBinding, SearchesBesideTheHostThenUnderLibraryFrameworks)
{
    TempFolder temp;
    rtastest::HostEnvironment host("");  // nothing registered by identifier
    fs::create_directories(temp.path() / "Host.app");
    fs::create_directories(temp.path() / "root/Library/Frameworks");
    fs::create_directory_symlink(fs::path(frameworks) / "DAE.framework",
                                 temp.path() / "root/Library/Frameworks/DAE.framework");
    CfSetMacPathRoot((temp.path() / "root").c_str());
    CfSetMainBundleFolder((temp.path() / "Host.app").c_str());

    // Not beside the host: under the root's /Library/Frameworks/.
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    EXPECT_EQ(fs::path(CfBundleFolder(CDAELibAccess::Instance()->GetBundle())),
              temp.path() / "root/Library/Frameworks/DAE.framework");
    // Destroying the instance makes the next CreateInstance search again.
    CDAELibAccess::DestroyInstance();

    // Beside the host comes first.
    fs::create_directory_symlink(fs::path(frameworks) / "DAE.framework", temp.path() / "DAE.framework");
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    EXPECT_EQ(fs::path(CfBundleFolder(CDAELibAccess::Instance()->GetBundle())), temp.path() / "DAE.framework");
}

// With no framework anywhere, creation returns -9064 and leaves no instance. A folder without an
// executable fails later, with -9065.
TEST(RtasBinding, MissingAndUnloadableFrameworks)
{
    TempFolder temp;
    rtastest::HostEnvironment host("");
    CfSetMacPathRoot((temp.path() / "root").c_str());
    EXPECT_EQ(CDAELibAccess::CreateInstance(), -9064);
    EXPECT_EQ(CDAELibAccess::Instance(), nullptr);
    // The DSI is looked for by identifier only.
    EXPECT_EQ(CDSILibAccess::CreateInstance(), -9065);

    // A framework folder without its executable cannot be loaded.
    fs::create_directories(temp.path() / "root/Library/Frameworks/DAE.framework/Contents");
    EXPECT_EQ(CDAELibAccess::CreateInstance(), -9065);
    EXPECT_EQ(CDAELibAccess::Instance(), nullptr);
}

// Before any framework is bound, stubs that return a status give -2812 and object stubs give it
// packed as a pointer. The idle, status and alive stubs have fixed answers instead.
TEST(RtasBinding, StubsBeforeStartUp)
{
    rtastest::HostEnvironment host;
    intptr_t answer = 0;
    EXPECT_EQ(FicGestalt(0x73647368, &answer), -2812);
    EXPECT_EQ(FicEnterCriticalSection(nullptr), -2812);
    EXPECT_EQ(FicNewServer(), code(-2812));
    EXPECT_EQ(FicCreateCriticalSection(), code(-2812));
    EXPECT_EQ(FicPersonalityDoIdle(), 0);
    EXPECT_EQ(FicPrepareForConnectionsStatus(0, 0, 0, 0), 4);
    EXPECT_EQ(FicIsAlive(), 1);
    EXPECT_EQ(DsiSetHostBit(nullptr, 1, 1), -2812);
}

// The partial frameworks lack some entries. A stub whose entry is missing returns -2802, and the
// status stub answers 14 instead of 4.
TEST(RtasBinding, StubsWithoutTheirEntry)
{
    rtastest::HostEnvironment host(RDX_RTAS_FRAMEWORKS_PARTIAL_DIR);
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    EXPECT_EQ(FicSDSReserveName(nullptr, 0, nullptr, nullptr), -2802);
    EXPECT_EQ(FicPersonalityDoIdle(), 0);
    EXPECT_EQ(FicPrepareForConnectionsStatus(0, 0, 0, 0), 14);
    EXPECT_EQ(FicIsAlive(), 1);
    // The entries it has still answer.
    intptr_t answer = 0;
    EXPECT_EQ(FicGestalt(0x73647368, &answer), 0);
    EXPECT_EQ(answer, 1);
}

// Entry results keep only their low 16 bits. 0x12345 gives 0x2345, and -74565 is 0xFFFEDCBB, whose
// low half read as int16_t is 0xDCBB.
TEST(RtasBinding, EntriesAnswerNarrowedToSixteenBits)
{
    rtastest::HostEnvironment host;
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    ProToolsFakeSetEntryResult(kFakeDeactivateTalker, 0x12345);
    EXPECT_EQ(FicDeactivateTalker(0, 0, 0, 0), 0x2345);
    ProToolsFakeSetEntryResult(kFakeDeactivateTalker, -74565);
    EXPECT_EQ(FicDeactivateTalker(0, 0, 0, 0), int16_t(0xDCBB));
    ProToolsFakeSetIsAlive(0);
    EXPECT_EQ(FicIsAlive(), 0);
}

// A second call returns 0 and leaves the same instance and the bundle's retain count unchanged.
TEST(RtasBinding, SecondCreateInstanceLoadsNothing)
{
    rtastest::HostEnvironment host;
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    CDAELibAccess* first = CDAELibAccess::Instance();
    CfBundleRef bundle = first->GetBundle();
    int32_t references = CfBundleRetainCount(bundle);
    EXPECT_EQ(CDAELibAccess::CreateInstance(), 0);
    EXPECT_EQ(CDAELibAccess::Instance(), first);
    EXPECT_EQ(CfBundleRetainCount(bundle), references);
}

// FicMain starts the DSI through InitSADriver, ignores its result, returns the fake FicMain's -77
// and leaves a DSI instance behind.
TEST(RtasBinding, FicMainStartsTheDSIFirst)
{
    rtastest::HostEnvironment host;
    ProToolsFakeSetInitSADriverResult(-5);  // ignored by FicMain
    ProToolsFakeSetFicMainResult(-77);
    EXPECT_EQ(FicMain(), -77);
    ProToolsFakeCounts counts;
    ProToolsFakeGetCounts(&counts);
    EXPECT_EQ(counts.initSADriverCalls, 1);
    EXPECT_EQ(counts.ficMainCalls, 1);
    EXPECT_NE(CDSILibAccess::Instance(), nullptr);
}

TEST(RtasBinding, NameTablesHoldTheCalledEntries)
{
    // Every row's name resolves in the fake framework, so each stub reaches its entry.
    rtastest::HostEnvironment host;
    ASSERT_EQ(CDAELibAccess::CreateInstance(), 0);
    ASSERT_EQ(InitSADriver(), 0);
    const std::pair<SDigiFunctionTable, UDigiLibAccess*> tables[] = {
        {DAEFunctionTable(), CDAELibAccess::Instance()}, {DSIFunctionTable(), CDSILibAccess::Instance()}};
    for (const auto& [table, access] : tables)
        for (int32_t row = 0; row < table.count; ++row)
            EXPECT_NE(access->GetFunction(table.rows[row].index), nullptr) << table.rows[row].name;
    // 37 named rows cover only part of the 532 DAE entry slots. Index 529 has no row, so it stays
    // null and resolving it fails with -9007.
    EXPECT_EQ(DAEFunctionTable().count, 37);
    EXPECT_EQ(CDAELibAccess::Instance()->GetEntryCount(), 532);
    EXPECT_EQ(CDSILibAccess::Instance()->GetEntryCount(), 225);
    // An index without a row stays empty.
    EXPECT_EQ(CDAELibAccess::Instance()->GetFunction(529), nullptr);
    EXPECT_EQ(CDAELibAccess::Instance()->ResolveFunction(529), -9007);
}

// The DSP manager access object exists even when no manager is available.
TEST(RtasBinding, DSPManagerIsNullWithoutOne)
{
    rtastest::HostEnvironment host;
    EXPECT_EQ(GetDSPManager(), nullptr);
    EXPECT_NE(CDSPMgrLibAccess::Instance(), nullptr);
}

} // namespace
