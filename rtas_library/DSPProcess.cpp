/*
 * Links DSP processes to the engine's talker and listener entries, to the chips they run on, and
 * to the group's chip list. CDSPProcess::Connect and Disconnect open the engine's connection
 * preparation when the 'cmvc' gestalt allows it. They then switch the process's listeners and
 * talkers from a fresh SConversantInfoFromCDSPProcess snapshot, undoing partial switches on
 * failure. CDSPProcessGroup owns three DSP lists made in Initialize; list 0 holds the chip
 * objects, which PlaceProcessOnDSP creates and shares and CloseProcess drops once unused.
 * CDSPProcessType turns each host entry's exceptions into result codes through atEntry.
 */
#include "DSPProcess.h"

#include "FourCharCode.h"
#include "FrameworkStubs.h"
#include "HostServices.h"
#include "ProcessGroupInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// ---- The engine's connection entries ----

int16_t SFicConnectionsAPI::ReactivateTalker(SFicEngineSpec* spec, int32_t number)
{
    // Each engine entry gets the spec's address as an integer, the conversant number and two zero
    // arguments.
    return FicReactivateTalker(intptr_t(spec), number, 0, 0);
}

int16_t SFicConnectionsAPI::DeactivateTalker(SFicEngineSpec* spec, int32_t number)
{
    return FicDeactivateTalker(intptr_t(spec), number, 0, 0);
}

int16_t SFicConnectionsAPI::ReactivateListener(SFicEngineSpec* spec, int32_t number)
{
    return FicReactivateListener(intptr_t(spec), number, 0, 0);
}

int16_t SFicConnectionsAPI::DeactivateListener(SFicEngineSpec* spec, int32_t number)
{
    return FicDeactivateListener(intptr_t(spec), number, 0, 0);
}

int16_t SFicConnectionsAPI::Gestalt(uint32_t selector, intptr_t* answer) { return FicGestalt(selector, answer); }

// Connect and Disconnect pass 1 here to open the preparation and 0 to close it.
int16_t SFicConnectionsAPI::PrepareForConnections(int32_t open) { return FicPrepareForConnections(0, open, 0, 0); }

uint8_t SFicConnectionsAPI::PrepareForConnectionsStatus() { return FicPrepareForConnectionsStatus(0, 0, 0, 0); }

int16_t SFicConnectionsAPI::CreatePlugInSpec(SFicEngineSpec* spec)
{
    // The engine call takes the spec's three codes and the spec's own address.
    return FicCreatePlugInSpec(spec->manufacturer, spec->product, spec->type, intptr_t(spec));
}

SPIFicConnectionsAPI& SPIFicConnectionsAPI::Instance()
{
    // A function-local static, so every caller shares one API object, built on the first call.
    static SPIFicConnectionsAPI api;
    return api;
}

// ---- Conversant information ----

SConversantInfoFromCDSPProcess::SConversantInfoFromCDSPProcess(CDSPProcess& process) : process_(process)
{
    // The snapshot is taken at construction, so each switch sees the process's current counts. A
    // positive property 5 of the type becomes one more listener number, appended after the regular
    // run.
    process.CreatePlugInSpec(&spec);
    listeners = process.GetNumInputsChecked();
    firstListener = process.GetFirstListener();
    talkers = process.GetNumOutputsChecked();
    firstTalker = process.GetFirstTalker();
    int32_t extra = 0;
    if (CProcessType* type = process.GetType())
        type->GetProperty(5, &extra);
    hasExtraListener = extra > 0;
    extraListener = extra > 0 ? extra : 0;
    api = &SPIFicConnectionsAPI::Instance();
}

uint8_t SConversantInfoFromCDSPProcess::Ask(int32_t value) { return process_.AnswerConversantQuestion(value); }

// ---- CDSPProcess ----

