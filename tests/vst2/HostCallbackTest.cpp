/*
 * Checks that each host-facing wrapper of the plug-in base sends its opcode and arguments through
 * the host callback and turns the host's answer into its own return value. It also checks what
 * each wrapper returns when the plug-in has no host. A table of HostCase rows drives two loops.
 * One loop primes a FakeHost with an answer for one opcode and compares both the result and the
 * journal lines. The other builds the plug-in with a null callback and expects the fallback
 * result. The last two tests trace how resume decides whether to ask the host for MIDI.
 */
#include "ProbePlugin.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace testing_vst2;

namespace {

// Only its address is used, as a pointer the fake host hands back for getTimeInfo and openWindow,
// so the test can check that the wrapper returns exactly the pointer the host gave.
VstTimeInfo hostTime{};
// Shared 64-byte buffer passed as the pointer argument of the string, event and offline wrappers;
// SetUp names it text, which is why those requests show text in the pointer slot. Its address also
// serves as a host-returned pointer in the plug, directory and speaker-arrangement rows.
char text[64];

// Turns a pointer into the integer type the call lambdas return, so pointer results compare with
// EXPECT_EQ just like numeric ones.
intptr_t address(const void* pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}

// One row per wrapper scenario; the host-connected test checks result against a host primed with
// answer for opcode, and the no-host test checks resultWithoutHost.
struct HostCase {
    // Shown by SCOPED_TRACE so a failure names the row, since one test body walks all rows.
    const char* name;
    // Calls one wrapper and widens its return to intptr_t; the sample-rate rows use parentheses
    // instead of braces because brace initialization rejects a narrowing conversion from a
    // floating value.
    std::function<intptr_t(ProbePlugin&)> call;
    int32_t opcode;
    intptr_t answer;           // what the host answers to `opcode`
    const char* before;        // a plug-in call made before the request, or nullptr
    // Formatted as host <opcode>(<effect>,<index>,<value>,<ptr>,<opt>); for example
    // sizeWindow(640, 480) expects host 15(record,640,480,null,0).
    const char* request;       // the request as the host sees it, or nullptr: none
    // Differs from answer where the wrapper converts it: ioChanged turns host answer 7 into 1, the
    // pin-connected rows invert 0 to 1 and 1 to 0, and canHostDo maps -1 to 0.
    intptr_t result;
    // Most rows expect 0 here; the exceptions are getMasterVersion and the pin-connected rows,
    // which expect 1, and the sample-rate and block-size rows, which keep the defaults 44100 and
    // 1024.
    intptr_t resultWithoutHost;
};

// Built on first use and shared by both table-driven tests, so the rows and their lambdas are
// created only once.
const std::vector<HostCase>& hostCases()
{
    // A row whose request is nullptr passes a null pointer: the wrapper then returns 0 without
    // contacting the host. getTimeInfo passes 0x603, which the host sees as value 1539.
    // updateSampleRate sums updateSampleRate() and getSampleRate(), so a host answer of 48000
    // yields 96000 and no host yields 44100 + 44100 = 88200. Host answers of 0 or -5 leave the
    // rate at 44100. updateBlockSize likewise gives 256 + 256 = 512, or 1024 + 1024 = 2048 without
    // a host.
    static const std::vector<HostCase> cases = {
        {"setParameterAutomated", [](ProbePlugin& p) { return p.setParameterAutomated(3, 0.25f); }, audioMasterAutomate,
         5, "setParameter(3,0.25)", "host 0(record,3,0,null,0.25)", 5, 0},
        {"getMasterVersion", [](ProbePlugin& p) { return intptr_t{p.getMasterVersion()}; }, audioMasterVersion, 2400,
         nullptr, "host 1(record,0,0,null,0)", 2400, 1},
        {"getMasterVersion, host answers 0", [](ProbePlugin& p) { return intptr_t{p.getMasterVersion()}; },
         audioMasterVersion, 0, nullptr, "host 1(record,0,0,null,0)", 1, 1},
        {"getCurrentUniqueId", [](ProbePlugin& p) { return intptr_t{p.getCurrentUniqueId()}; }, audioMasterCurrentId,
         77, nullptr, "host 2(record,0,0,null,0)", 77, 0},
        {"masterIdle", [](ProbePlugin& p) { return intptr_t{p.masterIdle()}; }, audioMasterIdle, 1, nullptr,
         "host 3(record,0,0,null,0)", 1, 0},
        {"input connected", [](ProbePlugin& p) { return intptr_t{p.__isInputConnectedDeprecated(3)}; },
         audioMasterPinConnected, 0, nullptr, "host 4(record,3,0,null,0)", 1, 1},
        {"input not connected", [](ProbePlugin& p) { return intptr_t{p.__isInputConnectedDeprecated(3)}; },
         audioMasterPinConnected, 1, nullptr, "host 4(record,3,0,null,0)", 0, 1},
        {"output connected", [](ProbePlugin& p) { return intptr_t{p.__isOutputConnectedDeprecated(2)}; },
         audioMasterPinConnected, 0, nullptr, "host 4(record,2,1,null,0)", 1, 1},
        {"wantEvents", [](ProbePlugin& p) { return intptr_t{p.__wantEventsDeprecated(1)}; }, audioMasterWantMidi, 1,
         nullptr, "host 6(record,0,1,null,0)", 1, 0},
        {"getTimeInfo", [](ProbePlugin& p) { return address(p.getTimeInfo(0x603)); }, audioMasterGetTime,
         address(&hostTime), nullptr, "host 7(record,0,1539,null,0)", address(&hostTime), 0},
        {"sendVstEventsToHost", [](ProbePlugin& p) { return intptr_t{p.sendVstEventsToHost(reinterpret_cast<VstEvents*>(text))}; },
         audioMasterProcessEvents, 1, nullptr, "host 8(record,0,0,text,0)", 1, 0},
        {"sendVstEventsToHost, answer 2", [](ProbePlugin& p) { return intptr_t{p.sendVstEventsToHost(reinterpret_cast<VstEvents*>(text))}; },
         audioMasterProcessEvents, 2, nullptr, "host 8(record,0,0,text,0)", 0, 0},
        {"tempoAt", [](ProbePlugin& p) { return intptr_t{p.__tempoAtDeprecated(100)}; }, audioMasterTempoAt, 120000,
         nullptr, "host 10(record,0,100,null,0)", 120000, 0},
        {"numAutomatable", [](ProbePlugin& p) { return intptr_t{p.__getNumAutomatableParametersDeprecated()}; },
         audioMasterGetNumAutomatableParameters, 8, nullptr, "host 11(record,0,0,null,0)", 8, 0},
        {"quantization", [](ProbePlugin& p) { return intptr_t{p.__getParameterQuantizationDeprecated()}; },
         audioMasterGetParameterQuantization, 9, nullptr, "host 12(record,0,0,null,0)", 9, 0},
        {"ioChanged", [](ProbePlugin& p) { return intptr_t{p.ioChanged()}; }, audioMasterIOChanged, 7, nullptr,
         "host 13(record,0,0,null,0)", 1, 0},
        {"needIdle", [](ProbePlugin& p) { return intptr_t{p.__needIdleDeprecated()}; }, audioMasterNeedIdle, 1,
         nullptr, "host 14(record,0,0,null,0)", 1, 0},
        {"sizeWindow", [](ProbePlugin& p) { return intptr_t{p.sizeWindow(640, 480)}; }, audioMasterSizeWindow, 1,
         nullptr, "host 15(record,640,480,null,0)", 1, 0},
        {"updateSampleRate", [](ProbePlugin& p) { return intptr_t(p.updateSampleRate() + p.getSampleRate()); },
         audioMasterGetSampleRate, 48000, nullptr, "host 16(record,0,0,null,0)", 96000, 88200},
        {"updateSampleRate, host answers 0", [](ProbePlugin& p) { return intptr_t(p.updateSampleRate()); },
         audioMasterGetSampleRate, 0, nullptr, "host 16(record,0,0,null,0)", 44100, 44100},
        {"updateSampleRate, negative answer", [](ProbePlugin& p) { return intptr_t(p.updateSampleRate()); },
         audioMasterGetSampleRate, -5, nullptr, "host 16(record,0,0,null,0)", 44100, 44100},
        {"updateBlockSize", [](ProbePlugin& p) { return intptr_t{p.updateBlockSize() + p.getBlockSize()}; },
         audioMasterGetBlockSize, 256, nullptr, "host 17(record,0,0,null,0)", 512, 2048},
        {"updateBlockSize, host answers 0", [](ProbePlugin& p) { return intptr_t{p.updateBlockSize()}; },
         audioMasterGetBlockSize, 0, nullptr, "host 17(record,0,0,null,0)", 1024, 1024},
        {"inputLatency", [](ProbePlugin& p) { return intptr_t{p.getInputLatency()}; }, audioMasterGetInputLatency, 64,
         nullptr, "host 18(record,0,0,null,0)", 64, 0},
        {"outputLatency", [](ProbePlugin& p) { return intptr_t{p.getOutputLatency()}; }, audioMasterGetOutputLatency,
         32, nullptr, "host 19(record,0,0,null,0)", 32, 0},
        {"previousPlug", [](ProbePlugin& p) { return address(p.__getPreviousPlugDeprecated()); },
         audioMasterGetPreviousPlug, address(text), nullptr, "host 20(record,0,0,null,0)", address(text), 0},
        {"nextPlug", [](ProbePlugin& p) { return address(p.__getNextPlugDeprecated()); }, audioMasterGetNextPlug,
         address(text), nullptr, "host 21(record,0,0,null,0)", address(text), 0},
        {"willProcessReplacing", [](ProbePlugin& p) { return intptr_t{p.__willProcessReplacingDeprecated()}; },
         audioMasterWillProcessReplacing, 1, nullptr, "host 22(record,0,0,null,0)", 1, 0},
        {"processLevel", [](ProbePlugin& p) { return intptr_t{p.getCurrentProcessLevel()}; },
         audioMasterGetCurrentProcessLevel, 2, nullptr, "host 23(record,0,0,null,0)", 2, 0},
        {"automationState", [](ProbePlugin& p) { return intptr_t{p.getAutomationState()}; },
         audioMasterGetAutomationState, 3, nullptr, "host 24(record,0,0,null,0)", 3, 0},
        {"offlineStart", [](ProbePlugin& p) { return intptr_t{p.offlineStart(text, 3, 2)}; }, audioMasterOfflineStart,
         1, nullptr, "host 25(record,2,3,text,0)", 1, 0},
        {"offlineRead", [](ProbePlugin& p) { return intptr_t{p.offlineRead(text, 4, true)}; }, audioMasterOfflineRead,
         1, nullptr, "host 26(record,1,4,text,0)", 1, 0},
        {"offlineWrite", [](ProbePlugin& p) { return intptr_t{p.offlineWrite(text, 4)}; }, audioMasterOfflineWrite, 1,
         nullptr, "host 27(record,0,4,text,0)", 1, 0},
        {"offlineCurrentPass", [](ProbePlugin& p) { return intptr_t{p.offlineGetCurrentPass()}; },
         audioMasterOfflineGetCurrentPass, 2, nullptr, "host 28(record,0,0,null,0)", 1, 0},
        {"offlineCurrentMetaPass", [](ProbePlugin& p) { return intptr_t{p.offlineGetCurrentMetaPass()}; },
         audioMasterOfflineGetCurrentMetaPass, 0, nullptr, "host 29(record,0,0,null,0)", 0, 0},
        {"setOutputSamplerate", [](ProbePlugin& p) { return intptr_t{p.__setOutputSamplerateDeprecated(48000.0f)}; },
         audioMasterSetOutputSampleRate, 1, nullptr, "host 30(record,0,0,null,48000)", 1, 0},
        {"outputArrangement", [](ProbePlugin& p) { return address(p.__getOutputSpeakerArrangementDeprecated()); },
         audioMasterGetOutputSpeakerArrangement, address(text), nullptr, "host 31(record,0,0,null,0)", address(text), 0},
        {"hostVendorString", [](ProbePlugin& p) { return intptr_t{p.getHostVendorString(text)}; },
         audioMasterGetVendorString, 1, nullptr, "host 32(record,0,0,text,0)", 1, 0},
        {"hostVendorString, no text", [](ProbePlugin& p) { return intptr_t{p.getHostVendorString(nullptr)}; },
         audioMasterGetVendorString, 1, nullptr, nullptr, 0, 0},
        {"hostProductString", [](ProbePlugin& p) { return intptr_t{p.getHostProductString(text)}; },
         audioMasterGetProductString, 1, nullptr, "host 33(record,0,0,text,0)", 1, 0},
        {"hostVendorVersion", [](ProbePlugin& p) { return intptr_t{p.getHostVendorVersion()}; },
         audioMasterGetVendorVersion, 65536, nullptr, "host 34(record,0,0,null,0)", 65536, 0},
        {"hostVendorSpecific", [](ProbePlugin& p) { return p.hostVendorSpecific(5, 6, text, 0.5f); },
         audioMasterVendorSpecific, 9, nullptr, "host 35(record,5,6,text,0.5)", 9, 0},
        {"canHostDo yes", [](ProbePlugin& p) { return intptr_t{p.canHostDo(text)}; }, audioMasterCanDo, 1, nullptr,
         "host 37(record,0,0,text,0)", 1, 0},
        {"canHostDo no", [](ProbePlugin& p) { return intptr_t{p.canHostDo(text)}; }, audioMasterCanDo, -1, nullptr,
         "host 37(record,0,0,text,0)", 0, 0},
        {"canHostDo, no text", [](ProbePlugin& p) { return intptr_t{p.canHostDo(nullptr)}; }, audioMasterCanDo, 1,
         nullptr, nullptr, 0, 0},
        {"hostLanguage", [](ProbePlugin& p) { return intptr_t{p.getHostLanguage()}; }, audioMasterGetLanguage, 1,
         nullptr, "host 38(record,0,0,null,0)", 1, 0},
        {"openWindow", [](ProbePlugin& p) { return address(p.__openWindowDeprecated(text)); }, audioMasterOpenWindow,
         address(&hostTime), nullptr, "host 39(record,0,0,text,0)", address(&hostTime), 0},
        {"closeWindow", [](ProbePlugin& p) { return intptr_t{p.__closeWindowDeprecated(text)}; },
         audioMasterCloseWindow, 4, nullptr, "host 40(record,0,0,text,0)", 1, 0},
        {"getDirectory", [](ProbePlugin& p) { return address(p.getDirectory()); }, audioMasterGetDirectory,
         address(text), nullptr, "host 41(record,0,0,null,0)", address(text), 0},
        {"updateDisplay", [](ProbePlugin& p) { return intptr_t{p.updateDisplay()}; }, audioMasterUpdateDisplay, 1,
         nullptr, "host 42(record,0,0,null,0)", 1, 0},
        {"beginEdit", [](ProbePlugin& p) { return intptr_t{p.beginEdit(7)}; }, audioMasterBeginEdit, 1, nullptr,
         "host 43(record,7,0,null,0)", 1, 0},
        {"endEdit", [](ProbePlugin& p) { return intptr_t{p.endEdit(7)}; }, audioMasterEndEdit, 1, nullptr,
         "host 44(record,7,0,null,0)", 1, 0},
        {"openFileSelector", [](ProbePlugin& p) { return intptr_t{p.openFileSelector(text)}; },
         audioMasterOpenFileSelector, 1, nullptr, "host 45(record,0,0,text,0)", 1, 0},
        {"openFileSelector, none", [](ProbePlugin& p) { return intptr_t{p.openFileSelector(nullptr)}; },
         audioMasterOpenFileSelector, 1, nullptr, nullptr, 0, 0},
        {"closeFileSelector", [](ProbePlugin& p) { return intptr_t{p.closeFileSelector(text)}; },
         audioMasterCloseFileSelector, 1, nullptr, "host 46(record,0,0,text,0)", 1, 0},
        {"closeFileSelector, none", [](ProbePlugin& p) { return intptr_t{p.closeFileSelector(nullptr)}; },
         audioMasterCloseFileSelector, 1, nullptr, nullptr, 0, 0},
        {"getChunkFile", [](ProbePlugin& p) { return intptr_t{p.__getChunkFileDeprecated(text)}; },
         audioMasterGetChunkFile, 1, nullptr, "host 48(record,0,0,text,0)", 1, 0},
        {"getChunkFile, none", [](ProbePlugin& p) { return intptr_t{p.__getChunkFileDeprecated(nullptr)}; },
         audioMasterGetChunkFile, 1, nullptr, nullptr, 0, 0},
        {"inputArrangement", [](ProbePlugin& p) { return address(p.__getInputSpeakerArrangementDeprecated()); },
         audioMasterGetInputSpeakerArrangement, address(text), nullptr, "host 49(record,0,0,null,0)", address(text), 0},
    };
    return cases;
}

// Clears the shared journal around every test. TearDown also drops every registered name, so
// labels such as record cannot carry over into later tests.
class HostCallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal().clear();
        // Registered once per test rather than per row, because text is one global buffer that
        // every row reuses.
        nameOf(text, "text");
    }
    void TearDown() override
    {
        journal().clear();
        clearNames();
    }
};

