#pragma once
// CEffectProcess: the base of every effect process. It takes its channel and stem configuration
// from its effect type, keeps a master bypass control, meters with clip indicators, extra output
// stems and the instance's settings as tagged chunks, above all 'elck' ("Complete Controls
// State": one entry per continuous or discrete control, keyed by the control's id).
// CEffectProcessRTAS is its host-native side: the port-slot and buffer tables, the host-side
// plug-in and the render callback that hands each block to Render. Main thread, except the render
// callback (host audio thread), which writes only the buffer tables, the current block pointers,
// the host's output connections after a failed block and the block-rendered flag.

#include "AOSInfo.h"
#include "AdaptorPlugIn.h"
#include "ChunkDataParser.h"
#include "DSPProcess.h"
#include "MeterTracker.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPluginControl;

// Builds and publishes a host-side plug-in for the process into instance (an empty callback lets
// the adaptor bind the ports itself); the code of a failure (out of memory -9006), instance then
// empty.
int32_t CreateAdaptorInstance(std::unique_ptr<CAdaptorPlugIn>& instance, const SFicCreationRecord* record,
                              CProcess* process, SFicPortConnection** inputSlots, SFicPortConnection** outputSlots,
                              RtasRenderCallback callback);

class CEffectProcess : public CDSPProcess {
public:
    CEffectProcess();
    ~CEffectProcess() override;

    // Takes the type's channels, kind, stem formats and side-chain slot, attaches the meter
    // tracker, runs DefineControls, makes the meter arrays, then the core's EffectInit.
    int32_t EffectInit() override;
    // The library's dialog view, on the custom view id's 'DLOG' when the process has one (else 1).
    CPlugInView* CreateCustomView() override;
    // No custom UI of the library's own comes here: a process brings its own view.
    virtual int32_t GetOptionFlag(EventRecord* event);

    int32_t GetChunkName(uint32_t id, uint8_t* name) override;
    // 'elck' is sized anew on every call, from the controls as they are now.
    int32_t GetChunkSize(uint32_t id, int32_t* size) override;
    int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t SetChunk(uint32_t id, SFicPlugInChunk* chunk) override;
    // A record shorter than its header: -7157, nothing read past its size word.
    int32_t CompareChunk(SFicPlugInChunk* chunk, uint8_t* equal) override;
    // Positions below 1 or past the table answer four spaces and -7157.
    int32_t GetChunkIDByIndex(int32_t index, uint32_t* id) override;
    int32_t GetNumChunks(int32_t* count) override;

    int32_t ClearClipIndicators() override;
    void GetBaseName(char* text) override;
    int32_t GetMasterBypassControlIndex(int32_t* index) override;
    // Bypass is on while the control's value is 0 or above.
    int32_t IsBypassed(int32_t, uint8_t* flag) override;
    int32_t SetBypass(int32_t, uint8_t on) override;
    int32_t GetNumInputs(int16_t* count) override;
    int32_t GetNumOutputs(int16_t* count) override;
    int32_t KeyDown(EventRecord* event, uint8_t* handled) override;
    // A code without a name answers as the core process does (-7000).
    int32_t GetCodeName(int32_t code, uint8_t* name) override;
    int32_t GetNumMeters(int32_t* count) override;
    int32_t GetMeterValue(int32_t index, int32_t* value) override;
    int32_t GetMeterAttribute(int32_t index, char* attribute) override;
    int32_t GetNumMetersOfType(char type, int32_t* count) override;
    int32_t GetMeterIndexOfType(char type, int32_t n, int32_t* index) override;
    int32_t GetClipIndicator(uint8_t* flag) override;
    int32_t GetNumAOS(int32_t* count) override;
    int32_t GetAOSInfo(int32_t index, SFicPlugInStemInfo* info) override;

    // The program's controls, outputs, stems and meters.
    virtual void DefineControls() {}
    virtual int32_t HandleKeyDown(EventRecord*) { return 0; }
    // Sets one control from the parsed chunk: notify applies, else sets. A control without its
    // entry is left alone (0); a control of neither kind answers -7401. Each entry of the parsed
    // chunk sets at most one control: controls that share a key (all ids 0) take the entries in
    // turn until none is left.
    virtual int32_t SetControlFromChunk(int32_t index, bool notify);
    virtual int32_t ParseChunk(const SFicPlugInChunk* chunk);
    virtual void SideChainConnected() { sideChainConnected_ = 1; }
    virtual void SideChainDisconnected() { sideChainConnected_ = 0; }

