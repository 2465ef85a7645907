// The DSP chip objects of TDM hosts, the DSP records in both modes, the host-command routines
// and the exported entries, over the fake DSI's cards and DSPs.

#include "DSPChips.h"
#include "DSPProcess.h"
#include "DigiLibAccess.h"
#include "EffectType.h"
#include "MacCore.h"
#include "ProToolsFake.h"
#include "RtasEffectSupport.h"
#include "RtasTestSupport.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The library reads the fake's records directly in direct mode: one layout.
static_assert(sizeof(SHostDSPRecord) == sizeof(ProToolsFakeDSP), "DSP record");
// The library reads the fake's records in place in direct mode, so each field it touches must sit
// at the same offset in both layouts.
static_assert(offsetof(SHostDSPRecord, clientValue) == offsetof(ProToolsFakeDSP, clientValue), "client value");
static_assert(offsetof(SHostDSPRecord, card) == offsetof(ProToolsFakeDSP, card), "card");
static_assert(offsetof(SHostDSPRecord, position) == offsetof(ProToolsFakeDSP, position), "position");
static_assert(offsetof(SHostDSPRecord, shell) == offsetof(ProToolsFakeDSP, shell), "shell");
static_assert(offsetof(SHostDSPRecord, coreType) == offsetof(ProToolsFakeDSP, coreType), "core type");
static_assert(offsetof(SHostCardRecord, type) == offsetof(ProToolsFakeCard, type), "card type");
static_assert(offsetof(SHostCardRecord, field58) == offsetof(ProToolsFakeCard, field58), "card long");
static_assert(offsetof(SDSPShellRecord, hostCodeHandler) == offsetof(ProToolsFakeShell, hostCodeHandler), "shell");

// Bit 9 of a DSP's core type marks it as a 321 chip, as the factory and record cases below use it.
constexpr int32_t is321Bit = 0x200;

// Cards and DSPs the test lays out; the DSI answers from them.
struct Rig {
    // The cards and DSPs are owned by the rig and handed to the fake by pointer. Resizing the
    // vectors after construction would move the records the fake reads.
    rtastest::HostEnvironment host;
    std::vector<ProToolsFakeCard> cards;
    std::vector<ProToolsFakeDSP> dsps;
    ProToolsFakeShell firstShell{};

    // One DSP per entry: (card type, position on the card, core type).
    struct Spec {
        int16_t cardType;
        int16_t position;
        int32_t coreType;
    };
    // Each spec becomes one card and one DSP, each linked to the next in order. Card k gets
    // field58 k+100 and DSP k gets info[0] k+1, so the second DSP's card reads 101 and its info
    // byte reads 2. throughDSI sets mode word 1 so that records are read through the DSI.
    explicit Rig(std::vector<Spec> specs, bool throughDSI = false)
    {
        cards.resize(specs.size());
        dsps.resize(specs.size());
        for (size_t k = 0; k < specs.size(); ++k) {
            cards[k] = ProToolsFakeCard{k + 1 < specs.size() ? &cards[k + 1] : nullptr, specs[k].cardType, int32_t(k + 100)};
            dsps[k] = ProToolsFakeDSP{};
            dsps[k].next = k + 1 < specs.size() ? &dsps[k + 1] : nullptr;
            dsps[k].card = &cards[k];
            dsps[k].position = specs[k].position;
            dsps[k].coreType = specs[k].coreType;
            dsps[k].info[0] = uint8_t(k + 1);
        }
        // An empty spec list passes nulls, so the fake has no cards or DSPs to answer from.
        ProToolsFakeSetDSIRecords(cards.empty() ? nullptr : cards.data(), dsps.empty() ? nullptr : dsps.data(),
                                  &firstShell);
        EXPECT_EQ(FicMain(), 0);   // the DAE (critical sections) and the DSI
        rtas::setLibraryModeWord(throughDSI ? 1u : 0u);
    }
    // Clears both hooks and sets the mode word back to 0, so the next test starts in direct mode
    // with no hook.
    ~Rig()
    {
        SetCommandHookForTesting(nullptr);
        ProToolsFakeSetDSIHook(nullptr);
        rtas::setLibraryModeWord(0);
    }
    DSPPtr dsp(size_t k) { return &dsps[k]; }
};

// Filters the fake's call log down to the calls made to one DSI entry, keeping their order.
std::vector<ProToolsFakeDSICall> dsiCalls(int32_t entry)
{
    std::vector<ProToolsFakeDSICall> calls;
    for (int32_t k = 0; k < ProToolsFakeDSICallCount(); ++k) {
        ProToolsFakeDSICall call{};
        ProToolsFakeGetDSICall(k, &call);
        if (call.entry == entry)
            calls.push_back(call);
    }
    return calls;
}

