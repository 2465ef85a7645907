#include "Process.h"

#include "CControlView.h"

#include "CItemListView.h"
#include "CPlugInView.h"
#include "FourCharCode.h"

#include "CPluginControl.h"
#include "HostMessages.h"
#include "LibHelpers.h"
#include "MacCore.h"
#include "ProcessGroup.h"
#include "ProcessGroupInterface.h"
#include "ProcessType.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

CProcess::CProcess()
{
    CProcessGroupInterface* group = rtas::groupSingleton();
    sampleRate_ = group != nullptr ? group->GetSampleRate() : 44100;
    timeCodeCode_ = int8_t(group != nullptr ? group->GetTimeCodeCode() : 5);
    timeCodeValue_ = group != nullptr ? group->GetTimeCodeValue() : 0;
}

CProcess::~CProcess()
{
    for (CPluginControl* control : controls_)
        delete control;
}

namespace {

int32_t saturatingSum(int32_t value, int32_t delta)
{
    return int32_t(std::clamp<int64_t>(int64_t(value) + delta, INT32_MIN, INT32_MAX));
}

void copyText(char* text, const char* source, int32_t length)
{
    if (text == nullptr || length < 0)
        return;
    size_t count = std::min(std::strlen(source), size_t(length));
    std::memcpy(text, source, count);
    text[count] = 0;
}

} // namespace

void CProcess::AddControl(CPluginControl* control)
{
    ThrowIfNull(control);
    controls_.push_back(control);
}

CPluginControl* CProcess::GetControl(int32_t index) const
{
    if (!IsValidControlIndex(index))
        throw CDAEError(DAEErr::BadControlIndex);
    return controls_[size_t(index - 1)];
}

bool CProcess::IsValidControlIndex(int32_t index) const
{
    return index >= 1 && index <= int32_t(controls_.size());
}

int16_t CProcess::GetNumInputsChecked()
{
    int16_t count = 0;
    if (int32_t result = GetNumInputs(&count))
        throw CDAEError(result);
    return count;
}

int16_t CProcess::GetNumOutputsChecked()
{
    int16_t count = 0;
    if (int32_t result = GetNumOutputs(&count))
        throw CDAEError(result);
    return count;
}

int32_t CProcess::SetGatedValue1(int16_t value)
{
    if (!CanSetGatedValue1())
        return DAEErr::SettingRefused1;
    gatedValue1_ = value;
    return 0;
}

int32_t CProcess::SetGatedValue2(int16_t value)
{
    if (!CanSetGatedValue2())
        return DAEErr::SettingRefused2;
    gatedValue2_ = value;
    return 0;
}

int32_t CProcess::IsInputConnected(int32_t, uint8_t* answer)
{
    if (answer != nullptr)
        *answer = 1;
    return 0;
}

int32_t CProcess::IsOutputFree(int32_t, uint8_t* answer)
{
    RtasDefault::clear(answer);
    return 0;
}

int32_t CProcess::IsOutputConnected(int32_t, uint8_t* answer)
{
    RtasDefault::clear(answer);
    return 0;
}

int32_t CProcess::GetNumControls(int16_t* count)
{
    if (count != nullptr)
        *count = int16_t(controls_.size());
    return 0;
}

int32_t CProcess::IsControlAutomatable(int32_t control, int16_t* answer)
{
    if (answer != nullptr)
        *answer = IsValidControlIndex(control) && GetControl(control)->IsAutomatable() ? 1 : 0;
    return 0;
}

int32_t CProcess::GetControlNumSteps(int32_t control, int32_t* steps)
{
    if (steps != nullptr)
        *steps = IsValidControlIndex(control) ? GetControl(control)->GetNumSteps() : 0;
    return 0;
}

int32_t CProcess::GetControlName(int32_t control, char* text)
{
    if (text == nullptr)
        return 0;
    text[0] = 0;
    if (IsValidControlIndex(control))
        GetControl(control)->GetName(text, 31);
    return 0;
}

int32_t CProcess::GetControlValue(int32_t control, int32_t* value)
{
    if (value != nullptr)
        *value = IsValidControlIndex(control) ? GetControl(control)->GetValue() : 0;
    return 0;
}

