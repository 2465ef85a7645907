#include "Sequencer.h"

#include "PluginAudioData.h"

#include <algorithm>
#include <cmath>

namespace {

using barlines::frameOf;
using barlines::placeOf;

constexpr int snareNote = 38;
constexpr int sideStickNote = 37;

// A block visits at most this many repetitions of a pattern. A pattern lasts a bar, and a
// bar is thousands of frames at any tempo a host uses; only nonsense tempos reach the bound,
// which keeps the work per block finite.
constexpr int maxRepetitionsPerBlock = 64;

// Host sample positions beyond this (over 3000 years at 44.1 kHz) count as 0, like
// non-finite ones: their beats could no longer be told apart.
constexpr double maxHostFrame = 4503599627370496.0; // 2^52

constexpr double tempoEventStep = 1e-9;

int clampIndex(int index, std::size_t size) noexcept
{
    const int last = static_cast<int>(size) - 1;
    return index < 0 ? 0 : (index > last ? last : index);
}

bool usableHostFrame(double samplePosition) noexcept
{
    return std::isfinite(samplePosition) && std::fabs(samplePosition) < maxHostFrame;
}

// A host tempo as the sequencer plays it: 0 (no tempo) when it is not a positive number, else
// held to the plug-in's own "Bpm" range, so a huge tempo cannot make a block walk thousands of
// bars.
double playableTempo(double tempoBpm) noexcept
{
    if (!std::isfinite(tempoBpm) || !(tempoBpm > 0.0))
        return 0.0;
    return std::clamp(tempoBpm, static_cast<double>(kMinBpm), static_cast<double>(kMaxBpm));
}

} // namespace

Sequencer::Sequencer(bn::audio::AudioData& params, const std::vector<bn::Rhythm>& rhythms, SequencerOutput& output,
                     std::uint32_t seed)
    : params_(params), rhythms_(rhythms), output_(output), random_(seed)
{
    if (!rhythms_.empty()) {
        kind_ = &rhythms_.front().variations;
        pattern_ = kind_->tracks.empty() ? nullptr : &kind_->tracks.front();
    }
}

bool Sequencer::updateFlags(bool hostPlaying) noexcept
{
    return updateFlags(hostPlaying, params_.getParam(kParamPlay)->getDataInt());
}

bool Sequencer::updateFlags(bool hostPlaying, int play) noexcept
{
    if (play == 1) {
        if (!playLatched_.load(std::memory_order_acquire)) {
            armed_.store(true, std::memory_order_release);
            running_.store(true, std::memory_order_release);
            playLatched_.store(true, std::memory_order_release);
        }
    } else {
        armed_.store(false, std::memory_order_release);
        running_.store(false, std::memory_order_release);
        playLatched_.store(false, std::memory_order_release);
        hostStarted_.store(false, std::memory_order_release);
    }
    if (hostPlaying) {
        if (!hostStarted_.load(std::memory_order_acquire)) {
            hostStarted_.store(true, std::memory_order_release);
            running_.store(true, std::memory_order_release);
        }
    } else if (hostStarted_.load(std::memory_order_acquire)) {
        hostStarted_.store(false, std::memory_order_release);
        running_.store(false, std::memory_order_release);
    }
    return isPlaying();
}

bool Sequencer::updatePlayFlags(bool hostPlaying) noexcept
{
    return updateFlags(hostPlaying);
}

bool Sequencer::isPlaying() const noexcept
{
    return running_.load(std::memory_order_acquire) && armed_.load(std::memory_order_acquire);
}

void Sequencer::selectionChanged(bool hostPlaying) noexcept
{
    updateFlags(hostPlaying);
    if (!running_.load(std::memory_order_acquire))
        switchRequested_.store(true, std::memory_order_release);
}

double Sequencer::barLength() const noexcept
{
    const double bar = kind_ ? kind_->getBarLength() : 4.0;
    return std::isfinite(bar) && bar > 0.0 ? bar : 4.0;
}

double Sequencer::patternLength() const noexcept
{
    if (pattern_ && std::isfinite(pattern_->length) && pattern_->length > 0.0)
        return pattern_->length;
    return barLength();
}

void Sequencer::changeRhythmOrAttack(bool variation) noexcept
{
    if (fillPlaying_) {
        fillPlaying_ = false;
        output_.sequencerFillEnded();
    }
    if (!variation)
        fillPlaying_ = true;
    if (rhythms_.empty()) {
        kind_ = nullptr;
        pattern_ = nullptr;
        return;
    }
    const bn::Rhythm& rhythm = rhythms_[clampIndex(params_.getParam(kParamRhythm)->getDataInt(), rhythms_.size())];
    kind_ = variation ? &rhythm.variations : &rhythm.fills;
    const auto& tracks = kind_->tracks;
    const int selection = params_.getParam(variation ? kParamSubRhythm : kParamSubAttack)->getDataInt();
    pattern_ = tracks.empty() ? nullptr : &tracks[clampIndex(selection, tracks.size())];
}