// Property 32 leaves the value passed in (77) unchanged when there is no card, or only card 18. It
// writes 1 for card 21, for card 26 after card 18, or for a 321 chip on card 25.
TEST(RtasTdm, PropertyThirtyTwoOfATypeWithoutAKindFollowsTheCards)
{
    struct Case {
        const char* what;
        std::vector<Rig::Spec> dsps;
        int32_t answer;
    };
    const int32_t passed = 77;
    const Case cases[] = {
        {"no card", {}, passed},
        {"card 18 only", {{18, 0, 0}}, passed},
        {"card 21", {{21, 0, 0}}, 1},
        {"card 26", {{18, 0, 0}, {26, 0, 0}}, 1},
        {"a 321 chip on a TDM 2 card", {{25, 0, 1 << 9}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.dsps);
        CEffectType plain(FourCharCode("Plin"), FourCharCode("plug"), 0, 0);
        int32_t value = passed;
        EXPECT_EQ(plain.GetProperty(32, &value), 0);
        EXPECT_EQ(value, c.answer);
    }
}

// The exports return 0 for a null DSP, and for a DSP whose client value is no chip, without
// calling the DSI.
TEST(RtasTdm, ExportsAnswerZeroWithoutAChip)
{
    Rig rig({{18, 0, 0}});
    EXPECT_EQ(CDSPDoHostCommand(nullptr, 5), 0);
    EXPECT_EQ(CDSPGetLoLong(nullptr), 0);
    EXPECT_EQ(CDSPSendLoLong(nullptr, 9), 0);
    // A DSP without a chip object: nothing reaches the DSI.
    EXPECT_EQ(CDSPDoHostCommand(rig.dsp(0), 5), 0);
    EXPECT_EQ(CDSPGetLoLong(rig.dsp(0)), 0);
    EXPECT_EQ(CDSPSendLoLong(rig.dsp(0), 9), 0);
    EXPECT_EQ(ProToolsFakeDSICallCount(), 0);

    // With a chip they reach it.
    CProcessDSP chip;
    chip.Initialize(rig.dsp(0));
    ASSERT_EQ(SetDSPClientVal(rig.dsp(0), reinterpret_cast<intptr_t>(&chip)), 0);
    ProToolsFakeSetDSIResult(175, -21);
    ProToolsFakeSetDSIValue(169, 0x123456);
    EXPECT_EQ(CDSPDoHostCommand(rig.dsp(0), 5), -21);
    EXPECT_EQ(CDSPGetLoLong(rig.dsp(0)), 0x123456);
    EXPECT_EQ(CDSPSendLoLong(rig.dsp(0), 9), 0);
    ASSERT_EQ(dsiCalls(175).size(), 1u);
    EXPECT_EQ(dsiCalls(175)[0].arguments[1], 5);
    EXPECT_EQ(dsiCalls(175)[0].arguments[2], 1000000000);
    ASSERT_EQ(dsiCalls(165).size(), 1u);
    EXPECT_EQ(dsiCalls(165)[0].arguments[1], 9);
}

// A null request gives 0. At phase 0 the dispatcher returns the request's routine field (0x4242),
// and at every other phase it returns 0.
TEST(RtasTdm, DispatcherAnswersTheRoutineAtPhaseZeroOnly)
{
    EXPECT_EQ(Dispatcher(nullptr), 0);
    for (int32_t phase : {0, 1, 2, 3}) {
        SCommandHookRequest request{1, phase, 260, 0x4242, nullptr, 7};
        EXPECT_EQ(Dispatcher(&request), phase == 0 ? 0x4242 : 0) << phase;
    }
}

// The factory checks card 18, then 21, then the Presto cases, then the 321 bit. Cards 18, 21 and
// 26 win even when the 321 bit is set. Cards 25 and 10 without that bit throw a runtime_error.
// Both modes must make the same class.
TEST(RtasTdm, FactoryTestsCard18Then21ThenPrestoThen321)
{
    struct Case {
        int16_t cardType;
        int16_t position;
        int32_t coreType;
        const std::type_info* made;
    };
    const Case cases[] = {
        {18, 0, is321Bit, &typeid(CProcessDSP)},   // 18 before 321
        {21, 0, is321Bit, &typeid(COnyxChipDSP)},  // 21 before 321
        {26, 0, is321Bit, &typeid(CPrestoChipDSP)},// Presto before 321
        {28, 2, 0, &typeid(CPrestoChipDSP)},
        {31, 3, 0, &typeid(CPrestoChipDSP)},
        {28, 3, is321Bit, &typeid(C321ChipDSP)},   // not Presto at position 3
        {31, 4, is321Bit, &typeid(C321ChipDSP)},
        {25, 0, 0, nullptr},
        {10, 0, 0, nullptr},
    };
    for (bool throughDSI : {false, true}) {
        for (const Case& c : cases) {
            Rig rig({{c.cardType, c.position, c.coreType}}, throughDSI);
            if (c.made == nullptr) {
                try {
                    // delete wraps the call so that a chip made against expectation is freed
                    // before the failure is recorded.
                    delete GetNewCProcessDSP(rig.dsp(0));
                    ADD_FAILURE() << "card " << c.cardType << " made a chip";
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "unrecognized card type in GetNewCProcessDSP()");
                }
                continue;
            }
            CDSP* chip = GetNewCProcessDSP(rig.dsp(0));
            EXPECT_EQ(typeid(*chip), *c.made) << "card " << c.cardType << " via DSI " << throughDSI;
            delete chip;
        }
    }
}

