/*
 * Wraps one DSP chip. Initialize reads the chip's info and builds a shell whose host-code handler
 * is LookUpHostCommandRoutine; LoadShellCode loads a 'SACD' resource into it and stores the object
 * as the DSP's client value, which chipOf reads to get from a DSP back to its object. Subclasses
 * differ by card type in their six values_, their locking and how they stop, and GetNewCProcessDSP
 * picks one by card type. Host-command routines for selectors 256 to 273 are one template instance
 * each; they map exceptions to 16-bit codes, may take the group's lock and let a hook step in.
 */
#include "DSPChips.h"

#include "BundleRegistry.h"
#include "DAEError.h"
#include "FourCharCode.h"
#include "MacCore.h"
#include "PluginResourceFile.h"
#include "ProcessGroupInterface.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int32_t commandTimeout = 1000000000;
constexpr int32_t checkedTimeout = 2000000000;
constexpr uint32_t busyTicks = 30;
constexpr int16_t firstHostSelector = 256;
constexpr int16_t lastHostSelector = 273;
constexpr int32_t stopHostBit = 10;

// Shared by all chips and refreshed by each constructor.
bool penResourcesPresent = false;
CommandHook testHook = nullptr;

CommandHook commandHook()
{
    if (testHook != nullptr)
        return testHook;
    // Looked up each time: the bundle may be gone or another one loaded meanwhile.
    PlugInBundleRef bundle = rtas::bundleRef();
    return bundle != nullptr ? reinterpret_cast<CommandHook>(CfBundleFunction(bundle, "Dispatcher")) : nullptr;
}

// The chip object a DSP carries as client value; null for none.
CDSP* chipOf(DSPPtr dsp)
{
    // A failed client-value read also counts as no chip.
    if (dsp == nullptr)
        return nullptr;
    intptr_t value = 0;
    if (GetDSPClientVal(dsp, &value) != 0)
        return nullptr;
    return reinterpret_cast<CDSP*>(value);
}

} // namespace

CDSP::CDSP()
{
    CPluginResourceScope scope;
    penResourcesPresent = Count1Resources(FourCharCode("PEN ")) > 0;
}

CDSP::~CDSP()
{
    // A shell made before a later step of Initialize failed is still destroyed here.
    if (shell_ != nullptr)
        DestroyDSPShell(shell_);
}

bool CDSP::HasPenResources()
{
    return penResourcesPresent;
}

void CDSP::Initialize(DSPPtr dsp)
{
    ThrowIfNull(dsp);
    dsp_ = dsp;
    // Each status is cut to its low 16 bits before the check.
    ThrowIfError(int16_t(GetDSPInfoRecord(dsp, info_)));
    ThrowIfError(int16_t(DSPCardTypeIs18(dsp, &card18_)));
    ThrowIfError(int16_t(DSPCardTypeIs21(dsp, &card21_)));
    ThrowIfError(int16_t(IsPrestoCard(dsp, &presto_)));
    ThrowIfError(int16_t(IsDSP321(dsp, &is321_)));
    ThrowIfError(int16_t(CreateDSPShell(&shell_)));
    ThrowIfNull(shell_);
    ThrowIfError(int16_t(SetShellID(shell_, int32_t(FourCharCode("Digi")))));
    ThrowIfError(int16_t(SetShellIsStandard(shell_, 1)));
    ThrowIfError(int16_t(SetShellDSPCode(shell_, 0)));
    ThrowIfError(int16_t(SetShellMaxLocation(shell_, 0)));
    // Host-code selectors from this shell are resolved through LookUpHostCommandRoutine.
    ThrowIfError(int16_t(SetShellHostCodeHandler(shell_, reinterpret_cast<intptr_t>(&LookUpHostCommandRoutine))));
}

void CDSP::Stop()
{
    // Chips that stop by host bit clear bit 10; the others call the member PauseShell, which
    // passes this chip's DSP first and runs between Enter and Leave.
    if (stopsByHostBit_)
        ThrowIfError(int16_t(DSISetHostBit(dsp_, stopHostBit, 0)));
    else
        ThrowIfError(int16_t(PauseShell(0, 0, 0, 0)));
}