int32_t CProcess::SetControlValue(int32_t control, int32_t value)
{
    if (!IsValidControlIndex(control))
        return 0;
    if (rtas::messageTask() != nullptr) {
        // The value comes back through the host as 'CURV'.
        TouchControl(control);
        int16_t result = SendValue(control, HostMessage::set, value);
        ReleaseControl(control);
        return result;
    }
    ApplyControlValue(control, value);
    UpdateCustomUIControl(control, value);
    return 0;
}

int32_t CProcess::IncrementControlValue(int32_t control, int32_t delta)
{
    int32_t value = 0;
    GetControlValue(control, &value);
    return SetControlValue(control, saturatingSum(value, delta));
}

int32_t CProcess::GetControlReserved1(int32_t control, int32_t* value)
{
    if (value != nullptr)
        *value = IsValidControlIndex(control) ? GetControl(control)->GetReserved1() : 0;
    return 0;
}

int32_t CProcess::IsControlContinuous(int32_t control, int32_t* answer)
{
    if (answer != nullptr)
        *answer = IsValidControlIndex(control) ? (GetControl(control)->IsContinuous() ? 1 : 0) : 1;
    return 0;
}

int32_t CProcess::GetControlReserved2(int32_t control, int32_t* value)
{
    if (value != nullptr)
        *value = IsValidControlIndex(control) ? GetControl(control)->GetReserved2() : 0;
    return 0;
}

int32_t CProcess::GetControlValueText(int32_t control, int32_t value, char* text, int32_t length)
{
    if (text == nullptr || length < 0)
        return 0;
    if (length > 99)
        length -= 100;
    text[0] = 0;
    if (IsValidControlIndex(control)) {
        GetControl(control)->GetValueText(text, length, value);
        return 0;
    }
    unsigned char fallback[256];
    GetControlValueString(control, value, fallback, 255);
    std::string copied(reinterpret_cast<char*>(fallback + 1), fallback[0]);
    copyText(text, copied.c_str(), length);
    return 0;
}

int32_t CProcess::ApplyControlValue(int32_t control, int32_t value)
{
    int32_t result = 0;
    if (IsValidControlIndex(control)) {
        GetControl(control)->SetValue(value);
        UpdateControlValue(control, value);
        if (rtas::messageTask() != nullptr)
            result = SendValue(control, HostMessage::current, value);
    }
    ++changeCount_;
    return result;
}

int32_t CProcess::ApplyControlIncrement(int32_t control, int32_t delta)
{
    int32_t value = 0;
    GetControlValue(control, &value);
    return ApplyControlValue(control, saturatingSum(value, delta));
}

int32_t CProcess::GetControlDefaultValue(int32_t control, int32_t* value)
{
    if (!IsValidControlIndex(control))
        return GetControlValue(control, value);
    if (value != nullptr)
        *value = GetControl(control)->GetDefaultValue();
    return 0;
}

int32_t CProcess::GetChangeCount(int32_t* count)
{
    if (count != nullptr && changeCount_ >= 0)
        *count = changeCount_;
    return 0;
}

int32_t CProcess::HandleSelector130(int32_t value)
{
    selector130Value_ = value;
    return 0;
}

int32_t CProcess::GetControlNameOfLength(int32_t control, char* text, int32_t length, uint32_t, int16_t* out)
{
    RtasDefault::clear(out);
    if (text == nullptr || length < 0)
        return 0;
    text[0] = 0;
    if (IsValidControlIndex(control)) {
        GetControl(control)->GetName(text, length);
        return 0;
    }
    char name[32];
    GetControlName(control, name);
    copyText(text, name, length);
    return 0;
}

int32_t CProcess::GetMasterBypassControlIndex(int32_t* index)
{
    RtasDefault::clear(index);
    return 0;
}

int32_t CProcess::SetPlugInSpec(SFicPlugInSpec* spec)
{
    if (spec != nullptr)
        plugInSpec_ = *spec;
    return 0;
}

int32_t CProcess::GetPlugInSpec(SFicPlugInSpec* spec)
{
    if (spec != nullptr)
        *spec = plugInSpec_;
    return 0;
}

int32_t CProcess::GetControlValueFromString(int32_t control, char* text, int32_t* value)
{
    return GetControlValueFromText(control, value, text);
}

int32_t CProcess::GetControlValueFromText(int32_t control, int32_t* value, const char* text)
{
    if (value == nullptr)
        return 0;
    *value = 0;
    if (!IsValidControlIndex(control) || text == nullptr)
        return 0;
    try {
        *value = GetControl(control)->ValueFromText(text);
    } catch (const CDAEError& error) {
        return error.code;
    }
    return 0;
}