// Compares each class's kind, memory mask, X and Y word counts, init command and handshake. Onyx's
// handshake of 58 is the bit polled in the busy-chip test.
TEST(RtasTdm, ChipValuesOfEachClass)
{
    Rig rig({});
    CDSP base;
    CProcessDSP process;
    COnyxChipDSP onyx;
    CPrestoChipDSP presto;
    C321ChipDSP c321;
    auto same = [](const SChipValues& a, const SChipValues& b) {
        return a.kind == b.kind && a.memoryMask == b.memoryMask && a.xWords == b.xWords && a.yWords == b.yWords &&
               a.initCommand == b.initCommand && a.handshake == b.handshake;
    };
    EXPECT_TRUE(same(base.GetValues(), {18, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same(process.GetValues(), {18, 0xFFC0, 63, 63, 13, 0}));
    EXPECT_TRUE(same(onyx.GetValues(), {18, 0x8001C0, 63, 63, 13, 58}));
    EXPECT_TRUE(same(presto.GetValues(), {18, 0x801800, 511, 510, 13, 74}));
    EXPECT_TRUE(same(c321.GetValues(), {58, 0x801800, 511, 510, 13, 0}));
}

// Initialize builds a shell whose ID is 'Digi' and whose host handler is LookUpHostCommandRoutine.
// A fake shell is live only through the DSI.
TEST(RtasTdm, InitialisationMakesTheShellAndReleaseHandsTheDSPBack)
{
    for (bool throughDSI : {false, true}) {
        Rig rig({{18, 0, 0}}, throughDSI);
        ProToolsFakeCounts before{};
        ProToolsFakeGetCounts(&before);
        {
            CProcessDSP chip;
            chip.Initialize(rig.dsp(0));
            auto* shell = static_cast<SDSPShellRecord*>(chip.GetShell());
            ASSERT_NE(shell, nullptr);
            EXPECT_EQ(shell->id, int32_t(FourCharCode("Digi")));
            EXPECT_EQ(shell->standard, 1);
            EXPECT_EQ(shell->dspCode, 0);
            EXPECT_EQ(shell->maxLocation, 0);
            EXPECT_EQ(shell->hostCodeHandler, reinterpret_cast<intptr_t>(&LookUpHostCommandRoutine));
            EXPECT_EQ(ProToolsFakeShellsLive(), throughDSI ? 1 : 0);
            ASSERT_EQ(SetDSPClientVal(rig.dsp(0), reinterpret_cast<intptr_t>(&chip)), 0);
            EXPECT_EQ(chip.Find(), rig.dsp(0));
            // Release calls entry 85 once and loads the list's first shell through entry 20. The
            // DSP then points at that shell and has no client, so Find returns null.
            chip.Release();
            // Stopped by its pause operation, the list's first shell loaded, the client gone.
            EXPECT_EQ(dsiCalls(85).size(), 1u);
            ASSERT_EQ(dsiCalls(20).size(), 1u);
            EXPECT_EQ(dsiCalls(20)[0].arguments[1], intptr_t(&rig.firstShell));
            EXPECT_EQ(rig.dsps[0].shell, &rig.firstShell);
            EXPECT_EQ(rig.dsps[0].clientValue, 0);
            EXPECT_EQ(chip.Find(), nullptr);
        }
        EXPECT_EQ(ProToolsFakeShellsLive(), 0);
        ProToolsFakeCounts after{};
        ProToolsFakeGetCounts(&after);
        // Each chip creates one critical section and deletes it, in both modes.
        EXPECT_EQ(after.sectionsCreated - before.sectionsCreated, 1);
        EXPECT_EQ(after.sectionsDeleted - before.sectionsDeleted, 1);
    }
    // A 321 chip stops by clearing host bit 10.
    Rig rig({{28, 3, is321Bit}});
    C321ChipDSP chip;
    chip.Initialize(rig.dsp(0));
    chip.Release();
    EXPECT_TRUE(dsiCalls(85).empty());
    ASSERT_EQ(dsiCalls(176).size(), 1u);
    EXPECT_EQ(dsiCalls(176)[0].arguments[1], 10);
    EXPECT_EQ(dsiCalls(176)[0].arguments[2], 0);
}

// Selectors 256 to 273 map to DSI entries 73 to 90, so selector 260 reaches entry 77 and returns
// -104. Each routine enters and leaves the section once and passes the DSP and its arguments on.
// Selectors 255 and 274 have no routine.
TEST(RtasTdm, EveryRoutineCallsItsShellOperationInsideTheSection)
{
    Rig rig({{18, 0, 0}});
    CProcessDSP chip;
    chip.Initialize(rig.dsp(0));
    ASSERT_EQ(SetDSPClientVal(rig.dsp(0), reinterpret_cast<intptr_t>(&chip)), 0);
    EXPECT_EQ(LookUpHostCommandRoutine(255), nullptr);
    EXPECT_EQ(LookUpHostCommandRoutine(274), nullptr);
    for (int k = 0; k < 18; ++k) {
        const int32_t entry = 73 + k;   // SGetXWord .. SGetDSPCodeInfo in the name table
        ProToolsFakeSetDSIResult(entry, -(100 + k));
        HostCommandRoutine routine = LookUpHostCommandRoutine(int16_t(256 + k));
        ASSERT_NE(routine, nullptr);
        ProToolsFakeCounts before{};
        ProToolsFakeGetCounts(&before);
        EXPECT_EQ(routine(rig.dsp(0), 1, 2, 3, 4), -(100 + k)) << 256 + k;
        ProToolsFakeCounts after{};
        ProToolsFakeGetCounts(&after);
        EXPECT_EQ(after.sectionEnters - before.sectionEnters, 1) << 256 + k;
        EXPECT_EQ(after.sectionLeaves - before.sectionLeaves, 1) << 256 + k;
        ASSERT_EQ(dsiCalls(entry).size(), 1u) << 256 + k;
        EXPECT_EQ(dsiCalls(entry)[0].arguments[0], intptr_t(rig.dsp(0)));
        EXPECT_EQ(dsiCalls(entry)[0].arguments[1], 1);
        EXPECT_EQ(dsiCalls(entry)[0].arguments[3], 3);
    }
    // A DSP without a chip: the lookup's code, no DSI call.
    ASSERT_EQ(SetDSPClientVal(rig.dsp(0), 0), 0);
    ProToolsFakeClearDSICalls();
    EXPECT_EQ(LookUpHostCommandRoutine(256)(rig.dsp(0), 0, 0, 0, 0), -7201);
    EXPECT_EQ(ProToolsFakeDSICallCount(), 0);
}

// A chip whose operations throw what the test says.
class ThrowingChip : public CProcessDSP {
public:
    // what picks what the three overridden operations throw: a CDAEError, a standard exception, a
    // timeout, or nothing.
    enum What { Nothing, DAE, Standard, TimedOut } what = Nothing;
    int32_t Throw()
    {
        switch (what) {
        case DAE: throw CDAEError(-7053);
        case Standard: throw std::logic_error("broken");
        case TimedOut: throw CTimedOutException();
        case Nothing: break;
        }
        return 0;
    }
    int32_t GetXWord(intptr_t, intptr_t, intptr_t, intptr_t) override { return Throw(); }
    int32_t GetYWord(intptr_t, intptr_t, intptr_t, intptr_t) override { return Throw(); }
    int32_t GetDSPCodeInfo(intptr_t, intptr_t, intptr_t, intptr_t) override { return Throw(); }
};

// Selectors 256 and 257 turn a CDAEError into its own code and any other exception into -7401.
// Selector 273 turns every exception into -1 and returns 0 when nothing is thrown.
TEST(RtasTdm, NoRoutineLetsAnExceptionOut)
{
    Rig rig({{18, 0, 0}});
    ThrowingChip chip;
    chip.Initialize(rig.dsp(0));
    ASSERT_EQ(SetDSPClientVal(rig.dsp(0), reinterpret_cast<intptr_t>(&chip)), 0);
    struct Case {
        ThrowingChip::What what;
        int16_t selector;
        int16_t expected;
    };
    const Case cases[] = {
        {ThrowingChip::DAE, 256, -7053},          {ThrowingChip::Standard, 256, -7401},
        {ThrowingChip::TimedOut, 257, -7401},     {ThrowingChip::DAE, 273, -1},
        {ThrowingChip::Standard, 273, -1},        {ThrowingChip::TimedOut, 273, -1},
        {ThrowingChip::Nothing, 273, 0},
    };
    for (const Case& c : cases) {
        chip.what = c.what;
        EXPECT_EQ(LookUpHostCommandRoutine(c.selector)(rig.dsp(0), 0, 0, 0, 0), c.expected)
            << "selector " << c.selector << " exception " << int(c.what);
    }
}

// The hook is a plain function, so it records its requests in globals, and CommandHookPhases
// resets them before installing it.
std::vector<SCommandHookRequest> hookRequests;
intptr_t hookAnswer = 0;
intptr_t hookRoutine = 0;

// At phase 0 the hook returns the routine to use: the replacement when one is set, or else the
// library's own routine. At later phases it returns hookAnswer.
intptr_t recordingHook(SCommandHookRequest* request)
{
    hookRequests.push_back(*request);
    if (request->phase == 0)
        return hookRoutine != 0 ? hookRoutine : request->routine;
    return hookAnswer;
}

// Returns 77 so the test can tell that the replacement ran instead of the library's routine.
int16_t replacementRoutine(DSPPtr, intptr_t, intptr_t, intptr_t, intptr_t)
{
    return 77;
}

// Every hook call records a request. The phase tells whether the hook was asked for the routine,
// asked before the chip's operation, or asked after it.
TEST(RtasTdm, CommandHookPhases)
{
    Rig rig({{18, 0, 0}});
    CProcessDSP chip;
    chip.Initialize(rig.dsp(0));
    ASSERT_EQ(SetDSPClientVal(rig.dsp(0), reinterpret_cast<intptr_t>(&chip)), 0);
    hookRequests.clear();
    hookAnswer = 0;
    hookRoutine = 0;
    SetCommandHookForTesting(&recordingHook);

    // Phase 0: the hook sees the selector and the library's routine and may replace it.
    HostCommandRoutine own = LookUpHostCommandRoutine(260);
    ASSERT_EQ(hookRequests.size(), 1u);
    EXPECT_EQ(hookRequests[0].kind, 1);
    EXPECT_EQ(hookRequests[0].phase, 0);
    EXPECT_EQ(hookRequests[0].selector, 260);
    EXPECT_EQ(hookRequests[0].routine, reinterpret_cast<intptr_t>(own));
    hookRoutine = reinterpret_cast<intptr_t>(&replacementRoutine);
    EXPECT_EQ(LookUpHostCommandRoutine(260)(rig.dsp(0), 0, 0, 0, 0), 77);
    hookRoutine = 0;

    // Phase 1 before 266: a non-zero answer stops the chip's operation.
    HostCommandRoutine routine266 = LookUpHostCommandRoutine(266);
    hookRequests.clear();
    hookAnswer = 5;
    EXPECT_EQ(routine266(rig.dsp(0), 0, 0, 0, 0), 5);
    ASSERT_EQ(hookRequests.size(), 1u);
    EXPECT_EQ(hookRequests[0].phase, 1);
    EXPECT_EQ(hookRequests[0].dsp, rig.dsp(0));
    EXPECT_TRUE(dsiCalls(83).empty());
    hookAnswer = 0;
    EXPECT_EQ(routine266(rig.dsp(0), 0, 0, 0, 0), 0);
    EXPECT_EQ(dsiCalls(83).size(), 1u);

    // Phase 2 after 268: the chip's error first, without the hook; else the hook's 16 bits.
    HostCommandRoutine routine268 = LookUpHostCommandRoutine(268);
    hookRequests.clear();
    ProToolsFakeSetDSIResult(85, -3);
    EXPECT_EQ(routine268(rig.dsp(0), 0, 0, 0, 0), -3);
    EXPECT_TRUE(hookRequests.empty());
    ProToolsFakeSetDSIResult(85, 0);
    hookAnswer = 0x12345;
    EXPECT_EQ(routine268(rig.dsp(0), 0, 0, 0, 0), 0x2345);
    ASSERT_EQ(hookRequests.size(), 1u);
    EXPECT_EQ(hookRequests[0].phase, 2);
}

// tickPerPoll is a plain function, so the fake clock it advances and the poll count it keeps are
// globals.
platform::runloop::FakeClock* pollClock = nullptr;
int32_t polls = 0;

// Each poll of entry 177 advances the fake clock by 16666667 ns, one nanosecond more than 1/60 s,
// so every poll costs at least one tick.
void tickPerPoll(int32_t entry)
{
    if (entry == 177) {
        ++polls;
        pollClock->advanceNanoseconds(1000000000 / 60 + 1);
    }
}

// While entry 177 answers 1, the chip keeps polling the Onyx handshake bit. It throws
// CTimedOutException after 30 to 32 ticks and never sends the command through entry 175.
TEST(RtasTdm, BusyChipTimesOutAfterThirtyTicks)
{
    Rig rig({{21, 0, 0}});
    platform::runloop::ScopedFakeClock clock;
    pollClock = &clock.fake();
    polls = 0;
    ProToolsFakeSetDSIHook(&tickPerPoll);
    COnyxChipDSP chip;
    chip.Initialize(rig.dsp(0));

    ProToolsFakeSetDSIValue(177, 1);   // busy
    const uint32_t start = TickCount();
    EXPECT_THROW(chip.DoHostCommand(3), CTimedOutException);
    const uint32_t waited = TickCount() - start;
    EXPECT_GE(waited, 30u);
    EXPECT_LE(waited, 32u);
    EXPECT_TRUE(dsiCalls(175).empty());
    ASSERT_FALSE(dsiCalls(177).empty());
    EXPECT_EQ(dsiCalls(177)[0].arguments[1], 58);   // the Onyx handshake bit

    // A value of 2 has bit 0 clear, so one poll is enough and the command is sent once.
    ProToolsFakeSetDSIValue(177, 2);   // bit 0 clear: ready at once
    polls = 0;
    EXPECT_EQ(chip.DoHostCommand(3), 0);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(dsiCalls(175).size(), 1u);
    ProToolsFakeSetDSIHook(nullptr);
    pollClock = nullptr;
}

// The test maps each single bit to a DSI code, from bit 1 to code 2 through bit 32 to code 9, and
// passes 1 and 1000000000 as the further arguments. Any other bit returns -1 without a DSI call.
TEST(RtasTdm, WaitHostBitMapsTheBitToTheDSICode)
{
    Rig rig({{21, 0, 0}});
    const std::pair<int32_t, int32_t> map[] = {{1, 2}, {2, 1}, {4, 0}, {8, 7}, {16, 8}, {32, 9}};
    for (auto [bit, code] : map) {
        ProToolsFakeClearDSICalls();
        EXPECT_EQ(DSIWaitHostBit(rig.dsp(0), bit), 0);
        ASSERT_EQ(dsiCalls(178).size(), 1u);
        EXPECT_EQ(dsiCalls(178)[0].arguments[1], code) << bit;
        EXPECT_EQ(dsiCalls(178)[0].arguments[2], 1);
        EXPECT_EQ(dsiCalls(178)[0].arguments[3], 1000000000);
    }
    ProToolsFakeClearDSICalls();
    for (int32_t bit : {0, 3, 64, -1})
        EXPECT_EQ(DSIWaitHostBit(rig.dsp(0), bit), -1) << bit;
    EXPECT_EQ(ProToolsFakeDSICallCount(), 0);
}

// Both modes must give the same answers, except field58. In direct mode it reads 101, the second
// card's k+100, and through the DSI it reads 0.
TEST(RtasTdm, RecordsReadTheSameDirectlyAndThroughTheDSI)
{
    for (bool throughDSI : {false, true}) {
        Rig rig({{18, 0, 0}, {28, 1, 0}, {25, 0, is321Bit}}, throughDSI);
        SCOPED_TRACE(throughDSI ? "through the DSI" : "direct");
        EXPECT_EQ(DSPRecordsThroughDSI(), throughDSI);
        int16_t type = 0;
        ASSERT_EQ(GetCardTypeFromDSP(rig.dsp(1), &type), 0);
        EXPECT_EQ(type, 28);
        int32_t driver = 0;
        ASSERT_EQ(DSPToDriverType(rig.dsp(0), &driver), 0);
        EXPECT_EQ(driver, 60960);
        ASSERT_EQ(DSPToDriverType(rig.dsp(2), &driver), 0);
        EXPECT_EQ(driver, 61120);
        bool answer = false;
        ASSERT_EQ(IsPrestoCard(rig.dsp(1), &answer), 0);
        EXPECT_TRUE(answer);
        ASSERT_EQ(IsDSP321(rig.dsp(2), &answer), 0);
        EXPECT_TRUE(answer);
        ASSERT_EQ(DSPCardTypeIs18(rig.dsp(0), &answer), 0);
        EXPECT_TRUE(answer);
        ASSERT_EQ(DSPCardTypeIs21(rig.dsp(0), &answer), 0);
        EXPECT_FALSE(answer);
        int32_t field = -1;
        ASSERT_EQ(GetDSPCardField58(rig.dsp(1), &field), 0);
        EXPECT_EQ(field, throughDSI ? 0 : 101);
        DSPPtr next = nullptr;
        ASSERT_EQ(GetNextDSP(rig.dsp(0), &next), 0);
        EXPECT_EQ(next, rig.dsp(1));
        uint8_t info[dspInfoRecordSize] = {};
        ASSERT_EQ(GetDSPInfoRecord(rig.dsp(2), info), 0);
        EXPECT_EQ(info[0], 3);
        ASSERT_EQ(SetDSPClientVal(rig.dsp(1), 0x5150), 0);
        intptr_t value = 0;
        ASSERT_EQ(GetDSPClientVal(rig.dsp(1), &value), 0);
        EXPECT_EQ(value, 0x5150);
        EXPECT_EQ(rig.dsps[1].clientValue, 0x5150);
        EXPECT_TRUE(IsCardTypePresent(28));
        EXPECT_FALSE(IsCardTypePresent(21));
        EXPECT_TRUE(IsCardTypePresent(29));   // 25 and 28 are TDM 2 cards
        EXPECT_TRUE(AnyDSPIsDSP321());
    }
    // Without card 25 or 28, card type 29 is absent and no DSP is a 321 chip.
    Rig plain({{18, 0, 0}, {10, 0, 0}});
    EXPECT_FALSE(IsCardTypePresent(29));
    EXPECT_FALSE(AnyDSPIsDSP321());
    // After the singleton is destroyed, the next query sets the DSI up again, meets the init
    // result of -5 and throws it as a CDAEError.
    ProToolsFakeSetInitSADriverResult(-5);
    CDSILibAccess::DestroyInstance();
    try {
        IsCardTypePresent(18);
        ADD_FAILURE() << "no throw";
    } catch (const CDAEError& error) {
        EXPECT_EQ(error.code, -5);
    }
}

// ---- The chips of a group ----

std::string shellCodeBytes = "SHELL";

// Switches to the group's resource file, adds an 'SACD' resource holding the shell bytes, and then
// restores the previous file so the current file does not change.
void addShellCode(int16_t id)
{
    const int16_t previous = CProcessGroup::UseResourceFile();
    MacCoreAddResource(CurResFile(), FourCharCode("SACD"), id, "", shellCodeBytes.data(), Size(shellCodeBytes.size()));
    CProcessGroup::RestoreResourceFile(previous);
}

// Two processes placed on one DSP share a single chip with a use count of 2. The chip is listed
// once, set as the DSP's client, and given a shell holding the SACD bytes. Closing the last
// process releases the chip and puts the DSP back on the first shell.
TEST(RtasTdm, GroupMakesOneChipPerDSPAndReleasesItWithTheLastProcess)
{
    rtastest::EffectHost host(new rtastest::TestEffectGroup);
    ProToolsFakeCard card{nullptr, 18, 0};
    ProToolsFakeDSP dsp{};
    dsp.card = &card;
    ProToolsFakeShell first{};
    ProToolsFakeSetDSIRecords(&card, &dsp, &first);
    int32_t a = 0, b = 0;
    rtastest::TestEffectProcess* one = host.open(&a);
    rtastest::TestEffectProcess* two = host.open(&b);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    addShellCode(7);

    host.group()->PlaceProcessOnDSP(*one, &dsp, 3, 7);
    host.group()->PlaceProcessOnDSP(*two, &dsp, 4, 7);
    CDSP* chip = host.group()->FindChip(&dsp);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(one->GetDSP(), chip);
    EXPECT_EQ(two->GetDSP(), chip);
    EXPECT_EQ(chip->GetUseCount(), 2);
    EXPECT_EQ(host.group()->GetDSPList(0)->size(), 1u);
    EXPECT_EQ(dsp.clientValue, reinterpret_cast<intptr_t>(chip));
    EXPECT_EQ(dsp.shell, chip->GetShell());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<SDSPShellRecord*>(chip->GetShell())->dspCode), 5),
              shellCodeBytes);
    // Two processes at the core's 100 each: capped at 100.
    EXPECT_EQ(host.group()->GetDSPLoad(&dsp), 100);
    EXPECT_EQ(host.group()->GetDSPLoad(nullptr), 0);

    EXPECT_EQ(host.group()->CloseProcess(rtastest::effectTypeID, a), 0);
    EXPECT_EQ(chip->GetUseCount(), 1);
    EXPECT_EQ(host.group()->GetDSPList(0)->size(), 1u);
    EXPECT_EQ(host.group()->CloseProcess(rtastest::effectTypeID, b), 0);
    EXPECT_TRUE(host.group()->GetDSPList(0)->empty());
    EXPECT_EQ(dsp.clientValue, 0);
    EXPECT_EQ(dsp.shell, &first);
}