    // Appends a chunk to the table; any id but 'elck' and 'midi' marks extra chunks.
    void AddChunk(uint32_t id, const char* name, int32_t size);
    // Stores the index; a discrete control with a non-zero id leaves the controls chunk (answers 1).
    int32_t SetMasterBypassControlIndex(int32_t index);
    int32_t GetMasterBypassIndex() const { return bypassIndex_; }
    int32_t AddAOSInfo(CAOSInfo* info) { return stems_.AddEntry(info); }
    bool IsAOSChannel(int32_t channel) const { return stems_.ContainsChannel(channel); }
    const CAOSList& GetStems() const { return stems_; }
    CMeterTracker& GetMeterTracker() { return meterTracker_; }
    void AddCodeName(uint32_t code, const char* name) { codeNames_.emplace_back(code, name); }
    int32_t GetChunkControlCount() const { return chunkControlCount_; }
    int32_t GetSideChainSlot() const { return sideChainSlot_; }
    bool IsSideChainConnected() const { return sideChainConnected_ != 0; }
    const SFicPlugInStemFormats& GetStemFormats() const { return stemFormats_; }
    // The meter arrays (at least one entry per output).
    int32_t* GetMeterValues() { return meterValues_.data(); }
    uint8_t* GetClipFlags() { return clipFlags_.data(); }

protected:
    void SetChannelCounts(int16_t inputs, int16_t outputs)
    {
        inputs_ = inputs;
        outputs_ = outputs;
    }

private:
    void BuildControlsChunk();
    bool ControlGoesIntoChunk(CPluginControl* control) const;
    static bool ControlHasChunkKind(CPluginControl* control);
    // The control's entry in the parsed chunk as the control's 32-bit value, each entry handed
    // out once per parse; false when none is left, it is of the other kind or holds a NaN.
    bool TakeStoredValue(CPluginControl* control, int32_t* value);

    ChunkDataParser parser_;
    int32_t typeKind_ = 0;
    uint8_t sideChainConnected_ = 0;
    int32_t sideChainSlot_ = 0;
    int32_t bypassIndex_ = 0;
    std::vector<int32_t> meterValues_;
    std::vector<uint8_t> clipFlags_;
    CAOSList stems_;
    std::vector<std::pair<uint32_t, std::string>> chunks_;
    std::vector<int32_t> chunkSizes_;
    uint8_t extraChunks_ = 0;
    CMeterTracker meterTracker_;
    std::vector<uint32_t> excludedIds_;
    int32_t chunkControlCount_ = 0;
    SFicPlugInStemFormats stemFormats_{};
    uint16_t customViewId_ = 0xFFFF;
    std::vector<std::pair<uint32_t, std::string>> codeNames_;
    int16_t inputs_ = 0;
    int16_t outputs_ = 0;
};

class CEffectProcessRTAS : public virtual CEffectProcess {
public:
    CEffectProcessRTAS();
    ~CEffectProcessRTAS() override;

    // The effect process's initialisation, then the four tables anew (slot count entries each).
    int32_t EffectInit() override;
    // Ignored once initialised.
    virtual void SetSlotCount(int32_t count);
    int32_t GetSlotCount() const { return slotCount_; }

    int32_t IsInputConnected(int32_t channel, uint8_t* flag) override;
    int32_t IsOutputFree(int32_t channel, uint8_t* flag) override;
    int32_t IsOutputConnected(int32_t channel, uint8_t* flag) override;
    int32_t ConnectInput(int32_t channel, SFicPortConnection* port) override;
    int32_t DisconnectInput(int32_t channel) override;
    int32_t ConnectOutput(int32_t channel, SFicPortConnection* port) override;
    int32_t DisconnectOutput(int32_t channel) override;
    // The bypassed byte follows the bypass control's own rule (on at 0 and above).
    int32_t ApplyControlValue(int32_t control, int32_t value) override;
    int32_t HandleSelector80(int16_t* value) override;
    int32_t FreeResources() override;
    int32_t GetCodeName(int32_t code, uint8_t* name) override;
    int32_t GetDefaultStreamFormat(int16_t a, int16_t b, char* format) override;
    int32_t CheckStreamFormat(int16_t a, int16_t b, char* format) override;
    // Builds and publishes the host-side plug-in with the render callback; its code on failure.
    virtual int32_t CreateHostInstance(const SFicCreationRecord* record);
    // One block: the program renders frames samples from inputs into outputs (host audio thread).
    virtual int32_t Render(float** inputs, float** outputs, int32_t frames) = 0;
    // The process's name (code 5) as a C string, to change in place.
    virtual void NameHook(char*) {}

    bool IsBypassedByte() const { return bypassed_ != 0; }
    CAdaptorPlugIn* GetHostInstance() const { return hostInstance_.get(); }
    SFicPortConnection* GetInputSlot(int32_t channel) const;
    SFicPortConnection* GetOutputSlot(int32_t channel) const;
    void* GetCurrentDataBlock() const { return currentData_; }
    SFicRenderContext* GetCurrentContext() const { return currentContext_; }

    // The worker's callback for every RTAS effect process.
    static void RenderCallback(SFicInstanceRecord* instance, SFicRenderContext* context);

private:
    void FreeTables();
    // A stem channel within the tables.
    bool IsStemSlot(int32_t channel) const { return IsAOSChannel(channel) && channel >= 1 && channel <= slotCount_; }

    uint8_t bypassed_ = 0;
    void* currentData_ = nullptr;
    SFicRenderContext* currentContext_ = nullptr;
    uint8_t initialised_ = 0;
    int32_t slotCount_ = 48;
    std::vector<float*> inputBuffers_;
    std::vector<float*> outputBuffers_;
    std::vector<SFicPortConnection*> inputSlots_;
    std::vector<SFicPortConnection*> outputSlots_;
    std::unique_ptr<CAdaptorPlugIn> hostInstance_;
};
