// The process's side of the host's control-surface message service: names, listeners, touches,
// the messages it sends and those Idle handles.
#include "Process.h"

#include "HostMessages.h"
#include "LibHelpers.h"
#include "MacCore.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The service's standard type of listener objects.
constexpr int32_t listenerStandardType = 58;

// Reads the 16-bit value at the offset, or 0 when its two bytes would run past the available
// count. memcpy avoids an unaligned read.
int16_t read16(const uint8_t* payload, size_t available, size_t offset)
{
    if (offset + 2 > available)
        return 0;
    int16_t value;
    std::memcpy(&value, payload + offset, sizeof value);
    return value;
}

} // namespace

int32_t CProcess::HandleIdleEvent(EventRecord*)
{
    // The event record is ignored; an idle event does the same work as Idle.
    return Idle();
}

int32_t CProcess::Idle()
{
    // Without a message task there is nothing to drain, and even the personality idle below is
    // skipped.
    FicObject task = rtas::messageTask();
    if (task == nullptr)
        return 0;
    // Ticks wrap: compare the distance, not the values.
    uint32_t deadline = TickCount() + 2;
    // Because the difference is read as signed, a deadline of 1 taken at tick 0xFFFFFFFF gives -2
    // and the loop keeps going until the tick reaches 1.
    while (int32_t(TickCount() - deadline) < 0) {
        void* token = nullptr;
        void* owner = nullptr;
        int32_t control = 0;
        // The loop stops when no token is left or the call fails; in both cases no token was taken
        // that would need giving back. Owner and control are the task values
        // CreateControlListeners put on each listener.
        if (FicSDSGetTokenAndTaskVal(task, &token, &owner, &control) != 0 || token == nullptr)
            break;
        const auto* message = static_cast<const uint8_t*>(token);
        uint32_t type = HostMessage::Field(message, 4);
        uint32_t subtype = HostMessage::Field(message, 8);
        const uint8_t* payload = message + SHostMessage::headerSize;
        // The byte count of the payload after the header, which bounds every read below.
        size_t available = HostMessage::Size(message) - SHostMessage::headerSize;
        auto* process = static_cast<CProcess*>(owner);
        // Tokens without an owning process go to HandleHostMessage, which by default ignores them.
        if (process == nullptr) {
            HandleHostMessage(token);
        } else if (type == HostMessage::set && subtype == HostMessage::highlight) {
            // The text at payload byte 4 ends at the record's end at the latest.
            char text[SHostMessage::maxPayload + 1] = {};
            // The buffer is zeroed and one byte longer than the largest copy, so the text always
            // ends in a zero. For example, 10 available bytes copy 6 text bytes.
            if (available > 4)
                std::memcpy(text, payload + 4, std::min(available - 4, SHostMessage::maxPayload));
            // The three numbers come from payload offsets 0, 16 and 2; any that lie past the
            // payload read as 0.
            process->SetControlHighlight(control, read16(payload, available, 0), read16(payload, available, 16),
                                         read16(payload, available, 2), text);
        } else if (type == HostMessage::get && subtype == HostMessage::controlValue) {
            int32_t value = 0;
            process->GetControlValue(control, &value);
            // A get request is answered by sending the control's current value with type current.
            process->SendValue(control, HostMessage::current, value);
        } else if (type == HostMessage::current && subtype == HostMessage::controlValue) {
            int32_t value = 0;
            // A payload shorter than four bytes updates the control with 0.
            if (available >= 4)
                std::memcpy(&value, payload, sizeof value);
            process->UpdateCustomUIControl(control, value);
        } else {
            HandleHostMessage(token);
        }
        // Every token taken is handed back, including those passed to HandleHostMessage.
        FicSDSDoneWithToken(task, token);
    }
    FicPersonalityDoIdle();
    return 0;
}

bool CProcess::HasMessageArrays(int32_t control) const
{
    // The control getters answer 0 for any control that fails this check.
    return IsValidControlIndex(control) && size_t(control) < touchCounts_.size();
}

int32_t CProcess::GetControlNameID(int32_t control) const
{
    return HasMessageArrays(control) ? controlNameIds_[size_t(control)] : 0;
}

// The host keeps a name id in a pointer-sized word.
int32_t CProcess::GetProcessNameID(void** id)
{
    // A null output is skipped, and the answer is 0 either way.
    if (id != nullptr)
        *id = reinterpret_cast<void*>(intptr_t(GetProcessNameID()));
    return 0;
}

int32_t CProcess::GetControlNameID(int32_t control, void** id)
{
    if (id != nullptr)
        *id = reinterpret_cast<void*>(intptr_t(GetControlNameID(control)));
    return 0;
}

int32_t CProcess::GetTouchCount(int32_t control) const
{
    return HasMessageArrays(control) ? touchCounts_[size_t(control)] : 0;
}

