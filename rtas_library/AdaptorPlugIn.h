#pragma once
// The host-side plug-in of a natively rendering process: a self-describing structure (registered
// with the host's structure registry while it lives) with numbered input and output ports, one
// worker carrying the render callback and one custom data block, which the host's engine reads
// through the descriptions Publish sends. Built, published and destroyed on the main thread; the
// callbacks run on the host's audio thread and write only buffer pointers, frame counts, the
// process's block-rendered flag and, after a failed block, the host's output connections.

#include "DAEError.h"
#include "HostRenderRecords.h"
#include "SmartStructure.h"

#include <memory>
#include <string>
#include <vector>

class CProcess;
class CPlugIn;

// The creation record the type prepares for a process's host-side plug-in.
struct SFicCreationRecord {
    uint32_t manufacturer;
    uint32_t plugIn;
    uint32_t type;
    void* dspList;
    int32_t processIndex;
};

namespace rtas {
// Structure kinds announced to the registry.
constexpr int32_t kindPlugIn = 3;
constexpr int32_t kindInput = 4;
constexpr int32_t kindOutput = 5;
constexpr int32_t kindWorker = 7;
constexpr int32_t kindData = 8;
} // namespace rtas

// Port-slot arrays: one entry per channel, 1-based numbers, null = empty.
void ClearPortSlots(SFicPortConnection** inputs, SFicPortConnection** outputs, int32_t inputCount, int32_t outputCount);
// True when the number is in range and the slot is empty; never fails.
int32_t IsPortSlotFree(int32_t number, uint8_t* flag, SFicPortConnection* const* slots, int32_t count);
// -7106 out of range.
int32_t IsPortSlotConnected(int32_t number, uint8_t* flag, SFicPortConnection* const* slots, int32_t count);
// -7106 out of range, -7107 already empty.
int32_t DisconnectPortSlot(int32_t number, SFicPortConnection** slots, int32_t count);
// -7106 out of range; -7100 (-7101) when the slot is taken and port is not null. Null always
// empties the slot.
int32_t ConnectInputPortSlot(int32_t number, SFicPortConnection* port, SFicPortConnection** slots, int32_t count);
int32_t ConnectOutputPortSlot(int32_t number, SFicPortConnection* port, SFicPortConnection** slots, int32_t count);

// Codes 1, 2, 1 at 44100 Hz; answers 0.
int32_t GetDefaultStreamFormat(int16_t, int16_t, SFicStreamFormat* format);
// Only codes 1, 2, 1 with a non-zero rate; else -7104.
int32_t CheckStreamFormat(int16_t, int16_t, const SFicStreamFormat* format);

// The library's port-binding callbacks: the plain one and the one that hands the context's time
// value to the process.
void RtasPortBindingCallback(SFicInstanceRecord* instance, SFicRenderContext* context);
void RtasPortBindingCallbackTimed(SFicInstanceRecord* instance, SFicRenderContext* context);

class CPlugInPort : public CSmartStructure {
public:
    CPlugInPort(CPlugIn* plugIn, int32_t number);
    ~CPlugInPort() override;
    bool IsConnected() const { return connection_ != nullptr; }
    void Connect(void* connection) { connection_ = connection; }
    void Disconnect() { connection_ = nullptr; }
    int32_t IsAvailable() { return 1; }
    int32_t GetReservedPair(int32_t* a, int32_t* b);
    int32_t GetNumber() const { return number_; }
    CPlugIn* GetPlugIn() const { return plugIn_; }
    void Publish();

private:
    void* connection_ = nullptr;
    CPlugIn* plugIn_;
    int32_t number_;
    int32_t fourth_ = 0;
};

// Each registers itself (kind 4 or 5) and enters its plug-in's set; leaves both when destroyed.
class CPlugInInput final : public CPlugInPort {
public:
    CPlugInInput(CPlugIn* plugIn, int32_t number);
    ~CPlugInInput() override;
};
class CPlugInOutput final : public CPlugInPort {
public:
    CPlugInOutput(CPlugIn* plugIn, int32_t number);
    ~CPlugInOutput() override;
};

class CPlugInData;

class CPlugInWorker final : public CSmartStructure {
public:
    CPlugInWorker(CPlugIn* plugIn, RtasRenderCallback callback, const std::string& name);
    ~CPlugInWorker() override;
    void SetCallback(RtasRenderCallback callback) { callback_ = callback; }
    RtasRenderCallback GetCallback() const { return callback_; }
    CSet<CPlugInPort>& Inputs() { return inputs_; }
    CSet<CPlugInPort>& Outputs() { return outputs_; }
    CSet<CPlugInData>& DataBlocks() { return data_; }
    void Publish();

private:
    CSet<CPlugInPort> inputs_;
    CSet<CPlugInPort> outputs_;
    CSet<CSmartStructure> third_;
    CSet<CPlugInData> data_;
    CPlugIn* plugIn_;
    RtasRenderCallback callback_;
    std::string name_;
    int32_t last_ = 0;
};

