/*
 * Manages the processes of one plug-in type: each CProcess pointer in the list carries a 1-based
 * index that is unique within the type, and per-index requests are forwarded to the process
 * holding that index. Settings from the group are stored in the type and then passed to every
 * process, with the first nonzero answer reported back. Table resources are read from the group's
 * resource file into a small set of slots that are reused least recently used first. Processes
 * leave the list before they are destroyed, and destruction goes through DestroyProcess.
 */
#include "ProcessType.h"

#include "DOAUnknown.h"
#include "FourCharCode.h"
#include "ProcessGroup.h"
#include "ProcessGroupInterface.h"

#include "LibHelpers.h"

#include <algorithm>
#include <cstring>

// Takes the group's current sample rate and time code, or 44100 and code 5 when there is no group
// yet. Every table slot starts empty, with code "----" and the current tick.
CProcessType::CProcessType()
{
    CProcessGroupInterface* group = rtas::groupSingleton();
    sampleRate_ = group != nullptr ? group->GetSampleRate() : 44100;
    timeCode_.code = int8_t(group != nullptr ? group->GetTimeCodeCode() : 5);
    timeCode_.value = group != nullptr ? group->GetTimeCodeValue() : 0;
    const uint32_t now = TickCount();
    // No slot starts with tick UINT32_MAX, so GetTable may reuse every slot.
    for (TableEntry& entry : tables_)
        entry = TableEntry{nullptr, FourCharCode("----"), now};
}

CProcessType::~CProcessType()
{
    DeleteProcessList();
}

int32_t CProcessType::Initialize() { return 0; }

// Swapping the list out first empties processes_ before any process is destroyed, so lookups made
// during destruction find no process.
void CProcessType::DeleteProcessList()
{
    std::vector<CProcess*> processes;
    processes.swap(processes_);
    for (CProcess* process : processes)
        DestroyProcess(process);
}

void CProcessType::SetGroup(CProcessGroup* group) { group_ = group; }

int16_t CProcessType::GetNumProcesses() { return int16_t(processes_.size()); }

// The type index is copied to every existing process; AddProcess gives it to later ones.
void CProcessType::SetTypeIndex(int16_t index)
{
    typeIndex_ = index;
    for (CProcess* process : processes_)
        process->SetTypeIndex(index);
}

int32_t CProcessType::GetTypeKind(int32_t* kind)
{
    if (kind != nullptr)
        *kind = kind_;
    return 0;
}

int32_t CProcessType::HandleSelector133(int32_t, uint32_t, uint32_t, int32_t* out)
{
    if (out != nullptr)
        *out = 1;
    return 0;
}

// All three formats are set to -100. A nonzero property 29 then turns the answer into
// NoStemFormats, with the formats still filled in.
int32_t CProcessType::GetStemFormats(int32_t, SFicPlugInStemFormats* formats)
{
    if (formats != nullptr)
        *formats = SFicPlugInStemFormats{-100, -100, -100};
    int32_t property = 0;
    GetProperty(29, &property);
    return property != 0 ? DAEErr::NoStemFormats : 0;
}

// Both outputs are required; either one null answers PortNotCreated and writes nothing.
int32_t CProcessType::HandleSelector166(int32_t, char* flag, int32_t* value)
{
    if (flag == nullptr || value == nullptr)
        return DAEErr::PortNotCreated;
    *flag = 0;
    *value = 0;
    return 0;
}

int32_t CProcessType::HandleSelector167(int32_t, int32_t* value)
{
    if (value == nullptr)
        return DAEErr::PortNotCreated;
    *value = 0;
    return 0;
}

// The buffer must hold at least 8 bytes.
int32_t CProcessType::GetTypeName(int32_t, char* text)
{
    if (text != nullptr)
        std::strcpy(text, "Unnamed");
    return 0;
}

uint32_t CProcessType::GetTypeID() { return FourCharCode("swCl"); }

int32_t CProcessType::GetProperty(int32_t, int32_t* value)
{
    if (value != nullptr)
        *value = 0;
    return 0;
}

// The type's flags are its property 21.
int32_t CProcessType::GetTypeFlags(int32_t* flags)
{
    return GetProperty(21, flags);
}

// These per-index forwards answer NoProcessAtIndex when no process holds the index. The table and
// extra-value forwards further down answer 0 instead.
int32_t CProcessType::GetCodeName(int32_t index, int32_t kind, uint8_t* name)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? DAEErr::NoProcessAtIndex : process->GetCodeName(kind, name);
}

int32_t CProcessType::GetAuxValue1(int32_t index, int32_t* value)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? DAEErr::NoProcessAtIndex : process->GetAuxValue1(value);
}

int32_t CProcessType::GetAuxValue2(int32_t index, int32_t* value)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? DAEErr::NoProcessAtIndex : process->GetAuxValue2(value);
}