namespace {

constexpr uint32_t precisionGestalt = FourCharCode("prec");
constexpr uint32_t connectionsGestalt = FourCharCode("cmvc");

// Rethrows the exception in flight, so it may only be called inside a catch handler. A CDAEError
// yields its own code and anything else yields UnknownException.
int32_t codeOfCurrentException()
{
    try {
        throw;
    } catch (const CDAEError& error) {
        return error.code;
    } catch (...) {
        return DAEErr::UnknownException;
    }
}

} // namespace

CDSPProcess::CDSPProcess() = default;

CDSPProcess::~CDSPProcess()
{
    CDSP* chip = dsp_;
    SetDSP(nullptr, 0);
    // The last process on a chip leaves its shell initialised for the next one.
    if (chip != nullptr && chip->GetUseCount() == 0) {
        // InitShell can throw, and a destructor must not let it escape, so any failure is dropped.
        try {
            chip->InitShell(0, 0, 0, 0);
        } catch (...) {
        }
    }
}

int32_t CDSPProcess::QueryInterface(const DOA::GUID& identifier, void** out)
{
    // Both IProcess2 and IProcess requests get the same IProcess2 pointer; every other identifier
    // goes to CUnknown.
    if (DOA::SameIdentifier(identifier, DOA::IID_IProcess2) || DOA::SameIdentifier(identifier, DOA::IID_IProcess))
        return GetInterfaceWithReference(static_cast<IProcess2*>(this), out);
    return CUnknown::QueryInterface(identifier, out);
}

int32_t CDSPProcess::ConnectProcess(const SFicConnectionRecord* record)
{
    return Guarded([&] { return Connect(record); });
}

int32_t CDSPProcess::AskTypeFirst(int32_t value)
{
    try {
        // Asks the owner type with question kind 1; no owner or any exception answers 0.
        // AskTypeSecond does the same with kind 2.
        return ownerType_ == nullptr ? 0 : ownerType_->AnswerProcessQuestion(1, value);
    } catch (...) {
        return 0;
    }
}

int32_t CDSPProcess::AskTypeSecond(int32_t value)
{
    try {
        return ownerType_ == nullptr ? 0 : ownerType_->AnswerProcessQuestion(2, value);
    } catch (...) {
        return 0;
    }
}

int16_t CDSPProcess::GetHostPrecision()
{
    intptr_t answer = 0;
    // The 'prec' gestalt answer is taken as a function address and called. A failing gestalt or a
    // zero answer gives precision 0 without a call.
    if (FicGestalt(precisionGestalt, &answer) != 0 || answer == 0)
        return 0;
    return reinterpret_cast<int16_t (*)()>(answer)();
}

void CDSPProcess::SetDSP(CDSP* dsp, int32_t slotValue)
{
    // A non-null chip gains a use, and only a null argument takes a use from the current chip.
    // Detaching first keeps the counts that CloseProcess and the destructor check exact.
    if (dsp != nullptr)
        dsp->AddUse();
    else if (dsp_ != nullptr)
        dsp_->RemoveUse();
    dsp_ = dsp;
    dspSlotValue_ = slotValue;
}

int32_t CDSPProcess::StemOperation(CDSP::StemOperation which, int32_t a, int32_t b)
{
    // With no chip there is nothing to send, and the result is 0.
    if (dsp_ == nullptr)
        return 0;
    return dsp_->DoStemOperation(which, GetTypeIndex(), dspNumber_, a, b);
}

void CDSPProcess::StemOperationChecked(CDSP::StemOperation which, int32_t a, int32_t b)
{
    if (int32_t code = StemOperation(which, a, b))
        throw CDAEError(code);
}

uint32_t CDSPProcess::GetManufacturerCode()
{
    uint32_t manufacturer = 0, product = 0, type = 0;
    // Manufacturer and product come from the group's table by the type's index; with no type or no
    // group, both stay 0.
    if (CProcessType* owner = GetType(); owner != nullptr && owner->GetGroup() != nullptr)
        owner->GetGroup()->GetTypeIDs(owner->GetTypeIndex(), &manufacturer, &product, &type);
    return manufacturer;
}

