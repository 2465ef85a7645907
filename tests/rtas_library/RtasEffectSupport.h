#pragma once
// An effect group with one RTAS type and a test process, entered through the library's own entry
// with a host callback that hands out a recording structure registry, for the effect, adaptor and
// MIDI tests.

#include "BundleRegistry.h"
#include "EffectProcess.h"
#include "EffectType.h"
#include "HostRequestBlocks.h"
#include "RtasTestSupport.h"

#include <functional>
#include <vector>

namespace rtastest {

constexpr uint32_t effectTypeID = FourCharCode("SIns");
constexpr uint32_t effectPlugInID = FourCharCode("1fw0");
constexpr uint32_t effectManufacturer = FourCharCode("BNRD");

struct RegistryEntry {
    enum Kind { Register, Unregister, Send } kind;
    void* structure;
    int32_t value;                // the kind, or the description's byte count
    std::vector<int32_t> words;   // a description's words
};
std::vector<RegistryEntry>& registryLog();
// Answers selector 18 with the recording registry, everything else with 0.
int16_t registryCallback(int16_t selector, ComponentRecord*, char** handle);
// A pointer sent as two words, low first.
void* wordsToPointer(const std::vector<int32_t>& words, size_t at);

class TestEffectProcess : public CEffectProcessRTAS {
public:
    void DefineControls() override;
    int32_t Render(float** inputs, float** outputs, int32_t frames) override;
    void GetMeters(int32_t* values, uint8_t* clips) override;

    int renders = 0;
    int32_t lastFrames = -1;
    bool throwInRender = false;
    int32_t lastTimeValue = -1;
    int32_t selector105Result = 0;
    // A process that cannot take a DSP-side instance (its type's allocator must free it).
    bool refuseDSPInstance = false;
    void SetDSPInstance(void* instance, int32_t second) override
    {
        if (refuseDSPInstance)
            throw CDAEError(-7300);
        CEffectProcessRTAS::SetDSPInstance(instance, second);
    }
    int32_t HandleSelector105(int32_t* value) override
    {
        lastTimeValue = value != nullptr ? *value : -1;
        ++renders;
        return selector105Result;
    }
};

// What the next test process defines (controls, stems, meters), set by the test.
std::function<void(TestEffectProcess&)>& processDefinition();
CProcess* createTestEffectProcess();

class TestEffectGroup : public CEffectGroup {
public:
    // Builds the type: names "Test Effect Type\nTET", stereo in and out, the test process.
    explicit TestEffectGroup(std::function<void(CEffectTypeRTAS&)> adjust = nullptr);
    CEffectTypeRTAS* type = nullptr;

protected:
    void CreateEffectTypes() override;

private:
    std::function<void(CEffectTypeRTAS&)> adjust_;
};

// The group entered through NewMachOPlugIn with the registry callback; closed and forgotten at
// the end.
class EffectHost {
public:
    explicit EffectHost(TestEffectGroup* group);
    ~EffectHost();
    TestEffectGroup* group() const { return group_; }
    TestEffectProcess* open(int32_t* index = nullptr);
    int16_t result = 0;

private:
    HostEnvironment host_;
    CfBundleRef bundle_;
    TestEffectGroup* group_;
};

} // namespace rtastest