int Sequencer::getHumanizeSampleFrameCount(double sampleRate) noexcept
{
    constexpr double outputRange = 4294967296.0; // 2^32
    double r;
    do
        r = -0.05 + static_cast<double>(random_()) / outputRange * 0.1;
    while (!(r < 0.05));
    const double frames = sampleRate * (static_cast<double>(params_.getParam(kParamHumanize)->get()) * r);
    // A host may send any normalised value; the offset stays a frame count.
    constexpr double limit = 1e9;
    if (!(std::fabs(frames) < limit))
        return 0;
    return static_cast<int>(frames);
}

double Sequencer::nextBarFrame(const Clock& clock) noexcept
{
    return barLines_.next(clock.start, clock.samplesPerBeat, patternLength(), barLength());
}

bool Sequencer::reachesBeat(const Clock& clock) const noexcept
{
    const double length = patternLength();
    const barlines::Place place = placeOf(clock.start / clock.samplesPerBeat, length);
    for (double beat : {std::floor(place.position), std::ceil(place.position)}) {
        const double frame = frameOf(place.repetition * length + beat, clock.samplesPerBeat);
        if (frame >= clock.start && frame < clock.end)
            return true;
    }
    return false;
}

void Sequencer::playNotes(const bn::MidiTrack* pattern, double length, const Clock& clock, double from,
                          double to) noexcept
{
    if (!pattern || pattern->events.empty() || !(to > from))
        return;
    const double spb = clock.samplesPerBeat;
    const double margin = 2.0 / spb; // two frames in beats
    const double firstBeat = from / spb - margin;
    const double lastBeat = to / spb + margin;
    // One repetition early: a note at the pattern's very end sounds where the next one starts.
    const double firstRepetition = std::floor(firstBeat / length) - 1.0;
    const double repetitions =
        std::min(std::floor(lastBeat / length) - firstRepetition + 1.0, static_cast<double>(maxRepetitionsPerBlock));
    const auto& events = pattern->events;
    for (int i = 0; i < static_cast<int>(repetitions); ++i) {
        const double repetition = firstRepetition + i;
        const double base = repetition * length;
        const double firstPosition = firstBeat - base;
        // Each of the first repetitions keeps its search: their positions grow from block to block.
        const std::size_t first = i < noteSearchCount ? noteSearches_[i].firstFrom(events, firstPosition)
                                                      : firstEventFrom(events, firstPosition);
        auto it = events.begin() + static_cast<std::ptrdiff_t>(first);
        for (; it != events.end(); ++it) {
            const double beat = base + it->position;
            const double frame = frameOf(beat, spb);
            if (frame >= to)
                break;
            // The clock's repetitions start at beat 0: the end of one before it (a note on the
            // pattern's last beat) never sounds with the first downbeat.
            if (frame >= from && (repetition >= 0.0 || beat < 0.0))
                playNote(*it, static_cast<long>(frame - clock.start));
        }
    }
}

void Sequencer::playNote(const bn::AutoMidiEvent& event, long offset) noexcept
{
    const int humanize = getHumanizeSampleFrameCount(sampleRate_);
    // A negative offset never moves a note to or before the block's start.
    if (humanize >= 0 || -humanize < offset)
        offset += humanize;
    int note = event.note;
    if (note == snareNote && params_.getParam(kParamSnareSideStick)->getDataInt() == 1)
        note = sideStickNote;
    output_.sequencerNoteOn(note, event.velocity, offset);
}

void Sequencer::setParamsEveryBlock(bool everyBlock) noexcept
{
    paramsEveryBlock_ = everyBlock;
}

const Sequencer::BlockParams& Sequencer::blockParams() noexcept
{
    // The count first: a set that lands after this load moves it again, and the next block reads.
    const std::uint32_t count = bn::audio::AudioParam::changeCount();
    if (!paramsEveryBlock_ && blockParamsRead_ && count == blockParamsCount_)
        return blockParams_;
    blockParams_.play = params_.getParam(kParamPlay)->getDataInt();
    blockParams_.internalBpm = params_.getParam(kParamInternalBpm)->getDataInt();
    blockParams_.bpm = params_.getParam(kParamBpm)->getDataInt();
    blockParams_.rhythm = params_.getParam(kParamRhythm)->getDataInt();
    blockParams_.variation = params_.getParam(kParamSubRhythm)->getDataInt();
    blockParams_.fill = params_.getParam(kParamFill)->getDataInt();
    blockParamsCount_ = count;
    blockParamsRead_ = true;
    return blockParams_;
}