uint32_t CDSPProcess::GetProductCode()
{
    uint32_t manufacturer = 0, product = 0, type = 0;
    if (CProcessType* owner = GetType(); owner != nullptr && owner->GetGroup() != nullptr)
        owner->GetGroup()->GetTypeIDs(owner->GetTypeIndex(), &manufacturer, &product, &type);
    return product;
}

uint32_t CDSPProcess::GetTypeCode()
{
    CProcessType* owner = GetType();
    return owner == nullptr ? 0 : owner->GetTypeID();
}

void CDSPProcess::FillPlugInSpec(SFicPlugInSpec* spec)
{
    const uint32_t words[3] = {GetManufacturerCode(), GetProductCode(), GetTypeCode()};
    // The three codes are written packed at byte offset 32 (eight 4-byte words in): manufacturer,
    // then product, then type.
    std::memcpy(reinterpret_cast<uint8_t*>(spec) + 4 * 8, words, sizeof words);
}

int16_t CDSPProcess::CreatePlugInSpec(SFicEngineSpec* spec)
{
    spec->manufacturer = GetManufacturerCode();
    spec->product = GetProductCode();
    spec->type = GetTypeCode();
    // The Digi/Mixr identity is set only for the engine call. Afterwards the identity is always
    // replaced by GetSpecIdentity, even when the call failed, and the call's result is returned.
    if (spec->manufacturer == FourCharCode("Digi") && spec->product == FourCharCode("Mixr"))
        spec->identity = 0x87654321;
    int16_t result = SPIFicConnectionsAPI::Instance().CreatePlugInSpec(spec);
    spec->identity = GetSpecIdentity();
    return result;
}

namespace {

// -7103 (the channel is not in the engine's layout) counts as done.
bool failed(int16_t code) { return code != 0 && code != DAEErr::ChannelNotInLayout; }

} // namespace

int32_t CDSPProcess::SwitchTalkers(bool on)
{
    // Talkers firstTalker to firstTalker+talkers-1 are switched in order. At the first real
    // failure the earlier ones are switched back in reverse, their results ignored, and the
    // failing code is returned. Example: first 10, three talkers, 12 fails: 10 and 11 switch on,
    // then 11 and 10 switch off.
    SConversantInfoFromCDSPProcess info(*this);
    auto call = [&](bool state, int32_t number) {
        return state ? info.api->ReactivateTalker(&info.spec, number) : info.api->DeactivateTalker(&info.spec, number);
    };
    for (int32_t k = 0; k < info.talkers; ++k) {
        int16_t code = call(on, info.firstTalker + k);
        if (failed(code)) {
            for (int32_t back = k - 1; back >= 0; --back)
                call(!on, info.firstTalker + back);
            return code;
        }
    }
    return 0;
}

int32_t CDSPProcess::SwitchListeners(bool on)
{
    SConversantInfoFromCDSPProcess info(*this);
    std::vector<int32_t> numbers;
    for (int32_t k = 0; k < info.listeners; ++k)
        numbers.push_back(info.firstListener + k);
    if (info.hasExtraListener)
        numbers.push_back(info.extraListener);
    auto call = [&](bool state, int32_t number) {
        return state ? info.api->ReactivateListener(&info.spec, number)
                     : info.api->DeactivateListener(&info.spec, number);
    };
    for (size_t k = 0; k < numbers.size(); ++k) {
        int16_t code = call(on, numbers[k]);
        if (failed(code)) {
            // The back-- > 0 form visits k-1 down to 0 without the unsigned index wrapping below
            // zero.
            for (size_t back = k; back-- > 0;)
                call(!on, numbers[back]);
            return code;
        }
    }
    return 0;
}

void CDSPProcess::SetConnections(int32_t inputSide, int32_t outputSide)
{
    // The sides are stored before RefreshConnections runs, so the refresh sees the new values;
    // SetConnections(0, 0) clears them.
    inputSide_ = inputSide;
    outputSide_ = outputSide;
    RefreshConnections();
}

