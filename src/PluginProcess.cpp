/*
 * Drives the drum engine: MIDI events are decoded, passed through one of two note-mapping filters
 * chosen by the mapping parameter, and turned into noteOn and noteOff calls on the voice pool.
 * process renders each block in slices no longer than the internal buffers, mixing voices,
 * applying the limiters and reporting meter peaks for each slice. Mixer settings are read again
 * for each note and each slice, so parameter changes apply from the next event or slice.
 */
#include "PluginProcess.h"

#include "AudioStreamInt24.h"
#include "LevelMeter.h"
#include "VDrumsFilter.h"

#include <algorithm>
#include <cstring>

namespace {

// General MIDI hi-hat notes; closed and pedal choke the open one.
constexpr long closedHiHat = 42;
constexpr long pedalHiHat = 44;
constexpr long openHiHat = 46;
constexpr std::uint8_t noteOnStatus = 0x90;
constexpr std::uint8_t controlChangeStatus = 0xB0;
constexpr std::uint8_t sustainController = 64;
const char* const reverbChannelName = "Reverb";

} // namespace

PluginProcess::PluginProcess()
    : audioData_(std::make_shared<PluginAudioData>())
{
    setSampleRate(44100.0f);
    allocateBuffers(defaultBufferFrames);
    initVDrumsFilter(filters_[1]);
    filterOutputs_.reserve(std::max(filters_[0].maxOutputCount(), filters_[1].maxOutputCount()));
}

PluginProcess::~PluginProcess() = default;

void PluginProcess::initVDrumsFilter(bn::audio::MidiFilter& filter)
{
    bn::audio::addVDrumsRules(filter);
}

void PluginProcess::setSampleRate(float rate)
{
    // The negated comparison also rejects NaN, which a plain rate <= 0 test would let through.
    if (!(rate > 0.0f))
        return;
    // Example at 44100 Hz: the hi-hat step 7.5/44100 fades from level 1 in 5880 frames (about 0.13
    // s), the normal step 1/110250 in 2.5 s, and the quick step 20/44100 in 2205 frames (50 ms).
    hiHatRate_ = 7.5f / rate;
    normalRate_ = 1.0f / (2.5f * rate);
    quickRate_ = 20.0f / rate;
    sampleRate_ = rate;
}

void PluginProcess::setBlockSize(int frames)
{
    AudioProcess::setBlockSize(frames);
    // A smaller request keeps the larger buffers; because process splits any longer block, the
    // size only sets how many slices are rendered.
    if (frames > bufferFrames_)
        allocateBuffers(frames);
}

void PluginProcess::allocateBuffers(int frames)
{
    // A cache line beyond the frame count between buffers: 16 buffers a power of two apart
    // would fight over the same cache sets in the frame-by-frame limiter.
    const std::size_t stride = static_cast<std::size_t>(frames) + 8;
    // One contiguous zero-filled allocation; for example, 4096 frames give a stride of 4104
    // doubles and 65664 doubles in all.
    bufferData_.assign(stride * outputChannelCount, 0.0);
    for (int c = 0; c < outputChannelCount; ++c)
        buffers_[c] = bufferData_.data() + stride * c;
    bufferFrames_ = frames;
}

void PluginProcess::setKeyLookup(const bn::KeyLookupTable* keys, const std::atomic<int>* loadingKey) noexcept
{
    keys_ = keys;
    loadingKey_ = loadingKey;
}

void PluginProcess::setEventListener(Listener* listener) noexcept
{
    listener_.store(listener, std::memory_order_release);
}

void PluginProcess::noteOn(long channel, long note, long velocity, long offset) noexcept
{
    if (note == -1)
        return;
    if (loadingKey_ && loadingKey_->load(std::memory_order_acquire) == note)
        return; // the loader is swapping this key's samples
    // The choke and the same-key fade come before the lookup: a muted or unmapped closed
    // hi-hat still chokes the open one.
    if (note == closedHiHat || note == pedalHiHat)
        noteOff(channel, openHiHat);
    // The key's earlier voices go through noteOff before the new ones start, so a restrike fades
    // them (or, under the sustain, lifts their key) instead of stacking them.
    if (voices_.hasNote(static_cast<int>(note)))
        noteOff(channel, note);

    if (!keys_ || note < 0 || note >= bn::keySlotCount)
        return;
    const bn::KeyLookup& key = (*keys_)[static_cast<int>(note)];
    const int instrument = key.instrumentType();
    if (instrument < 1 || instrument > kInstrumentCount)
        return;
    const MixerSettings mixer = readMixerSettings(*audioData_);
    if (!mixer.plays(instrument))
        return;

    long capped = std::min<long>(velocity, mixer.strip(instrument).velocityCap);
    // Example: velocity 100 with a cap of 90 and a layer whose range ends at 120 plays at 90 * 127
    // / 120 = 95 after integer division.
    const bn::KeyChannels channels = key.channels(static_cast<int>(capped));
    // Between the ranges the layer reports -1: rescaling by it would invert and boost the sound.
    if (channels.velEnd >= 1)
        capped = capped * 127 / channels.velEnd;

    // One voice per loaded channel of the layer; the channel named Reverb gets its own level.
    for (const auto& ch : channels) {
        const auto* stream = dynamic_cast<const bn::AudioStreamInt24*>(ch->stream.get());
        if (!stream || !stream->getSample() || stream->getFrames() == 0)
            continue; // not loaded: nothing to play
        VoiceStart s;
        s.note = static_cast<int>(note);
        s.velocity = static_cast<int>(capped);
        s.delayFrames = static_cast<int>(std::max(0L, offset));
        s.instrument = instrument;
        s.reverb = ch->name == reverbChannelName;
        s.level = mixer.voiceLevel(instrument, s.reverb);
        s.data = stream->getSample();
        s.frameCount = static_cast<std::int64_t>(stream->getFrames());
        voices_.start(s);
    }
}

