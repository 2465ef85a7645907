// The programs the README names, run as a newcomer runs them: --help prints the whole usage on
// standard output, names the options and the files the program writes, writes nothing and exits
// 0; a bad value gets a message and a non-zero exit before anything is written.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fnmatch.h>
#include <unistd.h>

namespace {

using testfiles::shellQuoted;

struct ToolRun {
    int status = -1;
    std::string output;   // standard output alone, or with standard error
};

// Runs command in folder, so that a program that takes an option for a file name writes it there,
// without a display and with a home of its own, whatever the caller has.
ToolRun runIn(const testfiles::TempFolder& folder, const std::string& command, bool withErrors)
{
    ToolRun run;
    int status = -1;
    const testfiles::TempFolder home;
    run.output = testfiles::runCommand("cd " + shellQuoted(folder.path()) + " && env -u DISPLAY HOME=" + shellQuoted(home.path()) + " " +
                                           command + (withErrors ? " 2>&1" : " 2>/dev/null"),
                                       status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool isEmptyFolder(const std::string& path)
{
    return std::filesystem::is_empty(path);
}

TEST(ToolUsage, HelpPrintsTheWholeUsageAndWritesNothing)
{
    struct Case {
        std::string program;
        std::string name;
        std::vector<std::string> shown;   // options and written files the usage names
    };
    const Case cases[] = {
        {RDX_TOOL_RDX_RENDER, "rdx-render",
         {"--rhythm", "--midi", "--note", "--bars", "--fill-at", "--accent-at", "--humanize", "--outputs", "--direct", "--data",
          "--out FILE.wav", "Writes FILE.wav"}},
        {RDX_TOOL_RTAS_HOST, "rtas_host", {"--bundle", "probe", "chunk [--force] FILE", "writes its controls chunk", "render", "editor", "--snapshot"}},
        {RDX_TOOL_EDITOR_SNAPSHOT, "editor-snapshot",
         {"--out FILE", "--data", "--bundle", "--param", "--click", "--render", "--then-param", "--then-render",
          "--open-after", "--drag", "writes", "PNG"}},
        {RDX_TOOL_AUHOST, "auhost",
         {"--bundle", "--host-id", "--host-version", "--open-close", "--set-class-info", "--factory-preset",
          "--class-info", "--print-param", "--seconds", "--view", "--screenshot", "--out FILE.wav", "Files written"}},
        {RDX_TOOL_RDX_VSTHOST, "rdx-vsthost",
         {"--plugin", "--editor", "--idle-ms", "--seconds", "--render", "--param", "--print-param", "--screenshot",
          "Files written"}},
        {RDX_TOOL_GUI_SCENE, "gui-scene", {"--scene", "--out", "writes", "PNG", "scenes:"}},
        {RDX_TOOL_ALERT_SNAPSHOT, "alert-snapshot", {"--out", "--title", "--text", "writes", "PNG"}},
        {RDX_TOOL_MAKE_CONTENT, "make-content", {"--jobs", "--check", "Writes", "SetupData.xml"}},
        {RDX_TOOL_MAKE_SKINS, "make-skins", {"OUT", "--layout", "writes", "PNG"}},
        {RDX_TOOL_MAKE_AU_PARAMETERS, "make-au-parameters", {"--resources", "Writes", "AWParameters.txt", "AWFactoryPresets.txt"}},
        {std::string(RDX_SCRIPTS) + "/fuzz", "scripts/fuzz", {"-j N", "SECONDS", "RDX_JOBS", "fuzz-artifacts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempFolder folder;
        const ToolRun run = runIn(folder, shellQuoted(c.program) + " --help", false);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind("usage: " + c.name + " ", 0), 0u) << run.output;
        for (const std::string& shown : c.shown)
            EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
        EXPECT_TRUE(isEmptyFolder(folder.path())) << "--help wrote into the working folder";
    }
}

// What the README says of the programs in build/bin holds for each one built: --help prints its
// own usage, or the program is of a kind the README names by a pattern (`*_bench`), which answers
// with the benchmark library's options that the README quotes. Either way it exits 0 and writes
// nothing.
TEST(ToolUsage, EveryProgramInBinAnswersHelpAsTheReadmeSays)
{
    const auto bytes = testfiles::readBytes(RDX_README);
    const std::string readme(bytes.begin(), bytes.end());
    std::vector<std::string> patterns;   // the README's `...*...` without a blank
    for (std::size_t at = readme.find('`'); at != std::string::npos;) {
        const std::size_t end = readme.find('`', at + 1);
        if (end == std::string::npos)
            break;
        const std::string quoted = readme.substr(at + 1, end - at - 1);
        if (quoted.find('*') != std::string::npos && quoted.find(' ') == std::string::npos)
            patterns.push_back(quoted);
        at = readme.find('`', end + 1);
    }
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RDX_BIN_DIR)) {
        if (!entry.is_regular_file() || ::access(entry.path().c_str(), X_OK) != 0)
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++programs;
        testfiles::TempFolder folder;
        const ToolRun run = runIn(folder, shellQuoted(entry.path().string()) + " --help", false);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(isEmptyFolder(folder.path())) << "--help wrote into the working folder";
        if (run.output.rfind("usage: " + name + " ", 0) == 0)
            continue;
        const bool named = std::any_of(patterns.begin(), patterns.end(),
                                       [&](const std::string& pattern) { return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0; });
        EXPECT_TRUE(named) << "no usage of its own, and no kind of program the README names:\n" << run.output.substr(0, 300);
        for (const char* option : {"--benchmark_filter=", "--benchmark_out="})
            EXPECT_NE(run.output.find(option), std::string::npos) << option << "\n" << run.output.substr(0, 300);
    }
    EXPECT_GE(programs, 10) << RDX_BIN_DIR;
}

TEST(ToolUsage, BadValuesAreRefusedWithAMessageBeforeAnythingIsWritten)
{
    testfiles::TempFolder emptyBundle;
    const std::string content = RDX_USAGE_CONTENT;
    struct Case {
        std::string command;
        int status;
        std::string message;
    };
    const Case cases[] = {
        // A bundle without skins would give a picture of bare controls.
        {shellQuoted(RDX_TOOL_EDITOR_SNAPSHOT) + " --data " + shellQuoted(content) + " --bundle " +
             shellQuoted(emptyBundle.path()) + " --out editor.png",
         1, "editor-snapshot: the bundle " + emptyBundle.path() + " holds no skin \"Background.png\" in Contents/Resources\n"},
        {shellQuoted(RDX_TOOL_EDITOR_SNAPSHOT) + " --out editor.png --render -1", 2,
         "editor-snapshot: --render takes a number of seconds above 0 and up to 600, not -1\n"},
        {shellQuoted(RDX_TOOL_RDX_VSTHOST) + " --seconds -1 --screenshot shot.png --editor", 2,
         "rdx-vsthost: --seconds takes a length of 0 seconds or more, not -1\n"},
        {shellQuoted(RDX_TOOL_RDX_VSTHOST) + " --seconds nan", 2, "rdx-vsthost: --seconds takes a length of 0 seconds or more, not nan\n"},
        {shellQuoted(RDX_TOOL_AUHOST) + " --bundle missing.vst --seconds -1 --class-info state.aupreset", 2,
         "auhost: --seconds takes a length of 0 seconds or more, not -1\n"},
        {shellQuoted(RDX_TOOL_AUHOST) + " --bundle missing.vst --factory-preset -1 --class-info state.aupreset", 2,
         "auhost: --factory-preset takes a factory preset's number, 0 or above, not -1\n"},
        {shellQuoted(RDX_TOOL_AUHOST) + " --class-info state.aupreset", 2, "auhost: --bundle is required\n"},
        // A bundle that holds no Audio Unit, in each of auhost's ways of opening one.
        {shellQuoted(RDX_TOOL_AUHOST) + " --bundle " + shellQuoted(emptyBundle.path()) + " --open-close", 1,
         "auhost: no Audio Unit in " + emptyBundle.path() + "; "},
        {shellQuoted(RDX_TOOL_AUHOST) + " --bundle " + shellQuoted(emptyBundle.path()) + " --view --seconds 0", 1,
         "auhost: no Audio Unit in " + emptyBundle.path() + "; "},
        {shellQuoted(RDX_TOOL_RTAS_HOST) + " --bundle missing.dpm probe", 1, "rtas_host: no bundle at missing.dpm\n"},
        {shellQuoted(RDX_TOOL_MAKE_SKINS) + " --out", 2, "usage: make-skins OUT\n"},
        {shellQuoted(RDX_TOOL_MAKE_AU_PARAMETERS) + " --out", 2, "usage: make-au-parameters FILE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        testfiles::TempFolder folder;
        const ToolRun run = runIn(folder, c.command, true);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output.rfind(c.message, 0), 0u) << run.output;
        EXPECT_TRUE(isEmptyFolder(folder.path())) << "a refused run wrote into the working folder";
    }
}

} // namespace
