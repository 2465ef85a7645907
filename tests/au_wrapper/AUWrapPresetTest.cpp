/*
 * Tests the preset codec with no component involved. A program block is wrapped in an AU preset
 * dictionary and read back both by Python's plistlib and by readClassInfo, which checks the
 * identity keys, the name and vstdata and picks a program from ProgramNumber. Each corruption of
 * one key must fail with a given failure kind and text. loadFactoryPresets is given list texts
 * over a folder of generated presets; it stops at the first file it cannot load, writes one line
 * on standard error and keeps the presets read before it.
 */
#include "AUPreset.h"
#include "AUWrapException.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "Failures.h"
#include "Fifo.h"
#include "NestedPlist.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace cf = platform::cf;
namespace fs = std::filesystem;
using aupreset::ComponentIdentity;

namespace {

// The subtype equals the uniqueId that plugin() sets below.
const ComponentIdentity kComponent{0x61756D75, 0x31667730, 0x424E5244};  // 'aumu', '1fw0', 'BNRD'

// Four parameters; programs sets how many programs ProgramNumber may select.
fxp::PluginInfo plugin(int32_t programs = 1)
{
    fxp::PluginInfo info;
    info.uniqueId = 0x31667730;
    info.version = 1;
    info.numPrograms = programs;
    info.numParams = 4;
    return info;
}

// The block that preset() wraps; the cut-short case also slices it.
std::vector<uint8_t> program()
{
    return fxp::writeProgram(plugin(), "Preset 0", {0.0f, 0.25f, 0.5f, 1.0f});
}

// The name is stored as the raw bytes shown, and the tests check how each reader handles them.
cf::Ref<cf::Dictionary> preset()
{
    const std::vector<uint8_t> block = program();
    return cf::Ref<cf::Dictionary>(aupreset::createAUPresetWithVSTData(kComponent, block.data(), block.size(), "Saidi \x8e"));  // Mac Roman é
}

// Takes over a newly created value so callers can create it and set it in one expression.
template <class T>
void put(cf::Dictionary& dictionary, const char* key, T* value)
{
    cf::Ref<T> held(value);
    dictionary.set(key, held.get());
}

} // namespace

TEST(AUWrapPreset, DictionaryThatPlistlibReads)
{
    cf::Ref<cf::Dictionary> dictionary = preset();
    cf::Ref<cf::Data> xml(cf::createXmlFromPropertyList(dictionary.get()));
    ASSERT_TRUE(xml);
    testfiles::TempFolder temp;
    testfiles::writeBytes(temp.file("Saidi.aupreset"), xml->vector());
    int status = 0;
    // Python reads the XML back, unpacks the block's header, and prints the values and the sorted
    // keys it found.
    const std::string output = testfiles::runCommand(
        std::string(PYTHON3) + " -c " +
            testfiles::shellQuoted("import plistlib,struct,sys; d=plistlib.load(open(sys.argv[1],'rb'));"
                                   "h=struct.unpack_from('>4si4si4sii28s', d['vstdata']);"
                                   "print(d['version'], hex(d['type']), hex(d['subtype']), hex(d['manufacturer']), d['name'], len(d['vstdata']), h[0].decode(), h[2].decode(), h[6], sorted(d))") +
            " " + temp.file("Saidi.aupreset") + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    // 72 is the block length: the 56 header bytes the format covers plus four 4-byte floats; the
    // seventh header field, 4, is the parameter count.
    EXPECT_EQ(output, "1 0x61756d75 0x31667730 0x424e5244 Saidi \xc3\xa9 72 CcnK FxCk 4 ['manufacturer', 'name', 'subtype', 'type', 'version', 'vstdata']\n");

    // readClassInfo returns the name bytes as stored, program 0 and the single program's values.
    const aupreset::ClassInfo info = aupreset::readClassInfo(dictionary.get(), kComponent, plugin());
    EXPECT_EQ(info.name, "Saidi \x8e");
    EXPECT_EQ(info.program, 0);
    ASSERT_EQ(info.plan.programs.size(), 1u);
    EXPECT_EQ(info.plan.programs[0].values, (std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f}));
}