int32_t CProcess::IsControlKeyAllowed(int32_t control, char key, uint8_t* allowed)
{
    if (allowed == nullptr)
        return 0;
    *allowed = IsValidControlIndex(control) && GetControl(control)->IsKeyAllowed(key) ? 1 : 0;
    return 0;
}

int32_t CProcess::GetControlValueString(int32_t control, int32_t value, unsigned char* text, int32_t length)
{
    if (text == nullptr)
        return 0;
    text[0] = 0;
    if (!IsValidControlIndex(control))
        return 0;
    char buffer[256];
    GetControl(control)->GetValueText(buffer, std::clamp(length, 0, 255), value);
    size_t count = std::strlen(buffer);
    text[0] = uint8_t(count);
    std::memcpy(text + 1, buffer, count);
    return 0;
}

int32_t CProcess::SetControlDefaultValue(int32_t control, int32_t value)
{
    if (IsValidControlIndex(control))
        GetControl(control)->SetDefaultValue(value);
    return 0;
}

void CProcess::UpdateControlValue(int32_t, int32_t) {}
void CProcess::UpdateCustomUIControl(int32_t, int32_t) {}
void CProcess::GetMeters(int32_t*, uint8_t*) {}

const std::vector<uint8_t>* CProcess::GetTypeTable(uint32_t code)
{
    return type_ == nullptr ? nullptr : type_->GetTable(code);
}

namespace {

// A table record: key, count, length, then length values.
struct TableRecord {
    int16_t key;
    int16_t count;
    int16_t length;
    const uint8_t* values;
};

// The 16-bit word at index, or 0 (the end mark) past the table's bytes.
int16_t word(const std::vector<uint8_t>& table, size_t index)
{
    if (2 * index + 2 > table.size())
        return 0;
    int16_t value;
    std::memcpy(&value, table.data() + 2 * index, sizeof value);
    return value;
}

// The record with the key, else the fallback record (key 1); false when neither exists. The
// table ends at a key of 0 (its reader appends two zero bytes).
bool findRecord(const std::vector<uint8_t>& table, int16_t key, bool first, TableRecord& found)
{
    bool haveFallback = false;
    TableRecord fallback{};
    for (size_t at = 0;;) {
        int16_t recordKey = word(table, at);
        if (recordKey == 0)
            break;
        int16_t length = std::max<int16_t>(word(table, at + 2), 0);
        // A record whose values run past the table keeps only the values that are there.
        size_t start = at + 3;
        size_t available = 2 * start < table.size() ? (table.size() - 2 * start) / 2 : 0;
        TableRecord record{recordKey, word(table, at + 1), int16_t(std::min<size_t>(size_t(length), available)),
                           table.data() + std::min(2 * start, table.size())};
        if (first || recordKey == key) {
            found = record;
            return true;
        }
        if (recordKey == 1 && !haveFallback) {
            fallback = record;
            haveFallback = true;
        }
        at += 3 + size_t(length);
    }
    found = fallback;
    return haveFallback;
}

int16_t value(const TableRecord& record, int32_t index)
{
    if (index < 0 || index >= record.length)
        return 0;
    int16_t v;
    std::memcpy(&v, record.values + 2 * size_t(index), sizeof v);
    return v;
}

} // namespace

int32_t CProcess::GetTableCount(uint32_t code, int16_t key)
{
    const std::vector<uint8_t>* table = GetTypeTable(code);
    TableRecord record{};
    if (table == nullptr || !findRecord(*table, key, key == -1, record))
        return -1;
    if (key == -1)
        return record.count;
    int32_t per = key / record.key;
    if (per == 0)
        return -1;  // a key below its record's: no whole page
    return (record.count + per - 1) / per;
}

int32_t CProcess::GetTableElement(uint32_t code, int16_t key, int16_t page, int16_t item)
{
    const std::vector<uint8_t>* table = GetTypeTable(code);
    if (table == nullptr)
        return -1;
    TableRecord record{};
    if (key == -1) {
        if (!findRecord(*table, key, true, record))
            return 0;
        if (page < 0 || item < 0 || page >= record.count || item >= record.key)
            return 0;
        return value(record, item + record.key * page);
    }
    if (!findRecord(*table, key, false, record))
        return 0;
    int32_t per = key / record.key;
    if (per == 0 || page < 0 || item < 0)
        return 0;
    int32_t base = page * per;
    int32_t remaining = record.count - base;
    if (remaining < 1 || item >= std::min(remaining, per) * record.key)
        return 0;
    return value(record, item + base * record.key);
}

