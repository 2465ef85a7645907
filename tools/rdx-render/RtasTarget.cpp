#include "RtasTarget.h"

#include "KitProbe.h"
#include "ControlValues.h"
#include "PluginAudioData.h"
#include "ProToolsFake.h"
#include "RhythmInfo.h"
#include "RtasHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace rdx::render {

namespace {

constexpr std::uint32_t gestaltMessageService = 0x73647368u; // 'sdsh'
constexpr std::uint32_t gestaltHostFrames = 0x76717461u;     // 'vqta'
constexpr std::int32_t gestaltMissing = -5551;
constexpr std::uint32_t instrumentType = 0x53496E73u;        // 'SIns'
// The event table entry of the instrument's node (slot 0).
constexpr std::int32_t nodeEntry = 1;
// Layout written by render and preRoll: the frame offset as a native 32-bit value in bytes 0..3,
// status, data1 and data2 in bytes 8..10, every other byte zero.
constexpr std::size_t packetBytes = 16;
// The bundle's channels: the main pair, then the 16 outputs.
constexpr int mainChannels = 2;

}  // namespace

RtasTarget::RtasTarget(const std::string& bundlePath, const rdx::vsthost::PreRoll& extra, const std::string& frameworks)
    : extra_(extra)
{
    ProToolsFakeReset();
    // No control-surface message service (control values apply at once); blocks of the host's
    // frame count.
    ProToolsFakeSetGestalt(gestaltMessageService, 0, gestaltMissing);
    ProToolsFakeSetGestalt(gestaltHostFrames, 1, 0);
    // Starting transport: 120 bpm, stopped, position 0; renderBlock replaces it before every
    // block.
    ProToolsFakeSetTransport(120.0, 0, 0);
    host_ = std::make_unique<rdx::rtashost::Host>(frameworks.empty() ? rdx::rtashost::frameworksFolder() : frameworks);
    host_->open(bundlePath);
    check(host_->newPlugIn(), "NewMachOPlugIn");
    check(host_->giveCallback(), "the host callback (selector 14)");
    std::uint32_t manufacturer = 0, plugIn = 0;
    // Selector 6 fills all three IDs; only the type is kept, since every later selector names it.
    check(host_->call<rtas::Routine6>(6, 1, &manufacturer, &plugIn, &typeId_), "the type (selector 6)");
    if (typeId_ != instrumentType)
        throw std::runtime_error("the bundle " + bundlePath + " holds no instrument type");
    plugIn_ = std::make_unique<rdx::rtashost::PublishedPlugIn>();
    // Room for 512 packets, so ordinary blocks in render need no new allocation.
    packets_.reserve(512 * packetBytes);
}

RtasTarget::~RtasTarget()
{
    // Unlike close, this never consults the loader boxes, and closeInstance ignores the bundle's
    // answer, so teardown does not throw from either.
    closeInstance();
    host_->close();
}

void RtasTarget::closeInstance()
{
    // No event list may stay with the node once the instance is gone.
    ProToolsFakeSetMIDIEvents(nodeEntry, 0, nullptr);
    // index_ of -1 means no instance, so a second close asks the bundle nothing.
    if (index_ >= 0)
        host_->call<rtas::Routine20>(20, typeId_, index_);
    index_ = -1;
}

void RtasTarget::close()
{
    closeInstance();
    // Checked only after the instance is closed, so a throw still leaves no open instance.
    boxes_.check();
}

void RtasTarget::check(std::int32_t status, const char* what) const
{
    if (status != 0)
        throw std::runtime_error(std::string("the RTAS bundle answered ") + std::to_string(status) + " to " + what);
}

void RtasTarget::setSampleRate(int rate)
{
    check(host_->call<rtas::Routine7>(7, rate), "the sample rate (selector 7)");
    // Stored only after the bundle accepted it; a refusal throws in check and keeps the old rate.
    sampleRate_ = rate;
}

void RtasTarget::setBlockSize(int frames)
{
    blockFrames_ = frames;
    // Until ensureInstance has filled plugIn_ there are no channel counts; ensureInstance then
    // builds the block from blockFrames_ itself.
    if (plugIn_->callback != nullptr)
        block_ = std::make_unique<rdx::rtashost::RenderBlock>(plugIn_->inputs, plugIn_->outputs, frames);
}

void RtasTarget::ensureInstance()
{
    if (index_ >= 0)
        return;
    std::int32_t index = 0;
    check(host_->call<rtas::Routine19>(19, typeId_, &index), "a new instance (selector 19)");
    index_ = index;
    // plugIn_ receives the callback and channel counts that the new instance published.
    if (!host_->lastPublished(plugIn_.get()))
        throw std::runtime_error("the RTAS instance published no render callback");
    // render reads the engine outputs from channel mainChannels onward, so any other count would
    // read the wrong channels or past the end.
    if (plugIn_->outputs != mainChannels + engineOutputCount)
        throw std::runtime_error("the RTAS instance has " + std::to_string(plugIn_->outputs) + " outputs, not " +
                                 std::to_string(mainChannels + engineOutputCount));
    block_ = std::make_unique<rdx::rtashost::RenderBlock>(plugIn_->inputs, plugIn_->outputs, blockFrames_);
}

void RtasTarget::resume()
{
    ensureInstance();
}

void RtasTarget::setControlValue(int control, std::int32_t value)
{
    ensureInstance();
    check(host_->call<rtas::Routine46>(46, typeId_, index_, control, value), "a control value (selector 46)");
}

