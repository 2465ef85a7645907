// build/bin/auhost on the built bundle: the Audio Unit the bundle registers opens, answers and
// closes, and its ClassInfo is a preset file that Python's plistlib and struct read and write.

#include "MainPath.h"
#include "NestedPlist.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The built plug-in needs its data folder.
bool haveContent()
{
    return fs::exists(getMainPath() + "/data/SetupData.xml");
}

std::string auhost(const testfiles::TempFolder& temp, const std::string& arguments, int& status)
{
    // A home of the test's own: the unit converts presets under $HOME/Library/Audio.
    return testfiles::runCommand("HOME=" + testfiles::shellQuoted(temp.path()) + " " + AUHOST + " --bundle " + testfiles::shellQuoted(RDX_VST_BUNDLE)
                                     + " " + arguments + " 2>&1",
                                 status);
}

// A bundle around the test wrapper (the wrapper and the fixture plug-in in one shared object),
// with one parameter and the factory presets `factoryList` names (none by default); needs no
// data folder.
std::string makeFixtureBundle(const testfiles::TempFolder& temp, const std::string& name = "Fixture.vst", const std::string& factoryList = "")
{
    const std::string bundle = temp.file(name);
    fs::create_directories(bundle + "/Contents/x86_64-linux");
    fs::create_directories(bundle + "/Contents/Resources");
    fs::copy_file(AU_TEST_WRAPPER_MODULE, bundle + "/Contents/x86_64-linux/Fixture.so");
    testfiles::writeText(bundle + "/Contents/Resources/AWParameters.txt",
                         "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n0\tLevel\t0\t100\t=\tdB\t50\n");
    testfiles::writeText(bundle + "/Contents/Resources/AWFactoryPresets.txt", factoryList);
    const std::string python =
        "import plistlib,sys\n"
        "open(sys.argv[1],'wb').write(plistlib.dumps({'AWConfig': {'AutoConvertPresets': False, 'PresetIsFXB': False, "
        "'UpdateNameOnLoad': True, 'CanDoMonoIO': False}, 'AudioComponents': [{'type': 'aumu', 'subtype': 'fixt', "
        "'manufacturer': 'Test', 'name': 'Test: Fixture', 'version': 0x00010204, 'factoryFunction': 'AUWrapEntry'}]}))\n";
    int status = 0;
    const std::string output = testfiles::runCommand(std::string(PYTHON3) + " -c " + testfiles::shellQuoted(python) + " " +
                                                         testfiles::shellQuoted(bundle + "/Contents/Info.plist") + " 2>&1",
                                                     status);
    EXPECT_EQ(status, 0) << output;
    return bundle;
}

} // namespace