void CDSP::Release()
{
    if (dsp_ == nullptr)
        return;
    Stop();
    void* shells = nullptr;
    ThrowIfError(GetShellList(&shells));
    // Loads the shell list onto the DSP when there is one, then clears the client value so chipOf
    // no longer finds this object.
    if (shells != nullptr)
        ThrowIfError(DsiLoadShell(intptr_t(dsp_), intptr_t(shells), 0, 0));
    ThrowIfError(int16_t(SetDSPClientVal(dsp_, 0)));
}

DSPPtr CDSP::Find()
{
    DSPPtr dsp = nullptr;
    if (GetDSPList(&dsp) != 0)
        return nullptr;
    while (dsp != nullptr) {
        // Walks the host's DSP list for the one whose client value is this object; a list error
        // ends the walk with null.
        if (chipOf(dsp) == this)
            return dsp;
        DSPPtr next = nullptr;
        if (GetNextDSP(dsp, &next) != 0)
            return nullptr;
        dsp = next;
    }
    return nullptr;
}

void CDSP::LoadShellCode(int16_t resourceId)
{
    CPluginResourceScope scope;
    Handle code = Get1Resource(FourCharCode("SACD"), resourceId);
    if (code == nullptr) {
        OSErr error = ResError();
        // A missing resource, or a lookup that reports no error, gives -7061; any other Resource
        // Manager error is thrown as it is.
        throw CDAEError(error == resNotFound || error == 0 ? DAEErr::DSPResourceMissing : error);
    }
    ThrowIfNull(*code);
    ThrowIfError(int16_t(SetShellDSPCode(shell_, reinterpret_cast<intptr_t>(*code))));
    void* running = nullptr;
    ThrowIfError(int16_t(GetDSPShell(dsp_, &running)));
    // Another shell running on the DSP is cut loose from its object and the DSP reset before this
    // one claims it.
    if (running != nullptr && running != shell_) {
        ThrowIfError(int16_t(SetDSPClientVal(dsp_, 0)));
        ThrowIfError(ResetDSP(dsp_));
    }
    // The client value is set before loading, so from here chipOf finds this object.
    ThrowIfError(int16_t(SetDSPClientVal(dsp_, reinterpret_cast<intptr_t>(this))));
    ThrowIfError(DsiLoadShell(intptr_t(dsp_), intptr_t(shell_), 0, 0));
}

int32_t CDSP::DoHostCommand(int16_t command)
{
    return DSIDoHostCommand(dsp_, command, commandTimeout);
}

int32_t CDSP::DoHostCommandOnEmptyHostPort(int16_t command)
{
    return DSIDoHostCommandOnEmptyHostPort(dsp_, command, commandTimeout);
}

int32_t CDSP::DoHostCommandSending(int16_t command, int32_t count, const int32_t* words)
{
    return DSIDoHostCommandWithDataList(dsp_, command, 1, 0, nullptr, count, words, commandTimeout);
}

int32_t CDSP::DoHostCommandReading(int16_t command, int32_t count, int32_t* words)
{
    return DSIDoHostCommandWithDataList(dsp_, command, 0, count, words, 0, nullptr, commandTimeout);
}

int32_t CDSP::DoStemOperation(StemOperation which, int16_t typeIndex, int16_t dspNumber, int32_t a, int32_t b)
{
    // Four words: the type index, the DSP number and the two arguments; the command is
    // kStemCommand plus the operation.
    const int32_t words[4] = {typeIndex, dspNumber, a, b};
    return DoHostCommandSending(int16_t(kStemCommand + which), 4, words);
}

int32_t CDSP::GetLoLong(int32_t* value)
{
    return DSIGetLo24ofS32(dsp_, value, commandTimeout);
}

int32_t CDSP::SendLoLong(int32_t value)
{
    return DSISendLo24of32(dsp_, value, commandTimeout);
}

int32_t CDSP::GetLoLongChecked(int32_t* value)
{
    return DSIGetLo24ofS32Check(dsp_, value, checkedTimeout);
}

int32_t CDSP::SendLoLongChecked(int32_t value)
{
    return DSISendLo24of32Check(dsp_, value, checkedTimeout);
}

int32_t CDSP::RunShellOperation(int32_t (*entry)(intptr_t, intptr_t, intptr_t, intptr_t), intptr_t a, intptr_t b,
                                intptr_t c, intptr_t d)
{
    Enter();
    int32_t result = 0;
    try {
        result = entry(a, b, c, d);
    } catch (...) {
        Leave();
        throw;
    }
    Leave();
    return result;
}

