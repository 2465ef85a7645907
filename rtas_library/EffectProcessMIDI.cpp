/*
 * Links MIDI nodes to a host connection record and drives the host through that record's operation
 * table, whose entries are picked by position. Each operation is used only once the agreed
 * interface version is high enough. Kind 0 nodes take one of 16 input slots and kind 1 nodes take
 * the record's single kind-1 slot. The process keeps a 'midi' chunk that carries the instance id.
 * It connects by trying interface versions from the highest down, and it renames its nodes when a
 * chunk brings a new id.
 */
#include "EffectProcessMIDI.h"

#include "FourCharCode.h"
#include "LibHelpers.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t midiChunk = FourCharCode("midi");
constexpr int32_t refused = DAEErr::MIDINodeRefused;

// The caller must first check the version through InterfaceFrom, because no bounds check is made
// here.
template <class Operation>
Operation operationAt(SFicMIDIInterface* midi, int position)
{
    return reinterpret_cast<Operation>(midi->operations[position]);
}

} // namespace

// ---- Nodes ----

CEffectMIDIAbstractNode::CEffectMIDIAbstractNode(SFicMIDIConnection* record, int32_t kind, const char* name,
                                                 int32_t extra)
    : name_(name != nullptr ? name : ""), record_(record), kind_(kind), extra_(extra)
{
}

CEffectMIDIAbstractNode::~CEffectMIDIAbstractNode()
{
    if (slot_ != notAttached)
        Detach();
}

SFicMIDIInterface* CEffectMIDIAbstractNode::InterfaceFrom(int32_t version) const
{
    // Null when there is no record, no interface, or the agreed version is below the one asked
    // for. For example, an agreed version of 2 asked for 3 gives null.
    if (record_ == nullptr || record_->version < version || record_->interface == nullptr)
        return nullptr;
    return record_->interface;
}

int32_t CEffectMIDIAbstractNode::Detach()
{
    // The host result is narrowed to 16 bits. The slot is cleared only while it still points at
    // this node, and the node is marked unattached even if the host call fails.
    if (kind_ == 0) {
        int32_t result = 0;
        if (SFicMIDIInterface* midi = InterfaceFrom(1))
            result = int16_t(operationAt<FicMIDIDetachNodeOp>(midi, 6)(midi, slot_));
        if (record_ != nullptr && slot_ >= 0 && slot_ < 16 && record_->inputNodes[slot_] == this)
            record_->inputNodes[slot_] = nullptr;
        slot_ = notAttached;
        registered_ = 0;
        return result;
    }
    // Kind 1 detaches locally, with no host call.
    if (kind_ == 1) {
        if (record_ != nullptr && record_->kind1Node == this)
            record_->kind1Node = nullptr;
        slot_ = notAttached;
        registered_ = 0;
        return 0;
    }
    return refused;
}

int32_t CEffectMIDIAbstractNode::Attach()
{
    if (record_ == nullptr)
        return refused;
    if (kind_ == 0) {
        // Takes the first free slot of the 16, and answers refused when all are taken.
        for (int32_t slot = 0; slot < 16; ++slot)
            if (record_->inputNodes[slot] == nullptr) {
                record_->inputNodes[slot] = this;
                slot_ = slot;
                return 0;
            }
        return refused;
    }
    if (kind_ == 1 && record_->kind1Node == nullptr) {
        record_->kind1Node = this;
        slot_ = 0;
        return 0;
    }
    return refused;
}

int32_t CEffectMIDIAbstractNode::SetNodeFlag(uint8_t flag)
{
    // An unchanged flag answers 0 at once, even when the node is not registered.
    if (flag == flag_)
        return 0;
    SFicMIDIInterface* midi = InterfaceFrom(3);
    if (midi == nullptr || registered_ == 0 || kind_ != 0)
        return refused;
    // The flag is stored whatever the host answered.
    const int32_t result = int16_t(operationAt<FicMIDISetNodeFlagOp>(midi, 14)(midi, slot_, flag));
    flag_ = flag;
    return result;
}