int16_t CProcess::SendMessage(int32_t nameId, uint32_t type, uint32_t subtype, const void* payload, size_t size)
{
    SHostMessage message{};
    // The message is built from the name id, type, subtype and payload, and its bytes are
    // dispatched on the message task.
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
    // The payload is the 16-bit state at byte 0 followed by a 32-bit 1 at byte 2.
    std::memcpy(payload, &state, sizeof state);
    std::memcpy(payload + 2, &one, sizeof one);
    return SendMessage(GetControlNameID(control), HostMessage::set, HostMessage::touch, payload, sizeof payload);
}

int32_t CProcess::TouchControl(int32_t control)
{
    // Without the task or the control's arrays nothing is counted, so a matching release also does
    // nothing.
    if (rtas::messageTask() == nullptr || !HasMessageArrays(control))
        return 0;
    int32_t& count = touchCounts_[size_t(control)];
    // Touches nest: only the first sends touch state 1 and a gain-attention message on the empty
    // name. Two touches and two releases send one touch-on and one touch-off.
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
    // Only the release that brings the count back to 0 sends touch state 0.
    if (--count == 0)
        SendTouch(control, 0);
    return 0;
}

int32_t CProcess::HandleHostMessage(void*) { return 0; }

void CProcess::GetBaseName(char* text)
{
    // The buffer must hold at least 28 bytes.
    std::strcpy(text, "Plug-Ins/Undefined BaseName");
}

int32_t CProcess::GetControlHostName(int32_t control, char* text)
{
    // By default the host name is the control name; ReserveControlNames passes a 32-byte buffer.
    return GetControlName(control, text);
}

int32_t CProcess::ReserveProcessName(int32_t parentId)
{
    FicObject task = rtas::messageTask();
    if (task == nullptr)
        return 0;
    // An existing reservation is given back before a new one is made, so the old ids are not left
    // reserved.
    if (processNameId_ != 0) {
        FreeControlNames();
        FreeProcessName();
    }
    if (!rtas::namesMayBeReserved())
        return 0;
    char base[256];
    GetBaseName(base);
    unsigned char number[256] = {0};
    // The instance number becomes a Pascal string, and its length byte selects the digits appended
    // after "/Inst".
    NumToPStringPadded(rtas::instanceNumber(), number, 0);
    std::string name = std::string(base) + "/Inst" + std::string(reinterpret_cast<char*>(number + 1), number[0]);
    return FicSDSReserveName(task, parentId, name.c_str(), &processNameId_);
}

int32_t CProcess::ReserveControlNames()
{
    FicObject task = rtas::messageTask();
    if (task == nullptr || !rtas::namesMayBeReserved())
        return 0;
    // Controls are numbered from 1, and the loop stops at the first control without message
    // arrays.
    for (int32_t control = 1; control <= GetControlCount(); ++control) {
        if (!HasMessageArrays(control))
            break;
        char name[32];
        GetControlHostName(control, name);
        // The first failing reservation ends the loop, and names reserved so far stay in
        // controlNameIds_ for FreeControlNames.
        if (int16_t result = FicSDSReserveName(task, processNameId_, name, &controlNameIds_[size_t(control)]))
            return result;
    }
    // The empty name's id is what TouchControl sends its gain-attention message to.
    return FicSDSGetNameId(task, 0, "", &emptyNameId_);
}

int32_t CProcess::CreateControlListeners()
{
    FicObject task = rtas::messageTask();
    FicObject server = rtas::messageServer();
    if (task == nullptr || !rtas::namesMayBeReserved() || touchCounts_.empty())
        return 0;
    // Each control gets one listener for each of the three message kinds that Idle handles itself.
    static const uint32_t kinds[3][2] = {{HostMessage::current, HostMessage::controlValue},
                                         {HostMessage::get, HostMessage::controlValue},
                                         {HostMessage::set, HostMessage::highlight}};
    FicObject type = FicFindStandardType(server, listenerStandardType);
    for (int32_t control = 1; control <= GetControlCount(); ++control) {
        // The listener's task value is this process and control, which Idle later receives as
        // owner and control.
        taskValues_[size_t(control)] = {this, control};
        for (int kind = 0; kind < 3; ++kind) {
            FicObject listener = FicNewObject(server, type);
            // On failure the listeners made so far stay in listeners_, where
            // DeleteControlListeners finds them.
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
    // The id is cleared even when freeing fails, so the name is never freed twice.
    processNameId_ = 0;
    return result;
}

int32_t CProcess::FreeControlNames()
{
    FicObject task = rtas::messageTask();
    if (task == nullptr)
        return 0;
    // Each nonzero id is freed and zeroed, so a second call frees nothing.
    for (int32_t& id : controlNameIds_)
        if (id != 0) {
            FicSDSFreeName(task, id);
            id = 0;
        }
    return 0;
}

int32_t CProcess::DeleteControlListeners()
{
    // Each listener is deleted once and its slot nulled, so repeated calls are harmless.
    for (auto& handles : listeners_)
        for (void*& listener : handles)
            if (listener != nullptr) {
                FicDelete(listener);
                listener = nullptr;
            }
    return 0;
}