int32_t CProcess::HasTableKey(uint32_t code, int16_t key)
{
    const std::vector<uint8_t>* table = GetTypeTable(code);
    if (table == nullptr)
        return 0;
    if (key == -1)
        return 1;
    TableRecord record{};
    return findRecord(*table, key, false, record) && record.key == key ? 1 : 0;
}

// ---- Host control-surface messages ----

namespace {

// The bundle's resource file is current while a process talks names with the host.
class ResourceFileScope {
public:
    ResourceFileScope() : previous_(CProcessGroup::UseResourceFile()) {}
    ~ResourceFileScope() noexcept(false) { CProcessGroup::RestoreResourceFile(previous_); }
    ResourceFileScope(const ResourceFileScope&) = delete;
    ResourceFileScope& operator=(const ResourceFileScope&) = delete;

private:
    int16_t previous_;
};

// The service's standard type of listener objects.
constexpr int32_t listenerStandardType = 58;

int16_t read16(const uint8_t* payload, size_t available, size_t offset)
{
    if (offset + 2 > available)
        return 0;
    int16_t value;
    std::memcpy(&value, payload + offset, sizeof value);
    return value;
}

} // namespace

int32_t CProcess::EffectInit()
{
    if (!rtas::viewsOff()) {
        rootView_.reset(CreateCustomView());
        if (rootView_ == nullptr)
            throw CDAEError(DAEErr::NullOrZero);
        // The default dialog view of a plug-in that ships no dialog: the process runs without a
        // window instead of failing to open, and says so once.
        auto* dialog = dynamic_cast<CDialogView*>(rootView_.get());
        if (dialog != nullptr && !dialog->HasDialogResource()) {
            std::fprintf(stderr, "RTAS process: no 'DLOG' %d in the plug-in's resources; it has no window\n",
                         int(dialog->GetDialogID()));
            rootView_.reset();
        }
        try {
            if (rootView_ != nullptr)
                rootView_->AttachedToParent();
        } catch (...) {
            rootView_.reset();
            throw;
        }
    }
    if (rtas::messageTask() == nullptr)
        return 0;
    ResourceFileScope resources;
    size_t entries = controls_.size() + 1;
    try {
        controlNameIds_.assign(entries, 0);
        for (auto& handles : listeners_)
            handles.assign(entries, nullptr);
        touchCounts_.assign(entries, 0);
        taskValues_.assign(entries, STaskValue{nullptr, 0});
    } catch (const std::bad_alloc&) {
        throw CDAEError(DAEErr::NullOrZero);
    }
    ThrowIfError(int16_t(ReserveProcessName(0)));
    ThrowIfError(int16_t(ReserveControlNames()));
    ThrowIfError(int16_t(CreateControlListeners()));
    return 0;
}

int32_t CProcess::FreeResources()
{
    rootView_.reset();
    if (rtas::messageTask() == nullptr)
        return 0;
    ResourceFileScope resources;
    DeleteControlListeners();
    FreeControlNames();
    FreeProcessName();
    controlNameIds_.clear();
    for (auto& handles : listeners_)
        handles.clear();
    touchCounts_.clear();
    taskValues_.clear();
    return 0;
}

int32_t CProcess::HandleIdleEvent(EventRecord*)
{
    return Idle();
}

