/*
 * Implements the working group: a list of process types that it owns, to which it forwards
 * per-type selectors by type id and broadcasts group-wide settings, keeping the first nonzero
 * answer. Opening a group's first process starts the host framework if there is no DAE server,
 * takes one nesting level on the bundle's resource map and leaves the host's file current. Closing
 * the group's last process deletes the DAE objects and drops that level. The DAE objects, the
 * resource-map nesting and the live-process count are file-level state shared by every group. The
 * open count, type list, critical section and lock count belong to each group. Initialize must run
 * before types are added, since it creates the list that AddProcessType needs.
 */
#include "ProcessGroup.h"

#include "DSPProcess.h"
#include "DigiLibAccess.h"
#include "FourCharCode.h"
#include "FrameworkStubs.h"
#include "HostMessages.h"
#include "LibHelpers.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Process-wide state of the groups in this bundle.
FicObject daeServer = nullptr;
FicObject daeStandardObject = nullptr;
// Counts processes open across all groups. CloseProcess and each group's destructor take theirs
// off, clamped so the count never wraps below zero.
uint32_t liveProcesses = 0;
// Depth of UseResourceFile calls. The map is opened at the step up from 0 and closed when
// RestoreResourceFile brings the depth back to 0.
int16_t resourceMapNesting = 0;
// Reference of the open bundle map, or -1 while it is closed.
int16_t bundleResourceMap = -1;
// File that was current before a group's first open, written at each such open. CloseProcess and
// the destructor make it current again.
int16_t savedResourceFile = 0;
uint8_t optionFlag = 0;

// Type id that GetTypeName answers with the plug-in name instead of looking up a type.
constexpr uint32_t pluginNameTypeID = FourCharCode("????");
// Value that, found in *b, makes HandleSelector36 answer a core load instead of the auxiliary
// values.
constexpr int32_t dspProcessQuery = 0x47892354;

} // namespace

CProcessGroup::CProcessGroup() = default;

CProcessGroup::~CProcessGroup() noexcept(false)
{
    // Types go first, each deleting its process list. If processes were still open, this group's
    // share comes off the shared count and the single level its first open took is dropped. Then
    // the DAE objects, the lock and the three library access singletons are destroyed.
    DeleteTypes();
    if (openProcesses_ > 0) {
        // Closed with processes still open: the bundle map they kept goes with them.
        liveProcesses -= std::min(liveProcesses, openProcesses_);
        openProcesses_ = 0;
        RestoreResourceFile(savedResourceFile);
    }
    DeleteDAEObjects();
    DeleteCriticalSection();
    CDAELibAccess::DestroyInstance();
    CDSILibAccess::DestroyInstance();
    CDSPMgrLibAccess::DestroyInstance();
}

int32_t CProcessGroup::Initialize()
{
    CDAELibAccess::CreateInstance();
    ProbeDSPLibraryMode();
    // The list must exist before CreateTypes, because AddProcessType throws without it.
    // ReorderTypes then moves types that are disabled and not of kind 0 to the end, sets this
    // group on every type and numbers them from 1.
    types_ = std::make_unique<std::vector<CProcessType*>>();
    CProcessGroupInterface::Initialize();
    CreateTypes();
    ReorderTypes();
    return CreateCriticalSection();
}

// ---- Forwarding ----