TEST_F(HostCallbackTest, EveryWrapperSendsItsRequestAndReadsTheAnswer)
{
    for (const auto& c : hostCases()) {
        SCOPED_TRACE(c.name);
        // A fresh host per row keeps one row's primed answer out of the next. Declared before the
        // plug-in, it is destroyed after it.
        FakeHost host;
        host.answer(c.opcode, c.answer);
        ProbePlugin plugin(&FakeHost::callback);
        // Names this plug-in's AEffect record, so the effect field of each host request journals
        // as record.
        nameOf(plugin.getAeffect(), "record");
        // Cleared after construction and naming, so only lines produced by c.call are compared.
        journal().clear();
        EXPECT_EQ(c.call(plugin), c.result);
        std::vector<std::string> expected;
        // The order matters: the plug-in call a wrapper makes comes before its host request, as
        // setParameterAutomated journals setParameter(3,0.25) and then host 0.
        if (c.before)
            expected.push_back(c.before);
        if (c.request)
            expected.push_back(c.request);
        EXPECT_EQ(journal(), expected);
    }
}

TEST_F(HostCallbackTest, WithoutHostEveryWrapperGivesItsDefault)
{
    for (const auto& c : hostCases()) {
        SCOPED_TRACE(c.name);
        // With a null callback no request can reach a host, so only the before line may appear.
        // The setParameterAutomated row still journals setParameter but returns 0.
        ProbePlugin plugin(nullptr);
        journal().clear();
        EXPECT_EQ(c.call(plugin), c.resultWithoutHost);
        std::vector<std::string> expected;
        if (c.before)
            expected.push_back(c.before);
        EXPECT_EQ(journal(), expected);
    }
}