// The shell operations take the DSP first; the stubs narrow to 16 bits, widened again here.
#define RTAS_SHELL_OPERATION(method, entry) \
    int32_t CDSP::method(intptr_t a, intptr_t b, intptr_t c, intptr_t d) \
    { \
        (void)d; \
        return RunShellOperation([](intptr_t dsp, intptr_t x, intptr_t y, intptr_t z) -> int32_t { \
            return entry(dsp, x, y, z); \
        }, intptr_t(dsp_), a, b, c); \
    }
// Each line defines the method as a call of its S routine through RunShellOperation, with this
// chip's DSP first and a, b, c after; d is dropped. The lambdas capture nothing, so they convert
// to the function pointer RunShellOperation takes.
RTAS_SHELL_OPERATION(GetXWord, SGetXWord)
RTAS_SHELL_OPERATION(GetYWord, SGetYWord)
RTAS_SHELL_OPERATION(GetPWord, SGetPWord)
RTAS_SHELL_OPERATION(ChangeXBits, SChangeXBits)
RTAS_SHELL_OPERATION(ChangeYBits, SChangeYBits)
RTAS_SHELL_OPERATION(ChangePBits, SChangePBits)
RTAS_SHELL_OPERATION(Execute, SExecute)
RTAS_SHELL_OPERATION(SetLeftRightBit, SSetLeftRightBit)
RTAS_SHELL_OPERATION(GetControlLatch, SGetControlLatch)
RTAS_SHELL_OPERATION(SetControlLatch, SSetControlLatch)
RTAS_SHELL_OPERATION(InitShell, SInitShell)
RTAS_SHELL_OPERATION(StartShell, SStartShell)
RTAS_SHELL_OPERATION(PauseShell, SPauseShell)
RTAS_SHELL_OPERATION(ResumeShell, SResumeShell)
RTAS_SHELL_OPERATION(SetInputDelay, SSetInputDelay)
RTAS_SHELL_OPERATION(SetOutputDelay, SSetOutputDelay)
RTAS_SHELL_OPERATION(UpdateDSPPeripheral, SUpdateDSPPeripheral)
RTAS_SHELL_OPERATION(GetDSPCodeInfo, SGetDSPCodeInfo)
#undef RTAS_SHELL_OPERATION

CDSP::ShellOperation CDSP::ShellOperationAt(int k)
{
    // Ordered by selector: entry k serves selector 256 + k, so InitShell is 266, PauseShell 268
    // and GetDSPCodeInfo 273.
    static const ShellOperation operations[18] = {
        &CDSP::GetXWord,        &CDSP::GetYWord,        &CDSP::GetPWord,       &CDSP::ChangeXBits,
        &CDSP::ChangeYBits,     &CDSP::ChangePBits,     &CDSP::Execute,        &CDSP::SetLeftRightBit,
        &CDSP::GetControlLatch, &CDSP::SetControlLatch, &CDSP::InitShell,      &CDSP::StartShell,
        &CDSP::PauseShell,      &CDSP::ResumeShell,     &CDSP::SetInputDelay,  &CDSP::SetOutputDelay,
        &CDSP::UpdateDSPPeripheral, &CDSP::GetDSPCodeInfo};
    return k >= 0 && k < 18 ? operations[k] : nullptr;
}

// ---- CProcessDSP ----

CProcessDSP::CProcessDSP()
{
    values_ = {18, 0xFFC0, 63, 63, 13, 0};
}

CProcessDSP::~CProcessDSP()
{
    if (section_ != nullptr)
        FicDeleteCriticalSection(section_);
}

void CProcessDSP::Initialize(DSPPtr dsp)
{
    CDSP::Initialize(dsp);
    // The critical section is made once and kept across later Initialize calls.
    if (section_ == nullptr)
        section_ = FicCreateCriticalSection();
}

void CProcessDSP::Enter()
{
    // Every Enter is counted; without a critical section no lock is taken.
    ++entries_;
    if (section_ != nullptr)
        FicEnterCriticalSection(section_);
}

void CProcessDSP::Leave()
{
    if (section_ != nullptr)
        FicLeaveCriticalSection(section_);
}

