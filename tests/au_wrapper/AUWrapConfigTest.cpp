/*
 * Checks how loadConfiguration turns the AWConfig dictionary of a bundle's Info.plist into four
 * flags, and how tryToIdentifyHostApplication turns the main bundle's identifier and version into
 * a quirk number. The first test writes each Info dictionary with Python's plistlib, first as XML
 * and then as binary over the same file. It then opens the folder as a BundleValue and compares
 * either the flags or the exception's kind and text. The second test sets the main bundle's
 * identifier and version through BundleValue::setMainBundleInfo before each lookup and clears them
 * at the end.
 */
#include "AUWrapConfiguration.h"
#include "AUWrapException.h"
#include "BundleValue.h"
#include "TestFiles.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cf = platform::cf;
namespace fs = std::filesystem;

TEST(AUWrapConfig, AWConfigFromInfoPlistsPlistlibWrote)
{
    // A case with a null failure must load and match expected. Any other case must throw: a
    // FormatException when format is set, a plain AUWrapException otherwise.
    struct ConfigCase {
        const char* name;
        const char* python;  // the Info dictionary as Python; null: no Info.plist
        const char* failure; // the exception's text, or null
        bool format;         // a FormatException
        AWConfig expected;
    };
    const char* const all = "{'AWConfig': {'AutoConvertPresets': True, 'PresetIsFXB': False, 'UpdateNameOnLoad': True, 'CanDoMonoIO': True}}";
    const ConfigCase cases[] = {
        {"all four", all, nullptr, false, {true, false, true, true}},
        {"CanDoMonoIO missing", "{'AWConfig': {'AutoConvertPresets': True, 'PresetIsFXB': False, 'UpdateNameOnLoad': True}}",
         "Missing key in dictionary", false, {}},
        {"a string for a boolean", "{'AWConfig': {'AutoConvertPresets': 'yes', 'PresetIsFXB': False, 'UpdateNameOnLoad': True, 'CanDoMonoIO': True}}",
         "Value in dictionary is not of expected type", true, {}},
        {"a number for a boolean", "{'AWConfig': {'AutoConvertPresets': True, 'PresetIsFXB': 0, 'UpdateNameOnLoad': True, 'CanDoMonoIO': True}}",
         "Value in dictionary is not of expected type", true, {}},
        {"AWConfig no dictionary", "{'AWConfig': [True, False]}", "Value in dictionary is not of expected type", true, {}},
        {"no AWConfig", "{'CFBundleIdentifier': 'com.brennicaudio.ritmovadrum'}", "Missing key in dictionary", false, {}},
        {"no Info.plist", nullptr, "Could not get info dictionary for bundle", false, {}},
    };
    testfiles::TempFolder temp;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder (Case 0.component, Case 1.component, ...), so the last
        // case, which writes no Info.plist, never finds one left by an earlier case.
        const std::string folder = temp.path() + "/Case " + std::to_string(index++) + ".component";
        fs::create_directories(folder + "/Contents");
        for (const char* format : {"FMT_XML", "FMT_BINARY"}) {
            SCOPED_TRACE(format);
            if (c.python != nullptr) {
                int status = 0;
                // Standard error is folded into the output, so a failing Python run shows its
                // message in the assertion below.
                const std::string output = testfiles::runCommand(
                    std::string(PYTHON3) + " -c " +
                        testfiles::shellQuoted(std::string("import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps(") + c.python +
                                               ", fmt=plistlib." + format + "))") +
                        " " + testfiles::shellQuoted(folder + "/Contents/Info.plist") + " 2>&1",
                    status);
                ASSERT_EQ(status, 0) << output;
            }
            cf::Ref<cf::Url> url(cf::Url::createWithPath(folder, true));
            cf::Ref<cf::BundleValue> bundle(cf::BundleValue::create(url.get()));
            ASSERT_TRUE(bundle);
            // Only an XML Info.plist is read: a binary one is no dictionary at all.
            const bool binary = c.python != nullptr && std::string(format) == "FMT_BINARY";
            // On the binary pass the case's own failure is replaced, so even the all-four
            // dictionary must fail with the bundle error. The no-Info.plist case keeps its text on
            // both passes, because binary needs a written file.
            const char* const failure = binary ? "Could not get info dictionary for bundle" : c.failure;
            try {
                const AWConfig config = loadConfiguration(*bundle);
                // Reaching this line means the load succeeded, which only a case with no expected
                // failure may do.
                ASSERT_EQ(failure, nullptr) << "read";
                EXPECT_EQ(config.autoConvertPresets, c.expected.autoConvertPresets);
                EXPECT_EQ(config.presetIsFXB, c.expected.presetIsFXB);
                EXPECT_EQ(config.updateNameOnLoad, c.expected.updateNameOnLoad);
                EXPECT_EQ(config.canDoMonoIO, c.expected.canDoMonoIO);
            } catch (const FormatException& thrown) {
                EXPECT_TRUE(c.format && !binary);
                EXPECT_STREQ(thrown.what(), failure);
            } catch (const AUWrapException& thrown) {
                // A plain AUWrapException is right only where no FormatException is expected,
                // which includes every binary pass.
                EXPECT_FALSE(c.format && !binary);
                ASSERT_NE(failure, nullptr) << thrown.what();
                EXPECT_STREQ(thrown.what(), failure);
            }
        }
    }
}

TEST(AUWrapConfig, HostQuirksFromTheMainBundle)
{
    struct QuirkCase {
        const char* identifier;
        const char* version;
        int32_t quirk;
    };
    // Quirk numbers per identifier and version, pinned exactly. 8.0.0 gives 3 while 8.0 gives 1
    // and 8.0.1 gives 0. Two spellings of one identifier both match, and a missing identifier or
    // version gives 0.
    const QuirkCase cases[] = {
        {"com.apple.logic.pro", "8.0.0", 3},
        {"com.apple.logic.pro", "7.2.3", 1},
        {"com.apple.logic.pro", "8.0.1", 0},
        {"com.apple.logic.pro", "8.0", 1},
        {"com.apple.logic.pro", "10.0", 0},
        {"com.apple.Logic.Express", "8.0.0", 3},
        {"com.apple.logic.express", "7.9", 1},
        {"com.apple.garageband", "4.1.2", 2},
        {"com.apple.garageband", "4.2", 0},
        {"com.apple.GarageBand", "4.10", 0},
        {"com.example.host", "1.0", 0},
        {"com.apple.logic.pro", nullptr, 0},
        {nullptr, "7.0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.identifier ? c.identifier : "(none)") + " " + (c.version ? c.version : "(none)"));
        cf::BundleValue::setMainBundleInfo(c.identifier, c.version);
        EXPECT_EQ(tryToIdentifyHostApplication(), c.quirk);
    }
    // Clears the main bundle info, so tests run afterwards see no host, and checks that this also
    // gives 0.
    cf::BundleValue::setMainBundleInfo(nullptr, nullptr);
    EXPECT_EQ(tryToIdentifyHostApplication(), 0);
}
