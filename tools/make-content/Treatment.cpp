#include "Treatment.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace content {

namespace {

struct EqBand {
    enum Kind { LowShelf, Peak, HighShelf, HighPass } kind;
    double hz;
    double gainDb;
    double q;
};

struct Chain {
    std::array<EqBand, 4> eq;
    double thresholdDb;  // below the hit's own peak
    double ratio;
    double attackSeconds;
    double releaseSeconds;
    double drive;        // soft saturation; 0 none
    double limitDb = 0;  // look-ahead limiter's ceiling below the compressed hit's peak; 0 none
};

// The engineer's settings by family: kicks and toms fattened and scooped, snares given crack,
// metals cleared of low rumble and opened up, hand drums given body and air.
Chain chainFor(Family family)
{
    switch (family) {
    case Family::Kick:
        return {{{{EqBand::LowShelf, 70, 5, 0}, {EqBand::Peak, 380, -6, 1.2}, {EqBand::Peak, 3500, 6, 1.0},
                  {EqBand::HighPass, 30, 0, 0.7}}},
                -14, 4.0, 0.004, 0.09, 0.8};
    case Family::Snare:
        // Crack from the upper mids rather than a lift of the air: a snare hit harder is brighter
        // already, and a shelf on top would spread its strokes' colours far wider apart than a
        // drummer's.
        return {{{{EqBand::Peak, 200, 2, 1.0}, {EqBand::Peak, 800, -3, 1.2}, {EqBand::Peak, 4000, 4, 0.8},
                  {EqBand::HighPass, 80, 0, 0.7}}},
                -16, 4.0, 0.003, 0.08, 0.3};
    case Family::SideStick:
        return {{{{EqBand::Peak, 200, 3, 1.0}, {EqBand::Peak, 800, -4, 1.2}, {EqBand::HighShelf, 6000, 5, 0},
                  {EqBand::HighPass, 80, 0, 0.7}}},
                -16, 4.0, 0.003, 0.08, 0.5};
    case Family::Tom:
        return {{{{EqBand::LowShelf, 110, 4, 0}, {EqBand::Peak, 500, -5, 1.0}, {EqBand::Peak, 4000, 4, 1.0},
                  {EqBand::HighPass, 40, 0, 0.7}}},
                -14, 3.5, 0.004, 0.12, 0.4};
    case Family::HiHatClosed:
    case Family::HiHatPedal:
    case Family::HiHatOpen:
    case Family::Ride:
    case Family::RideBell:
    case Family::Crash:
    case Family::China:
    case Family::Splash:
        // Only a touch of air: the hats' and cymbals' highs are mostly noise already, and a full
        // shelf on them would leave them flatter and wider in spectrum than any recorded cymbal.
        return {{{{EqBand::HighPass, 400, 0, 0.7}, {EqBand::Peak, 2500, -2, 1.0}, {EqBand::HighShelf, 9000, 1, 0},
                  {EqBand::Peak, 600, -2, 1.0}}},
                -8, 2.0, 0.015, 0.15, 0.2};
    case Family::FingerCymbals:
    case Family::Tambourine:
        return {{{{EqBand::HighPass, 400, 0, 0.7}, {EqBand::Peak, 2500, -2, 1.0}, {EqBand::HighShelf, 9000, 4, 0},
                  {EqBand::Peak, 600, -2, 1.0}}},
                -8, 2.0, 0.015, 0.15, 0.2};
    case Family::GobletDum:
        // The palm's slap is noise: saturating the dum would bury it under the overtones of the
        // body. Its peaks are held down by a limiter instead, which changes the gain smoothly, and
        // the slap's band is lifted. Held down by 9 dB at the most, the stroke still stands over
        // the body it starts, as in the natural dum.
        return {{{{EqBand::Peak, 450, 2, 1.0}, {EqBand::Peak, 2500, 5, 0.8}, {EqBand::HighShelf, 4000, 9, 0},
                  {EqBand::HighPass, 35, 0, 0.7}}},
                -14, 3.5, 0.004, 0.1, 0.0, -9};
    case Family::FrameDum:
        // Body, and the air turned down a little: compression lifts the strings' rattle already.
        return {{{{EqBand::LowShelf, 90, 4, 0}, {EqBand::Peak, 450, -4, 1.0}, {EqBand::HighShelf, 5000, -3, 0},
                  {EqBand::HighPass, 35, 0, 0.7}}},
                -14, 3.5, 0.004, 0.1, 0.5};
    case Family::GobletTek:
    case Family::GobletKa:
    case Family::FrameTek:
        // A little presence and air: compression and saturation brighten a finger stroke already.
        return {{{{EqBand::Peak, 300, -3, 1.0}, {EqBand::Peak, 2500, 1, 1.0}, {EqBand::HighShelf, 8000, 2, 0},
                  {EqBand::HighPass, 120, 0, 0.7}}},
                -14, 3.5, 0.002, 0.07, 0.4};
    }
    return {};
}

Biquad bandFilter(const EqBand& band)
{
    switch (band.kind) {
    case EqBand::LowShelf: return Biquad::lowShelf(band.hz, band.gainDb);
    case EqBand::Peak: return Biquad::peaking(band.hz, band.q, band.gainDb);
    case EqBand::HighShelf: return Biquad::highShelf(band.hz, band.gainDb);
    case EqBand::HighPass: break;
    }
    return Biquad::highpass(band.hz, band.q);
}

// Holds every sample at or under `ceiling`: the gain falls over the millisecond before a peak,
// to the peak's own need, and recovers over some 30 ms after it, so the sound is turned down and
// not reshaped.
void limit(Stereo& sound, double ceiling)
{
    const int n = static_cast<int>(sound.left.size());
    const int ahead = std::max(1, framesFor(0.001));
    Signal need(n);
    for (int i = 0; i < n; ++i) {
        const double level = std::max(std::fabs(sound.left[i]), std::fabs(sound.right[i]));
        need[i] = level > ceiling ? ceiling / level : 1.0;
    }
    // The least need ahead, recovering slowly; then its mean over the millisecond before, which
    // is still at most each peak's need since every value it averages looked ahead to that peak.
    const double release = std::exp(-1.0 / (0.03 * sampleRate));
    Signal held(n);
    double gain = 1.0;
    for (int i = 0; i < n; ++i) {
        const double least = *std::min_element(need.begin() + i, need.begin() + std::min(n, i + ahead + 1));
        gain = least < gain ? least : release * gain + (1 - release) * least;
        held[i] = gain;
    }
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += held[i];
        if (i > ahead)
            sum -= held[i - ahead - 1];
        const double smooth = sum / (std::min(i, ahead) + 1);
        sound.left[i] *= smooth;
        sound.right[i] *= smooth;
    }
}

}  // namespace