TEST(AUWrapPreset, ClassInfoIsCheckedWhole)
{
    using autest::FailureKind;
    constexpr FailureKind Wrap = FailureKind::Wrap;
    constexpr FailureKind Format = FailureKind::Format;
    constexpr FailureKind EndOfFile = FailureKind::EndOfFile;
    struct CheckCase {
        const char* name;
        std::function<void(cf::Dictionary&)> change;
        FailureKind kind;
        const char* text;
    };
    // Each case changes one key of an otherwise valid preset; a wrong value or type is a Format
    // failure, a missing key a Wrap failure and a short block an EndOfFile failure.
    const CheckCase cases[] = {
        {"another subtype", [](cf::Dictionary& d) { put(d, "subtype", cf::Number::createInt32(0x31667731)); }, Format,
         "Data in dictionary is not of expected value"},
        {"version 2", [](cf::Dictionary& d) { put(d, "version", cf::Number::createInt32(2)); }, Format, "Data in dictionary is not of expected value"},
        {"a type of 1.5", [](cf::Dictionary& d) { put(d, "type", cf::Number::createFloat64(1.5)); }, Format, "Data in dictionary is not of expected value"},
        {"no manufacturer", [](cf::Dictionary& d) { d.remove(cf::Ref<cf::String>(cf::String::create("manufacturer", cf::Encoding::Utf8)).get()); },
         Wrap, "Missing key in dictionary"},
        {"a string for the type", [](cf::Dictionary& d) { put(d, "type", cf::String::create("aumu", cf::Encoding::Utf8)); }, Format,
         "Value in dictionary is not of expected type"},
        {"a string for ProgramNumber", [](cf::Dictionary& d) { put(d, "ProgramNumber", cf::String::create("0", cf::Encoding::Utf8)); }, Format,
         "Value in dictionary is not of expected type"},
        {"no name", [](cf::Dictionary& d) { d.remove(cf::Ref<cf::String>(cf::String::create("name", cf::Encoding::Utf8)).get()); }, Wrap,
         "Missing key in dictionary"},
        {"vstdata as a string", [](cf::Dictionary& d) { put(d, "vstdata", cf::String::create("CcnK", cf::Encoding::Utf8)); }, Format,
         "Value in dictionary is not of expected type"},
        {"vstdata cut short",
         [](cf::Dictionary& d) {
             const std::vector<uint8_t> block = program();
             put(d, "vstdata", cf::Data::create(block.data(), 20));
         },
         EndOfFile, "End of file error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cf::Ref<cf::Dictionary> dictionary = preset();
        c.change(*dictionary);
        // failureOf runs the call and reports the kind and text of what it threw.
        const autest::Failure failure = autest::failureOf([&] { aupreset::readClassInfo(dictionary.get(), kComponent, plugin()); });
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.text, c.text);
    }
    // An array as the root fails with FormatException and its own text.
    cf::Ref<cf::Array> notADictionary(cf::Array::create());
    try {
        aupreset::readClassInfo(notADictionary.get(), kComponent, plugin());
        ADD_FAILURE() << "accepted";
    } catch (const FormatException& failure) {
        EXPECT_STREQ(failure.what(), "Invalid AUPreset format");
    }
}