SFicTDMAutoElem* CProcessType::HandleSelector73(int32_t index, int32_t value)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? nullptr : process->HandleSelector73(value);
}

void* CProcessType::HandleSelector74(int32_t index, int32_t value)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? nullptr : process->HandleSelector74(value);
}

namespace {

// Calls every process and answers the first nonzero result. For example, results 0, -5, -9 give
// -5. An empty list gives 0.
template <class Call>
int32_t everyProcess(const std::vector<CProcess*>& processes, Call call)
{
    int32_t first = 0;
    for (CProcess* process : processes) {
        int32_t result = call(process);
        if (first == 0)
            first = result;
    }
    return first;
}

} // namespace

int32_t CProcessType::SetSampleRate(int32_t sampleRate)
{
    // The type keeps the value before broadcasting it to its processes.
    sampleRate_ = sampleRate;
    return everyProcess(processes_, [&](CProcess* p) { return p->SetSampleRate(sampleRate); });
}

int32_t CProcessType::SetHostSetting(int32_t setting)
{
    hostSetting_ = setting;
    return everyProcess(processes_, [&](CProcess* p) { return p->SetHostSetting(setting); });
}

int32_t CProcessType::SetTimeCode(SFicTimeCodeInfo* timeCode)
{
    // A null time code keeps the stored one, but the null is still passed to each process.
    if (timeCode != nullptr)
        timeCode_ = *timeCode;
    return everyProcess(processes_, [&](CProcess* p) { return p->SetTimeCode(timeCode); });
}

int32_t CProcessType::SetBroadcastValue(int32_t a, int32_t b)
{
    // Only the second value is kept by the type.
    broadcastValue_ = b;
    return everyProcess(processes_, [&](CProcess* p) { return p->SetBroadcastValue(a, b); });
}

int32_t CProcessType::HandleSelector69(uint8_t value)
{
    return everyProcess(processes_, [&](CProcess* p) { return p->HandleSelector69(value); });
}

int32_t CProcessType::HandleSelector72(uint8_t value)
{
    return everyProcess(processes_, [&](CProcess* p) { return p->HandleSelector72(value); });
}

int32_t CProcessType::HandleSelector16() { return 0; }
int32_t CProcessType::HandleSelector18() { return 0; }

// The type's tables are loaded into the cache before the instance is created.
int32_t CProcessType::CreateHostInstance(int32_t* newIndex)
{
    LoadTables();
    return CreateProcessInstance(newIndex);
}

int32_t CProcessType::GetTableCount(int32_t index, uint32_t code, int16_t key)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? 0 : process->GetTableCount(code, key);
}

int32_t CProcessType::SetExtraValue1(int32_t index, int32_t value)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? 0 : process->SetExtraValue1(value);
}

int32_t CProcessType::SetExtraValue2(int32_t index, int32_t value)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? 0 : process->SetExtraValue2(value);
}

int32_t CProcessType::GetTableElement(int32_t index, uint32_t code, int16_t key, int16_t page, int16_t item)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? 0 : process->GetTableElement(code, key, page, item);
}

int32_t CProcessType::HasTableKey(int32_t index, uint32_t code, int16_t key)
{
    CProcess* process = GetProcessByIndex(index);
    return process == nullptr ? 0 : process->HasTableKey(code, key);
}

void CProcessType::LoadTables()
{
    // Each GetTable call either refreshes a cached slot or reads the resource into the least
    // recently used slot.
    for (uint32_t code : {FourCharCode("PgTL"), FourCharCode("MkTL"), FourCharCode("PcTL"), FourCharCode("FrTL"),
                          FourCharCode("HgTL"), FourCharCode("DgEQ"), FourCharCode("DgCP"), FourCharCode("DgGT"),
                          FourCharCode("BkCS"), FourCharCode("BkSF")})
        GetTable(code);
}

const std::vector<uint8_t>* CProcessType::GetTable(uint32_t code)
{
    const uint32_t now = TickCount();
    // A hit refreshes the slot's tick, so it becomes the last candidate for reuse.
    for (TableEntry& entry : tables_)
        if (entry.code == code) {
            entry.tick = now;
            return entry.table.get();
        }
    TableEntry* oldest = nullptr;
    // The reused slot is the one with the smallest tick, and slots with tick UINT32_MAX are
    // skipped. For example, slots with ticks 100, 250 and 180 give up the one at 100.
    for (TableEntry& entry : tables_)
        if (entry.tick != UINT32_MAX && (oldest == nullptr || entry.tick < oldest->tick))
            oldest = &entry;
    // When every slot is skipped, nothing is read and the answer is null.
    if (oldest == nullptr)
        return nullptr;
    // A missing resource still claims the slot with a null table. Later calls with that code hit
    // the slot and answer null without reading again.
    oldest->table = ReadTableResource(code);
    oldest->code = code;
    oldest->tick = now;
    return oldest->table.get();
}