void PluginProcess::noteOff(long channel, long note) noexcept
{
    // The values -3 and -2 and channel -1 are commands, not notes; MIDI decoded by
    // dispatchMidiEvent carries notes 0..255 and channels 0..15, so it never reaches them.
    if (note == -3)
        voices_.releaseKeysUp(quickRate_);
    else if (note == -2)
        voices_.removeAll();
    else if (channel == -1)
        voices_.removeNote(static_cast<int>(note));
    else
        voices_.releaseNote(static_cast<int>(note), sustain_ != 0, note == openHiHat ? hiHatRate_ : normalRate_);
}

void PluginProcess::dispatchMidiEvent(bn::MidiEvent event) noexcept
{
    const std::uint8_t status = event.midiData[0];
    const std::uint8_t data1 = event.midiData[1];
    const std::uint8_t data2 = event.midiData[2];
    const long channel = status & 0x0F;
    // The filter is chosen per event, so a change to the mapping parameter applies from the next
    // event.
    bn::audio::MidiFilter& filter = filters_[audioData_->getParam(kParamMapping)->getDataInt() == 1 ? 1 : 0];

    bn::audio::FilterMidiData message;
    message.count = 3;
    message.data1 = data1;
    message.data2 = data2;

    switch (status & 0xF0) {
    case controlChangeStatus:
        // Only the filter's state moves; the outputs of a controller are not played.
        message.status = controlChangeStatus;
        filter.query(message, filterOutputs_);
        if (data1 == sustainController) {
            // Only 127 presses the pedal and only values below 64 lift it; 64 to 126 change
            // nothing.
            if ((data2 & 0x7F) == 0x7F) {
                sustainPrevious_ = sustain_;
                sustain_ = 1;
            } else if (data2 < 64) {
                // Pedal up: the voices whose key went up meanwhile now fade.
                sustainPrevious_ = sustain_;
                sustain_ = 0;
                noteOff(channel, -3);
            }
        }
        break;
    case noteOnStatus: {
        if (data2 == 0)
            break; // a note-off in disguise: every sample plays to its end
        message.status = noteOnStatus;
        const long offset = static_cast<long>(event.frameOffset);
        // A zero answer means no rule matched, so the note plays unchanged. Otherwise each
        // non-skipped output plays: count 2 keeps the incoming velocity, count 3 takes the rule's
        // velocity, and any other count plays the original note.
        if (filter.query(message, filterOutputs_) == 0) {
            noteOn(channel, data1, data2, offset);
            break;
        }
        for (const auto& out : filterOutputs_) {
            if (out.skip != 0)
                continue;
            if (out.count == 2)
                noteOn(channel, out.data1, data2, offset);
            else if (out.count == 3)
                noteOn(channel, out.data1, out.data2, offset);
            else
                noteOn(channel, data1, data2, offset);
        }
        break;
    }
    default:
        break; // note-off, aftertouch, program change, pitch bend: nothing to play
    }
}

void PluginProcess::mixBlock(double* const* buffers, int frames) noexcept
{
    const MixerSettings mixer = readMixerSettings(*audioData_);
    voices_.mix(buffers, frames, mixer, normalRate_);

    const bn::audio::AudioData& params = *audioData_;
    limiters_.run(buffers, frames, params.getParam(kParamLimiterOnOff)->getDataInt() == 1,
                  params.getParam(kParamLimiter)->get(), params.getParam(kParamMakeUp)->get());

    // The acquire load pairs with the release store in setEventListener.
    if (Listener* listener = listener_.load(std::memory_order_acquire)) {
        const bn::dsp::MeterPeaks peaks =
            bn::dsp::measurePairs(buffers, bn::dsp::OutputLimiters::pairCount, frames);
        listener->sendEvent(biz::brennic::util::kEventLevelMeter, 0, bn::dsp::meterValue(peaks.left));
        listener->sendEvent(biz::brennic::util::kEventLevelMeter, 1, bn::dsp::meterValue(peaks.right));
    }
}

void PluginProcess::process(double** /*inputs*/, double** outputs, int frames, int /*firstOutput*/,
                            int /*outputCount*/) noexcept
{
    if (!outputs || frames <= 0)
        return;
    // Example: 10000 frames with 4096-frame buffers render as slices of 4096, 4096 and 1808, each
    // copied to its own offset in outputs.
    for (int done = 0; done < frames; done += bufferFrames_) {
        const int n = std::min(bufferFrames_, frames - done);
        for (double* buffer : buffers_)
            std::fill(buffer, buffer + n, 0.0);
        mixBlock(buffers_.data(), n);
        for (int c = 0; c < outputChannelCount; ++c)
            std::memcpy(outputs[c] + done, buffers_[c], sizeof(double) * static_cast<std::size_t>(n));
    }
}
