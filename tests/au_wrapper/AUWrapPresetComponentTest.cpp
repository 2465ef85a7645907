// The component's presets: ClassInfo, the current and present preset, the factory presets and
// the conversion of the user's VST program and bank files, on the fixture plug-in.

#include "AUWrapComponent.h"
#include "AUWrapException.h"
#include "Collections.h"
#include "Data.h"
#include "FixtureBundle.h"
#include "Log.h"
#include "Files.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using autest::FixtureBundle;
using namespace platform::component;
namespace cf = platform::cf;
namespace files = platform::files;
namespace fs = std::filesystem;

namespace {

// Type, subtype and manufacturer the fixture component is built with; ClassInfo is checked against
// them, so a dictionary with another subtype is refused (see ABadClassInfoChangesNothing).
const aupreset::ComponentIdentity kIdentity{0x61756D75, 0x66697874, 0x54657374};  // 'aumu', 'fixt', 'Test'
// Unique id, version, program count and parameter count, in the order the second file's plugin()
// fills them: three programs of four parameters, which is why tests loop over four parameters and
// expect three program names.
const fxp::PluginInfo kFixturePlugin{0x46697874, 7, 3, 4};                       // the fixture's defaults

// Collects the ids of property-change notifications in arrival order; tests clear ids before an
// action so the vector holds only what that action announced.
struct Heard {
    std::vector<uint32_t> ids;
    // userData is the Heard registered in PresetUnit, and only the property id is kept, so two
    // notifications for the same property appear twice.
    static void listener(void* userData, AudioUnitInstance, uint32_t id, uint32_t, uint32_t) { static_cast<Heard*>(userData)->ids.push_back(id); }
};

// A fixture component whose resources list the factory presets written by arrange.
struct PresetUnit {
    // Writes a header-only parameter list and an empty factory preset list, lets arrange overwrite
    // or add resources, and only then constructs the unit, because the unit reads its resources
    // (and, with autoConvertPresets, converts user presets) while it is being constructed.
    explicit PresetUnit(const AWConfig& config = AWConfig{}, const std::function<void(const std::string& resources)>& arrange = nullptr)
    {
        fixture = std::make_unique<FixtureBundle>();
        const std::string resources = fixture->folder() + "/Contents/Resources";
        fs::create_directories(resources);
        testfiles::writeText(resources + "/AWParameters.txt", "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n");
        testfiles::writeText(resources + "/AWFactoryPresets.txt", "");
        // arrange runs after the defaults are written, so a test that writes AWFactoryPresets.txt
        // here replaces the empty list.
        if (arrange)
            arrange(resources);
        unit = std::make_unique<AUWrapComponent>(this, fixture->bundle(), config, kIdentity, "Test: Fixture", 0);
        // Listening starts after construction, so notifications sent while constructing are never
        // recorded.
        for (uint32_t id : {kPropertyCurrentPreset, kPropertyPresentPreset})
            unit->addPropertyListener(id, &Heard::listener, &heard);
    }
    FixtureControl& control() { return *fixture->control(); }
    // rfind at position 0 matches only at the start of a line, so "set" counts the journal lines
    // that begin with those letters and not lines that merely contain them.
    long journalCount(const std::string& prefix)
    {
        return std::count_if(fixture->journal().begin(), fixture->journal().end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    // The property hands back a pointer, so size is a pointer's 8 bytes; the Ref adopts the
    // returned pointer as it is, with no retain, unlike readPlist below.
    cf::Ref<cf::Dictionary> classInfo()
    {
        const void* value = nullptr;
        uint32_t size = 8;
        unit->getProperty(kPropertyClassInfo, kScopeGlobal, 0, &value, size);
        return cf::Ref<cf::Dictionary>(const_cast<cf::Dictionary*>(cf::as<cf::Dictionary>(static_cast<const cf::Value*>(value))));
    }
    void setClassInfo(const cf::Value* value)
    {
        // The property value is the pointer itself, so the pointer's address and size are passed,
        // not the dictionary.
        unit->setProperty(kPropertyClassInfo, kScopeGlobal, 0, &value, sizeof value);
    }
    // (number, name) of CurrentPreset, or of PresentPreset whose name the caller releases.
    std::pair<int32_t, std::string> preset(uint32_t id = kPropertyCurrentPreset)
    {
        // Zeroed so a name the getter leaves untouched stays null and is reported as "(none)".
        Preset record{};
        uint32_t size = sizeof record;
        unit->getProperty(id, kScopeGlobal, 0, &record, size);
        // 16 bytes means the whole record came back; the FactoryPresets test shows that a 4-byte
        // buffer gets the number alone.
        EXPECT_EQ(size, 16u);
        const cf::String* name = cf::as<cf::String>(static_cast<const cf::Value*>(record.presetName));
        std::string text = name != nullptr ? name->utf8() : std::string("(none)");
        if (id == kPropertyPresentPreset && name != nullptr)
            name->release();
        return {record.presetNumber, text};
    }
    // Returns the status of a thrown MacOSException, or kNoErr, so tests compare rejection codes
    // directly.
    int32_t setPreset(int32_t number, const char* name)
    {
        // A null name puts a null string pointer in the record; the Ref keeps a given string alive
        // until the function returns, past the setProperty call.
        cf::Ref<cf::String> text(name != nullptr ? cf::String::create(name, cf::Encoding::Utf8) : nullptr);
        Preset record{number, text.get()};
        try {
            unit->setProperty(kPropertyCurrentPreset, kScopeGlobal, 0, &record, sizeof record);
        } catch (const MacOSException& failure) {
            return failure.status();
        }
        return kNoErr;
    }

    // Declared before unit, so it is destroyed after the unit; its folder holds the resources, and
    // its journal and control show what reached the plug-in.
    std::unique_ptr<FixtureBundle> fixture;
    std::unique_ptr<AUWrapComponent> unit;
    Heard heard;
};

// Returns -999 when the key is absent or not a number; no tested key expects that value, so a
// missing key fails its comparison.
int64_t numberOf(const cf::Dictionary& dictionary, const char* key)
{
    int64_t value = -999;
    const cf::Number* number = cf::as<cf::Number>(dictionary.get(key));
    if (number != nullptr)
        number->getInt64(&value);
    return value;
}

// An empty vector when the key is absent or holds no Data.
std::vector<uint8_t> dataOf(const cf::Dictionary& dictionary, const char* key)
{
    const cf::Data* data = cf::as<cf::Data>(dictionary.get(key));
    return data != nullptr ? std::vector<uint8_t>(data->bytes(), data->bytes() + data->size()) : std::vector<uint8_t>();
}

// Makes a program block for the fixture, wraps it in an AU preset dictionary named name, and
// writes that dictionary to path as an XML property list.
void writePreset(const std::string& path, const std::string& name, const std::vector<float>& values)
{
    const std::vector<uint8_t> block = fxp::writeProgram(kFixturePlugin, name, values);
    cf::Ref<cf::Dictionary> preset(aupreset::createAUPresetWithVSTData(kIdentity, block.data(), block.size(), name));
    cf::Ref<cf::Data> xml(cf::createXmlFromPropertyList(preset.get()));
    testfiles::writeBytes(path, std::vector<unsigned char>(xml->bytes(), xml->bytes() + xml->size()));
}

// Retains the dictionary because tree releases the parsed value on return; the result is null when
// the file does not parse to a dictionary.
cf::Ref<cf::Dictionary> readPlist(const std::string& path)
{
    const std::vector<unsigned char> bytes = testfiles::readBytes(path);
    cf::Ref<cf::Value> tree(cf::createPropertyListFromBytes(bytes.data(), bytes.size(), nullptr));
    cf::Dictionary* dictionary = const_cast<cf::Dictionary*>(cf::as<cf::Dictionary>(tree.get()));
    if (dictionary != nullptr)
        dictionary->retain();
    return cf::Ref<cf::Dictionary>(dictionary);
}

} // namespace

TEST(AUWrapPresetComponent, ClassInfoGoesOutAndComesBack)
{
    // Runs twice, because updateNameOnLoad decides whether loading a ClassInfo renames the
    // program, which the loop checks at its end.
    for (bool updateName : {false, true}) {
        SCOPED_TRACE(updateName);
        AWConfig config;
        config.updateNameOnLoad = updateName;
        PresetUnit fixture(config);
        AUWrapComponent& unit = *fixture.unit;
        // Number -1 means no factory preset is selected; the name is the plug-in's program 0.
        EXPECT_EQ(fixture.preset(), (std::pair<int32_t, std::string>(-1, "Program 0"))) << "the program's name after construction";
        // Distinct values 0, 0.25, 0.5 and 0.75 let the round trip show that each parameter lands
        // in its own slot.
        for (uint32_t i = 0; i < 4; ++i)
            unit.setParameter(i, kScopeGlobal, 0.25f * float(i));
        cf::Ref<cf::Dictionary> info = fixture.classInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(numberOf(*info, "version"), 1);
        EXPECT_EQ(numberOf(*info, "type"), 0x61756D75);
        EXPECT_EQ(numberOf(*info, "subtype"), 0x66697874);
        EXPECT_EQ(numberOf(*info, "manufacturer"), 0x54657374);
        EXPECT_EQ(numberOf(*info, "ProgramNumber"), 0);
        EXPECT_EQ(cf::as<cf::String>(info->get("name"))->utf8(), "Program 0");
        const std::vector<uint8_t> block = dataOf(*info, "vstdata");
        // vstdata must decode as a single program block holding the four values just set.
        const fxp::LoadPlan plan = fxp::readFxpOrFxb(block.data(), block.size(), kFixturePlugin);
        ASSERT_EQ(plan.kind, fxp::LoadPlan::Kind::Program);
        EXPECT_EQ(plan.programs[0].values, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));

        // Another preset name and other values; the dictionary brings the values back.
        cf::Ref<cf::String> lead(cf::String::create("Lead", cf::Encoding::Utf8));
        // The dictionary is changed in place, so only its name differs from what the unit wrote;
        // the parameters are then moved to 1.0 so that their restoring is visible.
        info->set("name", lead.get());
        for (uint32_t i = 0; i < 4; ++i)
            unit.setParameter(i, kScopeGlobal, 1.0f);
        // Cleared so only the notifications sent by setClassInfo are compared.
        fixture.heard.ids.clear();
        fixture.setClassInfo(info.get());
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(unit.getParameter(i, kScopeGlobal), 0.25f * float(i));
        // A load sends one CurrentPreset and then one PresentPreset notification.
        EXPECT_EQ(fixture.heard.ids, (std::vector<uint32_t>{kPropertyCurrentPreset, kPropertyPresentPreset}));
        // The program's name is the block's ("Program 0") unless the preset's name replaces it.
        EXPECT_EQ(fixture.preset(kPropertyPresentPreset), (std::pair<int32_t, std::string>(-1, updateName ? "Lead" : "Program 0")));
    }
}

TEST(AUWrapPresetComponent, ABadClassInfoChangesNothing)
{
    // good is read once and never changed; each case spoils its own copy.
    PresetUnit fixture;
    cf::Ref<cf::Dictionary> good = fixture.classInfo();
    struct BadCase {
        const char* name;
        std::function<void(cf::Dictionary&)> spoil;
        const char* text;
    };
    const BadCase cases[] = {
        {"another subtype", [](cf::Dictionary& d) { d.set("subtype", cf::Ref<cf::Number>(cf::Number::createInt64(0x31667730)).get()); },
         "Data in dictionary is not of expected value"},
        {"no vstdata", [](cf::Dictionary& d) { d.remove(cf::Ref<cf::String>(cf::String::create("vstdata", cf::Encoding::Utf8)).get()); },
         "Missing key in dictionary"},
        {"a cut vstdata",
         [](cf::Dictionary& d) {
             const std::vector<uint8_t> block = dataOf(d, "vstdata");
             // Keeps only the first 20 bytes, too few for a program block's header, so decoding
             // runs out of data.
             d.set("vstdata", cf::Ref<cf::Data>(cf::Data::create(block.data(), 20)).get());
         },
         "End of file error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A key-by-key copy, so spoiling one case does not carry over into the next.
        cf::Ref<cf::Dictionary> bad(cf::Dictionary::create());
        good->forEach([&](const cf::String* key, const cf::Value* value) { bad->set(key, value); });
        c.spoil(*bad);
        // Cleared so journalCount sees only what this attempt sent; a refused ClassInfo must fail
        // before any value reaches the plug-in.
        fixture.fixture->journal().clear();
        fixture.heard.ids.clear();
        try {
            fixture.setClassInfo(bad.get());
            ADD_FAILURE() << "set";
        } catch (const AUWrapException& failure) {
            EXPECT_STREQ(failure.what(), c.text);
        }
        EXPECT_EQ(fixture.journalCount("set"), 0) << "nothing reached the plug-in";
        EXPECT_TRUE(fixture.heard.ids.empty());
    }
    cf::Ref<cf::String> notADictionary(cf::String::create("x", cf::Encoding::Utf8));
    // A value that is not a dictionary fails with FormatException rather than with one of the
    // texts above.
    EXPECT_THROW(fixture.setClassInfo(notADictionary.get()), FormatException);
}

TEST(AUWrapPresetComponent, ProgramNumberSelectsTheProgram)
{
    PresetUnit fixture;
    struct ProgramCase {
        int64_t number;  // -100: no key
        int32_t selected;
    };
    // With three programs, 2 selects program 2, while 5 (out of range), -1 and a missing key each
    // fall back to program 0.
    for (const ProgramCase c : {ProgramCase{2, 2}, ProgramCase{5, 0}, ProgramCase{-1, 0}, ProgramCase{-100, 0}}) {
        SCOPED_TRACE(c.number);
        cf::Ref<cf::Dictionary> info = fixture.classInfo();
        if (c.number == -100)
            info->remove(cf::Ref<cf::String>(cf::String::create("ProgramNumber", cf::Encoding::Utf8)).get());
        else
            info->set("ProgramNumber", cf::Ref<cf::Number>(cf::Number::createInt64(c.number)).get());
        // Each case starts on program 1, so a result of 0 shows the load chose program 0 rather
        // than leaving the program alone.
        fixture.control().currentProgram = 1;
        fixture.setClassInfo(info.get());
        EXPECT_EQ(fixture.control().currentProgram, c.selected);
    }
}

TEST(AUWrapPresetComponent, FactoryPresets)
{
    // arrange writes the presets and the list into Resources before the unit is constructed and
    // reads them.
    PresetUnit fixture(AWConfig{}, [](const std::string& resources) {
        writePreset(resources + "/Kick.aupreset", "Kick", {1.0f, 0.0f, 0.0f, 0.0f});
        // One as a Mac tool writes it: plistlib, the block packed by struct.
        int status = 0;
        // Python's plistlib and struct write this preset byte by byte, apart from this codebase's
        // writer: a big-endian program block with the fixture's id and four values of 0.5, named
        // Snare.
        const std::string output = testfiles::runCommand(
            std::string(PYTHON3) + " -c "
                + testfiles::shellQuoted("import plistlib,struct,sys\n"
                                         "values=[0.5,0.5,0.5,0.5]\n"
                                         "block=struct.pack('>4si4si4sii28s4f',b'CcnK',48+16,b'FxCk',1,b'Fixt',7,4,b'Snare',*values)\n"
                                         "d={'version':1,'type':0x61756D75,'subtype':0x66697874,'manufacturer':0x54657374,"
                                         "'name':'Snare','vstdata':block}\n"
                                         "open(sys.argv[1],'wb').write(plistlib.dumps(d))")
                + " " + testfiles::shellQuoted(resources + "/Snare.aupreset") + " 2>&1",
            status);
        // A Python failure is reported with its output instead of showing up later as a missing
        // preset.
        ASSERT_EQ(status, 0) << output;
        // Tests the list parsing with a ';' comment, CR LF, leading spaces and a lone CR;
        // Missing.aupreset ends the list, so the repeated Kick after it is never loaded and only
        // Kick and Snare count.
        testfiles::writeText(resources + "/AWFactoryPresets.txt", "; the kit\r\n  Kick.aupreset\nSnare.aupreset\rMissing.aupreset\nKick.aupreset\n");
    });
    AUWrapComponent& unit = *fixture.unit;
    ASSERT_EQ(unit.factoryPresetCount(), 2u) << "the list ends at the missing file";
    const void* list = nullptr;
    uint32_t size = 8;
    // The factory presets come back as an array pointer, hence 8 bytes.
    unit.getProperty(kPropertyFactoryPresets, kScopeGlobal, 0, &list, size);
    cf::Ref<cf::Array> presets(const_cast<cf::Array*>(cf::as<cf::Array>(static_cast<const cf::Value*>(list))));
    ASSERT_TRUE(presets);
    ASSERT_EQ(presets->size(), 2u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < presets->size(); ++i) {
        Preset record{};
        // Each array entry is a Data holding one raw Preset record, copied out with memcpy.
        const cf::Data* entry = cf::as<cf::Data>(presets->at(i));
        ASSERT_EQ(entry->size(), sizeof record);
        std::memcpy(&record, entry->bytes(), sizeof record);
        // A factory preset's number is its position in the list, here 0 and 1.
        EXPECT_EQ(record.presetNumber, int32_t(i));
        names.push_back(cf::as<cf::String>(static_cast<const cf::Value*>(record.presetName))->utf8());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Kick", "Snare"}));

    // 2 and 3 lie past the two factory presets and are refused with kInvalidPropertyValue.
    EXPECT_EQ(fixture.setPreset(2, nullptr), kInvalidPropertyValue);
    EXPECT_EQ(fixture.setPreset(3, nullptr), kInvalidPropertyValue);
    fixture.heard.ids.clear();
    // Selecting factory preset 1 loads Snare's block, whose four values are 0.5, and announces
    // both properties.
    EXPECT_EQ(fixture.setPreset(1, nullptr), kNoErr);
    EXPECT_EQ(fixture.heard.ids, (std::vector<uint32_t>{kPropertyCurrentPreset, kPropertyPresentPreset}));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(unit.getParameter(i, kScopeGlobal), 0.5f);
    EXPECT_EQ(unit.currentPresetNumber(), 1);
    // The block named the program "Snare" too, so the next read keeps the factory preset.
    EXPECT_EQ(fixture.preset(), (std::pair<int32_t, std::string>(1, "Snare")));
    // The number alone for a host that gives 4 bytes.
    int32_t number = -7;
    // With a 4-byte buffer only the number is written, and size stays 4.
    size = 4;
    unit.getProperty(kPropertyCurrentPreset, kScopeGlobal, 0, &number, size);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(number, 1);
    // A negative number renames the program and leaves the factory preset.
    fixture.heard.ids.clear();
    // -1 with a name renames the current program (program 0 in the control) and drops the preset
    // number to -1, with two notifications.
    EXPECT_EQ(fixture.setPreset(-1, "My Snare"), kNoErr);
    EXPECT_EQ(fixture.control().names[0], "My Snare");
    EXPECT_EQ(fixture.preset(), (std::pair<int32_t, std::string>(-1, "My Snare")));
    EXPECT_EQ(fixture.heard.ids.size(), 2u);
    fixture.heard.ids.clear();
    // -1 with no name changes nothing, so nothing is announced.
    EXPECT_EQ(fixture.setPreset(-1, nullptr), kNoErr);
    EXPECT_TRUE(fixture.heard.ids.empty()) << "nothing changed";
}

TEST(AUWrapPresetComponent, UpdateDisplayAnnouncesANewProgramName)
{
    PresetUnit fixture;
    fixture.heard.ids.clear();
    // The program name is the same as before, so updateDisplay announces nothing.
    fixture.unit->updateDisplay(fixture.unit->plugIn());
    EXPECT_TRUE(fixture.heard.ids.empty());
    // Renaming program 0 in the plug-in directly makes the next updateDisplay see a new name and
    // announce both properties.
    fixture.control().names[0] = "Changed";
    fixture.unit->updateDisplay(fixture.unit->plugIn());
    EXPECT_EQ(fixture.heard.ids, (std::vector<uint32_t>{kPropertyCurrentPreset, kPropertyPresentPreset}));
}

// The user's VST presets, in a temporary user and local domain.
class AUWrapPresetConversion : public ::testing::Test {
protected:
    // Points the user and local domains into the temporary folder, so converted presets land under
    // temp, and creates both roots.
    void SetUp() override
    {
        files::setDomainRoots(temp.path() + "/home/Library/Audio", temp.path() + "/Library/Audio");
        fs::create_directories(temp.path() + "/home/Library/Audio");
        fs::create_directories(temp.path() + "/Library/Audio");
    }
    // Clears the roots set in SetUp so that later tests do not inherit them.
    void TearDown() override { files::setDomainRoots("", ""); }

    // Presets/Test/Fixture follows the "Test: Fixture" name that PresetUnit gives the component.
    std::string userFolder() const { return temp.path() + "/home/Library/Audio/Presets/Test/Fixture"; }
    std::string localFolder() const { return temp.path() + "/Library/Audio/Presets/Test/Fixture"; }
    // Conversion runs during construction, so tests that discard the result only need its effects
    // on disk, and that unit is destroyed at once.
    std::unique_ptr<PresetUnit> construct(bool presetIsFXB = false, const std::function<void(const std::string&)>& arrange = nullptr)
    {
        AWConfig config;
        config.autoConvertPresets = true;
        config.presetIsFXB = presetIsFXB;
        return std::make_unique<PresetUnit>(config, arrange);
    }
    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // Creates missing parent folders so tests can write into folders that do not exist yet.
        fs::create_directories(fs::path(path).parent_path());
        testfiles::writeBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

    // Lives as long as the fixture, so every path above stays valid through the test.
    testfiles::TempFolder temp;
};

TEST_F(AUWrapPresetConversion, ProgramFilesBecomePresetsOnce)
{
    const std::vector<uint8_t> lead = fxp::writeProgram(kFixturePlugin, "Lead sound", {0.1f, 0.2f, 0.3f, 0.4f});
    writeFile(userFolder() + "/Lead.fxp", lead);
    // The upper-case .FXP shows that the extension is matched regardless of case.
    writeFile(userFolder() + "/Upper.FXP", lead);
    // A dot file and a file of another extension must both be skipped.
    writeFile(userFolder() + "/.Hidden.fxp", lead);
    writeFile(userFolder() + "/notes.txt", {'x'});
    // The local domain is scanned as well as the user's.
    writeFile(localFolder() + "/Local.fxp", lead);
    construct();
    cf::Ref<cf::Dictionary> preset = readPlist(userFolder() + "/Lead.aupreset");
    ASSERT_TRUE(preset);
    // vstdata holds the .fxp file's bytes unchanged, and the preset's name is the file's base
    // name, not the block's "Lead sound".
    EXPECT_EQ(dataOf(*preset, "vstdata"), lead) << "the file's bytes";
    EXPECT_EQ(cf::as<cf::String>(preset->get("name"))->utf8(), "Lead");
    EXPECT_EQ(numberOf(*preset, "subtype"), 0x66697874);
    EXPECT_TRUE(fs::exists(userFolder() + "/Upper.aupreset"));
    EXPECT_TRUE(fs::exists(localFolder() + "/Local.aupreset"));
    EXPECT_FALSE(fs::exists(userFolder() + "/.Hidden.aupreset"));
    EXPECT_FALSE(fs::exists(userFolder() + "/notes.aupreset"));

    // A second construction leaves what exists alone.
    testfiles::writeText(userFolder() + "/Lead.aupreset", "kept");
    // The preset was replaced by a marker first, so an overwrite by this construction would show.
    construct();
    const std::vector<unsigned char> kept = testfiles::readBytes(userFolder() + "/Lead.aupreset");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
}

TEST_F(AUWrapPresetConversion, BanksBecomeFoldersOfPrograms)
{
    // Three programs, the second named " One " so that, once trimmed, it collides with "One".
    const std::vector<uint8_t> bank = fxp::writeBank(kFixturePlugin, {fxp::writeProgram(kFixturePlugin, "One", {0.1f, 0.1f, 0.1f, 0.1f}),
                                                                      fxp::writeProgram(kFixturePlugin, " One ", {0.2f, 0.2f, 0.2f, 0.2f}),
                                                                      fxp::writeProgram(kFixturePlugin, "Two", {0.3f, 0.3f, 0.3f, 0.3f})});
    writeFile(userFolder() + "/Set.fxb", bank);
    writeFile(userFolder() + "/Old.fxb", bank);
    // A folder named after Old.fxb already exists before construction.
    fs::create_directories(userFolder() + "/Old");
    auto unit = construct();
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(userFolder() + "/Set"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    // The collision leaves one preset per distinct name, two in all.
    EXPECT_EQ(written, (std::vector<std::string>{"One.aupreset", "Two.aupreset"})) << "a repeated name is written once";
    cf::Ref<cf::Dictionary> two = readPlist(userFolder() + "/Set/Two.aupreset");
    ASSERT_TRUE(two);
    const std::vector<uint8_t> block = dataOf(*two, "vstdata");
    const fxp::LoadPlan plan = fxp::readFxpOrFxb(block.data(), block.size(), kFixturePlugin);
    // Two's block holds the third program's values of 0.3.
    EXPECT_FLOAT_EQ(plan.programs.at(0).values.at(0), 0.3f);
    EXPECT_TRUE(fs::is_empty(userFolder() + "/Old")) << "a bank whose folder exists is not converted";
    // Converting the bank leaves the plug-in's selected program where it was.
    EXPECT_EQ(unit->control().currentProgram, 0) << "the program selected before";
    // The bank passed through the plug-in, which opens with its own programs all the same.
    EXPECT_EQ(unit->control().names, (std::vector<std::string>{"Program 0", "Program 1", "Program 2"}));
    EXPECT_EQ(unit->control().values, std::vector<std::vector<float>>(3, std::vector<float>(4, 0.0f)));
    EXPECT_EQ(unit->unit->currentPresetName(), "Program 0");
}

TEST_F(AUWrapPresetConversion, FilesTheCodecRefusesAreLeftAlone)
{
    const std::vector<uint8_t> lead = fxp::writeProgram(kFixturePlugin, "Lead", {0.1f, 0.2f, 0.3f, 0.4f});
    std::vector<uint8_t> liar = lead;
    liar[4] = 0x7F;  // a byte size far past the end
    fxp::PluginInfo other = kFixturePlugin;
    other.uniqueId = 0x4F746872;  // 'Othr'
    const std::vector<uint8_t> bank = fxp::writeBank(kFixturePlugin, {lead, lead, lead});
    struct RefusedCase {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* made;  // what a conversion would have made
    };
    // A file too short for a header, a header whose size overruns the file, a program for another
    // unique id, and a bank missing its last three bytes.
    const RefusedCase cases[] = {{"Short.fxp", std::vector<uint8_t>(lead.begin(), lead.begin() + 40), "Short.aupreset"},
                                 {"Liar.fxp", liar, "Liar.aupreset"},
                                 {"Other.fxp", fxp::writeProgram(other, "Other", {0.5f, 0.5f, 0.5f, 0.5f}), "Other.aupreset"},
                                 {"Cut.fxb", std::vector<uint8_t>(bank.begin(), bank.end() - 3), "Cut"}};
    for (const auto& c : cases)
        writeFile(userFolder() + "/" + c.file, c.bytes);
    // A valid file alongside shows that refusals do not stop the other files from converting.
    writeFile(userFolder() + "/Lead.fxp", lead);
    const std::string logs = temp.path() + "/logs/";
    fs::create_directories(logs);
    // Points the logger at the temporary logs folder so the refusal lines can be read back.
    initLogger(gLog(), logs);
    auto unit = construct();
    EXPECT_TRUE(fs::exists(userFolder() + "/Lead.aupreset"));
    const std::vector<unsigned char> log = testfiles::readBytes(logs + "Log_BrennicRitmovaDrumVST.txt");
    const std::string logText(log.begin(), log.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(fs::exists(userFolder() + "/" + c.made));
        // Each refused file's bytes stay unchanged on disk.
        EXPECT_EQ(testfiles::readBytes(userFolder() + "/" + c.file), std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        // Each refusal is logged under its file name.
        EXPECT_NE(logText.find(std::string("/") + c.file + " is left as it is"), std::string::npos) << logText;
    }
    EXPECT_EQ(unit->control().names[0], "Program 0") << "the cut bank reached nothing";
}

TEST_F(AUWrapPresetConversion, AConvertedProgramIsNotReadAgain)
{
    writeFile(userFolder() + "/Lead.fxp", fxp::writeProgram(kFixturePlugin, "Lead", {0.1f, 0.2f, 0.3f, 0.4f}));
    construct();
    ASSERT_TRUE(fs::exists(userFolder() + "/Lead.aupreset"));
    // Every open of the program file from here on is heard.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watches only opens and reads of the program file.
    ASSERT_GE(inotify_add_watch(watch, (userFolder() + "/Lead.fxp").c_str(), IN_OPEN | IN_ACCESS), 0);
    construct();
    alignas(inotify_event) char events[4096];
    // A non-blocking read returns -1 when no event is queued, so -1 means the second construction
    // skipped the file whose preset exists.
    const ssize_t heard = read(watch, events, sizeof events);
    EXPECT_EQ(heard, -1) << "the program file was opened";
    close(watch);
}

// A refused file makes no preset to mark it done: it is remembered instead, and not opened at
// the next construction, until it changes.
TEST_F(AUWrapPresetConversion, ARefusedFileIsNotReadAgainUntilItChanges)
{
    const std::vector<uint8_t> lead = fxp::writeProgram(kFixturePlugin, "Lead", {0.1f, 0.2f, 0.3f, 0.4f});
    const std::vector<uint8_t> bank = fxp::writeBank(kFixturePlugin, {lead, lead, lead});
    struct RefusedCase {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* made;  // what a conversion makes
        std::vector<uint8_t> mended;
    };
    // A 1 MiB file of one repeated byte and a bank cut short; mended holds valid bytes written
    // later.
    const RefusedCase cases[] = {
        {"Junk.fxp", std::vector<uint8_t>(1 << 20, 0x5A), "Junk.aupreset", lead},
        {"Cut.fxb", std::vector<uint8_t>(bank.begin(), bank.end() - 3), "Cut", bank}};
    for (const auto& c : cases)
        writeFile(userFolder() + "/" + c.file, c.bytes);
    // The first construction refuses both files and remembers them.
    construct();
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const auto& c : cases) {
        ASSERT_FALSE(fs::exists(userFolder() + "/" + c.made));
        ASSERT_GE(inotify_add_watch(watch, (userFolder() + "/" + c.file).c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    construct();
    alignas(inotify_event) char events[4096];
    // -1 again means no event: neither remembered file was opened.
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "a refused file was opened again";
    close(watch);
    // Written anew, each is read again and converted.
    for (const auto& c : cases)
        writeFile(userFolder() + "/" + c.file, c.mended);
    // Both files now have new valid contents, so they count as changed and are converted.
    construct();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(fs::exists(userFolder() + "/" + c.made));
    }
}

TEST_F(AUWrapPresetConversion, BanksOnlyWhenPresetsAreBanks)
{
    const std::vector<uint8_t> program = fxp::writeProgram(kFixturePlugin, "P", {0.1f, 0.2f, 0.3f, 0.4f});
    const std::vector<uint8_t> bank = fxp::writeBank(kFixturePlugin, {program, program, program});
    writeFile(userFolder() + "/Program.fxp", program);
    writeFile(userFolder() + "/Bank.fxb", bank);
    // true sets presetIsFXB.
    construct(true);
    // With bank presets, .fxp files are skipped and a bank becomes one preset file whose vstdata
    // is the whole bank rather than a folder.
    EXPECT_FALSE(fs::exists(userFolder() + "/Program.aupreset"));
    cf::Ref<cf::Dictionary> preset = readPlist(userFolder() + "/Bank.aupreset");
    ASSERT_TRUE(preset);
    EXPECT_EQ(dataOf(*preset, "vstdata"), bank);
}

TEST_F(AUWrapPresetConversion, AFailedWriteLeavesNoPresetFile)
{
    writeFile(userFolder() + "/Lead.fxp", fxp::writeProgram(kFixturePlugin, "Lead", {0.1f, 0.2f, 0.3f, 0.4f}));
    // While the component converts, files can be made but not written past their first byte.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes a write past the size limit fail instead of ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit is set inside arrange, so it covers only the unit's construction; it is restored
    // right afterwards.
    construct(false, [&](const std::string&) {
        rlimit small = previous;
        small.rlim_cur = 1;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    // The failed write leaves neither the preset nor its temporary file.
    EXPECT_FALSE(fs::exists(userFolder() + "/Lead.aupreset"));
    EXPECT_FALSE(fs::exists(userFolder() + "/.Lead.aupreset.tmp")) << "the temporary file goes too";
    construct();
    EXPECT_TRUE(fs::exists(userFolder() + "/Lead.aupreset")) << "converted once the files can be written";
    // Exactly two entries, Lead.fxp and Lead.aupreset, so neither run left a temporary file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(userFolder()), fs::directory_iterator()), 2) << "the program and its preset";
}

TEST(AUWrapPresetFiles, NamesStayInTheirFolder)
{
    files::FileRef parent{"/tmp/x"};
    files::FileRef child;
    // A slash in the name becomes a colon, so the child stays directly inside parent.
    EXPECT_EQ(files::makeChild(parent, "a/b", child), files::kNoErr);
    EXPECT_EQ(child.path, "/tmp/x/a:b");
    // Empty, "." and ".." are refused with kBadNameErr.
    for (const char* refused : {"", ".", ".."})
        EXPECT_EQ(files::makeChild(parent, refused, child), files::kBadNameErr) << refused;
    struct SplitCase {
        std::string name, base, extension;
    };
    const std::string long247(247, 'a');
    const std::string dotAt247 = std::string(247, 'b') + ".fxp";  // the extension starts at 248
    // Bases are cut to 246 characters, and an extension counts only when its dot sits at index 246
    // or earlier: 246 c's plus ".fxp" keeps "fxp", while 247 b's plus ".fxp" puts the dot at index
    // 247 and yields none.
    const SplitCase cases[] = {{"Lead.fxp", "Lead", "fxp"},
                               {"a.b.fxb", "a.b", "fxb"},
                               {"none", "none", ""},
                               {std::string(246, 'c') + ".fxp", std::string(246, 'c'), "fxp"},
                               {dotAt247, std::string(246, 'b'), ""},
                               {long247, std::string(246, 'a'), ""},
                               {std::string(246, 'd'), std::string(246, 'd'), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        const files::NameParts parts = files::splitExtension(c.name);
        EXPECT_EQ(parts.base, c.base);
        EXPECT_EQ(parts.extension, c.extension);
    }
}
