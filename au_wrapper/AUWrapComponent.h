#pragma once

#include "AUPreset.h"
#include "AUWrapBuses.h"
#include "AudioUnitRecords.h"
#include "ComponentManager.h"
#include "MainLoopTimer.h"
#include "ParameterMapping.h"
#include "VSTHost.h"
#include "VSTPlugIn.h"
#include "VstEvents.h"
#include "VstTimeInfo.h"

#include <array>
#include <atomic>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace objc {
class Object;
}
namespace cf {
class BundleValue;
class String;
class Url;
}
namespace files {
enum class Domain;
struct FileRef;
}
} // namespace platform

// The name of the component last constructed in the process, for traces; always ended.
extern char gTraceIdentifierString[256];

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
    static constexpr std::size_t kMaxRenderNotifications = 128;
    static constexpr double kIdleIntervalSeconds = 0.025;
    static constexpr double kNothingRendered = -12345678.0;
    static constexpr uint32_t kMidiQueueSize = 1024;
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr uint32_t kDefaultMaxFramesPerSlice = 4096;

    struct PropertyInfo {
        bool readable = false;
        bool writable = false;
        uint32_t minimumSize = 0;
        uint32_t normalSize = 0;
    };

    // Opens the plug-in of bundle: the one "*.vst" in its resources, else the bundle itself;
    // reads "AWParameters.txt" and "AWFactoryPresets.txt" from its resources (either missing:
    // MacOSException -43), converts the user's VST preset files when config says so, and starts
    // the idle timer on the main run loop. self is the instance the host knows this unit by;
    // identity its type ('aumu' for a music device), subtype and manufacturer; name the
    // component's name ("maker: product", also the preset folders' path); hostQuirk what the
    // host recognition found (0 for none). Throws AUWrapException or MacOSException; a failed
    // construction has given back everything it took. Main thread.
    AUWrapComponent(platform::component::AudioUnitInstance self, platform::cf::BundleValue* bundle, const AWConfig& config,
                    const aupreset::ComponentIdentity& identity, const std::string& name, int32_t hostQuirk);
    ~AUWrapComponent() override;

    // Creates the component for the Component Manager instance self (the entry's open): finds
    // the bundle of the image this code is in, reads its "AWConfig", asks the manager for the
    // instance's description and name and recognises the host.
    static AUWrapComponent* create(platform::component::AudioUnitInstance self);

    // The instance selectors (everything but open, close, can do and version); failures come
    // back as statuses. Host threads; Render on the audio thread.
    int32_t dispatch(platform::component::ComponentParameters* parameters);

    // Initialize, Uninitialize and Reset. Main thread.
    void initialize();
    void uninitialize();
    void reset(uint32_t scope, uint32_t element);
    void addRenderNotify(void* proc, void* refCon);
    void removeRenderNotify(void* proc, void* refCon);
    std::size_t renderNotificationCount() const { return renderNotifications_.size(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    double lastRenderSampleTime() const { return lastRenderSampleTime_; }

    // The Render selector: runs the plug-in once per time stamp and copies (or points) the pins
    // of bus into data. Audio thread; allocates nothing, never throws. -50 for a missing list or
    // time stamp, a bus past the last, more frames than the slice size, more buffers than the
    // bus's active channels or a buffer smaller than the frames: all before any notification.
    int32_t render(uint32_t* actionFlags, const platform::component::TimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                   platform::component::BufferList* data) noexcept;
    // The MusicDeviceMIDIEvent selector: queues an event for the next rendered time stamp; -108
    // with 1024 queued; nothing (and 0) while the plug-in has not asked for MIDI. One host thread
    // besides the audio thread: the queue's two counters are atomic, nothing waits.
    int32_t midiInput(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offsetFrames) noexcept;

    // The editor view (AUWrapCocoaView.h): a view of the plug-in's editor rectangle with the
    // editor open in it, one reference for the caller (the host, which releases it). A view still
    // open is detached and its editor closed first. Throws AUWrapException "VST could not open
    // editor" when the plug-in does not open it (the view is gone again, the editor closed), "VST
    // has no editor size" for an empty rectangle. Main thread.
    platform::objc::Object* createView();
    // The view's dealloc: closes the editor and forgets the view.
    void dropView();
    platform::objc::Object* currentView() const { return view_; }

    // The current preset: (-1, the program's name) unless a factory preset was chosen last.
    int32_t currentPresetNumber() const { return currentPresetNumber_; }
    std::string currentPresetName() const;  // UTF-8
    std::size_t factoryPresetCount() const { return factoryPresets_.size(); }
    // Reads the plug-in's program name; when it differs from the current preset's, the current
    // preset becomes (-1, that name) and the answer is true.
    bool updateCurrentAUPreset();
    // The idle timer's work: effIdle, and effEditIdle while the editor is open.
    void idleTimerAction();

    // The component's name from the Component Manager ("maker: product") and its type ('aumu').
    const std::string& getComponentName() const { return name_; }
    uint32_t getComponentType() const { return identity_.type; }

    VSTPlugIn& plugIn() const { return *plugIn_; }
    const ParameterMapping& mapping() const { return *mapping_; }
    const AWConfig& config() const { return config_; }

    // Properties; each failure throws MacOSException with the Audio Unit status.
    PropertyInfo getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element);
    // size: in, the room at data; out, the size of the answer. A null data reports the size only.
    void getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t& size);
    // A null data answers -50 whatever the property.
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
    struct RenderNotification {
        void* proc;
        void* refCon;
    };
    // The MIDI queue: records made once, filled by midiInput (the producer) and drained by
    // render (the consumer); written - read events are queued.
    struct MidiQueue {
        MidiQueue();
        std::array<VstMidiEvent, kMidiQueueSize> records;
        VstEventsStorage<kMidiQueueSize> list;
        std::atomic<uint32_t> written{0};
        std::atomic<uint32_t> read{0};
    };
    struct Listener {
        uint32_t id;
        platform::component::PropertyListenerProc proc;
        void* userData;
    };
    struct InputSource {
        platform::component::Connection connection{};
        platform::component::RenderCallback callback{};
    };

    // The construction's steps after the defaults, and the teardown that the destructor and a
    // failed construction run.
    void init(platform::cf::BundleValue* bundle);
    void uninit();
    // "AWParameters.txt" of the resources folder (missing: MacOSException -43).
    void readOrCreateParameterMapping(const std::string& resourcesFolder);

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
    void presetChanged();

    // Render steps (AUWrapRender.cpp).
    void updateVSTTimeInfo(const platform::component::TimeStamp& timeStamp) noexcept;
    int32_t collectInputAudio(uint32_t frames, const platform::component::TimeStamp& timeStamp, bool& allSilent) noexcept;
    void renderOutput(uint32_t frames, bool inputSilent) noexcept;
    void callRenderNotifications(uint32_t& flags, const platform::component::TimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                                 platform::component::BufferList* data) noexcept;

    // Presets (AUWrapPresets.cpp).
    void loadOrCreateFactoryPresets(const std::string& resourcesFolder);
    platform::cf::Dictionary* createAUPresetOfCurrentProgram(const platform::cf::String* name);
    platform::cf::Dictionary* createAUPresetOfCurrentBank(const platform::cf::String* name);
    platform::cf::Dictionary* createClassInfo();
    void setClassInfo(const platform::cf::Value* value);
    void setCurrentPreset(int32_t number, const platform::cf::String* name);
    void updateCurrentVSTProgramName(const platform::cf::String* name);
    void convertVSTPresets();
    void convertVSTPresetsInDomain(platform::files::Domain domain, const std::string& path);
    void convertVSTPreset(const platform::files::FileRef& file, bool isBank);
    void convertBank(const std::vector<uint8_t>& bank, const platform::files::FileRef& folder);
    void convertLoadedPrograms(const platform::files::FileRef& folder);
    static void idleTimerUPP(void* component);

    platform::component::AudioUnitInstance self_;
    aupreset::ComponentIdentity identity_;
    std::string name_;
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
    double lastRenderSampleTime_ = kNothingRendered;
    std::unique_ptr<MidiQueue> midi_;
    std::vector<float*> inputPins_;   // where the plug-in reads, per pin: set by each input pull
    std::vector<float*> outputPins_;  // where the plug-in writes, per pin: set by each render
    std::vector<std::vector<uint64_t>> inputLists_;  // one buffer list per input bus, room for its width
    bool outputSilent_ = false;
    std::vector<RenderNotification> renderNotifications_;
    int32_t currentPresetNumber_ = -1;
    platform::cf::Ref<platform::cf::String> currentPresetName_;
    std::vector<aupreset::FactoryPreset> factoryPresets_;
    std::vector<platform::component::Preset> factoryRecords_;  // number and borrowed name of each
    std::string bundleIdentifier_;      // the Audio Unit bundle's: the editor classes' suffix
    platform::cf::Ref<platform::cf::Url> bundleUrl_;  // the CocoaUI property's bundle location
    platform::objc::Object* view_ = nullptr;  // the editor view, not owned (the host's)
    MainLoopTimer idleTimer_;
};