int32_t CProcessDSP::AllocateInstance(int32_t words, int32_t* address)
{
    const int32_t capacity = values_.xWords;
    // Requests of no words or of more than the chip's xWords fail with -7433.
    if (words <= 0 || words > capacity)
        return DAEErr::NoDSPAssigned;
    // First fit over placements sorted by address: with blocks at 0 (10 words) and 20 (5 words), 8
    // words fit at 10, while 12 words start at 25 and succeed only if 37 is within capacity.
    std::sort(placements_.begin(), placements_.end(),
              [](const Placement& a, const Placement& b) { return a.address < b.address; });
    int32_t start = 0;
    for (const Placement& placed : placements_) {
        if (placed.address - start >= words)
            break;
        start = placed.address + placed.words;
    }
    if (start + words > capacity)
        return DAEErr::NoDSPAssigned;
    // Addresses are kept to 24 bits, and the same value goes to the caller and to the list
    // FreeInstance searches.
    placements_.push_back({start & 0xFFFFFF, words});
    *address = start & 0xFFFFFF;
    return 0;
}

void CProcessDSP::FreeInstance(int32_t address)
{
    // Drops every placement at that address; an unknown address changes nothing.
    placements_.erase(std::remove_if(placements_.begin(), placements_.end(),
                                     [address](const Placement& p) { return p.address == address; }),
                      placements_.end());
}

int32_t CGenericDSP::InitShell(intptr_t, intptr_t, intptr_t, intptr_t)
{
    Enter();
    // Starting the shell here is a host command carrying the chip's init command.
    int32_t result = DoHostCommand(int16_t(values_.initCommand));
    Leave();
    return result;
}

// ---- Onyx and Presto ----

COnyxChipDSP::COnyxChipDSP()
{
    values_ = {18, 0x8001C0, 63, 63, 13, 58};
}

int32_t COnyxChipDSP::WaitUntilReady()
{
    bool waiting = false;
    uint32_t deadline = 0;
    for (;;) {
        int32_t status = 0;
        // Polls the handshake host bit until its bit 0 is clear, answering the status of that last
        // read.
        int32_t result = DSIGetHostBit(GetDSP(), values_.handshake, &status);
        if ((status & 1) == 0)
            return result;
        const uint32_t now = TickCount();
        // The deadline is set at the first busy read, 30 ticks of 1/60 second later; the signed
        // difference keeps the test right across a tick-counter wrap.
        if (!waiting) {
            waiting = true;
            deadline = now + busyTicks;
        } else if (int32_t(now - deadline) >= 0) {
            throw CTimedOutException();
        }
    }
}

int32_t COnyxChipDSP::DoHostCommand(int16_t command)
{
    // A failed readiness read is answered without sending the command.
    if (int32_t code = WaitUntilReady())
        return code;
    return CGenericDSP::DoHostCommand(command);
}

CPrestoChipDSP::CPrestoChipDSP()
{
    values_ = {18, 0x801800, 511, 510, 13, 74};
}

C321ChipDSP::C321ChipDSP()
{
    values_ = {58, 0x801800, 511, 510, 13, 0};
}

void C321ChipDSP::Initialize(DSPPtr dsp)
{
    CGenericDSP::Initialize(dsp);
    // Set after the generic setup so Stop clears the host bit instead of pausing the shell.
    stopsByHostBit_ = true;
}

CDSP* GetNewCProcessDSP(DSPPtr dsp)
{
    bool answer = false;
    // Card types are tried in this order and a failed query counts as no; an unknown card throws a
    // standard exception, which RunGroupFunctor maps to -7401.
    if (DSPCardTypeIs18(dsp, &answer) == 0 && answer)
        return new CProcessDSP;
    if (DSPCardTypeIs21(dsp, &answer) == 0 && answer)
        return new COnyxChipDSP;
    if (IsPrestoCard(dsp, &answer) == 0 && answer)
        return new CPrestoChipDSP;
    if (IsDSP321(dsp, &answer) == 0 && answer)
        return new C321ChipDSP;
    throw std::runtime_error("unrecognized card type in GetNewCProcessDSP()");
}

// ---- The command hook and the host-command routines ----

void SetCommandHookForTesting(CommandHook hook)
{
    testHook = hook;
}

