/*
 * Drives the plug-in's dispatcher from a table of rows and checks three things per row: the
 * answer, the journal of plug-in calls and host requests in order, and whether the buffer was
 * written. Each row runs on a new probe plug-in with a fake host. Its buffers are filled with 'x'
 * and given journal names, so expected lines can name pointers as fixed strings. The same table
 * then runs with every plug-in and editor call throwing, to show that no exception crosses to the
 * host and only the first call is made. Further tests cover program range checks, effClose
 * deleting plug-in and editor, pointers handed out through ptr and value, and records without an
 * object.
 */
#include "ProbePlugin.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace testing_vst2;

namespace {

// Chooses whether the row's ptr argument is buffer_ or null.
enum class Ptr { Null, Buffer };
// A value argument that stands for the address of the second buffer (speaker arrangements).
constexpr intptr_t kValueBuffer2 = std::numeric_limits<intptr_t>::min() + 2;

// One dispatcher call: its arguments, whether an editor is attached, and what must come back, be
// journalled and be left in buffer_.
struct DispatchCase {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    Ptr ptr;
    float opt;
    // Without an editor the editor opcodes answer 0 and journal nothing, as the paired rows show.
    bool withEditor;
    // Also the answer the throwing run expects for rows whose journal is empty, since no call is
    // made to throw.
    intptr_t result;
    std::vector<std::string> journal;  // calls and host requests, in order
    const char* text;                  // what the buffer holds afterwards, or nullptr: untouched
};

// (1 << 32) + 1 is 4294967297. A route that narrowed first would see program 1, which is valid.
// The rows using this value expect no setProgram call, so the range check must see the full width.
const intptr_t kBigProgram = static_cast<intptr_t>((int64_t{1} << 32) + 1);  // 1 when cut to 32 bits

// The probe plug-in carries the synth flag; it has 3 programs.
const std::vector<DispatchCase>& dispatchCases()
{
    // With 3 programs, 0 to 2 are valid, which is why 3 and -1 reach no setProgram. Resuming
    // journals one host request naming the record after resume(). Rows with an empty text expect
    // the route to write a terminator into buffer_. The key row with value 259 and opt 300 expects
    // the editor to see 3 and 0. effSetTotalSampleToProcess answers its own value.
    // effGetCurrentMidiProgram answers -1 with a buffer but 0 with null, as every null-pointer row
    // answers 0. Speaker arrangement rows also count as null when value is 0.
    static const std::vector<DispatchCase> cases = {
        {effOpen, 0, 0, Ptr::Null, 0, false, 0, {"open()"}, nullptr},
        {effSetProgram, 0, 2, Ptr::Null, 0, false, 0, {"setProgram(2)"}, nullptr},
        {effSetProgram, 0, 3, Ptr::Null, 0, false, 0, {}, nullptr},
        {effSetProgram, 0, -1, Ptr::Null, 0, false, 0, {}, nullptr},
        {effSetProgram, 0, kBigProgram, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetProgram, 0, 0, Ptr::Null, 0, false, 0, {"getProgram()"}, nullptr},
        {effSetProgramName, 0, 0, Ptr::Buffer, 0, false, 0, {"setProgramName(buf)"}, nullptr},
        {effGetProgramName, 0, 0, Ptr::Buffer, 0, false, 0, {"getProgramName(buf)"}, ""},
        {effGetParamLabel, 3, 0, Ptr::Buffer, 0, false, 0, {"getParameterLabel(3,buf)"}, ""},
        {effGetParamDisplay, 3, 0, Ptr::Buffer, 0, false, 0, {"getParameterDisplay(3,buf)"}, ""},
        {effGetParamName, 3, 0, Ptr::Buffer, 0, false, 0, {"getParameterName(3,buf)"}, ""},
        {effSetSampleRate, 0, 0, Ptr::Null, 48000.0f, false, 0, {"setSampleRate(48000)"}, nullptr},
        {effSetBlockSize, 0, 512, Ptr::Null, 0, false, 0, {"setBlockSize(512)"}, nullptr},
        {effMainsChanged, 0, 0, Ptr::Null, 0, false, 0, {"suspend()"}, nullptr},
        {effMainsChanged, 0, 1, Ptr::Null, 0, false, 0, {"resume()", "host 6(record,0,1,null,0)"}, nullptr},
        {effEditGetRect, 0, 0, Ptr::Buffer, 0, false, 0, {}, nullptr},
        {effEditOpen, 0, 0, Ptr::Buffer, 0, false, 0, {}, nullptr},
        {effEditClose, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effEditIdle, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effEditGetRect, 0, 0, Ptr::Buffer, 0, true, 1, {"editor.getRect(buf)"}, nullptr},
        // The plug-in closes its editor, left open, when it is destroyed after the call.
        {effEditOpen, 0, 0, Ptr::Buffer, 0, true, 1, {"editor.open(buf)", "editor.close()"}, nullptr},
        {effEditClose, 0, 0, Ptr::Null, 0, true, 0, {"editor.close()"}, nullptr},
        {effEditIdle, 0, 0, Ptr::Null, 0, true, 0, {"editor.idle()"}, nullptr},
        {effIdentify, 0, 0, Ptr::Null, 0, false, vstFourCharCode("NvEf"), {}, nullptr},
        {effGetChunk, 1, 0, Ptr::Buffer, 0, false, 0, {"getChunk(buf,true)"}, nullptr},
        {effSetChunk, 0, 100, Ptr::Buffer, 0, false, 0, {"setChunk(buf,100,false)"}, nullptr},
        {effProcessEvents, 0, 0, Ptr::Buffer, 0, false, 0, {"processEvents(buf)"}, nullptr},
        {effCanBeAutomated, 2, 0, Ptr::Null, 0, false, 1, {"canParameterBeAutomated(2)"}, nullptr},
        {effString2Parameter, 2, 0, Ptr::Buffer, 0, false, 0, {"string2parameter(2,buf)"}, nullptr},
        {effGetProgramNameIndexed, 1, 7, Ptr::Buffer, 0, false, 0, {"getProgramNameIndexed(7,1,buf)"}, nullptr},
        {effGetInputProperties, 1, 0, Ptr::Buffer, 0, false, 0, {"getInputProperties(1,buf)"}, nullptr},
        {effGetOutputProperties, 1, 0, Ptr::Buffer, 0, false, 0, {"getOutputProperties(1,buf)"}, nullptr},
        {effGetPlugCategory, 0, 0, Ptr::Null, 0, false, 2, {"getPlugCategory()"}, nullptr},
        {effOfflineNotify, 1, 4, Ptr::Buffer, 0, false, 0, {"offlineNotify(buf,4,true)"}, nullptr},
        {effOfflinePrepare, 0, 4, Ptr::Buffer, 0, false, 0, {"offlinePrepare(buf,4)"}, nullptr},
        {effOfflineRun, 0, 4, Ptr::Buffer, 0, false, 0, {"offlineRun(buf,4)"}, nullptr},
        {effProcessVarIo, 0, 0, Ptr::Buffer, 0, false, 0, {"processVariableIo(buf)"}, nullptr},
        {effSetSpeakerArrangement, 0, kValueBuffer2, Ptr::Buffer, 0, false, 0, {"setSpeakerArrangement(buf2,buf)"},
         nullptr},
        {effSetBypass, 0, 1, Ptr::Null, 0, false, 0, {"setBypass(true)"}, nullptr},
        {effGetEffectName, 0, 0, Ptr::Buffer, 0, false, 0, {"getEffectName(buf)"}, nullptr},
        {effGetVendorString, 0, 0, Ptr::Buffer, 0, false, 0, {"getVendorString(buf)"}, nullptr},
        {effGetProductString, 0, 0, Ptr::Buffer, 0, false, 0, {"getProductString(buf)"}, nullptr},
        {effGetVendorVersion, 0, 0, Ptr::Null, 0, false, 0, {"getVendorVersion()"}, nullptr},
        {effVendorSpecific, 5, 6, Ptr::Buffer, 0.5f, false, 0, {"vendorSpecific(5,6,buf,0.5)"}, nullptr},
        {effVendorSpecific, 5, 6, Ptr::Null, 0.5f, false, 0, {"vendorSpecific(5,6,null,0.5)"}, nullptr},
        {effCanDo, 0, 0, Ptr::Buffer, 0, false, 0, {"canDo(buf)"}, nullptr},
        {effGetTailSize, 0, 0, Ptr::Null, 0, false, 0, {"getGetTailSize()"}, nullptr},
        {effGetParameterProperties, 1, 0, Ptr::Buffer, 0, false, 0, {"getParameterProperties(1,buf)"}, nullptr},
        {effGetVstVersion, 0, 0, Ptr::Null, 0, false, 2400, {"getVstVersion()"}, nullptr},
        {effEditKeyDown, 97, 2, Ptr::Null, 5.0f, false, 0, {}, nullptr},
        {effEditKeyUp, 97, 2, Ptr::Null, 5.0f, false, 0, {}, nullptr},
        {effSetEditKnobMode, 0, 2, Ptr::Null, 0, false, 0, {}, nullptr},
        {effEditKeyDown, 97, 2, Ptr::Null, 5.0f, true, 1, {"editor.onKeyDown(97,2,5)"}, nullptr},
        {effEditKeyUp, 97, 2, Ptr::Null, 5.0f, true, 1, {"editor.onKeyUp(97,2,5)"}, nullptr},
        {effEditKeyDown, 0, 259, Ptr::Null, 300.0f, true, 1, {"editor.onKeyDown(0,3,0)"}, nullptr},
        {effSetEditKnobMode, 0, 2, Ptr::Null, 0, true, 1, {"editor.setKnobMode(2)"}, nullptr},
        {effGetMidiProgramName, 1, 0, Ptr::Buffer, 0, false, 0, {"getMidiProgramName(1,buf)"}, nullptr},
        {effGetCurrentMidiProgram, 1, 0, Ptr::Buffer, 0, false, -1, {"getCurrentMidiProgram(1,buf)"}, nullptr},
        {effGetMidiProgramCategory, 1, 0, Ptr::Buffer, 0, false, 0, {"getMidiProgramCategory(1,buf)"}, nullptr},
        {effHasMidiProgramsChanged, 1, 0, Ptr::Null, 0, false, 0, {"hasMidiProgramsChanged(1)"}, nullptr},
        {effGetMidiKeyName, 1, 0, Ptr::Buffer, 0, false, 0, {"getMidiKeyName(1,buf)"}, nullptr},
        {effBeginSetProgram, 0, 0, Ptr::Null, 0, false, 0, {"beginSetProgram()"}, nullptr},
        {effEndSetProgram, 0, 0, Ptr::Null, 0, false, 0, {"endSetProgram()"}, nullptr},
        {effGetSpeakerArrangement, 0, kValueBuffer2, Ptr::Buffer, 0, false, 0, {"getSpeakerArrangement(buf2,buf)"},
         nullptr},
        {effShellGetNextPlugin, 0, 0, Ptr::Buffer, 0, false, 0, {"getNextShellPlugin(buf)"}, nullptr},
        {effStartProcess, 0, 0, Ptr::Null, 0, false, 0, {"startProcess()"}, nullptr},
        {effStopProcess, 0, 0, Ptr::Null, 0, false, 0, {"stopProcess()"}, nullptr},
        {effSetTotalSampleToProcess, 0, 4096, Ptr::Null, 0, false, 4096, {"setTotalSampleToProcess(4096)"}, nullptr},
        {effSetPanLaw, 0, 1, Ptr::Null, 0.5f, false, 0, {"setPanLaw(1,0.5)"}, nullptr},
        {effBeginLoadBank, 0, 0, Ptr::Buffer, 0, false, 0, {"beginLoadBank(buf)"}, nullptr},
        {effBeginLoadProgram, 0, 0, Ptr::Buffer, 0, false, 0, {"beginLoadProgram(buf)"}, nullptr},
        {effSetProcessPrecision, 0, 1, Ptr::Null, 0, false, 0, {"setProcessPrecision(1)"}, nullptr},
        {effGetNumMidiInputChannels, 0, 0, Ptr::Null, 0, false, 0, {"getNumMidiInputChannels()"}, nullptr},
        {effGetNumMidiOutputChannels, 0, 0, Ptr::Null, 0, false, 0, {"getNumMidiOutputChannels()"}, nullptr},
        // Opcodes without a route.
        {9, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effConnectInput, 0, 1, Ptr::Null, 0, false, 0, {}, nullptr},
        {effConnectOutput, 0, 1, Ptr::Null, 0, false, 0, {}, nullptr},
        {effIdle, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {100, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {-1, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        // A null pointer where the route reads or writes through it: 0 and no call.
        {effSetProgramName, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetProgramName, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetParamLabel, 3, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetParamDisplay, 3, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetParamName, 3, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effEditGetRect, 0, 0, Ptr::Null, 0, true, 0, {}, nullptr},
        {effGetChunk, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effSetChunk, 0, 100, Ptr::Null, 0, false, 0, {}, nullptr},
        {effProcessEvents, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effString2Parameter, 2, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetProgramNameIndexed, 1, 7, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetInputProperties, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetOutputProperties, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effOfflineNotify, 1, 4, Ptr::Null, 0, false, 0, {}, nullptr},
        {effOfflinePrepare, 0, 4, Ptr::Null, 0, false, 0, {}, nullptr},
        {effOfflineRun, 0, 4, Ptr::Null, 0, false, 0, {}, nullptr},
        {effProcessVarIo, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effSetSpeakerArrangement, 0, kValueBuffer2, Ptr::Null, 0, false, 0, {}, nullptr},
        {effSetSpeakerArrangement, 0, 0, Ptr::Buffer, 0, false, 0, {}, nullptr},
        {effGetEffectName, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetVendorString, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetProductString, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effCanDo, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetParameterProperties, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetMidiProgramName, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetCurrentMidiProgram, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetMidiProgramCategory, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetMidiKeyName, 1, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetSpeakerArrangement, 0, kValueBuffer2, Ptr::Null, 0, false, 0, {}, nullptr},
        {effGetSpeakerArrangement, 0, 0, Ptr::Buffer, 0, false, 0, {}, nullptr},
        {effShellGetNextPlugin, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effBeginLoadBank, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
        {effBeginLoadProgram, 0, 0, Ptr::Null, 0, false, 0, {}, nullptr},
    };
    return cases;
}

// A host driving a probe plug-in through its record, as a real host does.
class DispatcherTest : public ::testing::Test {
protected:
    // The journal is reached through a function and outlives each test, so anything left by an
    // earlier test would otherwise show up here.
    void SetUp() override { journal().clear(); }
    void TearDown() override
    {
        journal().clear();
        // Drops the pointer names, whose buffers belong to this fixture and go away with it.
        clearNames();
    }

    // Runs one case on a fresh plug-in; `throwing` makes every plug-in and editor call throw.
    void run(const DispatchCase& c, bool throwing, intptr_t& result)
    {
        // Lives for the whole run so that requests the plug-in sends through FakeHost::callback
        // are answered and journalled as host lines.
        FakeHost host;
        ProbePlugin plugin(&FakeHost::callback);
        // Gives the plug-in the synth flag that the table's rows assume.
        plugin.isSynth();
        // Set before the editor is made, so in the throwing run both the plug-in and its editor
        // throw.
        plugin.throwing = throwing;
        if (c.withEditor) {
            // The plug-in owns the editor and deletes it when it goes out of scope at the end of
            // run. This is why the row that opens the editor also journals editor.close().
            auto* editor = new RecordingEditor(&plugin);
            editor->throwing = throwing;
            plugin.setEditor(editor);
        }
        // An 'x' in the first byte after the call proves a route did not write the buffer.
        std::memset(buffer_, 'x', sizeof buffer_);
        std::memset(buffer2_, 'x', sizeof buffer2_);
        // Names let journal lines print buf, buf2 and record instead of addresses, so the expected
        // strings stay fixed.
        nameOf(buffer_, "buf");
        nameOf(buffer2_, "buf2");
        nameOf(plugin.getAeffect(), "record");
        AEffect* record = plugin.getAeffect();
        // The sentinel is swapped for buffer2_'s address; every other value is passed through
        // unchanged.
        const intptr_t value = c.value == kValueBuffer2 ? reinterpret_cast<intptr_t>(buffer2_) : c.value;
        void* const ptr = c.ptr == Ptr::Buffer ? buffer_ : nullptr;
        // Cleared after setup so the journal holds only what this one dispatcher call caused.
        journal().clear();
        result = record->dispatcher(record, c.opcode, c.index, value, ptr, c.opt);
    }

    // Aligned so that routes storing a pointer or a structure through these buffers get an aligned
    // address.
    alignas(16) char buffer_[256];
    alignas(16) char buffer2_[256];
};

TEST_F(DispatcherTest, EveryOpcodeTakesItsRouteAndAnswersTheDefault)
{
    for (const auto& c : dispatchCases()) {
        SCOPED_TRACE(testing::Message() << "opcode " << c.opcode << ", index " << c.index << ", value " << c.value
                                        << (c.ptr == Ptr::Null ? ", null ptr" : "")
                                        << (c.withEditor ? ", editor" : ""));
        // A value no row expects, so a result left unassigned would fail the check.
        intptr_t result = -12345;
        run(c, false, result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(journal(), c.journal);
        if (c.text) {
            EXPECT_STREQ(buffer_, c.text);
        } else if (c.opcode != effEditGetRect && c.opcode != effGetSpeakerArrangement) {
            EXPECT_EQ(buffer_[0], 'x') << "the buffer was written";
        }
    }
}

TEST_F(DispatcherTest, AnExceptionFromThePluginNeverReachesTheHost)
{
    for (const auto& c : dispatchCases()) {
        SCOPED_TRACE(testing::Message() << "opcode " << c.opcode << ", index " << c.index << ", value " << c.value);
        intptr_t result = -12345;
        ASSERT_NO_THROW(run(c, true, result));
        // The first call throws: only its line, and the neutral answer when a call was made.
        if (c.journal.empty()) {
            // Rows that make no call cannot throw, so they keep their normal answer, for example
            // effIdentify's four-character code.
            EXPECT_EQ(result, c.result);
            EXPECT_TRUE(journal().empty());
        } else {
            // A call that throws gives 0 even where the row normally answers 1, and nothing after
            // it runs.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(journal(), std::vector<std::string>{c.journal.front()});
        }
    }
}

// The first step selects program 2. Out-of-range values (3, -1 and kBigProgram) leave it at 2, and
// then 0 and 1 are accepted.
TEST_F(DispatcherTest, SetProgramMakesAValidNumberTheCurrentProgram)
{
    ProbePlugin plugin(nullptr);
    AEffect* record = plugin.getAeffect();
    const struct {
        intptr_t value;
        int32_t program;
    } steps[] = {{2, 2}, {3, 2}, {-1, 2}, {kBigProgram, 2}, {0, 0}, {1, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "effSetProgram " << s.value);
        // The program number travels in value, not index.
        record->dispatcher(record, effSetProgram, 0, s.value, nullptr, 0);
        EXPECT_EQ(record->dispatcher(record, effGetProgram, 0, 0, nullptr, 0), s.program);
    }
}

// effClose deletes both the plug-in and its editor and answers 1. This holds even when close
// throws. The editor is never opened, so only close() is journalled.
TEST_F(DispatcherTest, CloseDeletesThePluginAndAnswersOne)
{
    for (bool throwing : {false, true}) {
        SCOPED_TRACE(throwing ? "close throws" : "close returns");
        journal().clear();
        bool pluginGone = false;
        bool editorGone = false;
        // On the heap because effClose deletes it; the test never deletes it itself.
        auto* plugin = new ProbePlugin(nullptr, &pluginGone);
        plugin->setEditor(new RecordingEditor(plugin, &editorGone));
        plugin->throwing = throwing;
        AEffect* record = plugin->getAeffect();
        EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0), 1);
        EXPECT_TRUE(pluginGone);
        EXPECT_TRUE(editorGone);
        EXPECT_EQ(journal(), std::vector<std::string>{"close()"});
    }
}

TEST_F(DispatcherTest, GetRectHandsTheHostTheEditorsRectangle)
{
    ProbePlugin plugin(nullptr);
    auto* editor = new RecordingEditor(&plugin);
    plugin.setEditor(editor);
    ERect* rect = nullptr;
    AEffect* record = plugin.getAeffect();
    // ptr is the address of an ERect pointer that the route fills in.
    EXPECT_EQ(record->dispatcher(record, effEditGetRect, 0, 0, &rect, 0), 1);
    // The host gets a pointer to the editor's own rectangle, not a copy.
    ASSERT_EQ(rect, &editor->rect);
    EXPECT_EQ(rect->bottom, 300);
    EXPECT_EQ(rect->right, 400);
}

TEST_F(DispatcherTest, GetSpeakerArrangementOfTheBaseAnswersNone)
{
    ProbePlugin plugin(nullptr);
    VstSpeakerArrangement dummy{};
    VstSpeakerArrangement* input = &dummy;
    VstSpeakerArrangement* output = &dummy;
    AEffect* record = plugin.getAeffect();
    // value carries the address of the input pointer slot and ptr the output slot; the base sets
    // both to null and answers 0.
    EXPECT_EQ(record->dispatcher(record, effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output, 0),
              0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
}

TEST_F(DispatcherTest, ARecordWithoutObjectAnswersZero)
{
    // A record with the right magic but no object behind it: the static entry points answer 0, and
    // a null record answers 0 too.
    AEffect orphan{};
    orphan.magic = kEffectMagic;
    EXPECT_EQ(AudioEffect::dispatchEffectClass(&orphan, effIdentify, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(AudioEffect::dispatchEffectClass(nullptr, effClose, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(AudioEffect::getParameterClass(&orphan, 0), 0.0f);
}

} // namespace
