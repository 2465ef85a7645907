// rdx-render as a user runs it: what --help says, and the command lines it refuses with a message,
// status 1 and no file written.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