std::int32_t RtasTarget::controlValue(int control) const
{
    std::int32_t value = 0;
    // Without an instance the answer is 0 and the bundle is not asked.
    if (index_ >= 0)
        check(host_->call<rtas::Routine45>(45, typeId_, index_, control, &value), "a control value (selector 45)");
    return value;
}

void RtasTarget::setParameter(int index, float normalised)
{
    // Parameter 0 becomes control 2; the float in 0..1 becomes the bundle's control long.
    setControlValue(controlOfParameter(index), floatToControlLong(normalised));
}

void RtasTarget::renderBlock(const std::uint8_t* packets, int packetCount, const HostTime& time, int frames)
{
    ensureInstance();
    // The position is rounded to a whole sample, half away from zero: 1023.5 becomes 1024.
    ProToolsFakeSetTransport(time.tempoBpm, time.playing ? 1 : 0, static_cast<std::int64_t>(std::llround(time.samplePosition)));
    ProToolsFakeSetMIDIEvents(nodeEntry, packetCount, packetCount > 0 ? packets : nullptr);
    block_->setFrames(frames);
    block_->run(*plugIn_);
    // The packets belong to the caller, so the node must not keep them past this block.
    ProToolsFakeSetMIDIEvents(nodeEntry, 0, nullptr);
}

const float* RtasTarget::channel(int c) const
{
    return block_->output(c);
}

int RtasTarget::channelCount() const
{
    return plugIn_->outputs;
}

void RtasTarget::render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs, int frames)
{
    // Zeroing the whole buffer keeps the unused bytes at 0; for 3 events it holds 48 bytes.
    packets_.assign(midi.size() * packetBytes, 0);
    for (std::size_t k = 0; k < midi.size(); ++k) {
        std::uint8_t* packet = packets_.data() + k * packetBytes;
        const auto offset = static_cast<std::uint32_t>(midi[k].frameOffset);
        std::memcpy(packet, &offset, sizeof offset);
        packet[8] = midi[k].status;
        packet[9] = midi[k].data1;
        packet[10] = midi[k].data2;
    }
    renderBlock(packets_.data(), static_cast<int>(midi.size()), time, frames);
    // Host channels 0 and 1, the main pair, are skipped: outputs[c] receives host channel c + 2,
    // and it must hold at least `frames` doubles.
    for (int c = 0; c < engineOutputCount; ++c) {
        const float* from = block_->output(mainChannels + c);
        for (int i = 0; i < frames; ++i)
            outputs[c][i] = from[i];
    }
}

bool RtasTarget::anyChannelSounds(int frames) const
{
    // Every channel counts, the main pair included, and only an exact 0.0f is silence.
    for (int c = 0; c < plugIn_->outputs; ++c) {
        const float* samples = block_->output(c);
        for (int i = 0; i < frames; ++i)
            if (samples[i] != 0.0f)
                return true;
    }
    return false;
}

int RtasTarget::preRoll(int kitRow, const HostTime& stopped)
{
    using Clock = std::chrono::steady_clock;
    // at() throws std::out_of_range for a bad row before any instance exists.
    boxes_.setKit(g_kitInfo.at(static_cast<std::size_t>(kitRow)));
    ensureInstance();
    HostTime time = stopped;
    // All pre-roll blocks run stopped at position 0; the time never advances.
    time.samplePosition = 0.0;
    const int limiter = controlOfParameter(kParamLimiterOnOff);
    const int mapping = controlOfParameter(kParamMapping);
    const std::int32_t limiterWas = controlValue(limiter);
    const std::int32_t mappingWas = controlValue(mapping);
    // Limiter and mapping are set to 0.0 for the probe; their prior values are restored once
    // awaitKit returns.
    setControlValue(limiter, floatToControlLong(0.0f));
    setControlValue(mapping, floatToControlLong(0.0f));
    // The probe event goes into the block that follows it, as a 16-byte packet.
    std::uint8_t probe[packetBytes] = {};
    bool pending = false;
    // The first callable only stores the probe event and marks it pending; the second sends it as
    // the one packet of the next block and clears the mark, so each strike goes out exactly once.
    int blocks = awaitKit({[&probe, &pending](int status, int velocity) {
                               probe[8] = std::uint8_t(status);
                               probe[9] = std::uint8_t(probeKey);
                               probe[10] = std::uint8_t(velocity);
                               pending = true;
                           },
                           [this, &time, &probe, &pending] {
                               renderBlock(pending ? probe : nullptr, pending ? 1 : 0, time, blockFrames_);
                               pending = false;
                               // Sound is judged on the block just rendered.
                               return anyChannelSounds(blockFrames_);
                           },
                           blockFrames_, double(sampleRate_), "the RTAS plug-in", &boxes_});
    setControlValue(limiter, limiterWas);
    setControlValue(mapping, mappingWas);
    // The extra pre-roll, paced as a host's.
    const auto extraStart = Clock::now();
    // Runs until both minimums are met: minBlocks 4 with minSeconds 0 renders exactly 4 blocks,
    // and both 0 render none.
    for (int extra = 0;; ++extra) {
        const double seconds = std::chrono::duration<double>(Clock::now() - extraStart).count();
        if (extra >= extra_.minBlocks && seconds >= extra_.minSeconds)
            break;
        renderBlock(nullptr, 0, time, blockFrames_);
        ++blocks;
        // With minBlocks 4 the pause follows the 4th block (extra 3) and every later one, so
        // waiting out minSeconds sleeps rather than spins.
        if (extra + 1 >= extra_.minBlocks && extra_.pauseSeconds > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(extra_.pauseSeconds));
    }
    // The count covers awaitKit's blocks plus the extra ones.
    return blocks;
}

}  // namespace rdx::render
