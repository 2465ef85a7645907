/*
 * Tests the C bundle registry: registering framework folders by identifier, creating bundles that
 * resolve to registered entries, counted loading and unloading of executables, opening a bundle's
 * resource map over the host map, and the main-bundle and Mac-path hooks. The registry and both
 * hooks are process-wide state. For that reason TearDown unregisters every bundle and clears the
 * main bundle folder and the path root after each test. Fixture frameworks are only read from the
 * build-time folder, while anything a test makes goes under a per-process temp folder.
 */
#include "BundleRegistry.h"
#include "MacCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Read-only fixture frameworks, fixed at build time by the macro; tests write nothing here, only
// under temp_.
const fs::path frameworks = RDX_RTAS_FRAMEWORKS_DIR;

class CfBundleRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time from sharing
        // one folder.
        temp_ = fs::temp_directory_path() / ("cfregistry-" + std::to_string(getpid()));
        fs::create_directories(temp_);
    }
    void TearDown() override
    {
        // Registrations outlive a test, so without this reset a bundle registered in one test
        // would already be found by identifier in the next.
        CfBundleUnregisterAll();
        CfSetMainBundleFolder(nullptr);
        CfSetMacPathRoot(nullptr);
        fs::remove_all(temp_);
    }
    fs::path temp_;
};

TEST_F(CfBundleRegistry, RegisteredBundlesAreFoundByIdentifier)
{
    // Nothing is registered yet, so lookup by identifier must fail before the register call.
    EXPECT_EQ(CfBundleWithIdentifier("com.digidesign.framework.DSI"), nullptr);
    ASSERT_TRUE(CfBundleRegister((frameworks / "DSI.framework").c_str()));
    CfBundleRef dsi = CfBundleWithIdentifier("com.digidesign.framework.DSI");
    ASSERT_NE(dsi, nullptr);
    // Comparing as fs::path lets the stored folder match the joined path exactly.
    EXPECT_EQ(fs::path(CfBundleFolder(dsi)), frameworks / "DSI.framework");
    // Creating the same folder gives the same bundle.
    CfBundleRef created = CfBundleCreate((frameworks / "DSI.framework/").c_str());
    // The folder given with a trailing slash still resolves to the bundle already registered for
    // it.
    EXPECT_EQ(created, dsi);
    // The count after create is 1, so the single release that follows balances it.
    EXPECT_EQ(CfBundleRetainCount(created), 1);
    CfBundleRelease(created);
    // A folder without an identifier cannot be registered.
    EXPECT_FALSE(CfBundleRegister(temp_.c_str()));
    EXPECT_FALSE(CfBundleRegister((temp_ / "missing").c_str()));
}

TEST_F(CfBundleRegistry, LoadsAndUnloadsByCount)
{
    CfBundleRef dae = CfBundleCreate((frameworks / "DAE.framework").c_str());
    ASSERT_NE(dae, nullptr);
    EXPECT_STREQ(CfBundleIdentifier(dae), "com.digidesign.framework.DAE");
    // Symbol lookup on an unloaded bundle gives null rather than loading on demand.
    EXPECT_EQ(CfBundleFunction(dae, "FicMain"), nullptr);  // not loaded
    ASSERT_TRUE(CfBundleLoadExecutable(dae));
    // Loads are counted: two loads need two unloads, which is why the bundle is still loaded after
    // the first unload.
    ASSERT_TRUE(CfBundleLoadExecutable(dae));
    EXPECT_NE(CfBundleFunction(dae, "FicMain"), nullptr);
    EXPECT_EQ(CfBundleFunction(dae, "NoSuchEntry"), nullptr);
    CfBundleUnloadExecutable(dae);
    EXPECT_TRUE(CfBundleIsExecutableLoaded(dae));
    CfBundleUnloadExecutable(dae);
    EXPECT_FALSE(CfBundleIsExecutableLoaded(dae));
    CfBundleRelease(dae);

    // No executable in the bundle.
    fs::create_directories(temp_ / "Empty.framework/Contents");
    CfBundleRef empty = CfBundleCreate((temp_ / "Empty.framework").c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(CfBundleLoadExecutable(empty));
    CfBundleRelease(empty);
    // Creating needs the folder to exist; Empty.framework only had Contents/ and was accepted.
    EXPECT_EQ(CfBundleCreate((temp_ / "missing").c_str()), nullptr);
}

TEST_F(CfBundleRegistry, ResourceMapOfTheBundle)
{
    // One file in the resource tree; the count below expects exactly one resource of the queried
    // type.
    fs::create_directories(temp_ / "P.dpm/Contents/Resources/rsrc/PgTL");
    std::ofstream(temp_ / "P.dpm/Contents/Resources/rsrc/PgTL/5-Name") << "five";
    CfBundleRef bundle = CfBundleCreate((temp_ / "P.dpm").c_str());
    // The host map is opened first, so the bundle's map must get a larger reference number, become
    // current, and on close hand current back to the host map.
    int16_t host = MacCoreNewResourceMap();
    int16_t map = CfBundleOpenResourceMap(bundle);
    EXPECT_GT(map, host);
    EXPECT_EQ(CurResFile(), map);
    EXPECT_EQ(Count1Resources(0x5067544Cu), 1);
    CfBundleCloseResourceMap(bundle, map);
    EXPECT_EQ(CurResFile(), host);
    CloseResFile(host);
    CfBundleRelease(bundle);
}

TEST_F(CfBundleRegistry, MainBundleAndMacPaths)
{
    // No main bundle exists until a folder is set.
    EXPECT_EQ(CfMainBundle(), nullptr);
    fs::create_directories(temp_ / "Host.app");
    CfSetMainBundleFolder((temp_ / "Host.app").c_str());
    ASSERT_NE(CfMainBundle(), nullptr);
    EXPECT_EQ(fs::path(CfBundleFolder(CfMainBundle())), temp_ / "Host.app");

    // With no root set, Mac paths come back unchanged.
    EXPECT_STREQ(CfResolveMacPath("/Library/Frameworks/"), "/Library/Frameworks/");
    CfSetMacPathRoot((temp_ / "root/").c_str());
    // The root is given with a trailing slash, yet the result has no doubled slash: "<temp>/root"
    // followed by "/Library/Frameworks/".
    EXPECT_EQ(std::string(CfResolveMacPath("/Library/Frameworks/")), (temp_ / "root").string() + "/Library/Frameworks/");
    EXPECT_TRUE(CfPathExists(temp_.c_str()));
    EXPECT_FALSE(CfPathExists((temp_ / "nothing").c_str()));
}

} // namespace
