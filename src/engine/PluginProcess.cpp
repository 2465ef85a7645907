#include "PluginProcess.h"

#include "AudioStreamInt24.h"
#include "LevelMeter.h"
#include "MainPath.h"
#include "MessageBox.h"
#include "MidiData.h"
#include "RhythmInfo.h"
#include "ScopedDenormals.h"
#include "VDrumsFilter.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr long closedHiHat = 42;
constexpr long pedalHiHat = 44;
constexpr long openHiHat = 46;
constexpr std::uint8_t noteOnStatus = 0x90;
constexpr std::uint8_t controlChangeStatus = 0xB0;
constexpr std::uint8_t sustainController = 64;
const char* const reverbChannelName = "Reverb";

constexpr int firstProcessedKit = 6; // the kit a render or a rate asks for when none was chosen
constexpr long padVelocity = 100;
constexpr long accentNotes[] = {36, 49};

// Seeds the humanize engines: instances made in the same second still draw apart.
std::atomic<std::uint32_t> instanceCount{0};

std::uint32_t humanizeSeed()
{
    return static_cast<std::uint32_t>(std::time(nullptr)) + instanceCount.fetch_add(1);
}

// Main thread, construction: the loader's failures are shown before they leave.
template <class Step>
auto showingErrors(Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const std::exception& e) {
        bn::messageBox(e.what(), "Error");
        throw;
    }
}

} // namespace

std::vector<bn::Rhythm> PluginProcess::readRhythms()
{
    // The settings file's faults stop everything, and are shown as the kit description's are.
    const std::string dataFolder = showingErrors([] { return getMainPath(); });
    std::vector<std::string> identifiers;
    for (const RhythmInfo& row : g_rhythmInfo)
        identifiers.push_back(row.identifier);
    std::vector<bn::Rhythm> rhythms;
    bn::MidiData data(&rhythms, identifiers);
    data.process();
    const std::vector<bn::MidiData::Problem>& problems = data.problems();
    // The first rhythm is the one the engine starts with: without it nothing plays. The others
    // only play silence, and each file's trouble is told once, in one box.
    if (rhythms.empty() || rhythms.front().variations.tracks.empty()) {
        const std::string path = bn::MidiData::rhythmFilePath(identifiers.front());
        std::string what = "holds no variation";
        for (const bn::MidiData::Problem& problem : problems)
            if (problem.path == path)
                what = problem.what;
        std::string text = "PluginProcess::readRhythms: The first rhythm has no variation : " + path + " " + what;
        // A data folder the user named, missing or without its content: shown where a user of a
        // host with a window sees it, with the file to mend.
        const std::string settingsFile = bn::dataFolderSettingsFile();
        if (!settingsFile.empty()) {
            std::error_code error;
            text += std::filesystem::is_directory(dataFolder, error)
                        ? ": the settings file \"" + settingsFile + "\" names the data folder \"" + dataFolder + "\""
                        : ": the data folder \"" + dataFolder + "\" that the settings file \"" + settingsFile + "\" names does not exist";
            bn::messageBox(text.c_str(), "Error");
        }
        throw std::out_of_range(text);
    }
    if (!problems.empty())
        bn::messageBox(bn::MidiData::problemText(problems).c_str(), "Error");
    return rhythms;
}

PluginProcess::PluginProcess()
    : audioData_(std::make_shared<PluginAudioData>()),
      rhythms_(readRhythms()),
      sequencer_(*audioData_, rhythms_, *this, humanizeSeed()),
      wantedKit_(firstProcessedKit)
{
    const std::string xmlPath = getMainPath() + "/data/SetupData.xml";
    loader_ = showingErrors([&] { return std::make_shared<bn::DataLoad>(xmlPath); });
    setRates(44100.0f);
    loader_->setSampleRate(44100.0);

    // A cache line beyond the frame count between buffers: 16 buffers a power of two apart
    // would fight over the same cache sets in the frame-by-frame limiter.
    const std::size_t stride = static_cast<std::size_t>(maxBlockFrames) + 8;
    bufferData_.assign(stride * outputChannelCount, MixSample(0));
    for (int c = 0; c < outputChannelCount; ++c)
        buffers_[c] = bufferData_.data() + stride * c;
    initVDrumsFilter(filters_[1]);
    filterOutputs_.reserve(std::max(filters_[0].maxOutputCount(), filters_[1].maxOutputCount()));

    setKeyLookup(&loader_->keyLookup(), &loader_->refusals());
    // Last: nothing after it can fail and leave the thread running without an owner.
    showingErrors([&] { loaderThread_.createThread(&bn::DataLoad::run, loader_); });
}