int32_t CDSPProcess::Unwind(bool movable, bool opened)
{
    // Must run inside Connect's or Disconnect's catch, since the code comes from rethrowing the
    // active exception. When the engine allows moves, talkers are switched back on and an opened
    // preparation is closed.
    const int32_t code = codeOfCurrentException();
    if (movable) {
        SwitchTalkers(true);
        if (opened)
            SPIFicConnectionsAPI::Instance().PrepareForConnections(0);
    }
    return code;
}

int32_t CDSPProcess::Connect(const SFicConnectionRecord* record)
{
    SFicConnectionsAPI& api = SPIFicConnectionsAPI::Instance();
    bool movable = false;
    bool opened = false;
    try {
        ThrowIfNull(record);
        SetConnections(record->inputSide, record->outputSide);
        intptr_t answer = 0;
        // Moves are possible only when the 'cmvc' gestalt succeeds with a non-zero answer. The
        // preparation is opened only when its status reports 0.
        movable = api.Gestalt(connectionsGestalt, &answer) == 0 && answer != 0;
        if (movable && api.PrepareForConnectionsStatus() == 0) {
            ThrowIfError(api.PrepareForConnections(1));
            opened = true;
        }
        // Listeners go on before talkers. A talker failure switches the listeners off again, and
        // either failure clears the stored sides before throwing.
        if (int32_t code = SwitchListeners(true)) {
            SetConnections(0, 0);
            throw CDAEError(code);
        }
        if (int32_t code = SwitchTalkers(true)) {
            SwitchListeners(false);
            SetConnections(0, 0);
            throw CDAEError(code);
        }
        if (opened) {
            // The flag is cleared before closing, so a throw from this close is not closed a
            // second time in Unwind.
            opened = false;
            ThrowIfError(api.PrepareForConnections(0));
        }
        connected_ = true;
        return 0;
    } catch (...) {
        return Unwind(movable, opened);
    }
}

int32_t CDSPProcess::Disconnect()
{
    SFicConnectionsAPI& api = SPIFicConnectionsAPI::Instance();
    bool movable = false;
    bool opened = false;
    // A failed open is not fatal here: opened stays false and the switches still run. On success
    // the open's code is returned, e.g. an open giving -5 ends with -5 after a full disconnect.
    int16_t openResult = 0;
    try {
        intptr_t answer = 0;
        movable = api.Gestalt(connectionsGestalt, &answer) == 0 && answer != 0;
        if (movable && api.PrepareForConnectionsStatus() == 0) {
            openResult = api.PrepareForConnections(1);
            opened = openResult == 0;
        }
        // Talkers go off before listeners, the reverse of Connect's order.
        if (int32_t code = SwitchTalkers(false))
            throw CDAEError(code);
        if (int32_t code = SwitchListeners(false))
            throw CDAEError(code);
        connected_ = false;
        if (opened) {
            opened = false;
            ThrowIfError(api.PrepareForConnections(0));
        }
        SetConnections(0, 0);
        return openResult;
    } catch (...) {
        return Unwind(movable, opened);
    }
}

// ---- CDSPProcessGroup ----

namespace {

// Calls visit on every DSP process of every type of the group.
template <class Visit>
void forEachDSPProcess(CProcessGroup& group, Visit visit)
{
    // Type indices are 1-based up to GetNumTypes. Missing types and processes that are not DSP
    // processes are skipped.
    for (int16_t index = 1; index <= group.GetNumTypes(); ++index) {
        CProcessType* type = group.FindTypeByIndex(index);
        for (int32_t position = 0; type != nullptr && position < type->GetNumProcesses(); ++position)
            if (auto* process = dynamic_cast<CDSPProcess*>(type->GetProcessAt(position)))
                visit(*process);
    }
}

} // namespace

CDSPProcessGroup::CDSPProcessGroup() = default;