int32_t CEffectMIDIAbstractNode::SetChannelMask(int32_t mask, uint8_t flag)
{
    // Registers only once, and not on a connection agreed with version 0. The node is attached
    // before it is registered.
    if (record_ == nullptr || record_->version == 0 || registered_ != 0)
        return refused;
    if (int32_t result = Attach())
        return result;
    if (kind_ == 0) {
        if (int32_t result = RegisterWithHost(mask, name_.c_str()))
            return result;
        mask_ = mask;
        registered_ = 1;
        SetName(name_.c_str());
        return SetNodeFlag(flag);
    }
    if (kind_ == 1) {
        // Kind 1 registers mask|4 when flag is 1, else 0. For example, mask 3 with flag 1 gives 7,
        // and with flag 0 gives 0.
        const int32_t value = flag == 1 ? (mask | 4) : 0;
        if (int32_t result = RegisterWithHost(value, name_.c_str()))
            return result;
        mask_ = value;
        registered_ = 1;
        return 0;
    }
    return refused;
}

int32_t CEffectMIDIBufferedNode::SetName(const char* name)
{
    SFicMIDIInterface* midi = InterfaceFrom(2);
    if (midi == nullptr || kind_ != 0 || registered_ == 0)
        return refused;
    name_ = name != nullptr ? name : "";
    char display[300];
    // The name is cut to 255 characters so the text and the id fit the buffer. For example,
    // "Synth" with id 3 becomes "Synth 3".
    std::snprintf(display, sizeof display, "%.255s %d", name_.c_str(), int(record_->instanceId));
    operationAt<FicMIDISetNodeNameOp>(midi, 9)(midi, slot_, display);
    return 0;
}

const SFicMIDIEventBlock* CEffectMIDIBufferedNode::Block() const
{
    SFicMIDIInterface* midi = InterfaceFrom(1);
    if (midi == nullptr || midi->eventTable == nullptr)
        return nullptr;
    // Kind 0 slot k reads table entry 1+k (1 to 16), and kind 1 reads entry 17.
    if (kind_ == 0)
        return slot_ >= 0 && slot_ < 16 ? &midi->eventTable[1 + slot_] : nullptr;
    return kind_ == 1 ? &midi->eventTable[17] : nullptr;
}

int32_t CEffectMIDIBufferedNode::GetNumEvents() const
{
    const SFicMIDIEventBlock* block = Block();
    return block != nullptr ? block->count : 0;
}

const void* CEffectMIDIBufferedNode::GetEventBuffer() const
{
    const SFicMIDIEventBlock* block = Block();
    return block != nullptr ? block->events : nullptr;
}

int32_t CEffectMIDIRTASBufferedNode::RegisterWithHost(int32_t mask, const char* name)
{
    SFicMIDIInterface* midi = InterfaceFrom(1);
    if (midi == nullptr)
        return refused;
    // Kind 0 registers with its slot and extra value, and kind 1 registers with the mask alone.
    if (kind_ == 0)
        return int16_t(operationAt<FicMIDIRegisterNodeOp>(midi, 0)(midi, slot_, name, mask, extra_));
    if (kind_ == 1)
        return int16_t(operationAt<FicMIDIRegisterKind1Op>(midi, 3)(midi, mask));
    return refused;
}

// ---- Transport ----

namespace {

// The interface's transport operation at position, when the agreed version reaches version.
template <class Operation, class Value>
int32_t askTransport(const SFicMIDIConnection* record, int32_t version, int position, Value* value)
{
    // Answers 0 once the operation has been called, because the operation's own outcome is not
    // returned.
    if (record == nullptr || record->version < version || record->interface == nullptr)
        return refused;
    operationAt<Operation>(record->interface, position)(record->interface, value);
    return 0;
}

} // namespace

int32_t CEffectMIDITransport::GetTransportValue(double* tempo)
{
    return askTransport<FicMIDIGetTempoOp>(record_, 2, 10, tempo);
}

int32_t CEffectMIDITransport::GetTransportFlag(uint8_t* playing)
{
    return askTransport<FicMIDIGetPlayStateOp>(record_, 2, 12, playing);
}

int32_t CEffectMIDITransport::GetTransportValueV7(int64_t* position)
{
    return askTransport<FicMIDIGetPositionOp>(record_, 7, 22, position);
}

// ---- The process ----