namespace {

int16_t narrow(int32_t code)
{
    // Keeps the low 16 bits with their sign: -7201 stays -7201.
    return int16_t(uint16_t(uint32_t(code) & 0xFFFFu));
}

intptr_t processWideValue()
{
    return reinterpret_cast<intptr_t>(rtas::bundleRef());
}

// Runs the chip's operation k for the DSP: none: the lookup's code. Selector 266 asks the hook
// first (phase 1), 268 after (phase 2).
int32_t runChipOperation(int k, DSPPtr dsp, intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    CDSP* chip = chipOf(dsp);
    // A DSP without a chip object answers -7201.
    if (chip == nullptr)
        return DAEErr::NoDSPForWait;
    const int16_t selector = int16_t(firstHostSelector + k);
    if (selector == 266) {
        if (CommandHook hook = commandHook()) {
            SCommandHookRequest request{1, 1, selector, 0, dsp, processWideValue()};
            // A nonzero phase-1 answer becomes the result and the operation does not run.
            if (intptr_t answer = hook(&request))
                return int32_t(answer);
        }
    }
    int32_t result = (chip->*CDSP::ShellOperationAt(k))(a, b, c, d);
    if (selector == 268) {
        // Phase 2 runs only after the operation succeeded, and its answer becomes the result.
        if (result != 0)
            return result;
        if (CommandHook hook = commandHook()) {
            SCommandHookRequest request{1, 2, selector, 0, dsp, processWideValue()};
            return narrow(int32_t(hook(&request)));
        }
    }
    return result;
}

// Selectors 256 to 261 run inside the group's lock when routines take it.
bool takesGroupLock(int k)
{
    return k <= 5 && rtas::lockFlag() != 0 && rtas::groupSingleton() != nullptr;
}

template <int k>
int16_t hostCommandRoutine(DSPPtr dsp, intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    // Nothing escapes to the host: a CDAEError answers its code, anything else -7401, except at
    // 273, where every exception answers -1.
    CProcessGroupInterface* group = takesGroupLock(k) ? rtas::groupSingleton() : nullptr;
    if (group != nullptr)
        group->EnterLock();
    int32_t result = 0;
    try {
        result = runChipOperation(k, dsp, a, b, c, d);
    } catch (const CDAEError& error) {
        result = k == 17 ? -1 : error.code;
    } catch (...) {
        result = k == 17 ? -1 : DAEErr::UnknownException;
    }
    // The lock is left only when the same group is still the singleton.
    if (group != nullptr && rtas::groupSingleton() == group)
        group->LeaveLock();
    return narrow(result);
}

template <int... k>
constexpr std::array<HostCommandRoutine, sizeof...(k)> routineTable(std::integer_sequence<int, k...>)
{
    // Instance k sits at index k, so the table serves selectors 256 to 273 in order.
    return {&hostCommandRoutine<k>...};
}

const auto routines = routineTable(std::make_integer_sequence<int, 18>());

} // namespace

HostCommandRoutine LookUpHostCommandRoutine(int16_t selector)
{
    if (selector < firstHostSelector || selector > lastHostSelector)
        return nullptr;
    HostCommandRoutine routine = routines[size_t(selector - firstHostSelector)];
    if (CommandHook hook = commandHook()) {
        SCommandHookRequest request{1, 0, selector, reinterpret_cast<intptr_t>(routine), nullptr, 0};
        // The hook's answer is taken as the routine, so a hook answering 0 gives no routine.
        return reinterpret_cast<HostCommandRoutine>(hook(&request));
    }
    return routine;
}

int16_t CDSPDoHostCommand(DSPPtr dsp, int16_t command)
{
    try {
        CDSP* chip = chipOf(dsp);
        // No chip answers 0; exceptions answer BundleEntryErrorCode's 16-bit code.
        return chip == nullptr ? 0 : narrow(chip->DoHostCommand(command));
    } catch (...) {
        return BundleEntryErrorCode();
    }
}

int32_t CDSPGetLoLong(DSPPtr dsp)
{
    try {
        CDSP* chip = chipOf(dsp);
        int32_t value = 0;
        // A missing chip, a failed read and a thrown exception all answer 0, like a read of 0.
        if (chip == nullptr || chip->GetLoLong(&value) != 0)
            return 0;
        return value;
    } catch (...) {
        return 0;
    }
}

int16_t CDSPSendLoLong(DSPPtr dsp, int32_t value)
{
    try {
        CDSP* chip = chipOf(dsp);
        return chip == nullptr ? 0 : narrow(chip->SendLoLong(value));
    } catch (...) {
        return BundleEntryErrorCode();
    }
}

intptr_t Dispatcher(SCommandHookRequest* request)
{
    // Hands the looked-up routine back at phase 0 and answers 0 at phases 1 and 2, so with this
    // hook the operation's own result stands.
    if (request == nullptr || request->phase != 0)
        return 0;
    return request->routine;
}