#define RTAS_GROUP_FORWARD(sel, op, route, lock, def, n, types) \
    int32_t CProcessGroup::op(RTAS_P##n types) { return GetTypeByID(a0)->op(RTAS_AT##n); }
// Each generated method finds the type named by its first argument through GetTypeByID, so an
// unknown id throws CDAEError(NoSuchType). It then answers whatever the same-named method of that
// type returns.
RTAS_SELECTOR_TABLE(RTAS_GROUP_FORWARD)
#undef RTAS_GROUP_FORWARD

int32_t CProcessGroup::GetTypeName(uint32_t typeID, int32_t index, char* text)
{
    // This id never reaches the type list, so it works even when no type carries it.
    if (typeID == pluginNameTypeID)
        return GetPlugInName(text, index);
    return GetTypeByID(typeID)->GetTypeName(index, text);
}

int32_t CProcessGroup::GetPlugInName(char* text, int32_t)
{
    if (text != nullptr)
        text[0] = 0;
    return 0;
}

SFicTDMAutoElem* CProcessGroup::HandleSelector73(uint32_t typeID, int32_t index, int32_t value)
{
    // An unknown id throws through GetTypeByID instead of answering null.
    return GetTypeByID(typeID)->HandleSelector73(index, value);
}

void* CProcessGroup::HandleSelector74(uint32_t typeID, int32_t index, int32_t value)
{
    return GetTypeByID(typeID)->HandleSelector74(index, value);
}

// ---- Broadcasts ----

template <class Call>
int32_t CProcessGroup::everyType(Call call)
{
    // Every type is called even after one fails, and the answer is the first nonzero result; for
    // example, results 0, -5, -9 give -5. A deleted list answers 0.
    int32_t first = 0;
    if (types_ == nullptr)
        return 0;
    for (CProcessType* type : *types_) {
        int32_t result = call(type);
        if (first == 0)
            first = result;
    }
    return first;
}

int32_t CProcessGroup::SetSampleRate(int32_t sampleRate)
{
    // The base stores the rate first and its result is ignored; only the types' answers count.
    CProcessGroupInterface::SetSampleRate(sampleRate);
    return everyType([&](CProcessType* t) { return t->SetSampleRate(sampleRate); });
}

int32_t CProcessGroup::HandleSelector16()
{
    return everyType([](CProcessType* t) { return t->HandleSelector16(); });
}

int32_t CProcessGroup::HandleSelector18()
{
    return everyType([](CProcessType* t) { return t->HandleSelector18(); });
}

int32_t CProcessGroup::HandleSelector69(uint8_t value)
{
    return everyType([&](CProcessType* t) { return t->HandleSelector69(value); });
}

int32_t CProcessGroup::HandleSelector72(uint8_t value)
{
    return everyType([&](CProcessType* t) { return t->HandleSelector72(value); });
}

int32_t CProcessGroup::SetTimeCode(SFicTimeCodeInfo* timeCode)
{
    CProcessGroupInterface::SetTimeCode(timeCode);
    return everyType([&](CProcessType* t) { return t->SetTimeCode(timeCode); });
}

int32_t CProcessGroup::SetBroadcastValue(int32_t a, int32_t b)
{
    CProcessGroupInterface::SetBroadcastValue(a, b);
    return everyType([&](CProcessType* t) { return t->SetBroadcastValue(a, b); });
}

int32_t CProcessGroup::SetHostSetting(int32_t setting)
{
    return everyType([&](CProcessType* t) { return t->SetHostSetting(setting); });
}

// ---- Opening and closing processes ----

int32_t CProcessGroup::OpenProcess(uint32_t typeID, int32_t* newIndex)
{
    // Without a DAE server the framework is started first, and a nonzero code from it returns
    // before any count or resource map changes. CreateDAEObjects may leave the server null, in
    // which case the next open repeats this step.
    if (daeServer == nullptr) {
        if (int16_t code = FicMain())
            return code;
        CreateDAEObjects();
    }
    const bool first = openProcesses_ == 0;
    int16_t saved = 0;
    if (first) {
        // The bundle map stays open but the host's file stays current.
        saved = UseResourceFile();
        savedResourceFile = saved;
        UseResFile(saved);
    }
    int32_t result;
    try {
        result = GetTypeByID(typeID)->CreateHostInstance(newIndex);
    } catch (...) {
        if (first) {
            DeleteDAEObjects();
            RestoreResourceFile(saved);
        }
        throw;
    }
    // Counts rise only on success. A nonzero result from a first open deletes the DAE objects and
    // drops the nesting level again, so a failed open leaves no state behind.
    if (result == 0) {
        ++liveProcesses;
        ++openProcesses_;
        return 0;
    }
    if (first) {
        DeleteDAEObjects();
        RestoreResourceFile(saved);
    }
    return result;
}

int32_t CProcessGroup::CloseProcess(uint32_t typeID, int32_t index)
{
    int32_t result = GetTypeByID(typeID)->DeleteProcess(index);
    // Only a process that was closed counts: a refused close keeps the map and the DAE objects.
    if (result != 0 || openProcesses_ == 0)
        return result;
    --openProcesses_;
    if (liveProcesses > 0)
        --liveProcesses;
    // Once the group's last open process is gone, the DAE objects are deleted. The level taken at
    // the first open is dropped, making current the file saved then.
    if (openProcesses_ == 0) {
        DeleteDAEObjects();
        RestoreResourceFile(savedResourceFile);
    }
    return result;
}

int32_t CProcessGroup::CreateDAEObjects()
{
    intptr_t answer = 0;
    // The objects are made only when the gestalt query succeeds and the framework is alive;
    // otherwise both stay null and 0 is still answered. The standard object becomes the message
    // task, with the server.
    if (FicGestalt(FourCharCode("sdsh"), &answer) == 0 && FicIsAlive()) {
        daeServer = FicNewServer();
        daeStandardObject = FicNewObject(daeServer, FicFindStandardType(daeServer, 57));
        rtas::setMessageTask(daeStandardObject, daeServer);
    }
    return 0;
}

void CProcessGroup::DeleteDAEObjects()
{
    // The message task is cleared before the objects it names are deleted. Each pointer is nulled,
    // so a repeated call deletes nothing twice.
    rtas::setMessageTask(nullptr, nullptr);
    if (daeStandardObject != nullptr) {
        FicDelete(daeStandardObject);
        daeStandardObject = nullptr;
    }
    if (daeServer != nullptr) {
        FicDelete(daeServer);
        daeServer = nullptr;
    }
}

// ---- Types ----

int32_t CProcessGroup::GetNumEnabledTypes(int16_t* count)
{
    int16_t counted = 0;
    if (types_ != nullptr)
        for (CProcessType* type : *types_)
            if (type->GetEnabledFlag() != 0 || type->GetKind() == 0)
                ++counted;
    if (count != nullptr)
        *count = counted;
    return 0;
}

int32_t CProcessGroup::EnableTypesOfKind(int32_t kind)
{
    bool changed = false;
    if (types_ != nullptr)
        for (CProcessType* type : *types_)
            if (type->GetKind() == kind && type->GetEnabledFlag() == 0) {
                type->SetEnabledFlag(1);
                changed = true;
            }
    if (changed)
        ReorderTypes();
    return 0;
}

int32_t CProcessGroup::HandleSelector36(int32_t* a, int32_t* b, uint32_t typeID, int32_t index, int32_t)
{
    CProcessType* type = GetTypeByID(typeID);
    if (b != nullptr && *b == dspProcessQuery) {
        // Only a DSP process answers the query: its load on the core.
        if (auto* process = dynamic_cast<CDSPProcess*>(type->GetProcessByIndex(index)))
            *b = process->GetCoreLoad();
        // The query answers 0 even when the process is not a DSP process, leaving *b holding the
        // query value.
        return 0;
    }
    // Otherwise both outputs are cleared, and the first nonzero auxiliary result is returned
    // without reading the second.
    RtasDefault::clear(a);
    RtasDefault::clear(b);
    if (int32_t result = type->GetAuxValue1(index, a))
        return result;
    return type->GetAuxValue2(index, b);
}

int32_t CProcessGroup::HandleSelector37(int32_t* a, int32_t* b, uint32_t typeID, int32_t index, int32_t c)
{
    // Shares selector 36's handling, including the DSP query.
    return HandleSelector36(a, b, typeID, index, c);
}

int32_t CProcessGroup::GetProperty(uint32_t typeID, int32_t property, int32_t* value)
{
    // Unlike GetTypeByID, this answers NoSuchType as a code instead of throwing.
    CProcessType* type = FindTypeByID(typeID);
    if (type == nullptr)
        return DAEErr::NoSuchType;
    return type->GetProperty(property, value);
}

int32_t CProcessGroup::GetCodeName(uint32_t typeID, int32_t index, int32_t kind, uint8_t* text)
{
    CProcessType* type = GetTypeByID(typeID);
    int32_t result = type->GetCodeName(index, kind, text);
    // A failed name of kind 2, on a type with exactly 2 inputs and 2 outputs, is replaced by the
    // Pascal string "stereo mode" (length byte 11), appended with a limit of 31 and answered 0.
    // Any other failure passes through unchanged.
    if (result == 0 || kind != 2 || text == nullptr)
        return result;
    int16_t inputs = 0;
    int16_t outputs = 0;
    type->GetNumInputs(index, &inputs);
    type->GetNumOutputs(index, &outputs);
    if (inputs != 2 || outputs != 2)
        return result;
    static const unsigned char stereoMode[] = "\x0B"
                                              "stereo mode";
    text[0] = 0;
    PStringAppend(31, stereoMode, text);
    return 0;
}

void CProcessGroup::AddProcessType(CProcessType* type)
{
    if (type == nullptr || types_ == nullptr)
        throw std::invalid_argument("CProcessGroup::AddProcessType: no type or no type list");
    type->Initialize();
    // The group takes ownership of the pointer: DeleteAllTypes deletes it later.
    types_->push_back(type);
}

CProcessType* CProcessGroup::GetTypeByID(uint32_t typeID)
{
    CProcessType* type = FindTypeByID(typeID);
    if (type == nullptr)
        throw CDAEError(DAEErr::NoSuchType);
    return type;
}

CProcessType* CProcessGroup::FindTypeByID(uint32_t typeID)
{
    if (types_ == nullptr)
        return nullptr;
    for (CProcessType* type : *types_)
        if (type->GetTypeID() == typeID)
            return type;
    return nullptr;
}

CProcessType* CProcessGroup::FindTypeByIndex(int16_t index)
{
    if (types_ != nullptr)
        for (CProcessType* type : *types_)
            if (type->GetTypeIndex() == index)
                return type;
    // Indices are those set by RenumberTypes, starting at 1.
    throw CDAEError(DAEErr::NoSuchType);
}

void CProcessGroup::CreateTypes() {}

void CProcessGroup::ReorderTypes()
{
    if (types_ == nullptr)
        return;
    // stable_partition keeps the relative order on each side. For example, A (kind 1, disabled), B
    // (kind 0) and C (kind 2, enabled) become B, C, A, numbered 1, 2, 3.
    std::stable_partition(types_->begin(), types_->end(), [](CProcessType* type) {
        return !(type->GetEnabledFlag() == 0 && type->GetKind() != 0);
    });
    RenumberTypes();
}

void CProcessGroup::RenumberTypes()
{
    if (types_ == nullptr)
        return;
    int16_t position = 1;
    for (CProcessType* type : *types_) {
        type->SetGroup(this);
        type->SetTypeIndex(position++);
    }
}

void CProcessGroup::DeleteTypes()
{
    DeleteAllTypes();
}

void CProcessGroup::DeleteAllTypes()
{
    if (types_ == nullptr)
        return;
    for (CProcessType* type : *types_) {
        type->DeleteProcessList();
        delete type;
    }
    // The released list makes later lookups find nothing and broadcasts answer 0.
    types_.reset();
}

// ---- Lock ----

int32_t CProcessGroup::CreateCriticalSection()
{
    lockCount_ = 0;
    // A service that is present but older than version 1 refuses. An absent service does not, and
    // the section is created anyway.
    auto* service = reinterpret_cast<FicCriticalSectionService*>(GetHostGestaltCached());
    if (service != nullptr && service->version(service) < 1)
        return DAEErr::CriticalSectionTooOld;
    criticalSection_ = FicCreateCriticalSection();
    return criticalSection_ == nullptr ? DAEErr::NoCriticalSection : 0;
}

void CProcessGroup::DeleteCriticalSection()
{
    if (criticalSection_ != nullptr)
        FicDeleteCriticalSection(criticalSection_);
    criticalSection_ = nullptr;
}

int32_t CProcessGroup::EnterLock()
{
    if (criticalSection_ != nullptr)
        FicEnterCriticalSection(criticalSection_);
    // The depth after entering is the answer, which IdlePump uses to learn how many levels are
    // held.
    return ++lockCount_;
}

int32_t CProcessGroup::TryEnterLock()
{
    auto* service = reinterpret_cast<FicCriticalSectionService*>(GetHostGestaltCached());
    // Without a section, or without a service of version 1 or later, the try answers 0 and leaves
    // the count alone.
    if (criticalSection_ == nullptr || service == nullptr || service->version(service) < 1)
        return 0;
    if (service->tryEnter(service, criticalSection_) == 0)
        return 0;
    ++lockCount_;
    return 1;
}

int32_t CProcessGroup::LeaveLock()
{
    // Answers the depth still held after leaving.
    --lockCount_;
    if (criticalSection_ != nullptr)
        FicLeaveCriticalSection(criticalSection_);
    return lockCount_;
}

// ---- Resource files ----

int16_t CProcessGroup::UseResourceFile()
{
    int16_t current = CurResFile();
    // A nested call while the map is current only deepens the count and answers the map itself. At
    // depth 0 the map is opened first. For example, at depth 0 with host file 5 current, the map
    // opens and becomes current, the depth becomes 1, and 5 is answered.
    if (resourceMapNesting != 0 && current == bundleResourceMap) {
        ++resourceMapNesting;
        return current;
    }
    if (resourceMapNesting == 0) {
        PlugInBundleRef bundle = rtas::bundleRef();
        ThrowIfFalse(bundle != nullptr);
        int16_t map = CfBundleOpenResourceMap(bundle);
        ThrowIfFalse(map >= 1);
        bundleResourceMap = map;
    }
    UseResFile(bundleResourceMap);
    ++resourceMapNesting;
    return current;
}

void CProcessGroup::RestoreResourceFile(int16_t previous)
{
    // Each call drops one level, and the map closes only when the depth reaches 0; a call at depth
    // 0 also closes it and keeps the depth at 0. The previous file becomes current in every case.
    if (--resourceMapNesting <= 0) {
        resourceMapNesting = 0;
        PlugInBundleRef bundle = rtas::bundleRef();
        ThrowIfFalse(bundle != nullptr);
        CfBundleCloseResourceMap(bundle, bundleResourceMap);
        bundleResourceMap = -1;
    }
    UseResFile(previous);
}

bool CProcessGroup::GetOptionFlag()
{
    // Only bit 0 of the shared flag is read.
    return (optionFlag & 1) != 0;
}
