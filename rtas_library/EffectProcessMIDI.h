#pragma once
// MIDI for an effect process: it registers with the host as a direct MIDI client (the highest
// interface version the host accepts, 7 down to 1), keeps an instance id that names its nodes
// from one session to the next and saves it in the chunk 'midi' ("MIDI Connection Data"). The
// nodes are the endpoints the host registers under their display names ("name id"); an RTAS
// buffered input node reads the events the host buffered for the current block. The transport
// object asks the same interface for tempo, play state and position. Registration, chunks and
// names run on the main thread; GetNumEvents, GetEventBuffer and the transport queries on the
// host's audio thread, where they only read the host's records.

#include "ChunkDataParser.h"
#include "EffectProcess.h"
#include "MidiHostTypes.h"

#include <string>

class CEffectMIDIAbstractNode {
public:
    // kind 0: an input node in one of the 16 input slots; kind 1: the single kind 1 node; any
    // other kind is refused (-9145) by every operation. extra goes to the host at registration.
    CEffectMIDIAbstractNode(SFicMIDIConnection* record, int32_t kind, const char* name, int32_t extra);
    // Leaves its slot.
    virtual ~CEffectMIDIAbstractNode();
    CEffectMIDIAbstractNode(const CEffectMIDIAbstractNode&) = delete;
    CEffectMIDIAbstractNode& operator=(const CEffectMIDIAbstractNode&) = delete;

    virtual int32_t Detach();
    virtual int32_t SetName(const char* name) = 0;
    // Takes the first free input slot (kind 0) or the kind 1 place; -9145 when none is free.
    virtual int32_t Attach();
    virtual int32_t RegisterWithHost(int32_t mask, const char* name) = 0;
    // An unchanged flag answers 0; else needs interface version 3, a registered kind 0 node.
    virtual int32_t SetNodeFlag(uint8_t flag);

    // Attaches, registers with the host, names the node and sets its flag (kind 0); -9145
    // without an interface version or when already registered.
    int32_t SetChannelMask(int32_t mask, uint8_t flag);

    const std::string& GetName() const { return name_; }
    int32_t GetSlotIndex() const { return slot_; }
    int32_t GetChannelMask() const { return mask_; }
    bool IsRegistered() const { return registered_ != 0; }
    int32_t GetKind() const { return kind_; }

protected:
    // The interface at or above a version, or null.
    SFicMIDIInterface* InterfaceFrom(int32_t version) const;

    std::string name_;
    int32_t slot_ = notAttached;
    int32_t mask_ = 0;
    uint8_t registered_ = 0;
    SFicMIDIConnection* record_;
    uint8_t flag_ = 1;
    int32_t kind_;
    int32_t extra_;
    static constexpr int32_t notAttached = 256;
};

class CEffectMIDINode : public CEffectMIDIAbstractNode {
public:
    using CEffectMIDIAbstractNode::CEffectMIDIAbstractNode;
};

class CEffectMIDIBufferedNode : public CEffectMIDINode {
public:
    using CEffectMIDINode::CEffectMIDINode;
    // Needs version 2, kind 0 and a registered node (-9145); the host shows "name id".
    int32_t SetName(const char* name) override;
    // The events the host buffered for this node in the current block; 0 without an interface
    // version or for another kind. Host audio thread.
    int32_t GetNumEvents() const;
    const void* GetEventBuffer() const;

private:
    const SFicMIDIEventBlock* Block() const;
};

class CEffectMIDIRTASBufferedNode : public CEffectMIDIBufferedNode {
public:
    CEffectMIDIRTASBufferedNode(SFicMIDIConnection* record, int32_t kind, const char* name, int32_t extra)
        : CEffectMIDIBufferedNode(record, kind, name, extra)
    {
    }
    int32_t RegisterWithHost(int32_t mask, const char* name) override;
};

// Each answers -9145 when the interface is older than the query (2; 7 for the position) and 0
// otherwise; the host's own result is not passed on. Host audio thread.
class CEffectMIDITransport {
public:
    explicit CEffectMIDITransport(SFicMIDIConnection* record) : record_(record) {}
    int32_t GetTransportValue(double* tempo);
    int32_t GetTransportFlag(uint8_t* playing);
    int32_t GetTransportValueV7(int64_t* position);

private:
    SFicMIDIConnection* record_;
};

class CEffectProcessMIDI : public virtual CEffectProcess {
public:
    CEffectProcessMIDI();
    // Unregisters a connection still open, so the host keeps no pointer into this process.
    ~CEffectProcessMIDI() override;

    // 'midi' is sized anew on every call (60 unconnected, 80 connected).
    int32_t GetChunkSize(uint32_t id, int32_t* size) override;
    int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    // Restores the instance id ("Instance ID", else "Node ID", else "OMS Node ID"; none -7082)
    // and renames the nodes; while not connected the id is kept and the answer is -7082.
    int32_t SetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    virtual int32_t ConnectMIDI();
    virtual int32_t DisconnectMIDI();
    int32_t DisconnectIfConnected() override;
    virtual int32_t BuildMIDIChunk();

    bool IsMIDIConnected() const { return connected_ != 0; }
    int32_t GetInstanceID() const { return instanceId_; }
    SFicMIDIConnection* GetMIDIConnection() { return &record_; }
    void SetHighestMIDIVersion(int32_t version) { highestVersion_ = version; }
    // Stores the id in the record and gives every node its name again; the last call's result.
    int32_t RenameNodes(int32_t id);

private:
    ChunkDataParser midiParser_;
    int32_t highestVersion_ = 7;
    uint8_t connected_ = 0;
    int32_t instanceId_ = 0;
    SFicMIDIConnection record_{};
};