// A call that fails prints its status with the reason in words, the run goes on to close the
// unit, and the exit status says that something failed.
TEST(AUWrapEntryAuhost, EveryFailedCallGivesItsReasonAndAFailingExit)
{
    testfiles::TempFolder temp;
    const std::string bundle = makeFixtureBundle(temp);
    const std::string notAPreset = temp.file("junk.aupreset");
    testfiles::writeText(notAPreset, "not a property list\n");
    struct Case {
        std::string arguments;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"--print-param 0", 0, "parameter 0 \"Level\": "},
        {"--print-param 0 999", 1, "parameter 999: status -10878 (invalid parameter)\n"},
        {"--factory-preset 7", 1, "factory preset 7: -10851 (invalid property value)\n"},
        {"--set-class-info " + testfiles::shellQuoted(notAPreset), 1, "set class info -50 (parameter error)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int status = 0;
        const std::string output = testfiles::runCommand("HOME=" + testfiles::shellQuoted(temp.path()) + " " + AUHOST + " --bundle " +
                                                             testfiles::shellQuoted(bundle) + " " + c.arguments + " 2>&1",
                                                         status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
        EXPECT_EQ(output.rfind("close 0\n"), output.size() - 8) << output;
    }
}

// A binary list is refused at once, named, wherever a host meets it: as a bundle's
// "Default.aupreset" while the unit opens, and as a preset file the host sets as ClassInfo. Each
// of these forms once took the host down (all its memory, then a crash, or an abort).
TEST(AUWrapEntryAuhost, BinaryPresetsAreRefusedAtOnceWithTheirNames)
{
    testfiles::TempFolder temp;
    const std::string bundle = makeFixtureBundle(temp, "Binary Default.vst", "Default.aupreset\n");
    const std::string defaultPreset = bundle + "/Contents/Resources/Default.aupreset";
    const std::string binaryWords = "it is a binary property list, and only XML property lists are read";
    for (const testfiles::BinaryForm& form : testfiles::hostileBinaryForms()) {
        SCOPED_TRACE(form.name);
        const std::vector<unsigned char> bytes(form.bytes.begin(), form.bytes.end());
        const std::string preset = temp.file(form.fileName + ".aupreset");
        testfiles::writeBytes(preset, bytes);
        testfiles::writeBytes(defaultPreset, bytes);
        int status = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::string output = testfiles::runCommand("HOME=" + testfiles::shellQuoted(temp.path()) + " " + AUHOST + " --bundle " +
                                                             testfiles::shellQuoted(bundle) + " --open-close --set-class-info " +
                                                             testfiles::shellQuoted(preset) + " 2>&1",
                                                         status);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << output;
        EXPECT_NE(output.find("open 0\n"), std::string::npos) << output;
        EXPECT_NE(output.find("AUWrap: factory preset \"" + defaultPreset + "\": Could not create property list from XML data (" + binaryWords +
                              "); the presets listed from it on are left out\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("factory preset 0"), std::string::npos) << output;
        EXPECT_NE(output.find("auhost: \"" + preset + "\" cannot be read as a property list: " + binaryWords + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("set class info -50 (parameter error)\n"), std::string::npos) << output;
        EXPECT_EQ(output.rfind("close 0\n"), output.size() - 8) << output;
        // A host that starts, opens, refuses both and closes: well within this, where reading the
        // lists took 10 s and more.
        EXPECT_LT(seconds, 10.0);
    }
}

TEST(AUWrapEntryAuhost, OpensReportsAndClosesTheBuiltBundle)
{
    if (!haveContent()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder: run scripts/setup to install it";
    }
    testfiles::TempFolder temp;
    const std::string state = temp.file("au-state.aupreset");
    int status = 0;
    const std::string output = auhost(temp, "--open-close --class-info " + testfiles::shellQuoted(state), status);
    ASSERT_EQ(status, 0) << output;
    std::string expected = "open 0\n";
    for (const char* line : {"can do -1: 1", "can do 11: 0", "can do 17: 1", "can do 18: 1", "can do 257: 1", "can do 258: 0", "version 0x00010204",
                             "input buses 0", "output buses 8", "output bus 0 \"RDX Out 1-2\": 2 channels",
                             "output bus 7 \"RDX Out 15-16\": 2 channels", "parameter ids 77", "factory preset 0 \"Default\"", "class info 0"})
        EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(output.rfind("close 0\n"), output.size() - 8) << output;
    EXPECT_EQ(output.find("open 0\n"), 0u) << output;
    EXPECT_TRUE(fs::exists(temp.path() + "/Library") == false) << "no audio support folder is made";

    // plistlib and struct read the preset and set "Bpm" (parameter 6, 20..320) to 150.
    const std::string bpm = temp.file("bpm.aupreset");
    const std::string python =
        "import plistlib,struct,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "b=d['vstdata']\n"
        "magic,size,fmt,version,fxid,fxversion,count,name=struct.unpack_from('>4si4si4sii28s',b)\n"
        "values=list(struct.unpack_from('>%df'%count,b,56))\n"
        "print(d['version'],hex(d['type']),hex(d['subtype']),hex(d['manufacturer']),d['name'],d['ProgramNumber'],len(b),"
        "magic.decode(),fmt.decode(),count,all(0<=v<=1 for v in values))\n"
        "values[6]=(150-20)/300\n"
        "d['vstdata']=b[:56]+struct.pack('>%df'%count,*values)\n"
        "open(sys.argv[2],'wb').write(plistlib.dumps(d))\n";
    const std::string fields = testfiles::runCommand(std::string(PYTHON3) + " -c " + testfiles::shellQuoted(python) + " "
                                                         + testfiles::shellQuoted(state) + " " + testfiles::shellQuoted(bpm) + " 2>&1",
                                                     status);
    ASSERT_EQ(status, 0) << fields;
    EXPECT_EQ(fields, "1 0x61756d75 0x31667730 0x424e5244 Preset 0 0 364 CcnK FxCk 77 True\n");

    const std::string loaded = auhost(temp, "--set-class-info " + testfiles::shellQuoted(bpm) + " --print-param 6", status);
    ASSERT_EQ(status, 0) << loaded;
    EXPECT_NE(loaded.find("set class info 0\nparameter 6 \"Bpm\": 150\n"), std::string::npos) << loaded;
}

// A shipped factory preset as other writers may write it again: a single-quoted declaration (as
// Python's ElementTree writes it) and a key holding 2,000 values, a UTF-8 byte order mark, CR LF
// line ends, another indentation, no DOCTYPE. Each loads as the preset does.
TEST(AUWrapEntryAuhost, APresetWrittenByAnotherToolLoads)
{
    if (!haveContent()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder: run scripts/setup to install it";
    }
    testfiles::TempFolder temp;
    const std::string preset = std::string(RDX_VST_BUNDLE) + "/Contents/Resources/Default.aupreset";
    struct Rewrite {
        const char* name;
        const char* python;  // from the bytes x that plistlib writes, the bytes written
    };
    const Rewrite rewrites[] = {
        {"single quotes and a long array",
         "d['notes']=list(range(2000))\n"
         "x=plistlib.dumps(d).replace(b'<?xml version=\"1.0\" encoding=\"UTF-8\"?>',b\"<?xml version='1.0' encoding='UTF-8'?>\")\n"
         "assert x.startswith(b\"<?xml version='1.0'\")\n"},
        {"a UTF-8 byte order mark", "x=b'\\xef\\xbb\\xbf'+x\n"},
        {"CR LF line ends", "x=x.replace(b'\\n',b'\\r\\n')\n"},
        {"two spaces to a level and no DOCTYPE", "x=re.sub(rb'<!DOCTYPE[^>]*>\\n',b'',x).replace(b'\\t',b'  ')\nassert b'DOCTYPE' not in x\n"},
        {"all of these", "x=b'\\xef\\xbb\\xbf'+x.replace(b'\"1.0\" encoding=\"UTF-8\"',b\"'1.0' encoding='UTF-8'\").replace(b'\\t',b'    ').replace(b'\\n',b'\\r\\n')\n"},
    };
    for (const Rewrite& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        const std::string rewritten = temp.file("rewritten.aupreset");
        const std::string python = std::string("import plistlib,re,sys\n"
                                               "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                               "x=plistlib.dumps(d)\n") +
                                   rewrite.python + "open(sys.argv[2],'wb').write(x)\n";
        int status = 0;
        const std::string written = testfiles::runCommand(std::string(PYTHON3) + " -c " + testfiles::shellQuoted(python) + " " +
                                                              testfiles::shellQuoted(preset) + " " + testfiles::shellQuoted(rewritten) + " 2>&1",
                                                          status);
        ASSERT_EQ(status, 0) << written;
        const std::string loaded = auhost(temp, "--set-class-info " + testfiles::shellQuoted(rewritten) + " --print-param 6", status);
        EXPECT_EQ(status, 0) << loaded;
        EXPECT_NE(loaded.find("set class info 0\n"), std::string::npos) << loaded;
    }
}

// Each factory preset the unit lists, chosen as a host's preset menu chooses it, shows the host
// the rhythm and the drum set its name promises.
TEST(AUWrapEntryAuhost, FactoryPresetsShowTheRhythmAndKitOfTheirNames)
{
    if (!haveContent()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder: run scripts/setup to install it";
    }
    testfiles::TempFolder temp;
    int status = 0;
    const std::string listing = auhost(temp, "--open-close", status);
    ASSERT_EQ(status, 0) << listing;
    const std::regex presetLine("factory preset ([0-9]+) \"(.*)\"\n");
    std::vector<std::pair<std::string, std::string>> presets;  // number, name
    for (std::sregex_iterator match(listing.begin(), listing.end(), presetLine), end; match != end; ++match)
        presets.emplace_back((*match)[1], (*match)[2]);
    ASSERT_EQ(presets.size(), 5u) << listing;
    EXPECT_EQ(presets[0].second, "Default");
    for (std::size_t i = 1; i < presets.size(); ++i) {
        const std::string& name = presets[i].second;
        SCOPED_TRACE(name);
        const std::size_t on = name.find(" on ");
        ASSERT_NE(on, std::string::npos);
        const std::string output = auhost(temp, "--factory-preset " + presets[i].first + " --print-param 0 1", status);
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find("factory preset " + presets[i].first + ": 0\n"), std::string::npos) << output;
        const std::regex rhythm("parameter 0 \"[^\"]*\": [0-9]+ \"" + name.substr(0, on) + "\"\n");
        const std::regex kit("parameter 1 \"[^\"]*\": [0-9]+ \"" + std::regex_replace(name.substr(on + 4), std::regex("[+]"), "\\+") + "\"\n");
        EXPECT_TRUE(std::regex_search(output, rhythm)) << output;
        EXPECT_TRUE(std::regex_search(output, kit)) << output;
    }
}