int32_t CProcess::Idle()
{
    FicObject task = rtas::messageTask();
    if (task == nullptr)
        return 0;
    // Ticks wrap: compare the distance, not the values.
    uint32_t deadline = TickCount() + 2;
    while (int32_t(TickCount() - deadline) < 0) {
        void* token = nullptr;
        void* owner = nullptr;
        int32_t control = 0;
        if (FicSDSGetTokenAndTaskVal(task, &token, &owner, &control) != 0 || token == nullptr)
            break;
        const auto* message = static_cast<const uint8_t*>(token);
        uint32_t type = HostMessage::Field(message, 4);
        uint32_t subtype = HostMessage::Field(message, 8);
        const uint8_t* payload = message + SHostMessage::headerSize;
        size_t available = HostMessage::Size(message) - SHostMessage::headerSize;
        auto* process = static_cast<CProcess*>(owner);
        if (process == nullptr) {
            HandleHostMessage(token);
        } else if (type == HostMessage::set && subtype == HostMessage::highlight) {
            // The text at payload byte 4 ends at the record's end at the latest.
            char text[SHostMessage::maxPayload + 1] = {};
            if (available > 4)
                std::memcpy(text, payload + 4, std::min(available - 4, SHostMessage::maxPayload));
            process->SetControlHighlight(control, read16(payload, available, 0), read16(payload, available, 16),
                                         read16(payload, available, 2), text);
        } else if (type == HostMessage::get && subtype == HostMessage::controlValue) {
            int32_t value = 0;
            process->GetControlValue(control, &value);
            process->SendValue(control, HostMessage::current, value);
        } else if (type == HostMessage::current && subtype == HostMessage::controlValue) {
            int32_t value = 0;
            if (available >= 4)
                std::memcpy(&value, payload, sizeof value);
            process->UpdateCustomUIControl(control, value);
        } else {
            HandleHostMessage(token);
        }
        FicSDSDoneWithToken(task, token);
    }
    FicPersonalityDoIdle();
    return 0;
}

bool CProcess::HasMessageArrays(int32_t control) const
{
    return IsValidControlIndex(control) && size_t(control) < touchCounts_.size();
}

int32_t CProcess::GetControlNameID(int32_t control) const
{
    return HasMessageArrays(control) ? controlNameIds_[size_t(control)] : 0;
}

int32_t CProcess::GetTouchCount(int32_t control) const
{
    return HasMessageArrays(control) ? touchCounts_[size_t(control)] : 0;
}

int16_t CProcess::SendMessage(int32_t nameId, uint32_t type, uint32_t subtype, const void* payload, size_t size)
{
    SHostMessage message{};
    HostMessage::Build(message, nameId, type, subtype, payload, size);
    return FicSDSDispatchToken(rtas::messageTask(), message.bytes);
}

int16_t CProcess::SendValue(int32_t control, uint32_t type, int32_t value)
{
    return SendMessage(GetControlNameID(control), type, HostMessage::controlValue, &value, sizeof value);
}

int16_t CProcess::SendTouch(int32_t control, int16_t state)
{
    uint8_t payload[6];
    int32_t one = 1;
    std::memcpy(payload, &state, sizeof state);
    std::memcpy(payload + 2, &one, sizeof one);
    return SendMessage(GetControlNameID(control), HostMessage::set, HostMessage::touch, payload, sizeof payload);
}

int32_t CProcess::TouchControl(int32_t control)
{
    if (rtas::messageTask() == nullptr || !HasMessageArrays(control))
        return 0;
    int32_t& count = touchCounts_[size_t(control)];
    if (count == 0) {
        SendTouch(control, 1);
        SendMessage(emptyNameId_, HostMessage::set, HostMessage::gainAttention, nullptr, 0);
    }
    ++count;
    return 0;
}

int32_t CProcess::ReleaseControl(int32_t control)
{
    if (rtas::messageTask() == nullptr || !HasMessageArrays(control))
        return 0;
    int32_t& count = touchCounts_[size_t(control)];
    if (count == 0)
        return 0;  // a release without a touch would leave the count below zero
    if (--count == 0)
        SendTouch(control, 0);
    return 0;
}

int32_t CProcess::SetControlHighlight(int32_t, int16_t, int16_t, int16_t, const char*) { return 0; }
int32_t CProcess::HandleHostMessage(void*) { return 0; }

void CProcess::GetBaseName(char* text)
{
    std::strcpy(text, "Plug-Ins/Undefined BaseName");
}

int32_t CProcess::GetControlHostName(int32_t control, char* text)
{
    return GetControlName(control, text);
}

int32_t CProcess::ReserveProcessName(int32_t parentId)
{
    FicObject task = rtas::messageTask();
    if (task == nullptr)
        return 0;
    if (processNameId_ != 0) {
        FreeControlNames();
        FreeProcessName();
    }
    if (!rtas::namesMayBeReserved())
        return 0;
    char base[256];
    GetBaseName(base);
    unsigned char number[256] = {0};
    NumToPStringPadded(rtas::instanceNumber(), number, 0);
    std::string name = std::string(base) + "/Inst" + std::string(reinterpret_cast<char*>(number + 1), number[0]);
    return FicSDSReserveName(task, parentId, name.c_str(), &processNameId_);
}

