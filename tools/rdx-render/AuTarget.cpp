/*
 * Drives a hosted Audio Unit as a render target. The constructor opens the unit, requires
 * engineOutputCount / 2 output buses, caches the ParameterInfo of every parameter id and installs
 * static host callbacks that carry `this`. The sample rate and slice size are set as properties
 * before resume initializes the unit. Each render sends its MIDI events, then renderFloat pulls
 * every bus once under one time stamp, and the floats are widened into the caller's doubles. The
 * callbacks answer from time_ and wasPlaying_, which renderFloat sets before and after its pulls.
 * Every unit status passes through check, which throws on any status but kNoErr.
 */
#include "AuTarget.h"

#include "KitProbe.h"
#include "AuHost.h"
#include "PluginAudioData.h"
#include "RhythmInfo.h"

#include <algorithm>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

using namespace platform::component;

namespace rdx::render {

AuTarget::AuTarget(const std::string& bundlePath, const rdx::vsthost::PreRoll& pacing, bool zeroCopy)
    : unit_(std::make_unique<rdx::auhost::HostedUnit>(bundlePath)), pacing_(pacing), zeroCopy_(zeroCopy)
{
    check(unit_->open(), "open");
    // Each bus carries two channels, so the engine's outputs need exactly half as many buses.
    if (unit_->elementCount(kScopeOutput) != engineOutputCount / 2)
        throw std::runtime_error("the Audio Unit of " + bundlePath + " has " + std::to_string(unit_->elementCount(kScopeOutput)) +
                                 " output buses, not " + std::to_string(engineOutputCount / 2));
    for (uint32_t id : unit_->parameterList()) {
        // infos_ is indexed by parameter id, so sparse ids leave default entries in between; the
        // ids {0, 5}, for example, give six entries.
        if (infos_.size() <= id)
            infos_.resize(id + 1, ParameterInfo{});
        // Set afresh for each id, since the call receives it as an lvalue.
        uint32_t size = sizeof(ParameterInfo);
        check(unit_->getProperty(kPropertyParameterInfo, kScopeGlobal, id, &infos_[id], size), "ParameterInfo");
    }
    HostCallbacks callbacks{};
    // The static callbacks get this pointer back as `user`, which is how they reach time_ and the
    // sample rate.
    callbacks.hostUserData = this;
    callbacks.beatAndTempoProc = reinterpret_cast<void*>(&AuTarget::beatAndTempo);
    callbacks.transportStateProc = reinterpret_cast<void*>(&AuTarget::transportState);
    check(unit_->setProperty(kPropertyHostCallbacks, kScopeGlobal, 0, &callbacks, sizeof callbacks), "HostCallbacks");
}

AuTarget::~AuTarget() = default;

void AuTarget::check(int32_t status, const char* what) const
{
    if (status != kNoErr)
        throw std::runtime_error(std::string("the Audio Unit answered ") + std::to_string(status) + " to " + what);
}

// Beat is samples × bpm / (60 × rate): at 120 bpm and 44100 Hz, sample 88200 gives 88200 × 120 /
// 2646000 = 4 beats. A null pointer skips its value.
int32_t AuTarget::beatAndTempo(void* user, double* beat, double* tempo)
{
    const auto* target = static_cast<AuTarget*>(user);
    if (tempo != nullptr)
        *tempo = target->time_.tempoBpm;
    if (beat != nullptr)
        *beat = target->time_.samplePosition * target->time_.tempoBpm / (60.0 * target->sampleRate_);
    return kNoErr;
}

int32_t AuTarget::transportState(void* user, uint8_t* playing, uint8_t* changed, double* sample, uint8_t* cycling, double* start, double* end)
{
    auto* target = static_cast<AuTarget*>(user);
    if (playing != nullptr)
        *playing = target->time_.playing ? 1 : 0;
    if (changed != nullptr)
        *changed = target->time_.playing != target->wasPlaying_ ? 1 : 0;
    if (sample != nullptr)
        *sample = target->time_.samplePosition;
    if (cycling != nullptr)
        *cycling = 0;
    if (start != nullptr)
        *start = 0.0;
    if (end != nullptr)
        *end = 0.0;
    return kNoErr;
}

void AuTarget::setSampleRate(int rate)
{
    // Kept for the beat callback and for awaitKit's timing.
    sampleRate_ = rate;
    const double value = rate;
    check(unit_->setProperty(kPropertySampleRate, kScopeGlobal, 0, &value, sizeof value), "SampleRate");
}

void AuTarget::setBlockSize(int frames)
{
    blockFrames_ = frames;
    const uint32_t value = uint32_t(frames);
    check(unit_->setProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, &value, sizeof value), "MaximumFramesPerSlice");
    // Each channel's own buffer is resized to one slice and zeroed; in copying mode the unit
    // renders into these buffers.
    for (auto& channel : storage_)
        channel.assign(std::size_t(frames), 0.0f);
}

void AuTarget::resume()
{
    // Initializes the unit, so the rate and slice size must already be set as properties.
    check(unit_->initialize(), "Initialize");
}

void AuTarget::setParameter(int index, float normalised)
{
    // Audio Unit units from the ParameterInfo range; the wrapper maps them back to 0..1.
    const ParameterInfo& info = infos_.at(std::size_t(index));
    // Maps 0..1 onto the parameter's range: with min 0 and max 10, 0.35 becomes 3.5, and an
    // indexed or boolean parameter rounds it to 4. An index past infos_ throws std::out_of_range.
    float value = info.minValue + normalised * (info.maxValue - info.minValue);
    if (info.unit == kParameterUnitIndexed || info.unit == kParameterUnitBoolean)
        value = std::round(value);
    check(unit_->setParameter(uint32_t(index), value), "SetParameter");
}

