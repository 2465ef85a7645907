/*
 * Checks parseCommandLine, which turns rdx-render's argument words into RenderOptions or a help
 * text, or throws std::runtime_error with a message. Each test passes words through the local
 * parse helper, which puts the program name in front the way a shell does. It then inspects the
 * resulting options, the thrown message, or the help flag and text.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rdx::render::EnginePath;
using rdx::render::OutputLayout;
using rdx::render::parseCommandLine;

rdx::render::ParsedCommandLine parse(std::vector<std::string> words)
{
    // parseCommandLine expects argv with the program name first, so the option words start at
    // index 1.
    words.insert(words.begin(), "rdx-render");
    // The pointers refer into words, which lives until parse returns, so they stay valid while
    // parsing.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(RenderOptions, ReadsTheMainJobCommand)
{
    const auto parsed = parse({"--rhythm", "Maksum", "--variation", "3", "--kit", "6", "--bpm", "120", "--bars", "8",
                               "--out", "maksum.wav"});
    const auto& o = parsed.options;
    EXPECT_FALSE(parsed.helpOnly);
    EXPECT_EQ(o.rhythm, "Maksum");
    EXPECT_EQ(o.variation, 3);
    // The kit stays the word as typed, here "6", not a parsed row number.
    EXPECT_EQ(o.kit, "6");
    EXPECT_EQ(o.bpm, 120);
    ASSERT_TRUE(o.bars.has_value());
    EXPECT_EQ(*o.bars, 8.0);
    EXPECT_EQ(o.outPath, "maksum.wav");
    // With none of --outputs, --direct, --plugin or --data, the defaults are one stereo sum file
    // rendered through the plug-in, with no fill chosen.
    EXPECT_EQ(o.layout, OutputLayout::StereoSum);
    EXPECT_EQ(o.engine, EnginePath::Plugin);
    EXPECT_FALSE(o.fill.has_value());
}

TEST(RenderOptions, ReadsRepeatedBarsLayoutsMappingAndEnginePath)
{
    const auto o = parse({"--rhythm", "3", "--fill-at", "1", "--fill-at", "5", "--accent-at", "0", "--outputs", "pairs",
                          "--mapping", "vdrums", "--host-clock", "--data", "/tmp/content", "--fill", "2", "--out", "x.wav"})
                       .options;
    // Repeated --fill-at options add up in the order given instead of the last one winning.
    EXPECT_EQ(o.fillAt, (std::vector<int>{1, 5}));
    EXPECT_EQ(o.accentAt, (std::vector<int>{0}));
    EXPECT_EQ(o.layout, OutputLayout::StereoFiles);
    // --mapping vdrums is stored as 1.
    EXPECT_EQ(o.mapping, 1);
    EXPECT_TRUE(o.hostClock);
    EXPECT_EQ(o.engine, EnginePath::Direct);  // --data: the plug-in cannot be pointed elsewhere
    EXPECT_EQ(o.fill, 2);
    // --outputs 16 selects the 16-channel layout, and a MIDI file with no rhythm is enough to
    // render.
    EXPECT_EQ(parse({"--midi", "a.mid", "--direct", "--outputs", "16", "--out", "x.wav"}).options.layout,
              OutputLayout::Channels16);
}

TEST(RenderOptions, RejectsBadCommandLinesWithAMessage)
{
    struct BadCase {
        std::vector<std::string> words;
        const char* message;
    };
    // Each case must throw a std::runtime_error whose message contains the given text. Partial
    // texts such as "see --help" let an unknown option and a non-number share one check. The
    // ranges tested are --bpm 20..320, --humanize 0..100, --variation 0..23 and --block 1..65536.
    const BadCase cases[] = {
        {{"--rhythm", "Maksum"}, "--out FILE.wav is missing"},
        {{"--out", "x.wav"}, "nothing to render"},
        {{"--rhythm", "Maksum", "--bpm", "321", "--out", "x.wav"}, "--bpm must lie in 20..320, not 321"},
        {{"--rhythm", "Maksum", "--bpm", "19", "--out", "x.wav"}, "--bpm must lie in 20..320"},
        {{"--rhythm", "Maksum", "--humanize", "101", "--out", "x.wav"}, "--humanize must lie in 0..100"},
        {{"--rhythm", "Maksum", "--variation", "24", "--out", "x.wav"}, "--variation must lie in 0..23"},
        {{"--rhythm", "Maksum", "--block", "0", "--out", "x.wav"}, "--block must lie in 1..65536"},
        {{"--rhythm", "Maksum", "--bars", "0", "--out", "x.wav"}, "--bars must be above 0"},
        {{"--rhythm", "Maksum", "--fill-at", "-1", "--out", "x.wav"}, "--fill-at must lie in"},
        {{"--rhythm", "Maksum", "--outputs", "5", "--out", "x.wav"}, "--outputs takes sum, 16 or pairs"},
        {{"--rhythm", "Maksum", "--mapping", "gm", "--out", "x.wav"}, "--mapping takes standard or vdrums"},
        {{"--midi", "a.mid", "--fill-at", "1", "--out", "x.wav"}, "--fill-at needs a --rhythm"},
        {{"--rhythm", "Maksum", "--direct", "--plugin", "p.so", "--out", "x.wav"}, "exclude each other"},
        {{"--rhythm", "Maksum", "--tempo", "3", "--out", "x.wav"}, "see --help"},
        {{"--rhythm", "Maksum", "--bpm", "fast", "--out", "x.wav"}, "see --help"},
    };
    for (const BadCase& c : cases) {
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        // The trace shows the rejected command line when a case fails.
        SCOPED_TRACE(line);
        try {
            parse(c.words);
            // Reaching this line means parse returned normally for a bad command line.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(RenderOptions, HelpNamesEveryOption)
{
    // --help alone parses without error even though it has no --out and nothing to render; it sets
    // helpOnly instead.
    const auto parsed = parse({"--help"});
    EXPECT_TRUE(parsed.helpOnly);
    for (const char* option : {"--rhythm", "--variation", "--fill", "--kit", "--bpm", "--humanize", "--bars", "--fill-at",
                               "--accent-at", "--midi", "--mapping", "--host-clock", "--out", "--outputs", "--rate",
                               "--block", "--data", "--direct", "--plugin"})
        EXPECT_NE(parsed.help.find(option), std::string::npos) << option;
}

}  // namespace
