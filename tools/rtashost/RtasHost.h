#pragma once
// A small Pro Tools stand-in for tools and tests: it registers the fake host frameworks by
// identifier, opens an RTAS bundle, enters it through NewMachOPlugIn, fetches routines through
// the routine descriptor and calls them through their typed signatures, answers the host
// callback (recording every request; selector 18 hands out a recording structure registry) and
// closes the bundle. One host per process at a time (the callback is a plain function); main
// thread only.
//
//     rdx::rtashost::Host host;
//     host.open(rdx::rtashost::probeBundlePath());
//     host.newPlugIn();                                   // 0
//     host.giveCallback();                                // selector 14
//     int32_t index = 0;
//     host.call<rtas::Routine19>(19, 'Prb1', &index);     // open a process
//     host.close();

#include "BundleRegistry.h"
#include "HostRenderRecords.h"
#include "HostRequestBlocks.h"
#include "RtasRoutines.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rdx::rtashost {

// build/rtas-frameworks and the test bundle, as built in this tree.
std::string frameworksFolder();
std::string partialFrameworksFolder();
std::string probeBundlePath();

struct CallbackRecord {
    int16_t selector;
    std::vector<uint8_t> block;
};

struct RegistryRecord {
    enum Kind { Register, Unregister, Send } kind;
    void* structure;
    int32_t value;                // the kind, or the description's byte count
    std::vector<int32_t> words;   // a description's words
};

// What the worker's and the data block's descriptions of a published plug-in tell the host.
struct PublishedPlugIn {
    RtasRenderCallback callback = nullptr;
    void* customData = nullptr;
    int32_t inputs = 0;    // the worker's input ports
    int32_t outputs = 0;   // its output ports
};

// One block as the host hands it to the worker's callback: a buffer per channel (inputs, then
// outputs), the connections to them, the fallback buffer and the context.
class RenderBlock {
public:
    // Every sample starts at value.
    RenderBlock(int32_t inputs, int32_t outputs, int32_t frames, float value = 0.0f);
    // The record points into the buffers' storage, which a move keeps and a copy would not.
    RenderBlock(const RenderBlock&) = delete;
    RenderBlock(RenderBlock&&) = default;
    float* input(int32_t channel) { return buffers_[size_t(channel)].data(); }
    // Where the host reads output j after the block (the fallback buffer after a failure).
    float* output(int32_t channel) const { return pointers_[size_t(inputs_ + channel)]; }
    // By channel of the record (inputs, then outputs): the host's own buffer, and the buffer the
    // connection points at now.
    float* buffer(int32_t channel) { return buffers_[size_t(channel)].data(); }
    float* connection(int32_t channel) const { return pointers_[size_t(channel)]; }
    float* fallback() { return fallback_.data(); }
    SFicRenderContext& context() { return context_; }
    // The frame count of the next blocks, 0 .. the count it was made with.
    void setFrames(int32_t frames);
    // Points every connection at its own buffer, then calls the callback with the data block.
    void run(RtasRenderCallback callback, void* customData);
    void run(const PublishedPlugIn& plugIn) { run(plugIn.callback, plugIn.customData); }

private:
    int32_t inputs_;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
    std::vector<float**> locations_;
    std::vector<float> fallback_;
    SFicInstanceRecord instance_{};
    SFicRenderContext context_{};
};

class Host {
public:
    // Registers the frameworks in folder by identifier (none for an empty folder) and opens the
    // host's own resource map, which stays current.
    explicit Host(const std::string& frameworks = frameworksFolder());
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Loads the bundle's executable and finds its entries; throws std::runtime_error naming the
    // bundle or the missing entry.
    void open(const std::string& bundlePath);
    int16_t newPlugIn();
    // CloseMachOPlugIn, then unloads the bundle.
    void close();
    bool isOpen() const { return bundle_ != nullptr; }

    // The lookup through the routine descriptor.
    int32_t lookup(uint32_t selector, void** routine) const;
    template <class Routine, class... A>
    auto call(uint32_t selector, A... arguments) const
    {
        void* routine = nullptr;
        if (lookup(selector, &routine) != 0 || routine == nullptr)
            throw std::runtime_error("rtashost: no routine for selector " + std::to_string(selector));
        return reinterpret_cast<Routine>(routine)(arguments...);
    }
    // Selector 14 with the recording callback.
    int32_t giveCallback();
    // Whether the recording callback offers a structure registry (selector 18); on by default.
    void offerRegistry(bool offer) { offerRegistry_ = offer; }

    const std::vector<CallbackRecord>& callbacks() const { return callbacks_; }
    const std::vector<RegistryRecord>& registryCalls() const { return registryCalls_; }
    // The plug-in whose worker was described last; false when none was.
    bool lastPublished(PublishedPlugIn* plugIn) const;
    // Structures registered and not unregistered since the records were cleared.
    int32_t liveStructures() const;
    void clearRecords();
    // A function the bundle exports (dlsym), or null.
    void* exported(const char* name) const;
    CfBundleRef bundle() const { return bundle_; }
    int16_t hostResourceFile() const { return hostResourceFile_; }

private:
    static int16_t callback(int16_t selector, ComponentRecord* component, char** handle);
    static int16_t registerStructure(rtas::StructureRegistry* self, void* structure, int32_t kind);
    static int16_t unregisterStructure(rtas::StructureRegistry* self, void* structure);
    static int16_t sendStructure(rtas::StructureRegistry* self, void* structure, const void* words, int32_t bytes);

    CfBundleRef bundle_ = nullptr;
    NewMachOPlugInProc newMachOPlugIn_ = nullptr;
    CloseMachOPlugInProc closeMachOPlugIn_ = nullptr;
    const rtas::RoutineDescriptor* descriptor_ = nullptr;
    int16_t hostResourceFile_ = 0;
    bool pluginEntered_ = false;
    bool offerRegistry_ = true;
    rtas::StructureRegistry registry_;
    std::vector<CallbackRecord> callbacks_;
    std::vector<RegistryRecord> registryCalls_;
};

} // namespace rdx::rtashost