Stereo processHit(const Stereo& natural, Family family)
{
    const Chain chain = chainFor(family);
    Stereo out = natural;
    for (const EqBand& band : chain.eq) {
        Biquad left = bandFilter(band), right = bandFilter(band);
        left.apply(out.left);
        right.apply(out.right);
    }
    // Linked stereo compressor on a peak follower; the threshold sits relative to the hit's peak
    // so every velocity layer is squeezed alike.
    const double peak = std::max(peakOf(out), 1e-9);
    const double threshold = peak * dbToGain(chain.thresholdDb);
    const double attack = std::exp(-1.0 / (chain.attackSeconds * sampleRate));
    const double release = std::exp(-1.0 / (chain.releaseSeconds * sampleRate));
    double envelope = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        const double level = std::max(std::fabs(out.left[i]), std::fabs(out.right[i]));
        const double coefficient = level > envelope ? attack : release;
        envelope = coefficient * envelope + (1 - coefficient) * level;
        double gain = 1.0;
        if (envelope > threshold)
            gain = std::pow(envelope / threshold, 1.0 / chain.ratio - 1.0);
        out.left[i] *= gain;
        out.right[i] *= gain;
    }
    if (chain.limitDb < 0)
        limit(out, peakOf(out) * dbToGain(chain.limitDb));
    if (chain.drive > 0) {
        const double norm = std::max(peakOf(out), 1e-9);
        const double k = 1.0 + 2.0 * chain.drive;
        for (Signal* side : {&out.left, &out.right})
            for (double& x : *side)
                x = std::tanh(k * x / norm) / std::tanh(k) * norm;
    }
    // The equaliser's low bands ring on past the natural hit's fade, and the compressor and the
    // saturation lift what is left: a last fade of 20 ms ends the processed hit on silence
    // instead of a step.
    fadeOut(out, 0.02);
    return out;
}

Stereo reverbWet(const Stereo& dry, const Room& room, double lengthSeconds, uint64_t seed)
{
    // An 8-line feedback delay network with a Householder matrix: dense, colourless, cheap.
    // Each line loses the gain that makes the whole tail fall 60 dB in room.decaySeconds, and
    // a one-pole low-pass in each line darkens it as it goes.
    constexpr int lines = 8;
    const double baseMs[lines] = {29.7, 37.1, 41.1, 43.7, 47.9, 53.3, 59.9, 67.1};
    Rng rng(seed);
    std::array<std::vector<double>, lines> delay;
    std::array<std::size_t, lines> position{};
    std::array<double, lines> gain{}, lowpassState{};
    for (int k = 0; k < lines; ++k) {
        const int frames = std::max(1, framesFor(baseMs[k] * 0.001 * room.size * rng.range(0.97, 1.03)));
        delay[k].assign(frames, 0.0);
        gain[k] = std::pow(10.0, -3.0 * frames / (room.decaySeconds * sampleRate));
    }
    const double damping = std::exp(-6.28318530717958647692 * room.dampingHz / sampleRate);
    const int n = framesFor(lengthSeconds);
    const int preDelay = framesFor(room.preDelaySeconds);
    Stereo out{Signal(n, 0.0), Signal(n, 0.0)};
    std::array<double, lines> taps{};
    for (int i = 0; i < n; ++i) {
        const int source = i - preDelay;
        double input = 0;
        if (source >= 0 && source < static_cast<int>(dry.left.size()))
            input = 0.5 * (dry.left[source] + dry.right[source]);
        double sum = 0;
        for (int k = 0; k < lines; ++k) {
            taps[k] = delay[k][position[k]];
            sum += taps[k];
        }
        const double householder = 2.0 / lines * sum;
        double left = 0, right = 0;
        for (int k = 0; k < lines; ++k) {
            const double fed = (taps[k] - householder + input * (k % 2 == 0 ? 1.0 : -1.0)) * gain[k];
            lowpassState[k] = (1 - damping) * fed + damping * lowpassState[k];
            delay[k][position[k]] = lowpassState[k];
            position[k] = (position[k] + 1) % delay[k].size();
            (k < lines / 2 ? left : right) += taps[k];
            (k < lines / 2 ? right : left) += 0.3 * taps[k] * (k % 2 == 0 ? 1.0 : -1.0);
        }
        out.left[i] = left;
        out.right[i] = right;
    }
    // The lines start in phase; keep the lowest rumble out of the wet signal.
    for (Signal* side : {&out.left, &out.right})
        Biquad::highpass(90).apply(*side);
    fadeOut(out, std::min(0.6, lengthSeconds * 0.35));
    return out;
}

}  // namespace content
