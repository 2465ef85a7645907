/*
 * Tests SetupDataParseXml, which reads a kit description file into a SetupData model, and checks
 * both what is built and the exact text of every refusal. Descriptions are written to files with
 * test::writeDescription or parsed with test::parseDescription, and most tests run a table of
 * cases in a loop, with SCOPED_TRACE naming each case. Messages from KitData and MapData pass
 * through unchanged. Messages about the file name its path in quotes, and beforeTheFile strips
 * that part where only the fault text matters. Deep files are read on a stack of a host thread's
 * size through testfiles::onStackOf, so running out of stack would crash the test.
 */
#include "SetupDataParseXml.h"

#include "ContentConfig.h"
#include "ContentTestSupport.h"

#include "NestingTricks.h"
#include "ScarceMemory.h"

#include <boost/lexical_cast.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bn {
namespace {

using test::fileNames;
using test::parseDescription;

// The text of boost::bad_lexical_cast's what(); conversion failures are compared against it up to
// the file part.
const char* const badCast = "bad lexical cast: source type value could not be interpreted as target";

// A message as far as it goes before naming the file (` : "/...`), which
// EveryRefusalNamesTheFileAndTheFault checks in full.
std::string beforeTheFile(const std::string& message)
{
    // Cuts at the first ` : "/`, so only absolute paths are stripped; a message without that text
    // makes find return npos, and substr then keeps the whole message.
    return message.substr(0, message.find(" : \"/"));
}

// Two kits sharing the kick's files; the snare has two velocity layers and a reverb channel.
const char* const twoKits = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by a test -->
<SetupData>
  <VelocityGroup><Name>Full</Name><Velocity><start>1</start><end>127</end></Velocity></VelocityGroup>
  <VelocityGroup>
    <Name>Two</Name>
    <Velocity><start>1</start><end>63</end></Velocity>
    <Velocity><start>64</start><end>127</end></Velocity>
  </VelocityGroup>
  <Sample><Name>Kick</Name><Channel><Name>Dry</Name><Filename>kick.wav</Filename></Channel></Sample>
  <Sample>
    <Name>SnareSoft</Name>
    <Channel><Name>Dry</Name><Filename>Natural/snare-soft.wav</Filename></Channel>
    <Channel><Name>Reverb</Name><Filename>Natural/snare-room.wav</Filename></Channel>
  </Sample>
  <Sample><Name>SnareHard</Name><Channel><Name>Dry</Name><Filename>Natural/snare-hard.wav</Filename></Channel></Sample>
  <Sample><Name>SnareP</Name><Channel><Name>Dry</Name><Filename>Processed/snare.wav</Filename></Channel></Sample>
  <Layer><Name>KickL</Name><Sample>Kick</Sample></Layer>
  <Layer><Name>SnareSoftL</Name><Sample>SnareSoft</Sample></Layer>
  <Layer><Name>SnareHardL</Name><Sample>SnareHard</Sample></Layer>
  <Layer><Name>SnarePL</Name><Sample>SnareP</Sample></Layer>
  <Part><Name>KickP</Name><Showname>Kick</Showname><VelocityGroup>Full</VelocityGroup><Layer>KickL</Layer></Part>
  <Part>
    <Name>SnareN</Name><Showname>Snare</Showname><VelocityGroup>Two</VelocityGroup>
    <Layer>SnareSoftL</Layer><Layer>SnareHardL</Layer>
  </Part>
  <Part><Name>SnarePP</Name><Showname>Snare</Showname><VelocityGroup>Full</VelocityGroup><Layer>SnarePL</Layer></Part>
  <Instrument><Name>Kick</Name><Showname>Kick</Showname><Type>1</Type><Part>KickP</Part></Instrument>
  <Instrument><Name>SnareNatural</Name><Showname>Snare</Showname><Type>2</Type><Part>SnareN</Part></Instrument>
  <Instrument><Name>SnareProcessed</Name><Showname>Snare</Showname><Type>2</Type><Part>SnarePP</Part></Instrument>
  <Kit><Name>Natural</Name><Instrument>Kick</Instrument><Instrument>SnareNatural</Instrument></Kit>
  <Kit><Name>Processed</Name><Instrument>Kick</Instrument><Instrument>SnareProcessed</Instrument></Kit>
  <Map>
    <Name>Natural</Name>
    <Key><Number>36</Number><Part><Name>KickP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>38</Number><Number>40</Number><Part><Name>SnareN</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
  </Map>
  <Map>
    <Name>Processed</Name>
    <Key><Number>36</Number><Part><Name>KickP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>38</Number><Part><Name>SnarePP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
  </Map>
</SetupData>
)";

