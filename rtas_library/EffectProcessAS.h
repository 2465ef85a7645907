#pragma once
// CEffectProcessAS: an effect process whose host-side plug-in binds the ports itself. The effect
// type creates its host-side plug-in without a render callback, so the adaptor's port-binding
// callback fills the port slots' buffers for each block and calls the process's render entry
// (HandleSelector105), which the program overrides. Main thread, except that render entry
// (host audio thread).

#include "EffectProcess.h"

#include <memory>
#include <vector>

class CEffectProcessAS : public virtual CEffectProcess {
public:
    CEffectProcessAS();
    ~CEffectProcessAS() override;

    // The effect process's initialisation, then the two port-slot tables anew.
    int32_t EffectInit() override;
    int32_t FreeResources() override;
    int32_t IsInputConnected(int32_t channel, uint8_t* flag) override;
    int32_t IsOutputFree(int32_t channel, uint8_t* flag) override;
    int32_t IsOutputConnected(int32_t channel, uint8_t* flag) override;
    int32_t ConnectInput(int32_t channel, SFicPortConnection* port) override;
    int32_t DisconnectInput(int32_t channel) override;
    int32_t ConnectOutput(int32_t channel, SFicPortConnection* port) override;
    int32_t DisconnectOutput(int32_t channel) override;
    // Builds and publishes the host-side plug-in without a render callback; its code on failure.
    virtual int32_t CreateASHostInstance(const SFicCreationRecord* record);

    CAdaptorPlugIn* GetHostInstance() const { return hostInstance_.get(); }

private:
    static constexpr int32_t slotCount = 48;
    std::vector<SFicPortConnection*> inputSlots_;
    std::vector<SFicPortConnection*> outputSlots_;
    std::unique_ptr<CAdaptorPlugIn> hostInstance_;
};
