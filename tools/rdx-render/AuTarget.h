#pragma once
// The built bundle's Audio Unit, opened through the Component Manager as a Mac host opens it and
// driven through its selectors: formats, rate and slice size as properties, parameters in the
// units of their ParameterInfo ranges, MIDI through MusicDeviceMIDIEvent, the host's tempo, beat
// and transport through the host callbacks, and the 8 stereo buses pulled once per time stamp.
// The wrapper renders in single precision; the outputs are widened to doubles. The pre-roll
// waits for the kit as the plug-in path's does (a probe note, and the loader's message boxes),
// then renders the extra pre-roll. The program must export the process services
// (rdx_export_process_services).
#include "LoaderBoxes.h"
#include "RenderTarget.h"

#include "AudioUnitRecords.h"
#include "VstHost.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace rdx::auhost {
class HostedUnit;
}

namespace rdx::render {

class AuTarget : public RenderTarget {
public:
    // zeroCopy: the host's buffer lists carry no memory and the unit points them at its own
    // (else each pull copies into the host's buffers). Throws std::runtime_error when the bundle
    // holds no Audio Unit or it does not open.
    AuTarget(const std::string& bundlePath, const rdx::vsthost::PreRoll& pacing, bool zeroCopy = false);
    ~AuTarget() override;

    void setSampleRate(int rate) override;
    void setBlockSize(int frames) override;
    void resume() override;
    void setParameter(int index, float normalised) override;
    void render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames) override;
    int preRoll(int kitRow, const HostTime& stopped) override;
    // Closes the unit; throws when the plug-in's loader showed its message boxes meanwhile.
    void close() override;

    // One slice of every bus into the float buffers (bus-major, 2 channels each); what
    // render does before widening. For the benchmark.
    void renderFloat(const HostTime& time, int frames);
    const float* output(int channel) const { return channels_[std::size_t(channel)]; }
    rdx::auhost::HostedUnit& unit() const { return *unit_; }

private:
    static int32_t beatAndTempo(void* user, double* beat, double* tempo);
    static int32_t transportState(void* user, uint8_t* playing, uint8_t* changed, double* sample, uint8_t* cycling, double* start,
                                  double* end);
    void check(int32_t status, const char* what) const;
    bool anyOutputSounds(int frames) const;

    LoaderBoxes boxes_;   // before the unit, after it
    std::unique_ptr<rdx::auhost::HostedUnit> unit_;
    rdx::vsthost::PreRoll pacing_;
    bool zeroCopy_;
    int sampleRate_ = 44100;
    int blockFrames_ = 512;
    double sampleTime_ = 0.0;       // the time stamp of the next slice
    HostTime time_;                 // what the host callbacks answer for the slice
    bool wasPlaying_ = false;
    std::vector<platform::component::ParameterInfo> infos_;
    std::array<std::vector<float>, engineOutputCount> storage_;
    std::array<const float*, engineOutputCount> channels_{};
    struct List {
        platform::component::BufferList header;
        platform::component::Buffer second;
    };
    std::array<List, engineOutputCount / 2> lists_{};
};

}  // namespace rdx::render