CEffectProcessMIDI::CEffectProcessMIDI()
{
    AddChunk(midiChunk, "MIDI Connection Data", -152);
}

CEffectProcessMIDI::~CEffectProcessMIDI()
{
    // Unregisters only when connected, so a record that never connected is not passed to the host.
    if (connected_ != 0)
        UnregisterDirectMIDIClient(&record_);
}

int32_t CEffectProcessMIDI::BuildMIDIChunk()
{
    // Rebuilt on every call, so the size and the written data always carry the current id. When
    // not connected the chunk holds no entries.
    midiParser_.Clear();
    if (connected_ != 0)
        midiParser_.AddLong("Instance ID", instanceId_);
    return midiParser_.GetChunkSize();
}

int32_t CEffectProcessMIDI::GetChunkSize(uint32_t id, int32_t* size)
{
    if (id != midiChunk)
        return CEffectProcess::GetChunkSize(id, size);
    const int32_t built = BuildMIDIChunk();
    // A null size pointer is allowed, and the call still answers 0.
    if (size != nullptr)
        *size = built;
    return 0;
}

int32_t CEffectProcessMIDI::GetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != midiChunk)
        return CEffectProcess::GetChunk(id, chunk);
    ThrowIfNull(chunk);
    BuildMIDIChunk();
    return midiParser_.Write(chunk);
}

int32_t CEffectProcessMIDI::SetChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != midiChunk)
        return CEffectProcess::SetChunk(id, chunk);
    ThrowIfNull(chunk);
    midiParser_.Read(chunk);
    int32_t id32 = 0;
    // Keys are tried in order and the first one found wins. When none is found, instanceId_ stays
    // unchanged.
    if (!midiParser_.GetLong("Instance ID", &id32) && !midiParser_.GetLong("Node ID", &id32) &&
        !midiParser_.GetLong("OMS Node ID", &id32))
        return DAEErr::NoMIDIChunkKey;
    // The id is kept even while not connected, which still answers NoMIDIChunkKey; ConnectMIDI
    // later hands this id to the record.
    instanceId_ = id32;
    if (connected_ == 0)
        return DAEErr::NoMIDIChunkKey;
    RenameNodes(id32);
    return 0;
}

int32_t CEffectProcessMIDI::RenameNodes(int32_t id)
{
    record_.instanceId = id;
    int32_t result = 0;
    // Walks all three 16-entry node tables. The result is that of the last node renamed, so
    // earlier failures are overwritten.
    for (int32_t k = 0; k < 16; ++k)
        for (void* slot : {record_.inputNodes[k], record_.lastNodes[k], record_.moreNodes[k]})
            if (auto* node = static_cast<CEffectMIDIAbstractNode*>(slot))
                result = node->SetName(node->GetName().c_str());
    return result;
}

int32_t CEffectProcessMIDI::ConnectMIDI()
{
    record_.instanceId = instanceId_;
    int32_t result = 0;
    // The first version whose registration succeeds with an interface wins. If highestVersion_ is
    // below 1 the loop does not run, and the process ends up connected with version 0.
    for (int32_t version = highestVersion_; version >= 1; --version) {
        // The connection record is both the record the host fills and the client value.
        result = RegisterDirectMIDIClient(version, this, &record_, &record_);
        if (result == 0 && record_.interface != nullptr) {
            record_.version = version;
            connected_ = 1;
            return 0;
        }
    }
    // This is the version-1 attempt's failure code.
    if (result != 0)
        return result;
    // Version 1 accepted without an interface: connected, with no interface version.
    record_.version = 0;
    connected_ = 1;
    return 0;
}

int32_t CEffectProcessMIDI::DisconnectMIDI()
{
    const int32_t result = UnregisterDirectMIDIClient(&record_);
    // A failed unregister leaves the process connected with its record intact.
    if (result == 0) {
        connected_ = 0;
        // Resetting the record also empties its node tables and instance id.
        record_ = SFicMIDIConnection{};
    }
    return result;
}

int32_t CEffectProcessMIDI::DisconnectIfConnected()
{
    // When not connected, answers 0 without calling the host.
    return connected_ != 0 ? DisconnectMIDI() : 0;
}