PluginProcess::~PluginProcess()
{
    stopLoader();
}

void PluginProcess::stopLoader() noexcept
{
    if (!loader_)
        return;
    // The stop also ends a wait in the handshake, which no render serves any more.
    loader_->setStopRequested(true);
    try {
        loaderThread_.join();
    } catch (...) {
    }
}

void PluginProcess::initVDrumsFilter(bn::audio::MidiFilter& filter)
{
    bn::audio::addVDrumsRules(filter);
}

void PluginProcess::setRates(float rate) noexcept
{
    hiHatRate_.store(7.5f / rate, std::memory_order_relaxed);
    normalRate_.store(1.0f / (2.5f * rate), std::memory_order_relaxed);
    quickRate_.store(20.0f / rate, std::memory_order_relaxed);
    sampleRate_.store(rate, std::memory_order_relaxed);
}

void PluginProcess::setSampleRate(float rate)
{
    if (!(rate >= minSampleRateHz && rate <= maxSampleRateHz))
        return; // no number, or no rate a host runs at
    setRates(rate);
    loader_->setSampleRate(rate);
    requestWantedKit();
}

void PluginProcess::setPadValue(int index, float value) noexcept
{
    if (index < 0 || index >= audioData_->getNumParams())
        return;
    bn::audio::AudioParam* param = audioData_->getParam(index);
    if (!param)
        return; // the RTAS form's empty entries 0 and 1
    param->set(value);
    switch (index) {
    case kParamRhythm:
    case kParamSubRhythm:
        sequencer_.selectionChanged(getHostPlaying());
        break;
    case kParamInstrument:
    case kParamNaturalProcessed:
        loadInstrumentInternal();
        break;
    default:
        break; // read where they are needed
    }
}

bool PluginProcess::loadInstrumentInternal() noexcept
{
    const bn::audio::AudioData& params = *audioData_;
    wantedKit_.store(kitIndex(params.getParam(kParamInstrument)->getDataInt(),
                              params.getParam(kParamNaturalProcessed)->getDataInt()),
                     std::memory_order_release);
    requestWantedKit();
    return wantedKit_.load(std::memory_order_acquire) < 0;
}

void PluginProcess::requestWantedKit() noexcept
{
    if (wantedKit_.load(std::memory_order_acquire) < 0)
        return; // no lock tried in the blocks between kit changes
    // The wish is read, handed over and cleared under the loader's request lock, so that one read
    // before a newer wish was handed over can never follow it to the loader.
    bn::DataLoad::RequestLock requests = loader_->tryLockRequests();
    if (!requests)
        return; // busy: the next render looks again
    int kit = wantedKit_.load(std::memory_order_acquire);
    if (kit < 0 || kit >= kKitCount)
        return;
    handingOverKit(kit);
    // g_kitInfo's names are made before any engine: handing one over allocates nothing.
    if (requests.request(g_kitInfo[kit]))
        wantedKit_.compare_exchange_strong(kit, -1, std::memory_order_acq_rel); // a newer wish stays
}

bool PluginProcess::isKitLoading() const noexcept
{
    return wantedKit_.load(std::memory_order_acquire) >= 0 || loader_->isLoading();
}

void PluginProcess::serveLoader() noexcept
{
    loader_->serveHandshake([this](const bn::KeySet& keys) { keys.forEach([this](int key) { noteOff(-1, key); }); });
}

bool PluginProcess::awaitKit(double timeoutSeconds) noexcept
{
    using Clock = std::chrono::steady_clock;
    constexpr auto look = std::chrono::milliseconds(1);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        requestWantedKit();
        serveLoader();
        if (!isKitLoading())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(look);
    }
}

bool PluginProcess::updatePlayFlags() noexcept
{
    return sequencer_.updatePlayFlags(getHostPlaying());
}

void PluginProcess::setKeyLookup(const bn::KeyLookupTable* keys, const bn::KeyRefusals* refusals) noexcept
{
    keys_ = keys;
    refusals_ = refusals;
}

