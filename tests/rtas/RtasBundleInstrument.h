#pragma once
// The instrument's RTAS bundle opened as Pro Tools opens it, for the bundle's tests.

#include "ControlValues.h"
#include "HostRenderRecords.h"
#include "PluginAudioData.h"
#include "Process.h"
#include "ProToolsFake.h"
#include "RtasHost.h"
#include "RtasRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace {

const std::string bundlePath = RDX_RTAS_BUNDLE_DIR;
const uint32_t typeId = 0x53496E73u; // 'SIns'

// The bundle opened as Pro Tools opens it, one instance made (selector 19) at 44100 Hz.
class Instrument {
public:
    // Without the host's control-surface message service (values apply at once), unless asked.
    explicit Instrument(bool messageService = false)
    {
        ProToolsFakeReset();
        if (!messageService)
            ProToolsFakeSetGestalt(0x73647368u, 0, -5551); // 'sdsh': no message service
        ProToolsFakeSetGestalt(0x76717461u, 1, 0);     // 'vqta': blocks of the host's frame count
        host_.open(bundlePath);
        EXPECT_EQ(host_.newPlugIn(), 0);
        EXPECT_EQ(host_.giveCallback(), 0);
        ProToolsFakeSetTransport(120.0, 0, 0); // stopped: only MIDI and "Play" start sounds
        EXPECT_EQ(host_.call<rtas::Routine7>(7, 44100), 0);
        EXPECT_EQ(host_.call<rtas::Routine19>(19, typeId, &index_), 0);
        EXPECT_TRUE(host_.lastPublished(&plugIn_));
    }
    ~Instrument()
    {
        if (second_ >= 0)
            host_.call<rtas::Routine20>(20, typeId, second_);
        host_.call<rtas::Routine20>(20, typeId, index_);
        host_.close();
    }
    int32_t set(int32_t control, int32_t value, int which = 0)
    {
        return host_.call<rtas::Routine46>(46, typeId, which == 0 ? index_ : second_, control, value);
    }
    int32_t get(int32_t control, int which = 0)
    {
        int32_t value = 0;
        host_.call<rtas::Routine45>(45, typeId, which == 0 ? index_ : second_, control, &value);
        return value;
    }
    // A second instance of the type (which = 1 in the calls).
    void openSecond()
    {
        ASSERT_EQ(host_.call<rtas::Routine19>(19, typeId, &second_), 0);
        ASSERT_TRUE(host_.lastPublished(&secondPlugIn_));
    }
    // One block of `frames` with 18 inputs and 18 outputs, every input sample at `input`.
    rdx::rtashost::RenderBlock render(int32_t frames, float input = 0.0f, int which = 0)
    {
        return render(frames, input, which, input);
    }
    // The same with every output sample at `output` before the call, so that what the plug-in
    // leaves unwritten shows.
    rdx::rtashost::RenderBlock render(int32_t frames, float input, int which, float output)
    {
        rdx::rtashost::RenderBlock block(plugIn_.inputs, plugIn_.outputs, frames, input);
        for (int32_t c = 0; c < plugIn_.outputs; ++c)
            std::fill_n(block.buffer(plugIn_.inputs + c), frames, output);
        block.run(which == 0 ? plugIn_ : secondPlugIn_);
        return block;
    }
    // Blocks until the kit is in (the interface tells nothing of the loader): a probe note,
    // key 64 at velocity 1 (each kit's highest key, in only once the whole kit is), struck at
    // the start of each block until the main pair sounds, then blocks until every output has
    // been silent for 0.1 s; the limiters are off meanwhile.
    void preRoll(int which = 0)
    {
        const int32_t limiterWas = get(kParamLimiterOnOff, which);
        set(kParamLimiterOnOff, floatToControlLong(0.0f), which);
        std::uint8_t probe[16] = {};
        probe[8] = 0x90;
        probe[9] = 64;
        probe[10] = 1;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (bool sounds = false; !sounds;) {
            ProToolsFakeSetMIDIEvents(1, 1, probe);
            auto block = render(512, 0.0f, which);
            ProToolsFakeSetMIDIEvents(1, 0, nullptr);
            for (int c = 0; c < 18; ++c)
                for (int i = 0; i < 512; ++i)
                    sounds = sounds || block.output(c)[i] != 0.0f;
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the kit did not load";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int silent = 0; silent < 4410;) {
            auto block = render(512, 0.0f, which);
            bool sounds = false;
            for (int c = 0; c < 18; ++c)
                for (int i = 0; i < 512; ++i)
                    sounds = sounds || block.output(c)[i] != 0.0f;
            silent = sounds ? 0 : silent + 512;
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the probe did not end";
        }
        set(kParamLimiterOnOff, limiterWas, which);
    }
    // The process the host's render data block names (the library's CProcess part), whose
    // meter read-out the library polls.
    CProcess* process(int which = 0) const
    {
        SCustomDataFields fields;
        std::memcpy(&fields, (which == 0 ? plugIn_ : secondPlugIn_).customData, sizeof fields);
        return static_cast<CProcess*>(fields.process);
    }
    rdx::rtashost::Host& host() { return host_; }
    int32_t index() const { return index_; }
    int32_t secondIndex() const { return second_; }
    const rdx::rtashost::PublishedPlugIn& plugIn() const { return plugIn_; }

private:
    rdx::rtashost::Host host_;
    int32_t index_ = 0;
    int32_t second_ = -1;
    rdx::rtashost::PublishedPlugIn plugIn_;
    rdx::rtashost::PublishedPlugIn secondPlugIn_;
};

} // namespace
