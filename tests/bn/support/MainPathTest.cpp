/*
 * Tests getMainPath, which gives the data folder from the DataFolder key of a settings file or
 * falls back to a fixed default, and getPreferencesFile. The fixture points the settings file at
 * rdx.ini inside a TempFolder with bn::overridePreferencesFile and clears any overridden main
 * path. A found value is cached, so each case that needs a fresh read calls bn::resetMainPathCache
 * first. The settingsCases table records, for each content, whether the file is parsed, falls back
 * to the default or throws, and whether the answer sticks. Further tests cover a settings path
 * that is no regular file, the order of overrides, the error text and concurrent first calls.
 */
#include "MainPath.h"

#include "Fifo.h"
#include "Log.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// settingsCases takes c_str() of this string during static initialisation. Within one translation
// unit that runs in definition order, so this string has to stay defined above the table.
const std::string defaultFolder = "/Library/Application Support/BrennicAudio/BrennicRitmovaDrum";

// Each test names its own settings file and starts from an empty cache.
class MainPath : public testing::Test {
protected:
    void SetUp() override {
        // An empty string clears the override, as OverriddenDataFolderIsNotReadFromTheFile shows,
        // so getMainPath goes back to the settings file.
        bn::overrideMainPath("");
        ini_ = folder_.path("rdx.ini");
        bn::overridePreferencesFile(ini_);
    }
    void TearDown() override {
        // Both overrides are cleared so no later test inherits this fixture's paths.
        bn::overrideMainPath("");
        bn::overridePreferencesFile("");
    }

    TempFolder folder_;
    std::string ini_;
};

struct SettingsCase {
    const char* what;
    bool fileExists;
    const char* content;
    const char* expected;  // nullptr: the parser throws
    bool cached;           // false: a changed file is read again on the next call
};

// The file's content and the data folder it gives, with whether the answer sticks.
const SettingsCase settingsCases[] = {
    {"no settings file", false, "", defaultFolder.c_str(), true},
    {"only DataFolder", true, "DataFolder=/Volumes/Sounds/Drums\n", "/Volumes/Sounds/Drums", true},
    {"blanks around name and value", true, "   DataFolder   =   /Volumes/Sounds/Drums  \n", "/Volumes/Sounds/Drums", true},
    {"no line end at the end", true, "DataFolder=/Volumes/Sounds/Drums", "/Volumes/Sounds/Drums", true},
    {"blanks inside the value stay", true, "DataFolder = /Volumes/My Sounds\n", "/Volumes/My Sounds", true},
    {"other keys around it", true, "Skin=Dark\nDataFolder=/srv/rdx\nVolume=3\n", "/srv/rdx", true},
    {"the last of two lines wins", true, "DataFolder=/first\nDataFolder=/second\n", "/second", true},
    {"comment after the value", true, "DataFolder=/srv/rdx # moved in May\n", "/srv/rdx", true},
    {"key before a section", true, "DataFolder=/srv/rdx\n[old]\nDataFolder=/elsewhere\n", "/srv/rdx", true},
    {"comment lines only", true, "# settings\n   # nothing here\n", defaultFolder.c_str(), false},
    {"empty file", true, "", defaultFolder.c_str(), false},
    {"empty value", true, "DataFolder =\n", defaultFolder.c_str(), false},
    {"blank value", true, "DataFolder =    # to be filled in\n", defaultFolder.c_str(), false},
    {"commented-out key", true, "#DataFolder=/srv/rdx\n", defaultFolder.c_str(), false},
    {"key inside a section", true, "[paths]\nDataFolder=/srv/rdx\n", defaultFolder.c_str(), false},
    {"names are case-sensitive", true, "datafolder=/srv/rdx\n", defaultFolder.c_str(), false},
    {"line without =", true, "DataFolder /srv/rdx\n", nullptr, false},
    {"bad line after a good one", true, "DataFolder=/srv/rdx\nhello\n", nullptr, false},
};

// Every row whose expected is nullptr must have cached false, because the comparisons below build
// std::string(c.expected) only when cached is true.
TEST_F(MainPath, FollowsTheSettingsFile) {
    for (const auto& c : settingsCases) {
        SCOPED_TRACE(c.what);
        bn::resetMainPathCache();
        // Removes the /changed file left by the previous case, so a "no settings file" case really
        // has no file.
        std::filesystem::remove(ini_);
        if (c.fileExists)
            folder_.write("rdx.ini", c.content);

        if (c.expected) {
            EXPECT_EQ(getMainPath(), c.expected);
        } else {
            EXPECT_THROW(getMainPath(), std::exception);
        }

        // A later change of the file shows only when nothing was cached.
        folder_.write("rdx.ini", "DataFolder=/changed\n");
        // For example, "empty value" gives the default without caching it, so after the rewrite
        // the next call reads "/changed". "only DataFolder" keeps "/Volumes/Sounds/Drums".
        EXPECT_EQ(getMainPath(), c.cached ? std::string(c.expected) : std::string("/changed"));
        // The repeated call shows that the answer after the rewrite stays the same.
        EXPECT_EQ(getMainPath(), c.cached ? std::string(c.expected) : std::string("/changed"));
    }
}