void PluginProcess::setRenderPath(RenderPath path) noexcept
{
    renderPath_ = path;
    voices_.setMixPath(path == RenderPath::plain ? VoicePool::MixPath::plain : VoicePool::MixPath::fast);
    sequencer_.setParamsEveryBlock(path == RenderPath::plain);
}

bool PluginProcess::handOutLimiterStage(bool on) noexcept
{
    if (on && (mainOutputChannels != 0 || listener_.load() != nullptr))
        return false;
    handOutStage_.store(on, std::memory_order_relaxed);
    return true;
}

void PluginProcess::runLimiterStage(const LimiterStage& stage, MixSample* const* channels) noexcept
{
    const ScopedDenormals denormals;
    limiters_.run(channels, stage.frames, stage.limiterOn, stage.limit, stage.makeUp, stage.soundingPairs);
}

void PluginProcess::setEventListener(Listener* listener) noexcept
{
    if (listener)
        handOutStage_.store(false, std::memory_order_relaxed); // the render may be running
    // Sequentially consistent on both sides: a send that still read the old listener has
    // counted itself before this store, so the wait below sees it.
    listener_.store(listener);
    while (sendsInFlight_.load() != 0)
        std::this_thread::yield();
}

template <class Send>
void PluginProcess::toListener(Send send) noexcept
{
    // Without a listener nothing is sent, nor counted: only a send that may use a listener needs
    // the count that setEventListener waits for (two locked operations a render otherwise pays).
    // Sequentially consistent (a plain load on x86), so that a value stored before the send
    // (the reported tempo) and the listener read here pair with setEventListener's store and the
    // editor's read of that value.
    if (!listener_.load())
        return;
    sendsInFlight_.fetch_add(1);
    if (Listener* listener = listener_.load())
        send(*listener);
    sendsInFlight_.fetch_sub(1);
}

void PluginProcess::noteOn(long channel, long note, long velocity, long offset) noexcept
{
    if (note == -1)
        return;
    if (refusals_ && refusals_->refuses(static_cast<int>(note)))
        return; // the loader is swapping this key's samples
    // The choke and the same-key fade come before the lookup: a muted or unmapped closed
    // hi-hat still chokes the open one.
    // Both begin on this note's frame.
    const long frame = std::clamp<long>(offset, 0, INT_MAX);
    if (note == closedHiHat || note == pedalHiHat)
        noteOff(channel, openHiHat, frame);
    if (voices_.hasNote(static_cast<int>(note)))
        noteOff(channel, note, frame);

    if (!keys_ || note < 0 || note >= bn::keySlotCount)
        return;
    const bn::KeyLookup& key = (*keys_)[static_cast<int>(note)];
    const int instrument = key.instrumentType();
    if (instrument < 1 || instrument > kInstrumentCount)
        return;
    const MixerSettings& mixer = blockSettings().mixer;
    if (!mixer.plays(instrument))
        return;

    long capped = std::min<long>(velocity, mixer.strip(instrument).velocityCap);
    const bn::KeyChannels channels = key.channels(static_cast<int>(capped));
    // Between the ranges the layer reports -1: rescaling by it would invert and boost the sound.
    if (channels.velEnd >= 1)
        capped = capped * 127 / channels.velEnd;

    for (const auto& ch : channels) {
        const bn::AudioStreamInt24* stream = ch->loadedStream();
        if (!stream || !stream->getSample())
            continue; // not loaded: nothing to play
        VoiceStart s;
        s.note = static_cast<int>(note);
        s.velocity = static_cast<int>(capped);
        s.delayFrames = static_cast<int>(frame);
        s.instrument = instrument;
        s.reverb = ch->name == reverbChannelName;
        s.level = mixer.voiceLevel(instrument, s.reverb);
        s.data = stream->getSample();
        s.frameCount = static_cast<std::int64_t>(stream->getFrames());
        voices_.start(s);
    }
}

void PluginProcess::noteOff(long channel, long note, long offset) noexcept
{
    if (note == -3)
        voices_.releaseKeysUp(quickRate_.load(std::memory_order_relaxed));
    else if (note == -2)
        voices_.removeAll();
    else if (channel == -1)
        voices_.removeNote(static_cast<int>(note));
    else
        voices_.releaseNote(static_cast<int>(note), sustain_ != 0,
                            (note == openHiHat ? hiHatRate_ : normalRate_).load(std::memory_order_relaxed),
                            std::max<long>(offset, 0));
}