// Shell code 99 was never added, so placing the process throws -7061. The new chip is dropped, and
// the process and the DSP are left without one.
TEST(RtasTdm, AMissingShellCodeDropsTheNewChip)
{
    rtastest::EffectHost host(new rtastest::TestEffectGroup);
    ProToolsFakeCard card{nullptr, 21, 0};
    ProToolsFakeDSP dsp{};
    dsp.card = &card;
    ProToolsFakeSetDSIRecords(&card, &dsp, nullptr);
    rtastest::TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    try {
        host.group()->PlaceProcessOnDSP(*process, &dsp, 0, 99);
        ADD_FAILURE() << "no throw";
    } catch (const CDAEError& error) {
        EXPECT_EQ(error.code, -7061);
    }
    EXPECT_EQ(process->GetDSP(), nullptr);
    EXPECT_TRUE(host.group()->GetDSPList(0)->empty());
    EXPECT_EQ(dsp.clientValue, 0);
}

// Two removals against a single use leave the count at -1. Closing the process then returns -7150,
// though the chip is still taken off the list.
TEST(RtasTdm, AChipWithANegativeUseCountFailsTheClose)
{
    rtastest::EffectHost host(new rtastest::TestEffectGroup);
    ProToolsFakeCard card{nullptr, 18, 0};
    ProToolsFakeDSP dsp{};
    dsp.card = &card;
    ProToolsFakeSetDSIRecords(&card, &dsp, nullptr);
    int32_t a = 0;
    rtastest::TestEffectProcess* process = host.open(&a);
    ASSERT_NE(process, nullptr);
    ASSERT_NE(host.open(), nullptr);
    addShellCode(1);
    host.group()->PlaceProcessOnDSP(*process, &dsp, 0, 1);
    CDSP* chip = host.group()->FindChip(&dsp);
    ASSERT_NE(chip, nullptr);
    chip->RemoveUse();
    chip->RemoveUse();   // one use more taken than given
    EXPECT_EQ(host.group()->CloseProcess(rtastest::effectTypeID, a), -7150);
    EXPECT_TRUE(host.group()->GetDSPList(0)->empty());
}

