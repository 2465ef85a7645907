#include "Process.h"

#include "CPluginControl.h"
#include "LibHelpers.h"
#include "ProcessGroupInterface.h"
#include "ProcessType.h"

#include <algorithm>
#include <cstring>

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
    if (IsValidControlIndex(control)) {
        GetControl(control)->SetValue(value);
        UpdateControlValue(control, value);
    }
    ++changeCount_;
    return 0;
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

int32_t CProcess::EffectInit() { return 0; }
int32_t CProcess::FreeResources() { return 0; }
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