// A data block: a private buffer of the declared size (made on first use) and an optional mirror,
// the host's copy. Reads copy from the mirror when there is one; writes go to both.
class CPlugInData : public CSmartStructure {
public:
    explicit CPlugInData(CPlugIn* plugIn);
    ~CPlugInData() override;
    int32_t ReadLong(int32_t offset);
    void WriteLong(int32_t offset, int32_t value);
    float ReadFloat(int32_t offset);
    void WriteFloat(int32_t offset, float value);
    void* ReadPointer(int32_t offset);
    void WritePointer(int32_t offset, const void* value);
    void SetMirror(void* mirror);
    // The private buffer; throws -9060 for a block of size 0, -9006 when it cannot be made.
    uint8_t* Bytes();
    void Publish();

private:
    void Read(int32_t offset, void* value, size_t size);
    void Write(int32_t offset, const void* value, size_t size);

    CPlugIn* plugIn_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* mirror_ = nullptr;
};

class S_RTASP_CustomDataAdmin final : public CPlugInData {
public:
    explicit S_RTASP_CustomDataAdmin(CPlugIn* plugIn);
    void Fill(const SCustomDataFields& fields);
    SCustomDataFields Fields();
};

class CPlugIn : public CSmartStructure {
public:
    explicit CPlugIn(const SFicCreationRecord& record);
    ~CPlugIn() override;

    virtual void GetCreationRecord(SFicCreationRecord* record) { *record = creation_; }
    virtual int32_t GetNumInputs() { return inputs_.GetCount(); }
    virtual int32_t SetNumInputs(int32_t number);
    virtual CPlugInPort* GetInput(int32_t number);
    virtual int32_t GetNumOutputs() { return outputs_.GetCount(); }
    virtual int32_t SetNumOutputs(int32_t number);
    virtual CPlugInPort* GetOutput(int32_t number);
    virtual int32_t GetNumWorkers() { return workers_.GetCount(); }
    virtual CPlugInWorker* GetWorker(int32_t number);
    virtual CSmartStructure* GetExtraEntry();
    // Operations a plug-in may give meaning; here they answer their defaults: the latency 0, no
    // parameter information (-9007), no host request taken (-7157), no property (-7026, the value
    // emptied), an empty name, a blank category ("    "), and a reset that does nothing.
    virtual int32_t GetLatency() { return 0; }
    virtual int32_t GetParameterInfo(int32_t, void*) { return DAEErr::SelectorUnsupported; }
    virtual int32_t HandleHostRequest(int32_t, intptr_t) { return DAEErr::WrongRequestType; }
    virtual int32_t GetPlugInProperty(int32_t property, int32_t* value);
    // text holds length + 1 bytes.
    virtual void GetPlugInName(char* text, int32_t length);
    virtual uint32_t GetCategoryCode() { return 0x20202020; }   // "    "
    virtual void Reset() {}
    // Sends 2, every port's, worker's and data block's description, the plug-in's own list, 3.
    virtual int32_t Publish();
    virtual int32_t SetUpdating(bool updating);
    // Throw -9060: there is no host-side record here.
    virtual CPlugInPort* GetDefaultPort();
    virtual CPlugInWorker* GetDefaultWorker();
    virtual CSmartStructure* GetDefaultExtraEntry();
    virtual bool CanChangeNumInputs() { return false; }
    virtual CPlugInPort* CreateInput(int32_t number);
    virtual bool CanChangeNumOutputs() { return false; }
    virtual CPlugInPort* CreateOutput(int32_t number);

    CSet<CPlugInPort>& InputSet() { return inputs_; }
    CSet<CPlugInPort>& OutputSet() { return outputs_; }
    CSet<CPlugInWorker>& WorkerSet() { return workers_; }
    CSet<CPlugInData>& DataSet() { return data_; }

protected:
    void Unregister();

private:
    int32_t Resize(CSet<CPlugInPort>& set, int32_t number, bool canChange, int32_t refusal, bool input);

    SFicCreationRecord creation_;
    void* hostRecord_ = nullptr;
    CSet<CPlugInPort> inputs_;
    CSet<CPlugInPort> outputs_;
    CSet<CPlugInWorker> workers_;
    std::unique_ptr<CSmartStructure> extra_;
    CSet<CPlugInData> data_;
    bool registered_ = false;
};

class CAdaptorPlugIn final : public CPlugIn {
public:
    // Builds the ports, worker and data block the process needs (see the .cpp); throws -9006 when
    // memory runs out, and whatever was built is gone again.
    CAdaptorPlugIn(const SFicCreationRecord& record, CProcess* process, SFicPortConnection** inputSlots,
                   SFicPortConnection** outputSlots, RtasRenderCallback callback);
    ~CAdaptorPlugIn() override;

    int16_t GetInputCount() const { return inputs_; }
    int16_t GetOutputCount() const { return outputs_; }
    int32_t GetExtraInputPort() const { return extraInput_; }
    CPlugInWorker* Worker() const { return worker_.get(); }
    S_RTASP_CustomDataAdmin* DataBlock() const { return data_.get(); }
    const char* GetName() const { return name_; }

private:
    int16_t inputs_ = 0;
    int16_t outputs_ = 0;
    int32_t extraInput_ = 0;
    std::unique_ptr<CPlugInWorker> worker_;
    std::unique_ptr<S_RTASP_CustomDataAdmin> data_;
    std::vector<CPlugInPort*> inputPorts_;   // the plug-in's sets own them
    std::vector<CPlugInPort*> outputPorts_;
    std::vector<CPlugInData*> dataBlocks_;
    char name_[64];
};