// A non-synth asks canDo and sends the wantEvents request (host 6 with value 1) only when canDo
// answers 1; answers of 0 and -1 send nothing. A synth skips canDo, sends the request directly and
// reports category 2.
TEST_F(HostCallbackTest, ResumeAsksForMidiWhenSynthOrWhenItReceivesMidiEvents)
{
    const struct {
        bool synth;
        int32_t canDoAnswer;
        std::vector<std::string> journal;
        int32_t category;
    } cases[] = {
        {false, 0, {"resume()", "canDo(unnamed)"}, 0},
        {false, -1, {"resume()", "canDo(unnamed)"}, 0},
        {false, 1, {"resume()", "canDo(unnamed)", "host 6(record,0,1,null,0)"}, 0},
        {true, 0, {"resume()", "host 6(record,0,1,null,0)"}, 2},
    };
    for (const auto& c : cases) {
        // One test covers all four rows, so the trace records which synth flag and canDo answer
        // failed.
        SCOPED_TRACE(testing::Message() << "synth " << c.synth << ", canDo answers " << c.canDoAnswer);
        FakeHost host;
        ProbePlugin plugin(&FakeHost::callback);
        nameOf(plugin.getAeffect(), "record");
        // Sets the synth flag that base resume consults; the category expectation below shows it
        // also switches the plug-in category from 0 to 2.
        plugin.isSynth(c.synth);
        // Read by the ProbePlugin canDo override, which answers it instead of the base.
        plugin.canDoAnswer = c.canDoAnswer;
        journal().clear();
        plugin.resume();
        EXPECT_EQ(journal(), c.journal);
        // The qualified call reaches the base getPlugCategory directly, skipping the journalling
        // override.
        EXPECT_EQ(plugin.AudioEffectX::getPlugCategory(), c.category);
    }
}

// canDo is asked about MIDI events by their interface name.
class CanDoWitness : public ProbePlugin {
public:
    using ProbePlugin::ProbePlugin;
    // Answers 1 only for that exact string and writes no journal line, so the wantEvents request
    // in the test proves resume passed receiveVstMidiEvent; any other string gets -1 and no
    // request.
    int32_t canDo(char* text) override { return std::string(text) == "receiveVstMidiEvent" ? 1 : -1; }
};

TEST_F(HostCallbackTest, ResumeAsksCanDoAboutReceivingMidiEvents)
{
    FakeHost host;
    CanDoWitness plugin(&FakeHost::callback);
    nameOf(plugin.getAeffect(), "record");
    journal().clear();
    plugin.resume();
    // No canDo line appears because this override skips the journal; only resume and the host
    // request remain.
    EXPECT_EQ(journal(), (std::vector<std::string>{"resume()", "host 6(record,0,1,null,0)"}));
}

} // namespace