// Four processes placed on two DSPs as A, A, B, A: numbered on their DSPs within runs, the
// group knows which DSPs are used and counts them, and each process's stem operations reach its
// chip with its type index and number.
TEST(RtasTdm, ProcessesOnDSPsAreNumberedInRunsAndTheirStemsReachTheirChip)
{
    rtastest::EffectHost host(new rtastest::TestEffectGroup);
    ProToolsFakeCard cards[2] = {{nullptr, 18, 0}, {nullptr, 18, 0}};
    cards[0].next = &cards[1];
    ProToolsFakeDSP dsps[3] = {};
    dsps[0].card = &cards[0];
    dsps[1].card = &cards[1];
    dsps[0].next = &dsps[1];
    ProToolsFakeShell first{};
    ProToolsFakeSetDSIRecords(cards, dsps, &first);
    rtastest::TestEffectProcess* processes[5] = {};
    for (auto*& process : processes) {
        process = host.open();
        ASSERT_NE(process, nullptr);
    }
    addShellCode(7);
    // The placements run A, A, B, A. The process on B breaks the run on A, so the fourth process
    // is numbered 1 again and not 3.
    const int onDSP[4] = {0, 0, 1, 0};
    for (int k = 0; k < 4; ++k)
        host.group()->PlaceProcessOnDSP(*processes[k], &dsps[onDSP[k]], k, 7);

    void* found = nullptr;
    // QueryInterface hands out a reference that the test releases once the numbers have been read.
    ASSERT_EQ(host.group()->type->QueryInterface(DOA::IID_IProcessType2, &found), 0);
    auto* type = static_cast<IProcessType2*>(found);
    EXPECT_EQ(type->GetDSPCode(), FourCharCode("swDS"));
    EXPECT_EQ(type->NumberProcesses(), 0);
    const int16_t numbers[5] = {1, 2, 1, 1, 1};   // the fifth runs on no DSP: a run of its own
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(processes[k]->GetDSPNumber(), numbers[k]) << k;
    type->Release();

    // No process was placed on the third DSP, so it counts as unused.
    EXPECT_TRUE(host.group()->IsDSPUsed(&dsps[0]));
    EXPECT_TRUE(host.group()->IsDSPUsed(&dsps[1]));
    EXPECT_FALSE(host.group()->IsDSPUsed(&dsps[2]));
    // Five processes are open, and four of them are placed on a DSP.
    EXPECT_EQ(host.group()->GetTotalProcessCount(), 5);
    EXPECT_EQ(host.group()->GetTotalDSPProcessCount(), 4);

    // Each stem operation, plain and checked, on a process.
    struct Stem {
        CDSP::StemOperation which;
        int32_t command;
    };
    // The plain operations return the DSI status, and the checked forms throw it as a CDAEError.
    // Commands 0x60 to 0x63 go through entry 224 with the process's DSP as the first argument.
    const auto plain = [](CDSPProcess& process, CDSP::StemOperation which) {
        switch (which) {
        case CDSP::kConnectInputStem: return process.ConnectInputStem(5, 6);
        case CDSP::kConnectOutputStem: return process.ConnectOutputStem(5, 6);
        case CDSP::kDisconnectInputStem: return process.DisconnectInputStem(5, 6);
        case CDSP::kDisconnectOutputStem: return process.DisconnectOutputStem(5, 6);
        }
        return int32_t(1);
    };
    const auto checked = [](CDSPProcess& process, CDSP::StemOperation which) {
        switch (which) {
        case CDSP::kConnectInputStem: process.ConnectInputStemChecked(5, 6); break;
        case CDSP::kConnectOutputStem: process.ConnectOutputStemChecked(5, 6); break;
        case CDSP::kDisconnectInputStem: process.DisconnectInputStemChecked(5, 6); break;
        case CDSP::kDisconnectOutputStem: process.DisconnectOutputStemChecked(5, 6); break;
        }
    };
    // processes[2] is the one placed on the second DSP. processes[4] was never placed, so it has
    // no chip.
    CDSPProcess& onChip = *processes[2];
    CDSPProcess& withoutChip = *processes[4];
    const Stem stems[] = {{CDSP::kConnectInputStem, 0x60},
                          {CDSP::kConnectOutputStem, 0x61},
                          {CDSP::kDisconnectInputStem, 0x62},
                          {CDSP::kDisconnectOutputStem, 0x63}};
    for (const Stem& stem : stems) {
        SCOPED_TRACE(stem.command);
        ProToolsFakeClearDSICalls();
        ProToolsFakeSetDSIResult(224, 0);
        EXPECT_EQ(plain(onChip, stem.which), 0);
        std::vector<ProToolsFakeDSICall> calls = dsiCalls(224);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].arguments[0], reinterpret_cast<intptr_t>(&dsps[1]));
        EXPECT_EQ(calls[0].arguments[1], stem.command);
        ProToolsFakeSetDSIResult(224, -1234);
        EXPECT_EQ(plain(onChip, stem.which), -1234);
        try {
            checked(onChip, stem.which);
            ADD_FAILURE() << "no throw";
        } catch (const CDAEError& error) {
            EXPECT_EQ(error.code, -1234);
        }
        // Without a chip nothing is asked.
        ProToolsFakeClearDSICalls();
        EXPECT_EQ(plain(withoutChip, stem.which), 0);
        checked(withoutChip, stem.which);
        EXPECT_TRUE(dsiCalls(224).empty());
    }
    // Sets entry 224's result back to 0 after the last case left it failing.
    ProToolsFakeSetDSIResult(224, 0);
}