void CProcessType::GetDisplayName(unsigned char* name)
{
    const uint32_t id = GetTypeID();
    // Builds a Pascal string of length 4 from the type id's bytes, high byte first. It is used as
    // the resource name in ReadTableResource.
    name[0] = 4;
    for (int i = 0; i < 4; ++i)
        name[1 + i] = uint8_t(id >> (24 - 8 * i));
}

std::unique_ptr<std::vector<uint8_t>> CProcessType::ReadTableResource(uint32_t code)
{
    unsigned char name[256];
    GetDisplayName(name);
    // The group's resource file is selected for the look-up and restored below on every path,
    // found or not.
    const int16_t previous = CProcessGroup::UseResourceFile();
    Handle resource = Get1NamedResource(code, name);
    if (resource != nullptr) {
        int16_t id = 0;
        ResType type = 0;
        Str255 ownName;
        GetResInfo(resource, &id, &type, ownName);
        if (!PStringEqual(ownName, name)) {
            // The look-up ignores case: search the exact name, from the last resource down.
            resource = nullptr;
            // Indices run from Count1Resources down to 1, so the last exact match in the file
            // wins.
            for (int16_t index = Count1Resources(code); index >= 1 && resource == nullptr; --index) {
                Handle candidate = Get1IndResource(code, index);
                if (candidate == nullptr)
                    continue;
                GetResInfo(candidate, &id, &type, ownName);
                if (PStringEqual(ownName, name))
                    resource = candidate;
            }
        }
    }
    std::unique_ptr<std::vector<uint8_t>> table;
    if (resource != nullptr) {
        // Detaching gives the handle to this code, so it can be copied and disposed of without the
        // resource file still referring to it.
        DetachResource(resource);
        const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
        table = std::make_unique<std::vector<uint8_t>>(bytes, bytes + GetHandleSize(resource));
        // Two zero bytes are appended so the table reader always finds a record key of 0 where the
        // data ends.
        table->push_back(0);
        table->push_back(0);
        DisposeHandle(resource);
    }
    CProcessGroup::RestoreResourceFile(previous);
    return table;
}

// The default creates no process and leaves the index untouched.
int32_t CProcessType::CreateProcessInstance(int32_t*) { return 0; }

int32_t CProcessType::DeleteProcess(int32_t index)
{
    CProcess* process = GetProcessByIndex(index);
    if (process == nullptr)
        return DAEErr::NoProcessAtIndex;
    // The find cannot fail here, because GetProcessByIndex found the process in this list.
    processes_.erase(std::find(processes_.begin(), processes_.end(), process));
    DestroyProcess(process);
    return 0;
}

int16_t CProcessType::NextProcessIndex()
{
    // The next index is one above the highest in use, and gaps are not reused. For example,
    // indices 1 and 3 give 4, and an empty list gives 1.
    int16_t index = 1;
    for (CProcess* existing : processes_)
        index = std::max<int16_t>(index, int16_t(existing->GetProcessIndex() + 1));
    return index;
}

CProcess* CProcessType::GetProcessAt(int32_t position)
{
    // A 0-based position in the list, not a process index.
    return position >= 0 && size_t(position) < processes_.size() ? processes_[size_t(position)] : nullptr;
}

CProcess* CProcessType::GetProcessByIndex(int32_t index)
{
    // Indices below 1 never match a process.
    if (index < 1)
        return nullptr;
    for (CProcess* process : processes_)
        if (process->GetProcessIndex() == index)
            return process;
    return nullptr;
}

int16_t CProcessType::AddProcess(CProcess* process)
{
    // A null process is rejected before the list changes. The index is taken before the push, so
    // the new process is not counted in it.
    ThrowIfNull(process);
    const int16_t index = NextProcessIndex();
    processes_.push_back(process);
    process->SetType(this);
    process->SetTypeIndex(typeIndex_);
    process->SetProcessIndex(index);
    return index;
}

int32_t CProcessType::RemoveProcess(CProcess* process)
{
    auto found = std::find(processes_.begin(), processes_.end(), process);
    // A process that is not in this list is left alone, and the answer is 0.
    if (found == processes_.end())
        return 0;
    processes_.erase(found);
    return DestroyProcess(process);
}

int32_t CProcessType::DestroyProcess(CProcess* process)
{
    // Resources are freed first, and their result is the answer whether the process is released or
    // deleted.
    int32_t result = process->FreeResources();
    IACFUnknown* component = nullptr;
    process->GetComponentInterface(&component);
    if (component != nullptr) {
        // The component holds the process: its creator's reference and the query's.
        auto* unknown = reinterpret_cast<DOA::IUnknown*>(component);
        unknown->Release();
        unknown->Release();
    } else {
        // With no component, the list was the only owner, so the process is deleted here.
        delete process;
    }
    return result;
}