void AuTarget::renderFloat(const HostTime& time, int frames)
{
    // Set before the pulls, so every callback made during them answers for this slice.
    time_ = time;
    TimeStamp stamp{};
    stamp.sampleTime = sampleTime_;
    stamp.flags = 1;  // sample time valid
    for (uint32_t bus = 0; bus < lists_.size(); ++bus) {
        List& list = lists_[bus];
        list.header.numberBuffers = 2;
        Buffer* buffers = list.header.buffers;
        for (uint32_t k = 0; k < 2; ++k) {
            float* own = storage_[2 * bus + k].data();
            // Rewritten before each pull, because in zero-copy mode the unit puts its own pointers
            // into the list; in copying mode the size is one slice of 4-byte floats.
            buffers[k] = Buffer{1, zeroCopy_ ? 0u : uint32_t(blockFrames_) * 4u, zeroCopy_ ? nullptr : own};
        }
        uint32_t flags = 0;
        check(callComponent(unit_->instance(), kAudioUnitRenderSelect,
                            {reinterpret_cast<intptr_t>(&flags), reinterpret_cast<intptr_t>(&stamp), intptr_t(bus), intptr_t(frames),
                             reinterpret_cast<intptr_t>(&list.header)}),
              "Render");
        // Read back after the pull, since in zero-copy mode only now do they point at the unit's
        // memory; they stay valid only until the next pull.
        channels_[2 * bus] = static_cast<const float*>(buffers[0].data);
        channels_[2 * bus + 1] = static_cast<const float*>(buffers[1].data);
    }
    // Advanced once after all buses, so every bus is pulled with the same time stamp.
    sampleTime_ += frames;
    wasPlaying_ = time.playing;
}

void AuTarget::render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames)
{
    // Events are queued before the pull, each at its frameOffset within this block.
    for (const BlockMidi& m : midi) {
        check(callComponent(unit_->instance(), kMusicDeviceMIDIEventSelect, {intptr_t(m.status), intptr_t(m.data1), intptr_t(m.data2), intptr_t(m.frameOffset)}),
              "MusicDeviceMIDIEvent");
    }
    renderFloat(time, frames);
    for (int c = 0; c < engineOutputCount; ++c) {
        for (int i = 0; i < frames; ++i)
            outputs[c][i] = channels_[std::size_t(c)][i];
    }
}

// True as soon as any sample in the first `frames` of any channel is nonzero, even a tiny one.
bool AuTarget::anyOutputSounds(int frames) const
{
    for (int c = 0; c < engineOutputCount; ++c) {
        const float* out = channels_[std::size_t(c)];
        if (std::any_of(out, out + frames, [](float v) { return v != 0.0f; }))
            return true;
    }
    return false;
}

int AuTarget::preRoll(int kitRow, const HostTime& stopped)
{
    // As the plug-in path waits (PluginTarget::preRoll): a quiet probe note on the kit's highest
    // key each slice until it sounds, then exact silence, with the limiters off and the standard
    // note mapping; the switches keep their values in the unit's own units.
    using Clock = std::chrono::steady_clock;
    boxes_.setKit(g_kitInfo.at(static_cast<std::size_t>(kitRow)));
    HostTime time = stopped;
    time.samplePosition = 0.0;
    // The switches are read and restored in the unit's own units through the unit directly,
    // bypassing the 0..1 mapping that setParameter applies.
    float limiterSwitch = 0.0f;
    float mapping = 0.0f;
    check(unit_->getParameter(uint32_t(kParamLimiterOnOff), limiterSwitch), "GetParameter");
    check(unit_->getParameter(uint32_t(kParamMapping), mapping), "GetParameter");
    setParameter(kParamLimiterOnOff, 0.0f);
    setParameter(kParamMapping, 0.0f);
    // The probe callback plays the note on probeKey at frame 0; each render step pulls one slice
    // at position 0 with the transport stopped and reports whether anything sounded.
    int blocks = awaitKit({[this](int status, int velocity) {
                               check(callComponent(unit_->instance(), kMusicDeviceMIDIEventSelect,
                                                   {intptr_t(status), intptr_t(probeKey), intptr_t(velocity), intptr_t(0)}),
                                     "MusicDeviceMIDIEvent");
                           },
                           [this, &time] {
                               renderFloat(time, blockFrames_);
                               return anyOutputSounds(blockFrames_);
                           },
                           blockFrames_, double(sampleRate_), "the Audio Unit", &boxes_});
    check(unit_->setParameter(uint32_t(kParamLimiterOnOff), limiterSwitch), "SetParameter");
    check(unit_->setParameter(uint32_t(kParamMapping), mapping), "SetParameter");
    // Then the extra pre-roll, paced.
    const auto extraStart = Clock::now();
    // Stops once both minBlocks and minSeconds are reached. The pause follows every block from the
    // minBlocks-th on: with minBlocks 3, blocks 0 and 1 run unpaused and block 2 is followed by a
    // pause. The returned count includes awaitKit's blocks.
    for (int extra = 0;; ++extra, ++blocks) {
        const double seconds = std::chrono::duration<double>(Clock::now() - extraStart).count();
        if (extra >= pacing_.minBlocks && seconds >= pacing_.minSeconds)
            break;
        renderFloat(time, blockFrames_);
        if (extra + 1 >= pacing_.minBlocks && pacing_.pauseSeconds > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(pacing_.pauseSeconds));
    }
    return blocks;
}

void AuTarget::close()
{
    // The close status is held until the loader's boxes are checked, so a message box is reported
    // ahead of a failed close.
    const int32_t closed = unit_->close();
    boxes_.check();
    check(closed, "close");
}

}  // namespace rdx::render
