/*
 * Checks the wrapper's VSTPlugIn against the fixture plug-in, each test building a FixtureBundle,
 * a RecordingHost and a VSTPlugIn on that bundle. The fixture's journal shows what the wrapper
 * told the plug-in, in order, and the host's calls list shows what the plug-in's requests reached.
 * Settings that the fixture's entry reads must be set on control() before open(); settings read at
 * every call may change at any time.
 */
#include "AUWrapException.h"
#include "FixtureBundle.h"
#include "VSTPlugIn.h"
#include "VstOpcodes.h"
#include "VstPinProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using autest::FixtureBundle;
using autest::RecordingHost;

namespace {

// Exact whole-line match found by a linear search; the fixture's journal lines have the form
// "name(arguments)".
bool journalHas(const std::vector<std::string>& journal, const std::string& line)
{
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

} // namespace

TEST(AUWrapVstHost, OpensThePlugInOfTheBundle)
{
    FixtureBundle fixture;
    ASSERT_NE(fixture.control(), nullptr);
    RecordingHost host;
    {
        // Constructing the wrapper calls nothing in the plug-in: the journal's first line,
        // "entry()", comes from open().
        VSTPlugIn plugIn(host, fixture.bundle(), 48000.0f, 512);
        EXPECT_FALSE(plugIn.isOpen());
        EXPECT_FALSE(plugIn.wantsMidi());
        plugIn.open();
        EXPECT_TRUE(plugIn.isOpen());
        // want-MIDI came from inside the entry, before the record was known.
        EXPECT_TRUE(plugIn.wantsMidi());
        ASSERT_NE(plugIn.effect(), nullptr);
        // The test expects the record's resvd1 to hold the address of the VSTPlugIn that opened
        // it.
        EXPECT_EQ(plugIn.effect()->resvd1, reinterpret_cast<intptr_t>(&plugIn));
        // The slot is expected to be empty once open() returns, and the failure test below expects
        // the same after every failed open.
        EXPECT_EQ(tempPlugInPointer.load(), nullptr);
        // The rate and block size given to the constructor are passed on between the entry and
        // open(), in that order.
        const std::vector<std::string> expected = {"entry()", "setSampleRate(48000)", "setBlockSize(512)", "open()"};
        EXPECT_EQ(fixture.journal(), expected);
        // These answers follow FixtureControl's defaults: 3 programs, 4 parameters, an editor,
        // processReplacing declared and no chunks.
        EXPECT_EQ(plugIn.getProgramCount(), 3);
        EXPECT_EQ(plugIn.getParameterCount(), 4);
        EXPECT_TRUE(plugIn.hasEditor());
        EXPECT_TRUE(plugIn.canProcessReplacing());
        EXPECT_FALSE(plugIn.hasProgramChunks());
        // live counts FixturePlugin instances: 1 while the wrapper holds one, back to 0 once the
        // wrapper's destruction has closed it.
        EXPECT_EQ(fixture.control()->live, 1);
        // Cleared so that the only line left when the scope ends is the close() sent by the
        // wrapper's destruction.
        fixture.journal().clear();
    }
    EXPECT_EQ(fixture.journal(), std::vector<std::string>{"close()"});
    EXPECT_EQ(fixture.control()->live, 0);
}

TEST(AUWrapVstHost, EachOpenFailureSaysWhy)
{
    struct OpenCase {
        const char* name;
        // A factory rather than a fixture, so that each case gets a fresh bundle whose entry
        // settings are set before its own open().
        std::function<std::unique_ptr<FixtureBundle>()> make;
        const char* text;
    };
    const OpenCase cases[] = {
        {"no executable", [] { return std::make_unique<FixtureBundle>(AU_FIXTURE_MODULE, false); }, "Could not load VST bundle executable"},
        {"no entry", [] { return std::make_unique<FixtureBundle>(AU_NO_ENTRY_MODULE); },
         "Could not locate function in bundle executable (\"main_macho\" or \"VSTPluginMain\")"},
        {"no record",
         [] {
             // A null return is caused by the fixture's flag, which the entry reads when it runs,
             // so the flag is set here, before open().
             auto fixture = std::make_unique<FixtureBundle>();
             fixture->control()->entryReturnsNull = true;
             return fixture;
         },
         "VST main() doesn't return object AEffect*"},
        {"another magic",
         [] {
             // The entry then returns a static record whose magic is not the one the wrapper
             // expects, and the wrapper reports it with the same text as a null record.
             auto fixture = std::make_unique<FixtureBundle>();
             fixture->control()->entryWrongMagic = true;
             return fixture;
         },
         "VST main() doesn't return object AEffect*"},
    };
    for (const auto& c : cases) {
        // Labels any failure below with the case's name.
        SCOPED_TRACE(c.name);
        auto fixture = c.make();
        RecordingHost host;
        // A block size of 0 is never passed on (see the rate test at the end), so open() reaches
        // the entry with nothing sent ahead of it.
        VSTPlugIn plugIn(host, fixture->bundle(), 44100.0f, 0);
        try {
            plugIn.open();
            // Reached only when open() did not throw.
            ADD_FAILURE() << "opened";
        } catch (const AUWrapException& failure) {
            EXPECT_STREQ(failure.what(), c.text);
        }
        // After each failure the slot is empty, the wrapper is not open and holds no record.
        EXPECT_EQ(tempPlugInPointer.load(), nullptr);
        EXPECT_FALSE(plugIn.isOpen());
        EXPECT_EQ(plugIn.effect(), nullptr);
    }
    // An entry that throws passes its exception on, and clears the slot too.
    FixtureBundle fixture;
    // The fixture throws std::runtime_error before it asks the host anything; the wrapper is
    // expected to let that exception through rather than turn it into an AUWrapException.
    fixture.control()->entryThrows = true;
    RecordingHost host;
    VSTPlugIn plugIn(host, fixture.bundle(), 44100.0f, 0);
    EXPECT_THROW(plugIn.open(), std::runtime_error);
    EXPECT_EQ(tempPlugInPointer.load(), nullptr);
}

TEST(AUWrapVstHost, EveryOperationAnswersItsFallbackWhenThePlugInThrows)
{
    FixtureBundle fixture;
    // Each of these makes the plug-in's normal answer differ from the fallback: a tail of 99,
    // bypass accepted, and a vendor hello answered with 1.
    fixture.control()->softBypass = true;
    fixture.control()->tailSize = 99;
    fixture.control()->vendorExtension = true;
    RecordingHost host;
    VSTPlugIn plugIn(host, fixture.bundle(), 44100.0f, 64);
    plugIn.open();
    // Program 0, parameter 1 is set to 0.75, so getParameter would answer 75 and the setParameter
    // case can show that the value stayed at 0.75.
    fixture.control()->values[0][1] = 0.75f;
    // From here on every journalled call in the fixture writes its line and then throws.
    fixture.control()->throwing = true;
    fixture.journal().clear();

    VstPinProperties pin{};
    std::string name = "unchanged";
    // Starting at -1 each, the untouched pair would sum to -2, so the expected sum of 0 shows that
    // the wrapper wrote both.
    int32_t width = -1;
    int32_t height = -1;
    float output[4] = {};
    // Two output channels of 2 frames each, both in one zeroed array.
    float* outputs[2] = {output, output + 2};
    struct FallbackCase {
        const char* name;
        // Each call is reduced to one intptr_t, so that one table holds operations with different
        // result types.
        std::function<intptr_t()> call;
        intptr_t fallback;
    };
    // resume and suspend still change the wrapper's own isResumed flag although the plug-in threw,
    // and setParameter leaves the fixture's value at 0.75, because the fixture throws before it
    // stores the new value.
    const FallbackCase cases[] = {
        {"dispatch", [&] { return plugIn.dispatch(effGetTailSize); }, 0},
        {"getCurrentProgram", [&] { return intptr_t(plugIn.getCurrentProgram()); }, 0},
        {"getCurrentProgramName", [&] { return intptr_t(plugIn.getCurrentProgramName().size()); }, 0},
        {"getProgramName", [&] { return intptr_t(plugIn.getProgramName(1, name)); }, 0},
        {"getParameter", [&] { return intptr_t(plugIn.getParameter(1) * 100); }, 0},
        {"getParameterName", [&] { return intptr_t(plugIn.getParameterName(1).size()); }, 0},
        {"getParameterDisplay", [&] { return intptr_t(plugIn.getParameterDisplay(1).size()); }, 0},
        {"getParameterLabel", [&] { return intptr_t(plugIn.getParameterLabel(1).size()); }, 0},
        {"setParameterFromString", [&] { return intptr_t(plugIn.setParameterFromString(1, "0.5")); }, 0},
        {"vendorSpecific", [&] { return plugIn.vendorSpecific(0x73486921, 0, nullptr, 0.0f); }, 0},
        {"setBypass", [&] { return intptr_t(plugIn.setBypass(true)); }, 0},
        {"getInputProperties", [&] { return intptr_t(plugIn.getInputProperties(0, &pin)); }, 0},
        {"getOutputProperties", [&] { return intptr_t(plugIn.getOutputProperties(0, &pin)); }, 0},
        {"getTailSize", [&] { return plugIn.getTailSize(); }, 0},
        {"getEditorDimensions", [&] { return plugIn.getEditorDimensions(width, height), intptr_t(width + height); }, 0},
        {"processReplacing", [&] { return plugIn.processReplacing(nullptr, outputs, 2), intptr_t(output[0]); }, 0},
        {"setParameter", [&] { return plugIn.setParameter(1, 0.25f), intptr_t(fixture.control()->values[0][1] * 100); }, 75},
        {"resume", [&] { return plugIn.resume(), intptr_t(plugIn.isResumed()); }, 1},
        {"suspend", [&] { return plugIn.suspend(), intptr_t(plugIn.isResumed()); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal size taken before the call, so that the check below can see the line the
        // plug-in wrote before it threw.
        const std::size_t before = fixture.journal().size();
        EXPECT_EQ(c.call(), c.fallback);
        // The call did reach the plug-in, which threw.
        EXPECT_GT(fixture.journal().size(), before);
    }
    // The failed getProgramName left its output argument as it was.
    EXPECT_EQ(name, "unchanged");
    // Reset before the scope ends, so the close() sent by the wrapper's destruction reaches a
    // plug-in that no longer throws.
    fixture.control()->throwing = false;
}

TEST(AUWrapVstHost, AnswersThePlugInsRequests)
{
    FixtureBundle fixture;
    RecordingHost host;
    // 44099.6 is answered as 44100 by audioMasterGetSampleRate below, and the block size 256 is
    // answered unchanged.
    VSTPlugIn plugIn(host, fixture.bundle(), 44099.6f, 256);
    plugIn.open();
    AEffect* effect = plugIn.effect();
    // 64 bytes, the size RecordingHost's getVendor and getProduct write into.
    char text[64] = {};
    // A writable array, because the request's pointer argument is a plain void*.
    char canDoText[] = "sizeWindow";
    struct CallbackCase {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        void* pointer;
        float opt;
        intptr_t answer;
        const char* hostCall;  // what reaches the VSTHost, or null
    };
    // Index and value are mapped per opcode: the pin request turns value 1 and index 2 into
    // isIOPinConnected(1,2), and the window request turns index 800 and value 500 into
    // resizeWindow(800,500). Version, current id, quantization, need-idle, language, sample rate
    // and block size are answered without the host; current id gives the fixture's unique id, and
    // 45 answers 0 and reaches nothing.
    const CallbackCase cases[] = {
        {audioMasterAutomate, 3, 0, nullptr, 0.5f, 0, "automate(3,0.500000)"},
        {audioMasterVersion, 0, 0, nullptr, 0, 2300, nullptr},
        {audioMasterCurrentId, 0, 0, nullptr, 0, 0x46697874, nullptr},
        {audioMasterIdle, 0, 0, nullptr, 0, 0, "idle"},
        {audioMasterPinConnected, 2, 1, nullptr, 0, 0, "isIOPinConnected(1,2)"},
        {audioMasterGetParameterQuantization, 0, 0, nullptr, 0, 1, nullptr},
        {audioMasterNeedIdle, 0, 0, nullptr, 0, 1, nullptr},
        {audioMasterGetLanguage, 0, 0, nullptr, 0, 1, nullptr},
        {audioMasterSizeWindow, 800, 500, nullptr, 0, 1, "resizeWindow(800,500)"},
        {audioMasterGetSampleRate, 0, 0, nullptr, 0, 44100, nullptr},
        {audioMasterGetBlockSize, 0, 0, nullptr, 0, 256, nullptr},
        {audioMasterGetVendorString, 0, 0, text, 0, 1, "getVendor"},
        {audioMasterGetProductString, 0, 0, text, 0, 1, "getProduct"},
        {audioMasterGetVendorVersion, 0, 0, nullptr, 0, 77, "getVersion"},
        {audioMasterCanDo, 0, 0, canDoText, 0, 1, "canDo(sizeWindow)"},
        {audioMasterUpdateDisplay, 0, 0, nullptr, 0, 1, "updateDisplay"},
        {audioMasterBeginEdit, 5, 0, nullptr, 0, 1, "beginEdit(5)"},
        {audioMasterEndEdit, 5, 0, nullptr, 0, 1, "endEdit(5)"},
        {audioMasterProcessEvents, 0, 0, nullptr, 0, 0, nullptr},
        {audioMasterIOChanged, 0, 0, nullptr, 0, 0, nullptr},
        {audioMasterTempoAt, 0, 0, nullptr, 0, 0, nullptr},
        {45, 0, 0, nullptr, 0, 0, nullptr},
    };
    // Each case starts from an empty list, so the check expects exactly one host call or none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        host.calls.clear();
        EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(effect, c.opcode, c.index, c.value, c.pointer, c.opt), c.answer);
        EXPECT_EQ(host.calls, c.hostCall != nullptr ? std::vector<std::string>{c.hostCall} : std::vector<std::string>{});
    }
    host.calls.clear();
    // The value 0x603 arrives as the flags, 1539 in decimal, and the answer is the address of the
    // host's timeInfo as an integer.
    EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(effect, audioMasterGetTime, 0, 0x603, nullptr, 0),
              reinterpret_cast<intptr_t>(&host.timeInfo));
    EXPECT_EQ(host.calls, std::vector<std::string>{"getTimeInfo(1539)"});