CDSPProcessGroup::~CDSPProcessGroup() noexcept(false)
{
    // The processes outlive the chips (the core group deletes them afterwards): they let go of
    // their chips first, so that none touches a deleted chip on its way out.
    forEachDSPProcess(*this, [](CDSPProcess& process) { process.SetDSP(nullptr, 0); });
    // Every chip in list 0 is released and deleted before the lists themselves are freed.
    if (lists_[0] != nullptr)
        for (void* chip : *lists_[0])
            DropChip(static_cast<CDSP*>(chip));
    FreeLists();
}

void CDSPProcessGroup::DropChip(CDSP* chip)
{
    // Release errors are swallowed so the chip is always deleted.
    try {
        chip->Release();
    } catch (...) {
    }
    delete chip;
}

CDSP* CDSPProcessGroup::FindChip(DSPPtr dsp) const
{
    // A linear search of list 0 that answers the first chip wrapping this DSP.
    if (lists_[0] != nullptr)
        for (void* chip : *lists_[0])
            if (static_cast<CDSP*>(chip)->GetDSP() == dsp)
                return static_cast<CDSP*>(chip);
    return nullptr;
}

void CDSPProcessGroup::PlaceProcessOnDSP(CDSPProcess& process, DSPPtr dsp, int32_t slotValue, int16_t shellCode)
{
    ThrowIfNull(lists_[0]);
    // An existing chip is shared: the process just takes a use, and the shell is not loaded again.
    if (CDSP* chip = FindChip(dsp)) {
        process.SetDSP(chip, slotValue);
        return;
    }
    CDSP* chip = GetNewCProcessDSP(dsp);
    // The new chip is listed before Initialize, so on failure it is the last entry and pop_back
    // removes exactly it. The catch detaches the process only if SetDSP had run, then releases,
    // deletes and rethrows.
    lists_[0]->push_back(chip);
    try {
        chip->Initialize(dsp);
        process.SetDSP(chip, slotValue);
        chip->LoadShellCode(shellCode);
    } catch (...) {
        if (process.GetDSP() == chip)
            process.SetDSP(nullptr, 0);
        lists_[0]->pop_back();
        DropChip(chip);
        throw;
    }
}

// The load percents of all processes on chips that wrap this DSP are summed, capped at 100 and
// rounded half up. Example: 33.4 + 33.4 gives 67, and 70 + 50 gives 100.
int16_t CDSPProcessGroup::GetDSPLoad(DSPPtr dsp)
{
    double load = 0;
    for (int16_t index = 1; index <= GetNumTypes(); ++index) {
        CProcessType* type = FindTypeByIndex(index);
        for (int32_t position = 0; position < type->GetNumProcesses(); ++position) {
            auto* process = dynamic_cast<CDSPProcess*>(type->GetProcessAt(position));
            if (process != nullptr && process->GetDSP() != nullptr && process->GetDSP()->GetDSP() == dsp)
                load += process->GetDSPLoadPercent();
        }
    }
    return int16_t(std::floor(std::min(load, 100.0) + 0.5));
}

int32_t CDSPProcessGroup::CloseProcess(uint32_t typeID, int32_t index)
{
    // After the base close, every chip with a use count of 0 or below is unlisted before being
    // dropped, so the list never holds a deleted pointer. A negative count turns a base success
    // into CloseFailed, while a base error is kept.
    int32_t result = CProcessGroup::CloseProcess(typeID, index);
    if (lists_[0] == nullptr)
        return result;
    bool negative = false;
    DSPList& chips = *lists_[0];
    for (auto it = chips.begin(); it != chips.end();) {
        auto* chip = static_cast<CDSP*>(*it);
        if (chip->GetUseCount() > 0) {
            ++it;
            continue;
        }
        negative = negative || chip->GetUseCount() < 0;
        it = chips.erase(it);
        DropChip(chip);
    }
    return negative && result == 0 ? DAEErr::CloseFailed : result;
}

