// The process's life cycle, its control list and the host's control requests. The host's
// control-surface messages are in ProcessMessages.cpp, the root view in ProcessViews.cpp and
// the type-table lookups in ProcessTables.cpp.
#include "Process.h"

#include "CItemListView.h"
#include "CPlugInView.h"
#include "CPluginControl.h"
#include "FourCharCode.h"
#include "HostMessages.h"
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
    // Without a group singleton, the process starts at 44100, time-code code 5 and value 0 until
    // the type's broadcasts set them.
    sampleRate_ = group != nullptr ? group->GetSampleRate() : 44100;
    timeCodeCode_ = int8_t(group != nullptr ? group->GetTimeCodeCode() : 5);
    timeCodeValue_ = group != nullptr ? group->GetTimeCodeValue() : 0;
}

CProcess::~CProcess()
{
    // The list owns every control added through AddControl.
    for (CPluginControl* control : controls_)
        delete control;
}

namespace {

int32_t saturatingSum(int32_t value, int32_t delta)
{
    // The sum is taken in 64 bits and then clamped, so INT32_MAX - 1 plus 5 gives INT32_MAX
    // instead of wrapping.
    return int32_t(std::clamp<int64_t>(int64_t(value) + delta, INT32_MIN, INT32_MAX));
}

void copyText(char* text, const char* source, int32_t length)
{
    if (text == nullptr || length < 0)
        return;
    // Copies at most length characters and then writes a terminator at text[count], so text must
    // hold length + 1 bytes.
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
    // Index 1 maps to the first element.
    return controls_[size_t(index - 1)];
}

bool CProcess::IsValidControlIndex(int32_t index) const
{
    return index >= 1 && index <= int32_t(controls_.size());
}

int16_t CProcess::GetNumInputsChecked()
{
    int16_t count = 0;
    // Any nonzero result from the overridden count query is raised, and the count is returned only
    // on success.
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
    // The base CanSet methods answer false, so the value is stored only when a subclass allows it.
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

// Every channel reads as connected, whatever the index.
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
    // In this branch the control itself is not changed here. The set request is sent between a
    // touch and its release, and the send's 16-bit result is the answer.
    if (rtas::messageTask() != nullptr) {
        // The value comes back through the host as 'CURV'.
        TouchControl(control);
        int16_t result = SendValue(control, HostMessage::set, value);
        ReleaseControl(control);
        return result;
    }
    // Without the message service, the value is stored and counted first, and then the control's
    // view is refreshed.
    ApplyControlValue(control, value);
    UpdateCustomUIControl(control, value);
    return 0;
}

int32_t CProcess::IncrementControlValue(int32_t control, int32_t delta)
{
    int32_t value = 0;
    GetControlValue(control, &value);
    // A bad index reads as 0, and SetControlValue then ignores it.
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
    // A length of 131 becomes 31.
    if (length > 99)
        length -= 100;
    text[0] = 0;
    if (IsValidControlIndex(control)) {
        GetControl(control)->GetValueText(text, length, value);
        return 0;
    }
    // Only an index outside 1..count reaches this path. The base GetControlValueString then writes
    // just a zero length byte, so text stays empty unless an override answers. Its length-prefixed
    // result is converted and clipped to length.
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
        // The send reports the value only after the control holds it and UpdateControlValue has
        // seen it.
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
    // For a bad index, the answer comes from GetControlValue, which is 0 in the base class.
    if (!IsValidControlIndex(control))
        return GetControlValue(control, value);
    if (value != nullptr)
        *value = GetControl(control)->GetDefaultValue();
    return 0;
}

int32_t CProcess::GetChangeCount(int32_t* count)
{
    // Masking drops the top bit, so a count of 0x80000005 answers 5.
    if (count != nullptr)
        *count = static_cast<int32_t>(changeCount_ & 0x7fffffffu);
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
    // The fallback goes through GetControlName, whose 32-byte buffer holds its 31-character limit,
    // and then clips to length.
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
    // value was already set to 0, so a control that throws leaves 0 and the error's code is
    // returned.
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
    // The clamp keeps the request inside the 256-byte buffer, so the count fits the single length
    // byte written at text[0].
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

int32_t CProcess::IsControlKeyAllowed(int32_t control, char key, uint8_t* allowed)
{
    if (allowed != nullptr)
        *allowed = IsValidControlIndex(control) && GetControl(control)->IsKeyAllowed(key) ? 1 : 0;
    return 0;
}

int32_t CProcess::SetExtraValue1(int32_t) { return 0; }
int32_t CProcess::SetExtraValue2(int32_t) { return 0; }

int32_t CProcess::GetSpecialControlIndex(uint32_t bits, uint32_t* index)
{
    int32_t flags = 0;
    // Without a type the flags stay 0, so the answer is 0.
    if (type_ != nullptr)
        type_->GetTypeFlags(&flags);
    int32_t answer = 0;
    // A nonzero answer needs only one of the requested bits to be present in the flags.
    if ((uint32_t(flags) & bits) != 0)
        GetMasterBypassControlIndex(&answer);
    if (index != nullptr)
        *index = uint32_t(answer);
    return 0;
}

void CProcess::UpdateControlValue(int32_t, int32_t) {}
void CProcess::GetMeters(int32_t*, uint8_t*) {}

// ---- Life cycle ----

namespace {

// The bundle's resource file is current while a process talks names with the host.
class ResourceFileScope {
public:
    // Unlike CPluginResourceScope, a failure to switch propagates out of the constructor. The
    // destructor is noexcept(false) so that a failure to restore can propagate too.
    ResourceFileScope() : previous_(CProcessGroup::UseResourceFile()) {}
    ~ResourceFileScope() noexcept(false) { CProcessGroup::RestoreResourceFile(previous_); }
    ResourceFileScope(const ResourceFileScope&) = delete;
    ResourceFileScope& operator=(const ResourceFileScope&) = delete;

private:
    int16_t previous_;
};

} // namespace

int32_t CProcess::EffectInit()
{
    if (!rtas::viewsOff()) {
        // The view is set up before the message arrays, so a process without the message service
        // still gets its window.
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
            // A root view whose attachment threw is dropped before rethrowing, so it is not kept
            // half attached.
            rootView_.reset();
            throw;
        }
    }
    if (rtas::messageTask() == nullptr)
        return 0;
    ResourceFileScope resources;
    // Entry 0 is unused: with 3 controls, each array has 4 entries.
    size_t entries = controls_.size() + 1;
    try {
        controlNameIds_.assign(entries, 0);
        for (auto& handles : listeners_)
            handles.assign(entries, nullptr);
        touchCounts_.assign(entries, 0);
        taskValues_.assign(entries, STaskValue{nullptr, 0});
    } catch (const std::bad_alloc&) {
        // An allocation failure is reported in the library's error type, like the other EffectInit
        // failures.
        throw CDAEError(DAEErr::NullOrZero);
    }
    // The steps run in order: the process's name, then the control names, then the listeners. Each
    // nonzero result is narrowed to 16 bits and thrown.
    ThrowIfError(int16_t(ReserveProcessName(0)));
    ThrowIfError(int16_t(ReserveControlNames()));
    ThrowIfError(int16_t(CreateControlListeners()));
    return 0;
}

int32_t CProcess::FreeResources()
{
    // The view is dropped even without the message service, matching EffectInit, which makes it in
    // either case.
    rootView_.reset();
    if (rtas::messageTask() == nullptr)
        return 0;
    ResourceFileScope resources;
    // Teardown runs in the reverse order of EffectInit, and the per-control arrays are emptied
    // only after the listeners and names are released.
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

// ---- The root's own answers ----

int32_t CProcess::GetChunkIDByIndex(int32_t, uint32_t* id)
{
    if (id != nullptr)
        *id = FourCharCode("    ");
    return DAEErr::WrongRequestType;
}

int32_t CProcess::GetChunkName(uint32_t, uint8_t* name)
{
    RtasDefault::clear(name);
    return DAEErr::WrongRequestType;
}

int32_t CProcess::GetChunkSize(uint32_t, int32_t* size)
{
    RtasDefault::clear(size);
    return DAEErr::WrongRequestType;
}

int32_t CProcess::GetChunk(uint32_t, SFicPlugInChunk*) { return DAEErr::WrongRequestType; }
int32_t CProcess::SetChunk(uint32_t, SFicPlugInChunk*) { return DAEErr::WrongRequestType; }

int32_t CProcess::CompareChunk(SFicPlugInChunk*, uint8_t* equal)
{
    RtasDefault::clear(equal);
    return 0;
}

int32_t CProcess::HandleSelector141(SFicPlugInSpec*, int32_t, int32_t* out)
{
    RtasDefault::clear(out);
    return 0;
}

int32_t CProcess::HandleSelector142(SFicPlugInSpec*, int32_t, int32_t* out)
{
    RtasDefault::clear(out);
    return 0;
}

int32_t CProcess::HandleSelector145(int32_t* value)
{
    int16_t narrow = 0;
    // The 16-bit answer is sign-extended, so -1 stays -1.
    const int32_t result = HandleSelector80(&narrow);
    if (value != nullptr)
        *value = narrow;
    return result;
}