// Keys 38 and 40 come from one Key with two Numbers, so both map SnareN. Group Two splits at
// 63/64: velocity 100 gets the hard layer and velEnd 127, and 20 gets the soft layer's dry and
// reverb channels and velEnd 63.
TEST(SetupDataParseXml, ReadsTwoKitDescription)
{
    SetupData setup;
    parseDescription(setup, twoKits);
    const KitData& kit = *setup.kitData;

    EXPECT_EQ(kit.kits.size(), 2u);
    EXPECT_EQ(kit.instruments.size(), 3u);
    // Channels are keyed by file name: kick.wav plus the four snare files.
    EXPECT_EQ(kit.channels.size(), 5u);
    const auto& natural = kit.kits.at("Natural")->instruments;
    ASSERT_EQ(natural.size(), 2u);
    EXPECT_EQ(natural[1]->name, "SnareNatural");
    // Both kits hold the same Instrument object for Kick, not copies.
    EXPECT_EQ(kit.kits.at("Processed")->instruments[0], natural[0]);
    const Part& snare = *kit.parts.at("SnareN");
    EXPECT_EQ(snare.showName, "Snare");
    EXPECT_EQ(snare.velocityGroup, kit.velocityGroups.at("Two"));
    ASSERT_EQ(snare.layers.size(), 2u);
    EXPECT_EQ(snare.layers[1]->name, "SnareHardL");
    EXPECT_EQ(kit.channels.at("Natural/snare-room.wav")->name, "Reverb");

    std::vector<boost::shared_ptr<Channel>> channels;
    int velStart = 0;
    int velEnd = 0;
    setup.getChannels("Natural", 40, 100, channels, velStart, velEnd);
    EXPECT_EQ(fileNames(channels), (std::vector<std::string>{"Natural/snare-hard.wav"}));
    EXPECT_EQ(velEnd, 127);
    channels.clear();
    setup.getChannels("Natural", 38, 20, channels, velStart, velEnd);
    EXPECT_EQ(fileNames(channels), (std::vector<std::string>{"Natural/snare-soft.wav", "Natural/snare-room.wav"}));
    EXPECT_EQ(velEnd, 63);

    std::vector<boost::shared_ptr<Channel>> naturalKick;
    std::vector<boost::shared_ptr<Channel>> processedKick;
    setup.getChannels("Natural", 36, naturalKick);
    setup.getChannels("Processed", 36, processedKick);
    // Removes the channels found in both lists; both kits use the one kick channel, so both lists
    // end empty.
    SetupData::compareAndDeleteTheSame(naturalKick, processedKick);
    EXPECT_TRUE(naturalKick.empty() && processedKick.empty()) << "the kits share the kick's file";

    std::vector<int> types;
    setup.getType("Processed", 38, types);
    EXPECT_EQ(types, (std::vector<int>{2}));
    // Processed declares no key 40, so its slot stays empty.
    EXPECT_FALSE(setup.mapData->maps.at("Processed")->keys[40]);
}

// Wraps entries in the SetupData element, after declarations most cases need.
std::string described(const std::string& entries)
{
    // G spans velocity 0 .. 127; the entries are appended after I, so they may name G, S, L, P and
    // I.
    return R"(<SetupData>
  <VelocityGroup><Name>G</Name><Velocity><start>0</start><end>127</end></Velocity></VelocityGroup>
  <Sample><Name>S</Name><Channel><Name>Dry</Name><Filename>s.wav</Filename></Channel></Sample>
  <Layer><Name>L</Name><Sample>S</Sample></Layer>
  <Part><Name>P</Name><Showname>P</Showname><VelocityGroup>G</VelocityGroup><Layer>L</Layer></Part>
  <Instrument><Name>I</Name><Showname>I</Showname><Type>1</Type><Part>P</Part></Instrument>
)" + entries + "</SetupData>\n";
}

struct ErrorCase {
    const char* what;
    std::string xml;
    std::string message;
    bool badCast;   // boost::bad_lexical_cast rather than std::logic_error
};