    // With no object to answer: nothing reached, the version still told.
    AEffect stranger{};
    EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(&stranger, audioMasterVersion, 0, 0, nullptr, 0), 2300);
    EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(&stranger, audioMasterGetSampleRate, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(nullptr, audioMasterWantMidi, 0, 0, nullptr, 0), 0);
}

TEST(AUWrapVstHost, TextsAreCutTo24Characters)
{
    FixtureBundle fixture;
    RecordingHost host;
    VSTPlugIn plugIn(host, fixture.bundle(), 44100.0f, 0);
    plugIn.open();
    // This name is 30 characters long; the first 24 are "A program name of thirty".
    fixture.control()->names[0] = "A program name of thirty chars";
    // The fixture writes up to 64 bytes of a name, so the cut to 24 characters is the wrapper's.
    EXPECT_EQ(plugIn.getCurrentProgramName(), "A program name of thirty");
    std::string name;
    ASSERT_TRUE(plugIn.getProgramName(0, name));
    EXPECT_EQ(name, "A program name of thirty");
    // With 3 programs, index 7 gives false.
    EXPECT_FALSE(plugIn.getProgramName(7, name));
    EXPECT_EQ(plugIn.getParameterName(2), "Parameter 2");
    // The name goes to program 0, the current one; the fixture also keeps at most 24 characters.
    plugIn.setCurrentProgramName("Renamed");
    EXPECT_EQ(fixture.control()->names[0], "Renamed");
}