int32_t CDSPGroupComponent::QueryInterface(const DOA::GUID& identifier, void** out)
{
    if (DOA::SameIdentifier(identifier, DOA::IID_IProcessGroup))
        return GetInterfaceWithReference(static_cast<IProcessGroup*>(this), out);
    return CUnknown::QueryInterface(identifier, out);
}

int32_t CDSPGroupComponent::GetGroupPropertyList(int32_t* count, char** list)
{
    return group_.GetPropertyList(count, list);
}

int32_t CDSPGroupComponent::GetGroupPropertyValue(int16_t property, int32_t* count, int32_t room, uint32_t* values)
{
    return group_.GetGroupProperty(property, count, room, values);
}

int32_t CDSPProcessGroup::GetPropertyOfKind(int16_t kind, int16_t property, void* answer)
{
    constexpr int16_t shortKind = 4, sixteenByteKind = 1;
    // Only kind 4 (one value, truncated to 16 bits) and kind 1 (all four words, 16 bytes) are
    // served. Any other kind or a null answer gives -1.
    if ((kind != shortKind && kind != sixteenByteKind) || answer == nullptr)
        return -1;
    uint32_t values[4] = {};
    int32_t count = 0;
    const int32_t room = kind == shortKind ? 1 : 4;
    if (int32_t code = GetGroupProperty(property, &count, room, values))
        return code;
    if (kind == shortKind) {
        const int16_t value = int16_t(values[0]);
        std::memcpy(answer, &value, sizeof value);
    } else {
        std::memcpy(answer, values, sizeof values);
    }
    return 0;
}

int32_t CDSPProcessGroup::RequestDSPManager(int32_t request, intptr_t value)
{
    // Without a DSP manager the request quietly answers 0, unlike Announce, which throws
    // NoHostObject.
    auto* service = reinterpret_cast<IDSPManagerService*>(rtas::GetDSPManagerInterface());
    if (service == nullptr)
        return 0;
    return service->GroupRequest(&component_, request, value);
}

int32_t CDSPProcessGroup::RequestHost13(int32_t a, int32_t b, int32_t c)
{
    return rtas::SendHostRequest13(rtas::hostCallback(), a, b, c);
}


bool CDSPProcessGroup::IsDSPUsed(DSPPtr dsp)
{
    bool used = false;
    // Answers true when any DSP process sits on a chip that wraps this DSP.
    forEachDSPProcess(*this, [&](CDSPProcess& process) {
        used = used || (process.GetDSP() != nullptr && process.GetDSP()->GetDSP() == dsp);
    });
    return used;
}

int32_t CDSPProcessGroup::SumOverDSPTypes(bool onDSPsOnly)
{
    // Only CDSPProcessType types are counted, either by all their processes or by those placed on
    // a chip.
    int32_t total = 0;
    for (int16_t index = 1; index <= GetNumTypes(); ++index)
        if (auto* type = dynamic_cast<CDSPProcessType*>(FindTypeByIndex(index)))
            total += onDSPsOnly ? type->CountProcessesOnDSPs() : type->GetNumProcesses();
    return total;
}

int32_t CDSPProcessGroup::GetTotalProcessCount() { return SumOverDSPTypes(false); }

int32_t CDSPProcessGroup::GetTotalDSPProcessCount() { return SumOverDSPTypes(true); }

void CDSPProcessGroup::FreeLists()
{
    // Each pointer is nulled after deletion, so a later call, as from the destructor after a
    // failed Initialize, only deletes null.
    for (DSPList*& list : lists_) {
        delete list;
        list = nullptr;
    }
}

int32_t CDSPProcessGroup::Initialize()
{
    try {
        // All three lists must exist before PlaceProcessOnDSP, which throws on a null list 0. A
        // failed nothrow allocation becomes NullOrZero.
        for (DSPList*& list : lists_) {
            list = new (std::nothrow) DSPList;
            if (list == nullptr)
                throw CDAEError(DAEErr::NullOrZero);
        }
        if (int16_t code = InitSADriver())
            throw CDAEError(code);
        int32_t result = CProcessGroup::Initialize();
        // The DSP types receive the lists only after the base Initialize, which is where the types
        // exist. Any throw frees the lists and is rethrown to the caller.
        for (int16_t index = 1; index <= GetNumTypes(); ++index)
            if (auto* type = dynamic_cast<CDSPProcessType*>(FindTypeByIndex(index)))
                type->SetDSPLists(lists_, this);
        return result;
    } catch (...) {
        FreeLists();
        throw;
    }
}