int32_t CProcess::ReserveControlNames()
{
    FicObject task = rtas::messageTask();
    if (task == nullptr || !rtas::namesMayBeReserved())
        return 0;
    for (int32_t control = 1; control <= GetControlCount(); ++control) {
        if (!HasMessageArrays(control))
            break;
        char name[32];
        GetControlHostName(control, name);
        if (int16_t result = FicSDSReserveName(task, processNameId_, name, &controlNameIds_[size_t(control)]))
            return result;
    }
    return FicSDSGetNameId(task, 0, "", &emptyNameId_);
}

int32_t CProcess::CreateControlListeners()
{
    FicObject task = rtas::messageTask();
    FicObject server = rtas::messageServer();
    if (task == nullptr || !rtas::namesMayBeReserved() || touchCounts_.empty())
        return 0;
    static const uint32_t kinds[3][2] = {{HostMessage::current, HostMessage::controlValue},
                                         {HostMessage::get, HostMessage::controlValue},
                                         {HostMessage::set, HostMessage::highlight}};
    FicObject type = FicFindStandardType(server, listenerStandardType);
    for (int32_t control = 1; control <= GetControlCount(); ++control) {
        taskValues_[size_t(control)] = {this, control};
        for (int kind = 0; kind < 3; ++kind) {
            FicObject listener = FicNewObject(server, type);
            if (listener == nullptr)
                return DAEErr::NullOrZero;
            listeners_[kind][size_t(control)] = listener;
            FicSDSSetListenerName(listener, controlNameIds_[size_t(control)]);
            FicSDSSetListenerGoal(listener, 0);
            FicSDSSetListenerCriticalFlag(listener, 0);
            FicSDSSetListenerLatestFlag(listener, 1);
            FicSDSSetListenerTaskVal(listener, this, control);
            FicSDSSetListenerTask(listener, task);
            FicSDSSetListenerProtocol(listener, HostMessage::protocol);
            FicSDSSetListenerManufacturer(listener, HostMessage::manufacturer);
            FicSDSSetListenerType(listener, kinds[kind][0]);
            FicSDSSetListenerSubType(listener, kinds[kind][1]);
        }
    }
    return 0;
}

int32_t CProcess::FreeProcessName()
{
    FicObject task = rtas::messageTask();
    if (task == nullptr || processNameId_ == 0)
        return 0;
    int16_t result = FicSDSFreeName(task, processNameId_);
    processNameId_ = 0;
    return result;
}

int32_t CProcess::FreeControlNames()
{
    FicObject task = rtas::messageTask();
    if (task == nullptr)
        return 0;
    for (int32_t& id : controlNameIds_)
        if (id != 0) {
            FicSDSFreeName(task, id);
            id = 0;
        }
    return 0;
}

int32_t CProcess::DeleteControlListeners()
{
    for (auto& handles : listeners_)
        for (void*& listener : handles)
            if (listener != nullptr) {
                FicDelete(listener);
                listener = nullptr;
            }
    return 0;
}
void CProcess::SetType(CProcessType* type) { type_ = type; }

int32_t CProcess::SetSampleRate(int32_t sampleRate)
{
    sampleRate_ = sampleRate;
    return 0;
}

int32_t CProcess::SetHostSetting(int32_t) { return 0; }

int32_t CProcess::SetTimeCode(SFicTimeCodeInfo* timeCode)
{
    if (timeCode != nullptr) {
        timeCodeCode_ = timeCode->code;
        timeCodeValue_ = timeCode->value;
    }
    return 0;
}

int32_t CProcess::SetBroadcastValue(int32_t, int32_t b)
{
    broadcastValue_ = b;
    return 0;
}

int32_t CProcess::HandleSelector69(uint8_t) { return 0; }
int32_t CProcess::HandleSelector72(uint8_t) { return 0; }

int32_t CProcess::GetAuxValue1(int32_t* value)
{
    if (value != nullptr)
        *value = auxValue1_;
    return 0;
}

int32_t CProcess::GetAuxValue2(int32_t* value)
{
    if (value != nullptr)
        *value = auxValue2_;
    return 0;
}

int32_t CProcess::GetCodeName(int32_t, uint8_t*) { return DAEErr::Unsupported; }
SFicTDMAutoElem* CProcess::HandleSelector73(int32_t) { return nullptr; }
void* CProcess::HandleSelector74(int32_t) { return nullptr; }