TEST(AUWrapVstHost, ProgramIndexIsClampedToThePrograms)
{
    FixtureBundle fixture;
    RecordingHost host;
    VSTPlugIn plugIn(host, fixture.bundle(), 44100.0f, 0);
    plugIn.open();
    // Program 2 is the last of the fixture's three.
    plugIn.setCurrentProgram(2);
    EXPECT_EQ(plugIn.getCurrentProgram(), 2);
    // An answer of 3 is read back as 2, the last program, and -4 as 0.
    fixture.control()->currentProgram = 3;  // a plug-in answering its program count
    EXPECT_EQ(plugIn.getCurrentProgram(), 2);
    fixture.control()->currentProgram = -4;
    EXPECT_EQ(plugIn.getCurrentProgram(), 0);
    fixture.control()->currentProgram = 0;
}

TEST(AUWrapVstHost, EditorFlagFollowsOpenAndClose)
{
    FixtureBundle fixture;
    RecordingHost host;
    VSTPlugIn plugIn(host, fixture.bundle(), 44100.0f, 0);
    plugIn.open();
    int32_t width = 0;
    int32_t height = 0;
    // The fixture's rect {0, 0, 500, 800} gives 800 wide and 500 high.
    plugIn.getEditorDimensions(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 500);

    // The fixture's editor open then answers false, after its base open has run anyway.
    fixture.control()->editorOpenFails = true;
    int view = 0;
    try {
        plugIn.openEditor(&view);
        ADD_FAILURE() << "opened";
    } catch (const AUWrapException& failure) {
        EXPECT_STREQ(failure.what(), "VST could not open editor");
    }
    // Even after the failed open the wrapper counts the editor as open, so idle still reaches it
    // and closeEditor is needed to end it.
    EXPECT_TRUE(plugIn.isEditorOpen());
    fixture.journal().clear();
    plugIn.idle();
    EXPECT_TRUE(journalHas(fixture.journal(), "editor.idle()"));
    plugIn.closeEditor();
    EXPECT_FALSE(plugIn.isEditorOpen());

    fixture.control()->editorOpenFails = false;
    // Opening succeeds once the flag is cleared, and idle reaches the editor again.
    plugIn.openEditor(&view);
    EXPECT_TRUE(plugIn.isEditorOpen());
    fixture.journal().clear();
    plugIn.idle();
    EXPECT_TRUE(journalHas(fixture.journal(), "editor.idle()"));
}

TEST(AUWrapVstHost, RateAndBlockSizeReachAnOpenPlugIn)
{
    FixtureBundle fixture;
    RecordingHost host;
    VSTPlugIn plugIn(host, fixture.bundle(), 44100.0f, 0);
    // A rate set before open() is held and sent at open; the block size of 0 is not sent, so the
    // journal has no setBlockSize line.
    plugIn.setSampleRate(96000.0f);
    plugIn.open();
    EXPECT_EQ(fixture.journal(), (std::vector<std::string>{"entry()", "setSampleRate(96000)", "open()"}));
    fixture.journal().clear();
    // Once the plug-in is open, each setter is passed on at once.
    plugIn.setSampleRate(48000.0f);
    plugIn.setBlockSize(128);
    EXPECT_EQ(fixture.journal(), (std::vector<std::string>{"setSampleRate(48000)", "setBlockSize(128)"}));
    // The block size the plug-in is told about through the callback follows the latest
    // setBlockSize.
    EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(plugIn.effect(), audioMasterGetBlockSize, 0, 0, nullptr, 0), 128);
}