// The stem words reach the chip's shell as the host command's data: the type index, the number on
// the DSP and the two values.
TEST(RtasTdm, AStemOperationSendsItsFourWords)
{
    // Captures the command and its words instead of sending them. DoStemOperation must send 0x63
    // for a disconnected output stem, with the four words in argument order.
    struct RecordingChip : CDSP {
        int32_t DoHostCommandSending(int16_t command, int32_t count, const int32_t* words) override
        {
            sent.assign(words, words + count);
            this->command = command;
            return 0;
        }
        std::vector<int32_t> sent;
        int16_t command = 0;
    };
    rtastest::HostEnvironment host;
    RecordingChip chip;
    EXPECT_EQ(chip.DoStemOperation(CDSP::kDisconnectOutputStem, 3, 2, 70, -8), 0);
    EXPECT_EQ(chip.command, 0x63);
    EXPECT_EQ(chip.sent, (std::vector<int32_t>{3, 2, 70, -8}));
}

// The fake host answers selector 15 only. For driver type 60960 in the block's first word it
// writes 4 into the second word and returns 0. For any other driver type it returns -42.
int16_t driverTypeCallback(int16_t selector, ComponentRecord*, char** handle)
{
    if (selector != 15)
        return 0;
    auto* block = reinterpret_cast<int32_t*>(*handle);
    block[1] = block[0] == 60960 ? 4 : 0;   // the answer in the block's second word
    return block[0] == 60960 ? 0 : -42;
}