TEST(SetupDataParseXml, EveryErrorHasItsMessage)
{
    // A missing element names the function and the element. An element with empty or blank text,
    // or holding only elements, adds ", no text". Text that is not a whole number raises
    // bad_lexical_cast, and faults found by the model carry KitData's or MapData's own message. An
    // empty <VelEnd/> counts as a bad number, while an empty Name counts as no text. Only the tag
    // Showname is read, so a ShowName tag counts as missing.
    const ErrorCase cases[] = {
        {"no SetupData", "<Setup><Kit><Name>K</Name></Kit></Setup>", "SetupDataParseXml::parse: SetupData", false},
        {"unknown entry", described("<Drum><Name>D</Name></Drum>"), "parse: Unknown Enterence", false},
        {"entry tag in other case", described("<kit><Name>K</Name></kit>"), "parse: Unknown Enterence", false},
        {"unknown key group child", described("<Map><Name>M</Name><Key><Note>36</Note></Key></Map>"),
         "parseMap: Map, Unknown tag", false},

        {"group without Name", described("<VelocityGroup><Velocity><start>0</start><end>1</end></Velocity></VelocityGroup>"),
         "SetupDataParseXml::parseVelocityGroup: VelocityGroup, Name", false},
        {"group without Velocity", described("<VelocityGroup><Name>H</Name></VelocityGroup>"),
         "SetupDataParseXml::parseVelocityGroup: VelocityGroup, Velocity", false},
        {"Velocity without start", described("<VelocityGroup><Name>H</Name><Velocity><end>1</end></Velocity></VelocityGroup>"),
         "SetupDataParseXml::parseVelocityGroup: VelocityGroup, Velocity start", false},
        {"Velocity without end", described("<VelocityGroup><Name>H</Name><Velocity><start>1</start></Velocity></VelocityGroup>"),
         "SetupDataParseXml::parseVelocityGroup: VelocityGroup, Velocity end", false},
        {"Sample without Name", described("<Sample><Channel><Name>D</Name><Filename>f</Filename></Channel></Sample>"),
         "SetupDataParseXml::parseSample: Sample, Name", false},
        {"Sample without Channel", described("<Sample><Name>T</Name></Sample>"),
         "SetupDataParseXml::parseSample: Sample, Channel", false},
        {"Channel without Name", described("<Sample><Name>T</Name><Channel><Filename>f</Filename></Channel></Sample>"),
         "SetupDataParseXml::parseSample: Sample, Channel Name", false},
        {"Channel without Filename", described("<Sample><Name>T</Name><Channel><Name>D</Name></Channel></Sample>"),
         "SetupDataParseXml::parseSample: Sample, Channel Filename", false},
        {"Layer without Name", described("<Layer><Sample>S</Sample></Layer>"), "SetupDataParseXml::parseLayer: Layer, Name", false},
        {"Layer without Sample", described("<Layer><Name>M</Name></Layer>"), "SetupDataParseXml::parseLayer: Layer, Sample", false},
        {"Part without Name", described("<Part><Showname>Q</Showname><VelocityGroup>G</VelocityGroup><Layer>L</Layer></Part>"),
         "SetupDataParseXml::parsePart: Part, Name", false},
        {"Part without Showname", described("<Part><Name>Q</Name><VelocityGroup>G</VelocityGroup><Layer>L</Layer></Part>"),
         "SetupDataParseXml::parsePart: Part, ShowName", false},
        {"Part with ShowName spelt as in the message", described("<Part><Name>Q</Name><ShowName>Q</ShowName><VelocityGroup>G</VelocityGroup><Layer>L</Layer></Part>"),
         "SetupDataParseXml::parsePart: Part, ShowName", false},
        {"Part without VelocityGroup", described("<Part><Name>Q</Name><Showname>Q</Showname><Layer>L</Layer></Part>"),
         "SetupDataParseXml::parsePart: Part, VelocityGroup", false},
        {"Part without Layer", described("<Part><Name>Q</Name><Showname>Q</Showname><VelocityGroup>G</VelocityGroup></Part>"),
         "SetupDataParseXml::parsePart: Part, Layer", false},
        {"Instrument without Name", described("<Instrument><Showname>J</Showname><Type>1</Type><Part>P</Part></Instrument>"),
         "SetupDataParseXml::parseInstrument: Instrument, Name", false},
        {"Instrument without Showname", described("<Instrument><Name>J</Name><Type>1</Type><Part>P</Part></Instrument>"),
         "SetupDataParseXml::parseInstrument: Instrument, ShowName", false},
        {"Instrument without Type", described("<Instrument><Name>J</Name><Showname>J</Showname><Part>P</Part></Instrument>"),
         "SetupDataParseXml::parseInstrument: Instrument, Type", false},
        {"Instrument without Part", described("<Instrument><Name>J</Name><Showname>J</Showname><Type>1</Type></Instrument>"),
         "SetupDataParseXml::parseInstrument: Instrument, Part", false},
        {"Kit without Name", described("<Kit><Instrument>I</Instrument></Kit>"), "SetupDataParseXml::parseKit: Kit, Name", false},
        {"Kit without Instrument", described("<Kit><Name>K</Name></Kit>"), "SetupDataParseXml::parseKit: Kit, Instrument", false},
        {"Map without Name", described("<Map><Key><Number>1</Number></Key></Map>"), "SetupDataParseXml::parseMap: Map, Name", false},
        {"key Part without Name", described("<Map><Name>M</Name><Key><Number>1</Number><Part><VelStart>0</VelStart><VelEnd>1</VelEnd></Part></Key></Map>"),
         "SetupDataParseXml::parseMap: Map, Part Name", false},
        {"key Part without VelStart", described("<Map><Name>M</Name><Key><Number>1</Number><Part><Name>P</Name><VelEnd>1</VelEnd></Part></Key></Map>"),
         "SetupDataParseXml::parseMap: Map, Vel Start", false},
        {"key Part without VelEnd", described("<Map><Name>M</Name><Key><Number>1</Number><Part><Name>P</Name><VelStart>0</VelStart></Part></Key></Map>"),
         "SetupDataParseXml::parseMap: Map, Vel End", false},

        {"empty Name", described("<Kit><Name></Name><Instrument>I</Instrument></Kit>"), "SetupDataParseXml::parseKit: Kit, Name, no text", false},
        {"blank Name", described("<Kit><Name>   </Name><Instrument>I</Instrument></Kit>"), "SetupDataParseXml::parseKit: Kit, Name, no text", false},
        {"empty list item", described("<Kit><Name>K</Name><Instrument/></Kit>"), "SetupDataParseXml::parseKit: Kit, Instrument, no text", false},
        {"Name holding an element", described("<Layer><Name><b>M</b></Name><Sample>S</Sample></Layer>"),
         "SetupDataParseXml::parseLayer: Layer, Name, no text", false},
        {"empty Filename", described("<Sample><Name>T</Name><Channel><Name>D</Name><Filename/></Channel></Sample>"),
         "SetupDataParseXml::parseSample: Sample, Channel Filename, no text", false},
        {"empty key Part Name", described("<Map><Name>M</Name><Key><Part><Name/><VelStart>0</VelStart><VelEnd>1</VelEnd></Part></Key></Map>"),
         "SetupDataParseXml::parseMap: Map, Part Name, no text", false},

        {"bad Type", described("<Instrument><Name>J</Name><Showname>J</Showname><Type>one</Type><Part>P</Part></Instrument>"), badCast, true},
        {"bad start", described("<VelocityGroup><Name>H</Name><Velocity><start>1.5</start><end>2</end></Velocity></VelocityGroup>"), badCast, true},
        {"bad Number", described("<Map><Name>M</Name><Key><Number>C2</Number></Key></Map>"), badCast, true},
        {"bad VelEnd", described("<Map><Name>M</Name><Key><Number>1</Number><Part><Name>P</Name><VelStart>0</VelStart><VelEnd/></Part></Key></Map>"), badCast, true},

        {"model: duplicate group", described("<VelocityGroup><Name>G</Name><Velocity><start>0</start><end>1</end></Velocity></VelocityGroup>"),
         "KitData::addVelocityGroup: The velocity group name already exists : G", false},
        {"model: part on absent group", described("<Part><Name>Q</Name><Showname>Q</Showname><VelocityGroup>H</VelocityGroup><Layer>L</Layer></Part>"),
         "KitData::addPart: The velocity group name does not exist : H", false},
        {"model: duplicate map", described("<Map><Name>M</Name></Map><Map><Name>M</Name></Map>"),
         "MapData::addMap: The map name already exists : M", false},
        {"model: key twice in a map", described("<Map><Name>M</Name><Key><Number>36</Number></Key><Key><Number>36</Number></Key></Map>"),
         "MapData::addKey: The key already exists : 36", false},
        {"model: key outside the map", described("<Map><Name>M</Name><Key><Number>200</Number></Key></Map>"),
         "MapData::addKey: The key number is out of range : 200", false},
        {"model: key part naming an absent part", described("<Map><Name>M</Name><Key><Number>1</Number><Part><Name>Q</Name><VelStart>0</VelStart><VelEnd>1</VelEnd></Part></Key></Map>"),
         "MapData::addKeyPart: The part name does not exist : Q", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetupData setup;
        try {
            // Each case gets a fresh SetupData. A parse that returns normally fails the case, and
            // an exception of any other type escapes and fails the test.
            parseDescription(setup, c.xml);
            ADD_FAILURE() << "no exception";
        } catch (const boost::bad_lexical_cast& e) {
            EXPECT_TRUE(c.badCast) << e.what();
            EXPECT_EQ(beforeTheFile(e.what()), c.message);
        } catch (const std::logic_error& e) {
            EXPECT_FALSE(c.badCast) << e.what();
            EXPECT_EQ(beforeTheFile(e.what()), c.message);
        }
    }
}

TEST(SetupDataParseXml, FileThatDoesNotLoadSaysWhichAndWhy)
{
    // The folder writeDescription writes into, taken from an empty file's path: "absent.xml" there
    // does not exist, and the folder itself is a directory.
    const std::string folder = std::filesystem::path(test::writeDescription("")).parent_path().string();
    struct Case {
        std::string path;
        std::string what; // after the quoted path; a trailing ':' leaves TinyXML's detail unchecked
    };
    // /dev/null exists but is not a regular file, and whitespace-only text counts as empty. Text
    // with no markup at all gets "holds no XML element", while text before the first element gets
    // "begins with text". The 11-byte case uses the length constructor because it holds NUL bytes,
    // which would end a C string early.
    const Case cases[] = {
        {folder + "/absent.xml", "is missing"},
        {folder, "is not a file"},
        {"/dev/null", "is not a file"},
        {test::writeDescription(""), "is empty"},
        {test::writeDescription(" \n\t\r\n"), "is empty"},
        {test::writeDescription("<SetupData><VelocityGroup><Name>G</Name><Velocity><sta"), "is cut short:"},
        {test::writeDescription("<SetupData><VelocityGroup><Name>G</Name>"), "is cut short:"},
        // Cut inside a character: TinyXML takes the bytes its lead byte announces, and reads no
        // further than the text (valgrind showed it reading past its buffer).
        {test::writeDescription("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SetupData><VelocityGroup><Name>Six\xC3"), "is cut short:"},
        {test::writeDescription("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SetupData><VelocityGroup><Name>Six\xF4"), "is cut short:"},
        {test::writeDescription("<SetupData><Kit></Kat></SetupData>"), "is not well-formed XML:"},
        // Bytes of another kind, plain text: TinyXML sees no markup and says "Error document empty.".
        {test::writeDescription("RIFF\x04\x01 not a description"), "is not well-formed XML: it holds no XML element"},
        {test::writeDescription(std::string("\x7f" "ELF\x02\x01\x01\0\0<\x01", 11)), "is not well-formed XML: it holds no XML element"},
        {test::writeDescription("Kit 1: Kick, Snare, Tom\n"), "is not well-formed XML: it holds no XML element"},
        {test::writeDescription("\xEF\xBB\xBF\n"), "is not well-formed XML: it holds no XML element"},
        {test::writeDescription("Kits follow.\n<SetupData></SetupData>\n"), "is not well-formed XML: it begins with text, not with markup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SetupData setup;
        SetupDataParseXml reader(c.path, &setup);
        const std::string error = test::errorOf([&] { reader.parse(); });
        const std::string expected = "parse: LoadFile : \"" + c.path + "\" " + c.what;
        // For TinyXML's own errors only the start is fixed: rfind(expected, 0) == 0 tests that the
        // error begins with it, and "(line " must appear somewhere after.
        if (c.what.back() == ':') {
            EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
            EXPECT_NE(error.find("(line "), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, expected);
        }
    }
}

// A description without a SetupData element, one in UTF-16, a number beyond 32 bits: each
// message names the file and what is wrong with it.
TEST(SetupDataParseXml, EveryRefusalNamesTheFileAndTheFault)
{
    // Widens text to UTF-16 by pairing each byte with a NUL, the NUL first for big-endian and
    // second for little-endian. This is right only for 7-bit text, which twoKits is.
    auto utf16 = [](const std::string& text, bool bigEndian) {
        std::string wide;
        for (char c : text)
            wide += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        return wide;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string message; // PATH stands for the file's path
    };
    // UTF-16 is refused whether or not the text starts with a mark.
    const std::string utf16Refusal = "parse: LoadFile : \"PATH\" is not well-formed XML: it is UTF-16 text, and only UTF-8 is read";
    // 99999999999 is past 2147483647, so the conversion fails. The message adds the element, its
    // text, the accepted range and the position.
    const Case cases[] = {
        {"10 bytes, no SetupData", "<?xml ?>\n\n", "SetupDataParseXml::parse: SetupData : \"PATH\" holds no SetupData element"},
        {"UTF-16, little-endian with its mark", "\xFF\xFE" + utf16(twoKits, false), utf16Refusal},
        {"UTF-16, big-endian without a mark", utf16(twoKits, true), utf16Refusal},
        {"a velocity beyond 32 bits",
         "<SetupData>\n <VelocityGroup><Name>G</Name><Velocity><start>99999999999</start><end>1</end></Velocity></VelocityGroup>\n</SetupData>",
         std::string(badCast) + " : \"PATH\" <start> \"99999999999\" is not a whole number from -2147483648 to 2147483647 (line 2, column 41)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetupData setup;
        const std::string path = test::writeDescription(c.text);
        SetupDataParseXml reader(path, &setup);
        std::string expected = c.message;
        // PATH is replaced by the real path, which is only known once the file is written.
        expected.replace(expected.find("PATH"), 4, path);
        EXPECT_EQ(test::errorOf([&] { reader.parse(); }), expected);
    }
}

// The XML layer recurses once per element level; a deep file must fail, not exhaust the stack.
TEST(SetupDataParseXml, NestingBeyondTheLimitIsRefused)
{
    struct Case {
        std::size_t wrappers;   // elements nested inside a Velocity, itself at depth 3
        bool refused;
    };
    // 10,000 levels take more than a 1 MiB stack to read.
    const Case cases[] = {{maxDescriptionDepth - 3, false}, {maxDescriptionDepth - 2, true}, {10000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrappers);
        std::string open;
        std::string close;
        for (std::size_t i = 0; i < c.wrappers; ++i) {
            open += "<x>";
            close += "</x>";
        }
        SetupData setup;
        const std::string path = test::writeDescription(
            "<SetupData><VelocityGroup><Name>G</Name><Velocity><start>0</start><end>1</end>" + open + close +
            "</Velocity></VelocityGroup></SetupData>");
        SetupDataParseXml reader(path, &setup);
        std::string error;
        // On a stack of a host thread's size, recursion that overran it would crash the test
        // instead of passing.
        testfiles::onStackOf(testfiles::hostThreadStack, [&] { error = test::errorOf([&] { reader.parse(); }); });
        EXPECT_EQ(error,
                  c.refused ? "parse: LoadFile : \"" + path + "\" nests deeper than " + std::to_string(maxDescriptionDepth) + " levels" : "");
        // A refused file adds no velocity group, so the depth is checked before any entry is read.
        // An accepted file reads G, and the wrappers inside Velocity add nothing.
        EXPECT_EQ(setup.kitData->velocityGroups.size(), c.refused ? 0u : 1u);
    }
}

// Deep nesting behind every construct that once hid it from a scan of the markup (a processing
// instruction that TinyXML ends at its first '>', a UTF-8 lead byte that takes the '<' of an end
// tag into a character, character references that TinyXML reads up to the next ';', a
// declaration whose quotes it reads otherwise): at 200,000 levels each crashed a host loading the
// plug-in. Read on a host's small worker thread, 10,000 levels are refused as too deep wherever
// TinyXML nests them, and 200,000 for their size before TinyXML sees them.
TEST(SetupDataParseXml, NestingBehindAnyConstructIsRefused)
{
    // The expected messages below assume that 10000 is within maxDescriptionTags but too deep, and
    // that 200000 is past it.
    for (const int levels : {10000, 200000}) {
        for (const auto& trick : testfiles::nestingTricks("a", levels)) {
            SCOPED_TRACE(trick.name + " at " + std::to_string(levels) + " levels");
            SetupData setup;
            // Each trick supplies a prolog before SetupData and a body inside it that nests the
            // given number of levels behind its construct.
            const std::string path = test::writeDescription(trick.prolog + "<SetupData>" + trick.body + "</SetupData>");
            SetupDataParseXml reader(path, &setup);
            std::string error;
            testfiles::onStackOf(testfiles::hostThreadStack, [&] { error = test::errorOf([&] { reader.parse(); }); });
            const bool quoted = trick.name.find("single-quoted") != std::string::npos; // TinyXML takes it all for a value
            // The expected start is chosen by size first, then by the single-quoted case, then by
            // depth; e.g. 200000 levels always expect "is too large to read: it holds", whatever
            // the trick.
            const std::string expected =
                "parse: LoadFile : \"" + path + "\" " +
                (levels > int(maxDescriptionTags) ? "is too large to read: it holds "
                 : quoted                         ? "is not well-formed XML: "
                                                  : "nests deeper than " + std::to_string(maxDescriptionDepth) + " levels");
            // Only the start is compared; what follows depends on the trick.
            EXPECT_EQ(error.substr(0, expected.size()), expected);
        }
    }
}

TEST(SetupDataParseXml, IntegersAreSignAndDecimalDigitsOnly)
{
    struct Case {
        const char* text;
        bool valid;
        int value;
    };
    // Accepted: an optional sign, decimal digits, leading zeros, surrounding white space, and
    // character references, which the XML layer resolves before conversion. Both 32-bit limits
    // pass, and one past either is refused. Refused: empty text, a lone sign, two signs, inner
    // spaces, hex, decimals, exponents and group separators.
    const Case cases[] = {
        {" 3 ", true, 3},       // white space is dropped by the XML layer
        {"\n\t3\n", true, 3},
        {"+3", true, 3},
        {"-0", true, 0},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"&#51;", true, 3},
        {"3a", false, 0},
        {"0x3", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-3", false, 0},
        {"3 4", false, 0},
        {"3.0", false, 0},
        {"1e2", false, 0},
        {"1,000", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        SetupData setup;
        const std::string xml = described(std::string("<Instrument><Name>J</Name><Showname>J</Showname><Type>") + c.text +
                                          "</Type><Part>P</Part></Instrument>");
        const std::string error = test::errorOf([&] { parseDescription(setup, xml); });
        if (c.valid) {
            EXPECT_EQ(error, "");
            ASSERT_EQ(setup.kitData->instruments.count("J"), 1u);
            EXPECT_EQ(setup.kitData->instruments.at("J")->type, c.value);
        } else {
            EXPECT_EQ(beforeTheFile(error), badCast);
            EXPECT_EQ(setup.kitData->instruments.count("J"), 0u);
        }
    }
}

TEST(SetupDataParseXml, ListTakesEverySiblingAfterItsFirstItem)
{
    // Extra follows the Instruments, so it is read as a third list item: binding Z fails after A
    // and B are bound.
    const char* const kit = "<Kit><Name>K</Name><Instrument>A</Instrument><Instrument>B</Instrument><Extra>Z</Extra></Kit>";
    const std::string instruments = "<Instrument><Name>A</Name><Showname>A</Showname><Type>1</Type><Part>P</Part></Instrument>"
                                    "<Instrument><Name>B</Name><Showname>B</Showname><Type>2</Type><Part>P</Part></Instrument>";
    {
        SetupData setup;
        EXPECT_EQ(test::errorOf([&] { parseDescription(setup, described(instruments + kit)); }),
                  "KitData::bindInstrument: The instrument name does not exist : Z");
        const auto& bound = setup.kitData->kits.at("K")->instruments;
        ASSERT_EQ(bound.size(), 2u);
        EXPECT_EQ(bound[0]->name, "A");
        EXPECT_EQ(bound[1]->name, "B");
    }
    {
        SetupData setup;
        // With an instrument Z declared, the same Kit reads three instruments; the tag name Extra
        // plays no part.
        const std::string z = "<Instrument><Name>Z</Name><Showname>Z</Showname><Type>3</Type><Part>P</Part></Instrument>";
        parseDescription(setup, described(instruments + z + kit));
        const auto& bound = setup.kitData->kits.at("K")->instruments;
        ASSERT_EQ(bound.size(), 3u);
        EXPECT_EQ(bound[2]->name, "Z");
    }
    {
        SetupData setup;   // the list before Showname takes Showname's text as a layer
        EXPECT_EQ(test::errorOf([&] {
                      parseDescription(setup, described("<Part><Name>Q</Name><Layer>L</Layer><Showname>Shown</Showname>"
                                                        "<VelocityGroup>G</VelocityGroup></Part>"));
                  }),
                  "KitData::bindLayer: The layer name does not exist : Shown");
        // The Part is registered with its Showname before its layers are bound, so the failed
        // binding still leaves a part Q shown as "Shown".
        EXPECT_EQ(setup.kitData->parts.at("Q")->showName, "Shown");
    }
}

TEST(SetupDataParseXml, EverythingMustBeDeclaredBeforeItIsNamed)
{
    const std::string group = "<VelocityGroup><Name>G</Name><Velocity><start>0</start><end>127</end></Velocity></VelocityGroup>";
    const std::string sample = "<Sample><Name>S</Name><Channel><Name>Dry</Name><Filename>s.wav</Filename></Channel></Sample>";
    const std::string layer = "<Layer><Name>L</Name><Sample>S</Sample></Layer>";
    const std::string part = "<Part><Name>P</Name><Showname>P</Showname><VelocityGroup>G</VelocityGroup><Layer>L</Layer></Part>";
    const std::string instrument = "<Instrument><Name>I</Name><Showname>I</Showname><Type>1</Type><Part>P</Part></Instrument>";
    const std::string kit = "<Kit><Name>K</Name><Instrument>I</Instrument></Kit>";
    const std::string map = "<Map><Name>K</Name><Key><Number>36</Number><Part><Name>P</Name><VelStart>0</VelStart>"
                            "<VelEnd>127</VelEnd></Part></Key></Map>";
    struct Case {
        std::string entries;
        const char* message;
    };
    // Each case moves one entry before something it names, and the error is the first undeclared
    // name met. The first case, in declaration order, parses without error, and a kit and a map
    // both named K do not clash.
    const Case cases[] = {
        {group + sample + layer + part + instrument + kit + map, ""},
        {map + group + sample + layer + part + instrument + kit, "MapData::addKeyPart: The part name does not exist : P"},
        {group + sample + layer + part + kit + instrument + map, "KitData::bindInstrument: The instrument name does not exist : I"},
        {group + sample + layer + instrument + part + kit + map, "KitData::bindPart: The part name does not exist : P"},
        {group + sample + part + layer + instrument + kit + map, "KitData::bindLayer: The layer name does not exist : L"},
        {part + group + sample + layer + instrument + kit + map, "KitData::addPart: The velocity group name does not exist : G"},
        {group + layer + sample + part + instrument + kit + map, "KitData::bindSample: The sample name does not exist : S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SetupData setup;
        EXPECT_EQ(test::errorOf([&] { parseDescription(setup, "<SetupData>" + c.entries + "</SetupData>"); }), c.message);
    }
}

TEST(SetupDataParseXml, KeyGroupPutsEachPartOnTheNumbersBeforeIt)
{
    SetupData setup;
    // A Part applies to every Number before it in its Key, not only the nearest: the first Part
    // goes to 36 and 38, the second to 36, 38 and 40. A Part before any Number is neither bound
    // nor converted, so "Absent", "x" and "y" raise nothing. The other Map child, Anything, is
    // read like a Key and fills 199, and the comment is skipped.
    parseDescription(setup, described(R"(
  <Map><Name>M</Name>
    <Key><Number>36</Number><Number>38</Number>
         <Part><Name>P</Name><VelStart>1</VelStart><VelEnd>100</VelEnd></Part>
         <Number>40</Number>
         <Part><Name>P</Name><VelStart>2</VelStart><VelEnd>90</VelEnd></Part></Key>
    <Key><Part><Name>Absent</Name><VelStart>x</VelStart><VelEnd>y</VelEnd></Part><Number>42</Number></Key>
    <!-- a comment is skipped -->
    <Anything><Number>199</Number></Anything>
  </Map>)"));
    const Map& map = *setup.mapData->maps.at("M");
    ASSERT_TRUE(map.keys[36] && map.keys[38] && map.keys[40] && map.keys[42] && map.keys[199]);
    EXPECT_EQ(map.keys[36]->mapParts.size(), 2u);
    EXPECT_EQ(map.keys[38]->mapParts.size(), 2u);
    ASSERT_EQ(map.keys[40]->mapParts.size(), 1u);
    EXPECT_EQ(map.keys[40]->mapParts[0]->velStart, 2);
    EXPECT_EQ(map.keys[36]->mapParts[0]->velEnd, 100);
    EXPECT_EQ(map.keys[36]->mapParts[0]->part, setup.kitData->parts.at("P"));
    EXPECT_TRUE(map.keys[42]->mapParts.empty()) << "a Part before any Number adds nothing and converts nothing";
    // 37 lies between the listed numbers but is not one of them, so it stays empty.
    EXPECT_FALSE(map.keys[37]);
}

TEST(SetupDataParseXml, ContainersStartAtSetupData)
{
    const char* const group = "<VelocityGroup><Name>G</Name><Velocity><start>0</start><end>1</end></Velocity></VelocityGroup>";
    struct Case {
        const char* what;
        std::string xml;
        const char* message;
        std::size_t groups;
    };
    // Elements before SetupData are not read. SetupData and every later sibling are read as
    // containers, so an unknown entry after SetupData is an error, and a VelocityGroup inside a
    // later More is read.
    const Case cases[] = {
        {"empty SetupData", "<SetupData/>", "", 0},
        {"element before SetupData is ignored", "<Before><Unknown/></Before><SetupData/>", "", 0},
        {"element after SetupData is a container", "<SetupData/><After><Unknown/></After>", "parse: Unknown Enterence", 0},
        {"entries in a later container", std::string("<SetupData/><More>") + group + "</More>", "", 1},
        {"entries before SetupData are not read", std::string("<More>") + group + "</More><SetupData/>", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetupData setup;
        EXPECT_EQ(test::errorOf([&] { parseDescription(setup, c.xml); }), c.message);
        EXPECT_EQ(setup.kitData->velocityGroups.size(), c.groups);
        // No case declares a kit or a map, so both stay empty whatever is read.
        EXPECT_TRUE(setup.kitData->kits.empty() && setup.mapData->maps.empty());
    }
}

TEST(SetupDataParseXml, MapNamedActiveClashesWithTheLoadersOwn)
{
    SetupData setup;
    // Once a description declares a map named "active", a later addMap of that name throws. This
    // is the name whose slots expectConsistent reads as the loaded state.
    parseDescription(setup, described("<Map><Name>active</Name></Map>"));
    EXPECT_EQ(test::errorOf([&] { setup.mapData->addMap("active"); }), "MapData::addMap: The map name already exists : active");
}

TEST(SetupDataParseXml, ModelKeepsWhatCameBeforeAnError)
{
    SetupData setup;
    EXPECT_NE(test::errorOf([&] { parseDescription(setup, described("<Kit><Name>K</Name><Instrument>I</Instrument></Kit><Bad/>")); }), "");
    EXPECT_EQ(setup.kitData->kits.count("K"), 1u);
    EXPECT_EQ(setup.kitData->instruments.count("I"), 1u);
}

// When the machine cannot give TinyXML its thread (here: no address space left for its stack),
// the file is not read and the reason is the machine's, not the file's.
TEST(SetupDataParseXml, NoThreadToReadOnIsTheMachinesWant)
{
    // 30,000 tags could nest 30,000 levels: a stack of 16 MiB, where 4 MiB are left.
    const std::string path = test::writeDescription("<SetupData>" + testfiles::repeated("<x/>", 30000) + "</SetupData>");
    // EXPECT_EXIT runs the block in a child process, so cutting the address space there leaves the
    // test process intact, and the path computed beforehand names the same file. The message is
    // printed between brackets for HasSubstr to match, and exit code 0 shows that the parse
    // returned instead of crashing.
    EXPECT_EXIT(
        {
            SetupData setup;
            SetupDataParseXml reader(path, &setup);
            testfiles::leaveAddressSpace(std::size_t(4) << 20);
            std::fprintf(stderr, "[%s]\n", test::errorOf([&] { reader.parse(); }).c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        testing::HasSubstr("[parse: LoadFile : \"" + path +
                           "\" was not read: no thread could be started to read it, for want of memory or threads on this machine]"));
}

} // namespace
} // namespace bn