TEST_F(MainPath, SettingsFileInAMissingFolderGivesTheDefault) {
    // A settings file inside a missing folder is treated like a missing file and gives the default
    // without throwing.
    bn::overridePreferencesFile(folder_.path("missing/rdx.ini"));
    EXPECT_EQ(getMainPath(), defaultFolder);
}

// A FIFO without a writer as the settings file once kept the plug-in's constructor waiting.
TEST_F(MainPath, SettingsFileThatIsNoFileGivesTheDefaultWithoutWaiting) {
    testfiles::makeFifo(ini_);
    // A FIFO with no writer must not be opened in a way that waits; the call has to return the
    // default.
    testfiles::returnsWithoutWaitingOn(ini_, [] { EXPECT_EQ(getMainPath(), defaultFolder); });
}

// One that is there but is no file is ignored, and says so: on standard error and in the log.
TEST_F(MainPath, SettingsFileThatIsNoFileIsSaidNotRead) {
    // The trailing slash matches the form initLogger is given elsewhere; the log file is then
    // looked for directly inside this folder.
    const std::string logs = folder_.path("logs") + "/";
    std::filesystem::create_directories(logs);
    initLogger(gLog(), logs);
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a FIFO", [](const std::string& path) { testfiles::makeFifo(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bn::resetMainPathCache();
        // remove_all clears whatever the previous case made there, a folder or a FIFO.
        std::filesystem::remove_all(ini_);
        c.make(ini_);
        // Standard error is captured only around the getMainPath call, so the text compared below
        // is the message this call produced.
        testing::internal::CaptureStderr();
        testfiles::returnsWithoutWaitingOn(ini_, [] { EXPECT_EQ(getMainPath(), defaultFolder); });
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string expected = "the settings file \"" + ini_ + "\" is not a file and was not read: the data folder is \"" +
                                     defaultFolder + "\"";
        // Standard error carries the message after a fixed prefix, while the log carries it after
        // "info - " somewhere among its lines.
        EXPECT_EQ(said, "Brennic Ritmova Drum: " + expected + "\n");
        const std::string log = readFile(logs + "Log_BrennicRitmovaDrumVST.txt");
        EXPECT_NE(log.find("info - " + expected + "\n"), std::string::npos) << log;
    }
    // A missing file is the usual case: it says nothing.
    bn::resetMainPathCache();
    // With no file at all, the default comes back and nothing is written to standard error.
    std::filesystem::remove_all(ini_);
    testing::internal::CaptureStderr();
    EXPECT_EQ(getMainPath(), defaultFolder);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A line the parser refuses is told with the file it is in.
TEST_F(MainPath, ABadLineNamesTheSettingsFile) {
    folder_.write("rdx.ini", "DataFolder=/srv/rdx\nhello\n");
    try {
        getMainPath();
        // Reached only if getMainPath returned, which would mean the line "hello" was accepted.
        ADD_FAILURE() << "the bad line was taken";
    } catch (const std::exception& e) {
        // The message names the refused line and the settings file's path.
        EXPECT_EQ(std::string(e.what()), "getMainPath: the options configuration file contains an invalid line 'hello'"
                                         " in the settings file \"" + ini_ + "\"");
    }
}

TEST_F(MainPath, OverriddenDataFolderIsNotReadFromTheFile) {
    // The settings file would throw if read. The override must be returned without reading it, and
    // it must also survive resetMainPathCache.
    folder_.write("rdx.ini", "this line is broken\n");
    bn::overrideMainPath("/opt/rdx-content");
    EXPECT_EQ(getMainPath(), "/opt/rdx-content");
    bn::resetMainPathCache();
    EXPECT_EQ(getMainPath(), "/opt/rdx-content");

    bn::overrideMainPath("");
    // Once the override is cleared, the broken file is read again and throws.
    EXPECT_THROW(getMainPath(), std::exception);
}

TEST_F(MainPath, OverridingAfterTheFirstCallTakesEffect) {
    // This first call caches the default. The override set after it still wins on the next call.
    EXPECT_EQ(getMainPath(), defaultFolder);
    bn::overrideMainPath("/opt/rdx-content");
    EXPECT_EQ(getMainPath(), "/opt/rdx-content");

    const std::string other = folder_.write("other.ini", "DataFolder=/from/other\n");
    bn::overrideMainPath("");
    bn::overridePreferencesFile(other);
    // No resetMainPathCache call comes between these calls, so one of the override calls drops the
    // cached value and the other file is read.
    EXPECT_EQ(getMainPath(), "/from/other");
}

TEST_F(MainPath, PreferencesFileIsTheDefaultFoldersRdxIni) {
    EXPECT_EQ(getPreferencesFile(), ini_);
    bn::overridePreferencesFile("");
    // An empty override goes back to rdx.ini inside the default data folder.
    EXPECT_EQ(getPreferencesFile(), defaultFolder + "/rdx.ini");
}

// Several engine instances may start at once; all must see one folder.
TEST_F(MainPath, ConcurrentFirstCallsAgree) {
    folder_.write("rdx.ini", "DataFolder=/srv/rdx\n");
    // Each thread writes only its own element of seen, so the threads share no string. All 8 must
    // end with the value from the file.
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back([&s] {
            for (int i = 0; i < 100; ++i)
                s = getMainPath();
        });
    for (auto& t : threads)
        t.join();
    for (const auto& s : seen)
        EXPECT_EQ(s, "/srv/rdx");
}

}  // namespace