// ---- CDSPProcessType ----

CDSPProcessType::CDSPProcessType() = default;
CDSPProcessType::~CDSPProcessType() = default;

int32_t CDSPProcessType::QueryInterface(const DOA::GUID& identifier, void** out)
{
    if (DOA::SameIdentifier(identifier, DOA::IID_IProcessType2) || DOA::SameIdentifier(identifier, DOA::IID_IProcessType))
        return GetInterfaceWithReference(static_cast<IProcessType2*>(this), out);
    return CUnknown::QueryInterface(identifier, out);
}

namespace {

// Turns any exception from an entry's body into its result code, so the host entries never throw.
template <class Call>
int32_t atEntry(Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return codeOfCurrentException();
    }
}

} // namespace

uint32_t CDSPProcessType::GetTypeIdentifier()
{
    try {
        // An exception from GetTypeID gives identifier 0.
        return GetTypeID();
    } catch (...) {
        return 0;
    }
}

int32_t CDSPProcessType::CountProcesses(int16_t* count)
{
    return atEntry([&] {
        ThrowIfNull(count);
        *count = GetNumProcesses();
        return 0;
    });
}

int32_t CDSPProcessType::AddNewProcess(int32_t* number)
{
    return atEntry([&] { return CreateProcessInstance(number); });
}

int32_t CDSPProcessType::RemoveProcessByNumber(int32_t number)
{
    return atEntry([&] { return DeleteProcess(number); });
}

uint32_t CDSPProcessType::GetDSPCode() { return FourCharCode("swDS"); }

int32_t CDSPProcessType::NumberProcesses()
{
    return atEntry([&] {
        NumberProcessesInRuns();
        return 0;
    });
}

int32_t CDSPProcessType::HasRoomForProcess(uint8_t* answer)
{
    return atEntry([&] {
        ThrowIfNull(answer);
        *answer = HasRoomForOneMore() ? 1 : 0;
        return 0;
    });
}

int32_t CDSPProcessType::AnnounceProcess(int32_t number, uint8_t added)
{
    return atEntry([&] { return Announce(number, added != 0); });
}

int32_t CDSPProcessType::AllocateDSPInstance(int32_t number, void** instance, int32_t* second)
{
    return atEntry([&] {
        auto* process = dynamic_cast<CDSPProcess*>(GetProcessByIndex(number));
        if (process == nullptr)
            throw CDAEError(DAEErr::NullOrZero);
        return AllocateInstanceFor(*process, instance, second);
    });
}

int32_t CDSPProcessType::RequestDriverType(DSPPtr dsp, int32_t* answer)
{
    return atEntry([&] {
        ThrowIfNull(answer);
        *answer = AskDriverType(dsp);
        return 0;
    });
}

// Consecutive DSP processes with the same grouping value are numbered 1, 2, 3 and so on, and a
// change of value restarts at 1. Other processes are skipped without breaking a run. Example:
// groupings A, A, B, A give 1, 2, 1, 1.
void CDSPProcessType::NumberProcessesInRuns()
{
    intptr_t previousGrouping = 0;
    int16_t previousNumber = 0;
    bool first = true;
    for (int32_t position = 0; position < GetNumProcesses(); ++position) {
        auto* process = dynamic_cast<CDSPProcess*>(GetProcessAt(position));
        if (process == nullptr)
            continue;
        const intptr_t grouping = process->GetGroupingValue();
        const int16_t number = !first && grouping == previousGrouping ? int16_t(previousNumber + 1) : int16_t(1);
        process->SetDSPNumber(number);
        previousGrouping = grouping;
        previousNumber = number;
        first = false;
    }
}