// The driver-type request asks the host with the DSP's driver type and hands back its answer;
// every failure is the type's error.
TEST(RtasTdm, TheDriverTypeRequestAnswersTheHostsAnswerAndFailsWithItsCode)
{
    // The card-18 DSP has driver type 60960 and gets the answer 4. The card-21 DSP gets -42. With
    // no host callback the request returns -7175. AskDriverType throws where RequestDriverType
    // would return an error.
    Rig rig({{18, 0, 0}, {21, 0, 0}});
    // Overrides only the input and output counts, reporting none of either.
    struct DSPType : CDSPProcessType {
        int32_t GetNumInputs(int32_t, int16_t* count) override
        {
            *count = 0;
            return 0;
        }
        int32_t GetNumOutputs(int32_t, int16_t* count) override
        {
            *count = 0;
            return 0;
        }
    };
    DSPType type;
    int32_t answer = -1;
    rtas::setHostCallback(nullptr);
    EXPECT_EQ(type.RequestDriverType(rig.dsp(0), &answer), -7175);
    rtas::setHostCallback(&driverTypeCallback);
    EXPECT_EQ(type.RequestDriverType(rig.dsp(0), &answer), 0);
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(type.AskDriverType(rig.dsp(0)), 4);
    EXPECT_EQ(type.RequestDriverType(rig.dsp(1), &answer), -42);
    EXPECT_THROW(type.AskDriverType(rig.dsp(1)), CDAEError);
    rtas::setHostCallback(nullptr);
}

} // namespace