TEST(AUWrapPreset, ProgramNumberSelectsAProgramOfThePlugIn)
{
    struct ProgramCase {
        int32_t programs;
        int64_t number;  // -99: no key
        int32_t selected;
    };
    // With one program, 5 falls back to 0; with three, 2 is kept while 3 (equal to the count), -1
    // and a missing key fall back to 0.
    const ProgramCase cases[] = {{1, 5, 0}, {3, 2, 2}, {3, 3, 0}, {3, -1, 0}, {3, -99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        cf::Ref<cf::Dictionary> dictionary = preset();
        if (c.number != -99)
            put(*dictionary, "ProgramNumber", cf::Number::createInt64(c.number));
        EXPECT_EQ(aupreset::readClassInfo(dictionary.get(), kComponent, plugin(c.programs)).program, c.selected);
    }
}

TEST(AUWrapPreset, FactoryPresetsFromTheList)
{
    testfiles::TempFolder temp;
    const std::string resources = temp.path();
    // Presets as plistlib writes them; its binary form is refused.
    int status = 0;
    // Writes 130 XML presets P0 to P129 and binary twins B0 to B129, each with eight bytes equal
    // to its index, plus one preset with no name and one whose root is an array.
    const std::string output = testfiles::runCommand(
        std::string(PYTHON3) + " -c " +
            testfiles::shellQuoted("import plistlib,sys\n"
                                   "for i in range(130):\n"
                                   "    d={'name':'Factory %d' % i,'vstdata':bytes([i]*8),'version':1}\n"
                                   "    open(sys.argv[1]+'/P%d.aupreset' % i,'wb').write(plistlib.dumps(d))\n"
                                   "    open(sys.argv[1]+'/B%d.aupreset' % i,'wb').write(plistlib.dumps(d, fmt=plistlib.FMT_BINARY))\n"
                                   "open(sys.argv[1]+'/NoName.aupreset','wb').write(plistlib.dumps({'vstdata':b'x'}))\n"
                                   "open(sys.argv[1]+'/List.aupreset','wb').write(plistlib.dumps([1]))\n") +
            " " + testfiles::shellQuoted(resources) + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    std::string all;
    // Lists all 130 XML presets, but only 128 load and no error line is printed.
    for (int i = 0; i < 130; ++i)
        all += "P" + std::to_string(i) + ".aupreset\n";
    // A folder and a FIFO with preset names test the "is not a file" refusal.
    fs::create_directory(resources + "/Folder.aupreset");
    testfiles::makeFifo(resources + "/Fifo.aupreset");
    struct ListCase {
        std::string name;
        std::string text;
        std::size_t count;
        std::string endsAt;   // the file the line on standard error names, or empty for none
        std::string fault;    // what that line says of it
    };
    const std::string binaryFault = ": Could not create property list from XML data (it is a binary property list, and only XML "
                                    "property lists are read)";
    std::vector<ListCase> cases = {
        {"130 lines", all, 128, "", ""},
        {"a missing third file", "P0.aupreset\nP1.aupreset\nMissing.aupreset\nP3.aupreset\n", 2, "Missing.aupreset", " is missing"},
        {"a folder as the second", "P0.aupreset\nFolder.aupreset\nP1.aupreset\n", 1, "Folder.aupreset", " is not a file"},
        {"a FIFO as the second", "P0.aupreset\nFifo.aupreset\nP1.aupreset\n", 1, "Fifo.aupreset", " is not a file"},
        {"comments, blank lines, spaces and CR LF", "; factory presets\r\n\r\n   P0.aupreset\r\nP1.aupreset", 2, "", ""},
        {"no name in the third", "P0.aupreset\rP1.aupreset\rNoName.aupreset\rP3.aupreset", 2, "NoName.aupreset",
         ": Missing key in dictionary"},
        {"not a dictionary", "List.aupreset\nP0.aupreset\n", 0, "List.aupreset", ": Invalid AUPreset format"},
        {"a name that leaves the folder", "P0.aupreset\n../P1.aupreset\nP1.aupreset\n", 1, "../P1.aupreset",
         " is not a file of the resources folder"},
        {"an empty list", "", 0, "", ""},
        {"a binary list as the second", "P0.aupreset\nB1.aupreset\nP1.aupreset\n", 1, "B1.aupreset", binaryFault},
    };
    // Each binary form that once took the host down as a factory preset: all its memory, then a
    // crash, or an abort.
    for (const testfiles::BinaryForm& form : testfiles::hostileBinaryForms()) {
        testfiles::writeBytes(resources + "/" + form.fileName + ".aupreset", std::vector<unsigned char>(form.bytes.begin(), form.bytes.end()));
        cases.push_back({"binary, " + form.name, "P0.aupreset\n" + form.fileName + ".aupreset\nP1.aupreset\n", 1, form.fileName + ".aupreset", binaryFault});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<aupreset::FactoryPreset> presets;
        testing::internal::CaptureStderr();
        // Guards the FIFO case so that an open waiting for a writer cannot hang the test.
        testfiles::returnsWithoutWaitingOn(resources + "/Fifo.aupreset", [&] {
            presets = aupreset::loadFactoryPresets(resources, c.text.data(), c.text.size());
        });
        const std::string said = testing::internal::GetCapturedStderr();
        // One line on standard error names the first bad file and its reason; cases with no endsAt
        // must print nothing.
        EXPECT_EQ(said, !c.endsAt.empty() ? "AUWrap: factory preset \"" + resources + "/" + c.endsAt + "\"" + c.fault +
                                                "; the presets listed from it on are left out\n"
                                          : "");
        ASSERT_EQ(presets.size(), c.count);
        for (std::size_t i = 0; i < presets.size(); ++i) {
            EXPECT_EQ(presets[i].number, int32_t(i));
            // Numbers follow list position, and each preset keeps its eight-byte vstdata.
            EXPECT_EQ(presets[i].data->size(), 8u);
        }
        if (c.count > 1) {
            EXPECT_EQ(presets[1].name->utf8(), "Factory 1");
            EXPECT_EQ(presets[1].data->bytes()[0], 1);
        }
    }
}
