// rdx-render as a user runs it: what --help says, and the command lines it refuses with a message,
// status 1 and no file written; and the renders of auhost and rtas_host, which go through the same
// command, on a kit that does not load.
#include "MainPath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string tool = RDX_RENDER_TOOL;
const std::string content = RDX_RENDER_CONTENT;

// The text with every run of white space made one space: the help wraps its descriptions.
std::string oneLine(const std::string& text)
{
    std::string joined;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space)
            joined += c;
        else if (!joined.empty() && joined.back() != ' ')
            joined += ' ';
    }
    return joined;
}

TEST(RenderCommand, HelpGivesTheWholeUsageAndTheLengthWithoutARhythm)
{
    const testfiles::Outcome help = testfiles::runProgram(testfiles::shellQuoted(tool) + " --help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind("usage: rdx-render --rhythm NAME [options] --out FILE.wav\n", 0), 0u) << help.output;
    const std::string said = oneLine(help.output);
    for (const char* part : {"--note KEY --frames N", "--out", "--outputs", "without --rhythm, in 4/4 bars at --bpm",
                             "up to the last message of --midi and --note plus 2 s"})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << help.output;
    EXPECT_EQ(said.find("the file's length"), std::string::npos) << help.output;
}

TEST(RenderCommand, RefusesWhatWouldNotPlayOrNotFitWithTheOptionGiven)
{
    struct Refusal {
        const char* arguments;
        const char* message;
    };
    const Refusal cases[] = {
        {"--fill-at 8", "rdx-render: --fill-at 8 lies past the render's end: it lasts 8 bars (0..7)"},
        {"--bars 2.5 --fill-at 1 --fill-at 3", "rdx-render: --fill-at 3 lies past the render's end: it lasts 2.5 bars (0..2)"},
        {"--bars 2 --accent-at 2", "rdx-render: --accent-at 2 lies past the render's end: it lasts 2 bars (0..1)"},
        {"--frames 1099511627776 --outputs 16", "too long for a WAV file (4 GB at most): 1099511627776 frames of 16 "
                                                "channels; give fewer --frames"},
        {"--bars 100000 --bpm 20 --rate 384000", "too long for a WAV file (4 GB at most): 460800000000 frames of 2 "
                                                 "channels; give fewer --bars"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.arguments);
        testfiles::TempFolder folder;
        const std::string out = folder.file("never.wav");
        const testfiles::Outcome run =
            testfiles::runProgram(testfiles::shellQuoted(tool) + " --rhythm Maksum --direct --data " +
                                  testfiles::shellQuoted(content) + " " + c.arguments + " --quiet --out " + out);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A copy of the generated content in `folder` that costs a link per file: every folder linked
// whole but the one that holds `damaged` (a path under "samples/"), whose files are linked one by
// one but that one, which is missing or, with `asFolder`, a folder.
void writeDamagedContent(const fs::path& folder, const fs::path& damaged, bool asFolder)
{
    const fs::path source(content);
    fs::create_directories(folder / "samples");
    fs::create_directory_symlink(source / "data", folder / "data");
    const fs::path kept = damaged.parent_path().filename();
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "samples")) {
        if (entry.path().filename() != kept) {
            fs::create_directory_symlink(entry.path(), folder / "samples" / entry.path().filename());
            continue;
        }
        fs::create_directory(folder / "samples" / kept);
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
            if (file.path().filename() != damaged.filename())
                fs::create_symlink(file.path(), folder / "samples" / kept / file.path().filename());
    }
    ASSERT_TRUE(fs::exists(source / damaged)) << damaged;
    if (asFolder)
        fs::create_directory(folder / damaged);
}

// The folder that holds the plug-in's "rdx.ini", and is its data folder unless that file names
// another.
std::string defaultDataFolder()
{
    return fs::path(getPreferencesFile()).parent_path().string();
}

// `command` in a mount namespace of its own, in which the plug-in's default data folder shows
// `folder` (its "rdx.ini" hidden with the rest): the bundles read no other folder, and the
// installed one stays as it is. Needs that folder as the mount point.
std::string seeingDataFolder(const std::string& folder, const std::string& command)
{
    return std::string(::geteuid() == 0 ? "unshare --mount" : "unshare --user --map-root-user --mount") +
           " sh -c 'mount --bind \"$0\" \"$1\" && shift && exec \"$@\"' " + testfiles::shellQuoted(folder) + " " +
           testfiles::shellQuoted(defaultDataFolder()) + " " + command;
}

// One sample of the kit rendered is missing, or a folder stands in its place: through the
// plug-in, its Audio Unit and its RTAS bundle the render ends as the engine driven directly does,
// naming the kit, with status 1 and no file at all in the output folder (neither the WAV, nor the
// files of --outputs pairs, nor a temporary one).
TEST(RenderCommand, AKitThatDidNotLoadEndsEveryPathWithItsNameAndNoFile)
{
    const std::string installed = defaultDataFolder();
    testfiles::TempFolder probe;
    const std::string canSee = seeingDataFolder(probe.path(), "true") + " >/dev/null 2>&1";
    if (!fs::is_directory(installed) || std::system(canSee.c_str()) != 0) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "cannot show another folder as " << installed << " (is it installed? may unshare run?)";
        GTEST_SKIP() << "cannot show another folder as " << installed << ": install the content (scripts/setup)";
    }
    struct Path {
        const char* name;
        std::string command;
    };
    const Path paths[] = {
        {"rdx-render --direct", testfiles::shellQuoted(tool) + " --direct"},
        {"rdx-render", testfiles::shellQuoted(tool)},
        {"auhost", testfiles::shellQuoted(AUHOST) + " --bundle " + testfiles::shellQuoted(RDX_VST_BUNDLE)},
        {"rtas_host", testfiles::shellQuoted(RTAS_HOST) + " --bundle " + testfiles::shellQuoted(RDX_RTAS_BUNDLE) + " render"},
    };
    struct Damage {
        const char* name;
        bool asFolder;
        const char* layout;
    };
    const Damage damages[] = {{"a missing sample", false, "sum"}, {"a folder in place of a sample", true, "pairs"}};
    // Kit 6 plays this file in its snare, far below the probe's key.
    const fs::path damaged = "samples/Renown/Snare-P-1.wav-L";
    for (const Damage& damage : damages) {
        testfiles::TempFolder data;
        ASSERT_NO_FATAL_FAILURE(writeDamagedContent(data.path(), damaged, damage.asFolder));
        for (const Path& path : paths) {
            SCOPED_TRACE(testing::Message() << path.name << ", " << damage.name);
            testfiles::TempFolder home;   // the Audio Unit converts the presets under $HOME at open
            const fs::path out = fs::path(home.path()) / "out";
            fs::create_directory(out);
            const std::string said = home.file("said.txt");
            int status = 0;
            const std::string errors = testfiles::runCommand(
                "HOME=" + testfiles::shellQuoted(home.path()) + " " +
                    seeingDataFolder(data.path(), path.command + " --rhythm Maksum --kit 6 --bars 1 --quiet --outputs " +
                                                      damage.layout + " --out " + testfiles::shellQuoted((out / "kit.wav").string())) +
                    " 2>&1 >" + testfiles::shellQuoted(said),
                status);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << errors;
            EXPECT_NE(errors.find("the kit \"Gretsch Renown Maple Processed\" did not load (the loader's messages above tell why)"),
                      std::string::npos)
                << errors;
            const auto output = testfiles::readBytes(said);
            EXPECT_EQ(std::string(output.begin(), output.end()).find("kit ready"), std::string::npos);
            for (const fs::directory_entry& left : fs::directory_iterator(out))
                ADD_FAILURE() << "left behind: " << left.path();
        }
    }
}

}  // namespace
