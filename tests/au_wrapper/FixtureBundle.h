/*
 * Builds a bundle folder per test, "Fixture Plug-in.vst/Contents/<arch>/Fixture.so", around a copy
 * of a shared object, and wraps it in a BundleValue that the wrapper opens. The test dlopens that
 * copy itself and calls its exported auFixtureControl, so it can reach the fixture's settings and
 * journal before the wrapper opens the plug-in. floatFormat builds the stream format the tests
 * hand the wrapper, and RecordingHost answers plug-in requests with fixed values while noting each
 * one.
 */
#pragma once
// A bundle folder made for one test around a copy of the fixture plug-in's shared object, the
// fixture loaded so that the test sets it up before the wrapper opens it, and a VSTHost that
// notes what the plug-in asks of it.

#include "AudioUnitRecords.h"
#include "BundleValue.h"
#include "FixtureControl.h"
#include "TestFiles.h"
#include "Url.h"
#include "VSTHost.h"
#include "VstTimeInfo.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace autest {

#if defined(__x86_64__)
// Only these three targets define the folder name that holds the shared object.
constexpr const char* kExecutableFolder = "x86_64-linux";
#elif defined(__i386__)
constexpr const char* kExecutableFolder = "i386-linux";
#elif defined(__aarch64__)
constexpr const char* kExecutableFolder = "aarch64-linux";
#endif

class FixtureBundle {
public:
    // module: the shared object to put into the bundle (the fixture unless a test says other).
    explicit FixtureBundle(const std::string& module = AU_FIXTURE_MODULE, bool withExecutable = true)
    {
        // The bundle lives inside the test's own temporary folder.
        folder_ = temp_.path() + "/Fixture Plug-in.vst";
        const std::string binaries = folder_ + "/Contents/" + kExecutableFolder;
        std::filesystem::create_directories(binaries);
        // Without an executable no shared object is copied or loaded, and control() stays null.
        if (withExecutable) {
            executable_ = binaries + "/Fixture.so";
            std::filesystem::copy_file(module, executable_);
            // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the fixture's
            // symbols out of the global namespace.
            handle_ = dlopen(executable_.c_str(), RTLD_NOW | RTLD_LOCAL);
            // A load failure is recorded and construction continues, leaving control() null.
            EXPECT_NE(handle_, nullptr) << dlerror();
            // auFixtureControl is looked up only when the load succeeded.
            if (auto get = handle_ != nullptr ? reinterpret_cast<FixtureControlFunction>(dlsym(handle_, "auFixtureControl")) : nullptr)
                control_ = get();
        }
        // The BundleValue is made from the folder's URL and is what bundle() hands to the wrapper.
        platform::cf::Ref<platform::cf::Url> url(platform::cf::Url::createWithPath(folder_, true));
        bundle_ = platform::cf::Ref<platform::cf::BundleValue>(platform::cf::BundleValue::create(url.get()));
    }
    // The bundle lets go of its executable and its reference first, then the test's own dlopen
    // handle is closed.
    ~FixtureBundle()
    {
        if (bundle_)
            bundle_->unloadExecutable();
        bundle_ = platform::cf::Ref<platform::cf::BundleValue>();
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    // Copies are not allowed: a copy would share the raw handle and the bundle, and both
    // destructors would release them.
    FixtureBundle(const FixtureBundle&) = delete;
    FixtureBundle& operator=(const FixtureBundle&) = delete;

    // Null for a bundle around another shared object.
    FixtureControl* control() const { return control_; }
    // Reads the fixture's journal through control(), so it needs a bundle built with an
    // executable.
    std::vector<std::string>& journal() const { return *control_->journal; }
    platform::cf::BundleValue* bundle() const { return bundle_.get(); }
    const std::string& folder() const { return folder_; }

private:
    // Declared first, so it is built before folder_ is derived from it and destroyed after every
    // other member.
    testfiles::TempFolder temp_;
    std::string folder_;
    std::string executable_;
    void* handle_ = nullptr;
    FixtureControl* control_ = nullptr;
    platform::cf::Ref<platform::cf::BundleValue> bundle_;
};

// A stream format the wrapper takes: 32-bit float, non-interleaved linear PCM.
inline platform::component::StreamDescription floatFormat(uint32_t channels, double rate = 44100.0)
{
    using namespace platform::component;
    // Non-interleaved means each buffer holds one channel, so bytesPerFrame stays 4 (one 32-bit
    // sample) whatever the channel count; for 2 channels the wrapper gets two buffers of 4-byte
    // frames.
    StreamDescription format{};
    format.sampleRate = rate;
    format.formatId = kFormatLinearPCM;
    format.formatFlags = kFormatFlagIsFloat | kFormatFlagIsPacked | kFormatFlagIsNonInterleaved;
    format.bytesPerPacket = 4;
    format.framesPerPacket = 1;
    format.bytesPerFrame = 4;
    format.channelsPerFrame = channels;
    format.bitsPerChannel = 32;
    return format;
}

// Notes every request as "name(arguments)".
class RecordingHost : public VSTHost {
public:
    // Every request in arrival order, cleared by the tests between checks.
    std::vector<std::string> calls;
    // getTimeInfo hands out this field's address, which the test compares against the callback's
    // answer.
    VstTimeInfo timeInfo{};
    // The answer every canDo gives.
    bool canDoAnswer = true;

    // Writes at most 64 bytes, so the plug-in's buffer must hold that many.
    void getVendor(VSTPlugIn&, char* text) override { note("getVendor"), std::snprintf(text, 64, "Test Vendor"); }
    void getProduct(VSTPlugIn&, char* text) override { note("getProduct"), std::snprintf(text, 64, "Test Host"); }
    // The comma operator notes the call and then returns 77.
    int32_t getVersion(VSTPlugIn&) override { return note("getVersion"), 77; }
    bool canDo(VSTPlugIn&, const char* text) override { return note("canDo(" + std::string(text) + ")"), canDoAnswer; }
    VstTimeInfo* getTimeInfo(VSTPlugIn&, int32_t flags) override { return note("getTimeInfo(" + std::to_string(flags) + ")"), &timeInfo; }
    void beginEdit(VSTPlugIn&, int32_t index) override { note("beginEdit(" + std::to_string(index) + ")"); }
    void automate(VSTPlugIn&, int32_t index, float value) override
    {
        // std::to_string prints a float with six decimals, so 0.5 is noted as "0.500000".
        note("automate(" + std::to_string(index) + "," + std::to_string(value) + ")");
    }
    void endEdit(VSTPlugIn&, int32_t index) override { note("endEdit(" + std::to_string(index) + ")"); }
    bool isIOPinConnected(VSTPlugIn&, bool isInput, int32_t index) override
    {
        // isInput is noted as 1 or 0, and every pin is answered as connected.
        return note("isIOPinConnected(" + std::to_string(isInput) + "," + std::to_string(index) + ")"), true;
    }
    void idle(VSTPlugIn&) override { note("idle"); }
    void updateDisplay(VSTPlugIn&) override { note("updateDisplay"); }
    void resizeWindow(VSTPlugIn&, int32_t width, int32_t height) override
    {
        note("resizeWindow(" + std::to_string(width) + "," + std::to_string(height) + ")");
    }

private:
    void note(const std::string& call) { calls.push_back(call); }
};

} // namespace autest