bool CDSPProcessType::HasRoomForOneMore()
{
    if (allocator_ == nullptr)
        throw CDAEError(DAEErr::DSPTypeCannotServe);
    // The four usage counts are summed in 64 bits and compared with the capacity. A type with no
    // allocator throws DSPTypeCannotServe.
    int64_t used = 0;
    for (int which = 0; which < 4; ++which)
        used += allocator_->GetUsageCount(which);
    return used < allocator_->GetCapacity();
}

int32_t CDSPProcessType::Announce(int32_t number, bool added)
{
    auto* service = reinterpret_cast<IDSPManagerService*>(rtas::GetDSPManagerInterface());
    if (service == nullptr)
        throw CDAEError(DAEErr::NoHostObject);
    // The manager's ProcessChanged gets this type, the process number and 1 for added or 0 for
    // removed.
    return service->ProcessChanged(this, number, added ? 1 : 0);
}

int32_t CDSPProcessType::AllocateInstanceFor(CDSPProcess& process, void** instance, int32_t* second)
{
    if (allocator_ == nullptr)
        throw CDAEError(DAEErr::DSPTypeCannotServe);
    ThrowIfNull(instance);
    ThrowIfNull(second);
    *instance = nullptr;
    *second = 0;
    void* made = nullptr;
    int32_t value = 0;
    if (int32_t code = allocator_->AllocateInstance(process, &made, &value))
        return code;
    // An allocator that reports success but gives no instance yields NoDSPRecord.
    if (made == nullptr)
        return DAEErr::NoDSPRecord;
    try {
        process.SetDSPInstance(made, value);
    } catch (...) {
        allocator_->FreeInstance(made);
        throw;
    }
    *instance = made;
    *second = value;
    return 0;
}

int32_t CDSPProcessType::AskDriverType(DSPPtr dsp)
{
    int32_t driverType = 0;
    // The DSP is first mapped to a driver type, then the host is asked about it; a non-zero code
    // at either step is thrown.
    if (int32_t code = DSPToDriverType(dsp, &driverType))
        throw CDAEError(code);
    int32_t answer = 0;
    if (int32_t code = rtas::RequestDriverType(rtas::hostCallback(), driverType, &answer))
        throw CDAEError(code);
    return answer;
}

int16_t CDSPProcessType::CountProcessesOnDSPs()
{
    int16_t count = 0;
    for (int32_t position = 0; position < GetNumProcesses(); ++position)
        if (auto* process = dynamic_cast<CDSPProcess*>(GetProcessAt(position)); process && process->GetDSP())
            ++count;
    return count;
}

void CDSPProcessType::SetDSPLists(CDSPProcessGroup::DSPList* lists[3], CDSPProcessGroup* group)
{
    for (int k = 0; k < 3; ++k)
        lists_[k] = lists[k];
    dspGroup_ = group;
}

int32_t CDSPProcessType::CreateProcessInstance(int32_t* newIndex)
{
    ThrowIfNull(newIndex);
    CProcess* process = CreateProcess();
    // A null process is reported as NullOrZero, not thrown. The owner type is set after
    // AddProcess, and only on DSP processes.
    if (process == nullptr)
        return DAEErr::NullOrZero;
    *newIndex = AddProcess(process);
    if (auto* dspProcess = dynamic_cast<CDSPProcess*>(process))
        dspProcess->SetOwnerType(this);
    return 0;
}

// Every process question gets 0 here, which AskTypeFirst and AskTypeSecond return for this type.
int32_t CDSPProcessType::AnswerProcessQuestion(int32_t, int32_t) { return 0; }

int16_t CDSPProcessType::NextProcessIndex()
{
    // Answers the smallest free number from 1; e.g. with processes 1, 2 and 4 it answers 3.
    for (int16_t number = 1;; ++number)
        if (GetProcessByIndex(number) == nullptr)
            return number;
}