int PluginProcess::mappingInUse() const noexcept
{
    return audioData_->getParam(kParamMapping)->getDataInt() == 1 ? 1 : 0;
}

bool PluginProcess::actsOn(const bn::MidiEvent& event) const noexcept
{
    const std::uint8_t status = event.midiData[0] & 0xF0;
    const std::uint8_t data1 = event.midiData[1];
    const std::uint8_t data2 = event.midiData[2];
    if (status == noteOnStatus)
        return data2 != 0;
    if (status != controlChangeStatus)
        return false;
    if (data1 == sustainController && ((data2 & 0x7F) == 0x7F || data2 < 64))
        return true;
    // Only the filter of the mapping in use: a controller that only the other one follows (the
    // V-Drums pedal under the standard mapping) would take a queue slot and cut a render piece for
    // nothing.
    bn::audio::FilterMidiData message;
    message.count = 3;
    message.status = controlChangeStatus;
    message.data1 = data1;
    message.data2 = data2;
    return filters_[mappingInUse()].movesState(message);
}

void PluginProcess::dispatchMidiEvent(bn::MidiEvent event) noexcept
{
    if (actsOn(event))
        midiEvents_.push(event); // full: dropped
}

void PluginProcess::applyMidiEvent(const bn::MidiEvent& event, int offset) noexcept
{
    const std::uint8_t status = event.midiData[0];
    const std::uint8_t data1 = event.midiData[1];
    const std::uint8_t data2 = event.midiData[2];
    const long channel = status & 0x0F;
    bn::audio::MidiFilter& filter = filters_[mappingInUse()];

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
            if ((data2 & 0x7F) == 0x7F) {
                sustainPrevious_ = sustain_;
                sustain_ = 1;
            } else if (data2 < 64) {
                // Pedal up: the voices whose key went up meanwhile fade from this frame on.
                sustainPrevious_ = sustain_;
                sustain_ = 0;
                noteOff(channel, -3);
            }
        }
        break;
    case noteOnStatus: {
        // The notes start at `offset`: the event's own frame.
        if (data2 == 0)
            break; // a note-off in disguise: every sample plays to its end
        message.status = noteOnStatus;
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

const PluginProcess::BlockSettings& PluginProcess::blockSettings() noexcept
{
    const std::uint32_t count = bn::audio::AudioParam::changeCount();
    if (renderPath_ == RenderPath::fast && settingsRead_ && count == settingsCount_)
        return settings_;
    const bn::audio::AudioData& params = *audioData_;
    settings_.mixer = readMixerSettings(params);
    settings_.limiterOn = params.getParam(kParamLimiterOnOff)->getDataInt() == 1;
    settings_.limit = params.getParam(kParamLimiter)->get();
    settings_.makeUp = params.getParam(kParamMakeUp)->get();
    settingsCount_ = count;
    settingsRead_ = true;
    return settings_;
}

void PluginProcess::mixBlock(MixSample* const* buffers, int frames) noexcept
{
    const BlockSettings& settings = blockSettings();
    // The fast path writes every frame of the buffers here: process did not clear them.
    voices_.mix(buffers, frames, settings.mixer, normalRate_.load(std::memory_order_relaxed),
                renderPath_ == RenderPath::fast);

    if (stageHandedOut_) {
        // The stage covers the pieces of the call so far (process cleared it): it limits their
        // frames in one go, as the pieces would have one after the other.
        handedOut_.frames += frames;
        handedOut_.limiterOn = settings.limiterOn;
        handedOut_.limit = settings.limit;
        handedOut_.makeUp = settings.makeUp;
        handedOut_.soundingPairs |= voices_.soundingPairs(); // the fast path's
        return; // no listener: nothing to measure
    }
    if (renderPath_ == RenderPath::plain)
        limiters_.run(buffers, frames, settings.limiterOn, settings.limit, settings.makeUp);
    else // the pairs no voice reached are still 0: their limiters only move their state on
        limiters_.run(buffers, frames, settings.limiterOn, settings.limit, settings.makeUp, voices_.soundingPairs());

    if (listener_.load(std::memory_order_relaxed)) {
        const bn::dsp::MeterPeaks peaks = bn::dsp::measurePairs(buffers, bn::dsp::OutputLimiters::pairCount, frames);
        blockPeaks_.left = std::max(blockPeaks_.left, peaks.left);
        blockPeaks_.right = std::max(blockPeaks_.right, peaks.right);
    }
}

void PluginProcess::playPadTriggers(int offset) noexcept
{
    // A pad is pressed by setting its parameter: while nothing was set, none can be.
    const std::uint32_t count = bn::audio::AudioParam::changeCount();
    if (renderPath_ == RenderPath::fast && padsRead_ && count == padsCount_)
        return;
    padsCount_ = count;
    padsRead_ = true;
    bn::audio::AudioData& params = *audioData_;
    bn::audio::AudioParam& accent = *params.getParam(kParamAccent);
    if (accent.getDataInt() == 1) {
        accent.set(0.0f);
        for (long note : accentNotes)
            noteOn(0, note, padVelocity, offset);
    }
    for (int i = 0; i < kInstrumentCount; ++i) {
        bn::audio::AudioParam& play = *params.getParam(g_mixerParams[i][kStripPlay]);
        if (play.getDataInt() == 1) {
            play.set(0.0f);
            noteOn(0, g_instrumentNotes[i], padVelocity, offset);
        }
    }
}

void PluginProcess::sequencerNoteOn(int note, int velocity, long frameOffset) noexcept
{
    noteOn(0, note, velocity, stepOffset_ + frameOffset);
}

void PluginProcess::sequencerFillEnded() noexcept
{
    toListener([](Listener& listener) { listener.sendEvent(biz::brennic::util::kEventFillEnded, 0, 0); });
}

void PluginProcess::sequencerTempo(double tempoBpm) noexcept
{
    reportedTempo_.store(tempoBpm);
    toListener([tempoBpm](Listener& listener) { listener.sendEvent(biz::brennic::util::kEventTempo, 0, tempoBpm); });
}

void PluginProcess::advanceStep(int frames, int offset, double hostTempo, bool hostPlaying,
                                double hostPosition) noexcept
{
    HostTime host;
    host.tempoBpm = hostTempo;
    host.playing = hostPlaying;
    host.samplePosition = hostPosition;
    stepOffset_ = offset;
    sequencer_.autoPlay(frames, host, getSampleRate());
    playPadTriggers(offset);
    stepOffset_ = 0;
}

int PluginProcess::advancePiece(int done, int frames, double hostTempo, bool hostPlaying, double hostPosition) noexcept
{
    // The events due at this frame take effect before it plays. The piece then mixes in one go,
    // up to the next event that is no note-on; the sequencer and the pads step through it from
    // note-on to note-on, each note-on taking effect on its own frame before the rhythm's notes
    // there, as if the piece ended at it.
    for (; !midiEvents_.empty() && midiEvents_.frontFrame() <= done; midiEvents_.pop())
        applyMidiEvent(midiEvents_.front(), 0);
    int n = std::min(maxBlockFrames, frames);
    for (int i = 0; i < midiEvents_.size() && midiEvents_[i].frameOffset - done < n; ++i)
        if (!stepsThrough(midiEvents_[i])) {
            n = static_cast<int>(midiEvents_[i].frameOffset - done);
            break;
        }
    for (int step = 0;;) {
        int next = n;
        if (!midiEvents_.empty() && midiEvents_.frontFrame() - done < n)
            next = static_cast<int>(midiEvents_.frontFrame() - done);
        advanceStep(next - step, step, hostTempo, hostPlaying, hostPosition + done + step);
        step = next;
        if (step >= n)
            return n;
        for (; !midiEvents_.empty() && midiEvents_.frontFrame() <= done + step; midiEvents_.pop())
            applyMidiEvent(midiEvents_.front(), step); // note-ons only, by the scan above
    }
}

bool PluginProcess::stepsThrough(const bn::MidiEvent& event) noexcept
{
    return (event.midiData[0] & 0xF0) == noteOnStatus;
}

const std::array<MixSample*, outputChannelCount>& PluginProcess::directOutputs(MixSample* const* outputs, int count,
                                                                             int frames) noexcept
{
    bool same = frames <= checkedFrames_ && count == checkedCount_;
    for (int c = 0; c < count && same; ++c)
        same = outputs[c] == checkedOutputs_[c];
    if (same)
        return direct_;
    bool overlap = false;
    for (int a = 0; a < count && !overlap; ++a) {
        for (int b = a + 1; b < count && !overlap; ++b) {
            if (!outputs[a] || !outputs[b])
                continue;
            // As integers: pointers into different arrays do not compare with <.
            const auto x = reinterpret_cast<std::uintptr_t>(outputs[a]);
            const auto y = reinterpret_cast<std::uintptr_t>(outputs[b]);
            const auto bytes = sizeof(MixSample) * static_cast<std::uintptr_t>(frames);
            overlap = x < y + bytes && y < x + bytes;
        }
    }
    for (int c = 0; c < count; ++c)
        checkedOutputs_[c] = outputs[c];
    checkedCount_ = count;
    checkedFrames_ = frames;
    // Each mix buffer goes straight into the last host channel that carries it (in the RTAS form
    // the 16 outputs, the main pair then copied from the first); host channels that overlap all
    // go through the internal buffers.
    direct_.fill(nullptr);
    for (int c = 0; c < count && !overlap; ++c)
        if (outputs[c])
            direct_[static_cast<std::size_t>(mixBufferOfHostChannel(c))] = outputs[c];
    return direct_;
}

void PluginProcess::process(MixSample** /*inputs*/, MixSample** outputs, int frames, int /*firstOutput*/,
                            int outputCount) noexcept
{
    const ScopedDenormals denormals;
    const int total = std::max(frames, 0);
    const int copyCount = outputs ? std::clamp(outputCount, 0, hostChannelCount) : 0;
    const double hostTempo = getHostTempo();
    const bool hostPlaying = getHostPlaying();
    const double hostPosition = getHostSamplePosition();
    requestWantedKit();
    // The fast path renders into the host's channels where it can (directOutputs), the other mix
    // buffers into the internal ones.
    const std::array<MixSample*, outputChannelCount>* direct =
        renderPath_ == RenderPath::fast && total > 0 ? &directOutputs(outputs, copyCount, total) : nullptr;
    // The stage is handed out only where it can run on the host's channels afterwards (the fast
    // path renders into them). A call longer than maxBlockFrames hands out the stage of all its
    // pieces too: run here, its limiters would race the stages of earlier calls still being run.
    stageHandedOut_ = handOutStage_.load(std::memory_order_relaxed) && total > 0 && direct &&
                      std::none_of(direct->begin(), direct->end(), [](MixSample* c) { return c == nullptr; }) &&
                      listener_.load(std::memory_order_relaxed) == nullptr;
    if (stageHandedOut_)
        handedOut_ = LimiterStage{};
    blockPeaks_ = bn::dsp::MeterPeaks{};
    int done = 0;
    do {
        const int n = advancePiece(done, total - done, hostTempo, hostPlaying, hostPosition);
        std::array<MixSample*, outputChannelCount> piece;
        for (std::size_t b = 0; b < piece.size(); ++b)
            piece[b] = direct && (*direct)[b] ? (*direct)[b] + done : buffers_[b];
        if (renderPath_ == RenderPath::plain)
            for (int c = 0; c < outputChannelCount; ++c)
                std::fill(piece[c], piece[c] + n, MixSample(0));
        serveLoader();
        if (n > 0)
            mixBlock(piece.data(), n);
        for (int c = 0; c < copyCount; ++c) {
            MixSample* const from = piece[static_cast<std::size_t>(mixBufferOfHostChannel(c))];
            if (outputs[c] && outputs[c] + done != from)
                std::memcpy(outputs[c] + done, from, sizeof(MixSample) * static_cast<std::size_t>(n));
        }
        done += n;
    } while (done < total);
    midiEvents_.moveOn(total);
    if (total > 0)
        toListener([&](Listener& listener) {
            listener.sendEvent(biz::brennic::util::kEventLevelMeter, 0, bn::dsp::meterValue(blockPeaks_.left));
            listener.sendEvent(biz::brennic::util::kEventLevelMeter, 1, bn::dsp::meterValue(blockPeaks_.right));
        });
}