// ---- The root view ----

CPlugInView* CProcess::CreateCustomView() { return rtas::viewsOff() ? nullptr : new CDialogView; }

int32_t CProcess::UpdateView(Rect* rect)
{
    if (rootView_ != nullptr)
        rootView_->Update(rect);
    return 0;
}

// Clicks and keys reach the root view only while it is on the host's port (SetView).
int32_t CProcess::MouseDown(EventRecord* event)
{
    if (rootView_ != nullptr && rootView_->GetPort() != nullptr && event != nullptr)
        rootView_->MouseDown(event);
    return 0;
}

int32_t CProcess::KeyDown(EventRecord* event, uint8_t* handled)
{
    bool done = false;
    if (rootView_ != nullptr && rootView_->GetPort() != nullptr && event != nullptr)
        rootView_->KeyDown(event, &done);
    if (handled != nullptr)
        *handled = done ? 1 : 0;
    return 0;
}

int32_t CProcess::GetViewRect(Rect* rect)
{
    if (rect != nullptr)
        *rect = rootView_ != nullptr ? rootView_->GetRect() : Rect{0, 0, 0, 0};
    return 0;
}

int32_t CProcess::ActivateView()
{
    if (rootView_ != nullptr)
        rootView_->Activate();
    return 0;
}

int32_t CProcess::DeactivateView()
{
    if (rootView_ != nullptr)
        rootView_->Deactivate();
    return 0;
}

int32_t CProcess::SetView(OpaqueGrafPtr* port)
{
    if (rootView_ == nullptr)
        return 0;
    rootView_->SetPort(port);
    // Each control binds to the control view its view code names; a view going away unbinds.
    for (int32_t control = 1; control <= int32_t(controls_.size()); ++control) {
        uint32_t code = 0;
        if (GetControlViewCode(control, &code) != 0)
            continue;
        CPlugInView* found = rootView_->GetID() == code ? rootView_.get() : rootView_->FindSubViewByID(code);
        if (auto* view = dynamic_cast<CProcessControlView*>(found))
            view->SetProcessControl(port != nullptr ? this : nullptr, control, true);
    }
    return 0;
}

int32_t CProcess::MoveView(Point where)
{
    if (rootView_ != nullptr)
        rootView_->MoveTo(where.h, where.v);
    return 0;
}

int32_t CProcess::ChooseControl(Point where, int32_t* control)
{
    if (control == nullptr)
        return 0;
    *control = 0;
    if (rtas::viewsOff() || rootView_ == nullptr)
        return 0;
    for (CPlugInView* view = rootView_->FindSubViewAt(where); view != nullptr; view = view->GetSuperView())
        if (view->IsEnabled()) {
            view->GetControlIndex(control);
            break;
        }
    return 0;
}

int32_t CProcess::GetControlViewCode(int32_t control, uint32_t* code)
{
    uint32_t answer = FourCharCode("NONE");
    int32_t result = 0;
    if (IsValidControlIndex(control)) {
        answer = GetControl(control)->GetID();
    } else {
        result = DAEErr::BadControlIndex;
        if (!rtas::viewsOff() && rootView_ != nullptr)
            for (CPlugInView* view = rootView_->GetFirstSubView(); view != nullptr; view = view->GetNextSibling()) {
                int32_t index = 0;
                view->GetControlIndex(&index);
                if (view->IsBoundToProcess() && index == control) {
                    answer = view->GetID();
                    result = 0;
                    break;
                }
            }
    }
    if (code != nullptr)
        *code = answer;
    return result;
}

CPlugInView* CProcess::ControlView(int32_t control)
{
    uint32_t code = 0;
    if (rootView_ == nullptr || GetControlViewCode(control, &code) != 0)
        return nullptr;
    return rootView_->FindSubViewByID(code);
}

int32_t CProcess::GetControlViewState(int32_t control, int16_t* flag, int16_t* colour)
{
    RtasDefault::clear(flag);
    RtasDefault::clear(colour);
    if (CPlugInView* view = ControlView(control)) {
        int16_t viewColour = 0;
        int32_t value = 0;
        unsigned char text[256] = {};
        view->GetHighlightInfo(&viewColour, &value, text);
        if (flag != nullptr)
            *flag = int16_t(view->GetHighlight() ? 1 : 0);
        if (colour != nullptr)
            *colour = viewColour;
    }
    return 0;
}