void Sequencer::autoPlay(int frames, const HostTime& host, double sampleRate) noexcept
{
    // Looked at before it is taken: the exchange is a locked operation every block would pay.
    if (switchRequested_.load(std::memory_order_acquire) && switchRequested_.exchange(false, std::memory_order_acq_rel))
        changeRhythmOrAttack(true);
    const BlockParams& block = blockParams();
    if (!updateFlags(host.playing, block.play)) {
        counter_ = 0;
        return;
    }
    sampleRate_ = sampleRate;
    const int n = std::max(frames, 0);
    const bool firstHostBlock = host.playing && counter_ == 0;

    const double tempo =
        block.internalBpm == 1 ? static_cast<double>(block.bpm) : playableTempo(host.tempoBpm);
    if (std::fabs(tempo - lastTempo_) > tempoEventStep) {
        lastTempo_ = tempo;
        output_.sequencerTempo(tempo);
    }

    const int rhythmSelection = block.rhythm;
    const int variationSelection = block.variation;

    // Without a tempo the clock stands at beat 0: no bar end, no note.
    // On the host's clock, a position that is unusable or has not moved since the previous block
    // would put every block at the same place and play its notes again and again: the clock
    // runs on from the previous block's end instead (from 0 in the first block).
    double start = static_cast<double>(counter_);
    if (host.playing) {
        const bool moved = usableHostFrame(host.samplePosition) &&
                           (counter_ == 0 || host.samplePosition != lastHostPosition_);
        start = moved ? std::round(host.samplePosition) : (counter_ == 0 ? 0.0 : lastClockEnd_);
        lastHostPosition_ = host.samplePosition;
        lastClockEnd_ = start + n;
    }
    Clock clock{0.0, 0.0, 0.0};
    bool hasClock = false;
    if (tempo > 0.0 && std::isfinite(sampleRate) && sampleRate > 0.0) {
        clock.samplesPerBeat = 60.0 * sampleRate / tempo;
        clock.start = start;
        clock.end = clock.start + n;
        hasClock = std::isfinite(clock.samplesPerBeat) && clock.samplesPerBeat > 0.0 &&
                   std::isfinite(clock.end / clock.samplesPerBeat) && std::isfinite(clock.start / clock.samplesPerBeat);
    }

    const bn::MidiTrack* blockPattern = pattern_;
    const double blockLength = patternLength();
    const bool reachesFirstBeat = hasClock && (!firstHostBlock || reachesBeat(clock));
    double switchFrame = clock.end; // where the pattern switched in this block takes over

    // Bar end: the selections that changed, or the end of a fill, take over at the bar line.
    bool reachesBarEnd = false;
    double barFrame = 0.0;
    if (hasClock && n > 0) {
        barFrame = nextBarFrame(clock);
        reachesBarEnd = barFrame < clock.end;
    }
    // A fill that started early in the previous block, which ended on this bar line, plays the
    // bar that starts here too.
    const bool barLineHeld = reachesBarEnd && fillHoldsBarLine_ && barFrame == clock.start;
    if (reachesBarEnd)
        fillHoldsBarLine_ = false;
    if (reachesBarEnd && !barLineHeld &&
        (rhythmSelection != rememberedRhythm_ || variationSelection != rememberedVariation_ || changePending_)) {
        rememberedRhythm_ = rhythmSelection;
        rememberedVariation_ = variationSelection;
        changePending_ = false;
        changeRhythmOrAttack(true);
        switchFrame = barFrame;
    }

    // Fill: asked for more than a quarter of a second before the bar end it starts at once, at
    // the clock's place inside the fill; later, it waits for the bar end.
    if (block.fill == 1 || fillWaiting_) {
        params_.getParam(kParamFill)->set(0.0f);
        const double bar = barLength();
        double inBar = 0.0;
        double lateMark = bar;
        double halfFrame = 0.0;
        if (hasClock) {
            inBar = std::fmod(placeOf(clock.start / clock.samplesPerBeat, patternLength()).position, bar);
            lateMark = bar - 0.25 * sampleRate / clock.samplesPerBeat;
            halfFrame = 0.5 / clock.samplesPerBeat;
        }
        if (inBar >= lateMark - halfFrame && inBar < bar && !fillWaiting_) {
            fillWaiting_ = true;
            // A block that ends on the bar line reaches that bar end as much as one that holds
            // it: the fill asked for there waits for the next one.
            fillSkipsBarLine_ = hasClock && n > 0 && barFrame == clock.end;
        } else if (reachesBarEnd && fillSkipsBarLine_) {
            fillSkipsBarLine_ = false;
        } else if (reachesBarEnd) {
            changeRhythmOrAttack(false);
            changePending_ = true;
            fillWaiting_ = false;
            switchFrame = barFrame;
        } else if (!fillWaiting_) {
            changeRhythmOrAttack(false);
            changePending_ = true;
            switchFrame = clock.start;
            // A block that ends on the bar line reaches that bar end: the bar line at the next
            // block's start must not end the fill after this block alone.
            fillHoldsBarLine_ = hasClock && n > 0 && barFrame == clock.end;
        }
    }

    // Notes. On the host clock the first block plays nothing unless it reaches a whole beat
    // (the host started inside a beat).
    if (reachesFirstBeat) {
        playNotes(blockPattern, blockLength, clock, clock.start, switchFrame);
        playNotes(pattern_, patternLength(), clock, switchFrame, clock.end);
    }
    counter_ += n;
}
