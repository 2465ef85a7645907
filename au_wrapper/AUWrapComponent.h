#pragma once

#include "AUWrapBuses.h"
#include "AudioUnitRecords.h"
#include "ParameterMapping.h"
#include "VSTHost.h"
#include "VSTPlugIn.h"
#include "VstTimeInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
namespace cf {
class BundleValue;
}
} // namespace platform

// The four switches of the bundle's "AWConfig" dictionary.
struct AWConfig {
    bool autoConvertPresets = false;
    bool presetIsFXB = false;
    bool updateNameOnLoad = false;
    bool canDoMonoIO = false;
};

// One open Audio Unit: the VST 2 plug-in of its bundle hosted in the same process, presented
// through Audio Unit properties and parameters. It reaches the plug-in only through its AEffect
// record (VSTPlugIn).
//
// Threads: the host's threads call the property and parameter operations (properties are set
// while the audio thread may render; nothing is locked, and hosts change the slice size only
// while not rendering); the plug-in calls back as a VSTHost on the thread it is on.
class AUWrapComponent : public VSTHost {
public:
    static constexpr std::size_t kMaxListeners = 128;
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr uint32_t kDefaultMaxFramesPerSlice = 4096;

    struct PropertyInfo {
        bool readable = false;
        bool writable = false;
        uint32_t minimumSize = 0;
        uint32_t normalSize = 0;
    };

    // Opens the plug-in of bundle: the one "*.vst" in its resources, else the bundle itself;
    // reads "AWParameters.txt" from its resources. self is the instance the host knows this unit
    // by; componentType its type ('aumu' for a music device); hostQuirk what the host
    // recognition found (0 for none). Throws AUWrapException or MacOSException.
    AUWrapComponent(platform::component::AudioUnitInstance self, platform::cf::BundleValue* bundle, const AWConfig& config,
                    uint32_t componentType, int32_t hostQuirk);
    ~AUWrapComponent() override;

    VSTPlugIn& plugIn() const { return *plugIn_; }
    const ParameterMapping& mapping() const { return *mapping_; }
    const AWConfig& config() const { return config_; }

    // Properties; each failure throws MacOSException with the Audio Unit status.
    PropertyInfo getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element);
    // size: in, the room at data; out, the size of the answer. A null data reports the size only.
    void getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t& size);
    void setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size);
    // At most 128 listeners; the 129th fails with -108.
    void addPropertyListener(uint32_t id, platform::component::PropertyListenerProc proc, void* userData);
    void removePropertyListener(uint32_t id, platform::component::PropertyListenerProc proc, void* userData);

    // Parameters by VST index, in Audio Unit units.
    float getParameter(uint32_t id, uint32_t scope);
    void setParameter(uint32_t id, uint32_t scope, float value);
    void scheduleParameters(const platform::component::ParameterEvent* events, uint32_t count);

    // Bus queries.
    int32_t getMaxInputChannels(int32_t bus) const { return inputs_.width(bus); }
    int32_t getMaxOutputChannels(int32_t bus) const { return outputs_.width(bus); }
    int32_t getActiveInputChannels(int32_t bus) const { return inputs_.active[std::size_t(bus)]; }
    int32_t getActiveOutputChannels(int32_t bus) const { return outputs_.active[std::size_t(bus)]; }
    double sampleRate() const { return format_.sampleRate; }
    uint32_t maxFramesPerSlice() const { return maxFramesPerSlice_; }
    // The pin buffers: max(inputs, outputs) of maxFramesPerSlice floats.
    float* pinBuffer(int32_t pin) const { return pinBuffers_[std::size_t(pin)]; }

    // VSTHost.
    void getVendor(VSTPlugIn& plugIn, char* text) override;
    void getProduct(VSTPlugIn& plugIn, char* text) override;
    int32_t getVersion(VSTPlugIn& plugIn) override;
    bool canDo(VSTPlugIn& plugIn, const char* text) override;
    VstTimeInfo* getTimeInfo(VSTPlugIn& plugIn, int32_t flags) override;
    void beginEdit(VSTPlugIn& plugIn, int32_t index) override;
    void automate(VSTPlugIn& plugIn, int32_t index, float value) override;
    void endEdit(VSTPlugIn& plugIn, int32_t index) override;
    bool isIOPinConnected(VSTPlugIn& plugIn, bool isInput, int32_t index) override;
    void idle(VSTPlugIn& plugIn) override;
    void updateDisplay(VSTPlugIn& plugIn) override;
    void resizeWindow(VSTPlugIn& plugIn, int32_t width, int32_t height) override;

private:
    struct Listener {
        uint32_t id;
        platform::component::PropertyListenerProc proc;
        void* userData;
    };
    struct InputSource {
        platform::component::Connection connection{};
        platform::component::RenderCallback callback{};
    };

    void propertyChanged(uint32_t id, uint32_t scope, uint32_t element);
    BusSide& side(uint32_t scope);
    void checkParameter(uint32_t id, uint32_t scope) const;
    void updateFormat(uint32_t scope, uint32_t bus, const platform::component::StreamDescription& format);
    void updateSampleRate(double rate);
    void updateMaxFramesPerSlice(uint32_t frames);
    void reallocateIOBuffers(uint32_t frames);
    bool updateInitialDelayTime();
    bool updateTailTime();
    void updateInitialDelayAndTailTimes();
    void notifyParameterEvent(uint32_t type, int32_t index);

    platform::component::AudioUnitInstance self_;
    AWConfig config_;
    int32_t hostQuirk_;
    platform::component::StreamDescription format_{};
    uint32_t maxFramesPerSlice_ = kDefaultMaxFramesPerSlice;
    std::unique_ptr<VSTPlugIn> plugIn_;
    BusSide inputs_;
    BusSide outputs_;
    std::vector<InputSource> inputSources_;
    std::vector<ChannelConfiguration> configurations_;
    std::vector<Listener> listeners_;
    platform::component::HostCallbacks hostCallbacks_{};
    std::unique_ptr<ParameterMapping> mapping_;
    struct FreeBlock {
        void operator()(float* block) const;
    };
    std::unique_ptr<float, FreeBlock> pinStorage_;  // one block (calloc) for every pin buffer
    std::vector<float*> pinBuffers_;
    bool vendorExtension_ = false;
    bool reportsTail_ = false;
    bool softBypass_ = false;
    bool bypass_ = false;
    double latencySeconds_ = 0.0;
    double tailSeconds_ = 0.0;
    VstTimeInfo timeInfo_{};
};
