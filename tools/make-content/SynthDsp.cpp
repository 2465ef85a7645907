/*
 * Implements the sample-level building blocks: the seeded generator and name hash, biquad and
 * state-variable filters, additive partials, noise, fades, stereo placement and level measures.
 * Generators either add into a caller-sized Signal, whose length bounds what they write, or return
 * a new one of the requested frames. Filters keep their state between calls, so a filter reused on
 * a second signal starts with the first signal's tail. Filter frequencies are clamped to 0.45 of
 * sampleRate.
 */
#include "SynthDsp.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace content {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double highestPartialHz = 19000.0;

}  // namespace

int framesFor(double seconds)
{
    // Rounds to the nearest frame: 1 ms is 44.1 frames and gives 44.
    return static_cast<int>(std::lround(seconds * sampleRate));
}

uint64_t Rng::next()
{
    // Advances the state by a fixed odd step, then mixes it with two xor-shift-multiply rounds;
    // the sequence depends only on the seed.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform()
{
    // Keeps the top 53 bits and divides by 2^53, so every value is exactly representable as a
    // double and 1.0 is never returned.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

uint64_t hashName(const std::string& name)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0)
{
}

Biquad Biquad::lowpass(double hz, double q)
{
    // The clamp keeps w at or below 0.9 pi, away from Nyquist where sin(w) falls to zero; at 1000
    // Hz, w is about 0.1425.
    const double w = 2 * pi * std::min(hz, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(double hz, double q)
{
    const double w = 2 * pi * std::min(hz, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(double hz, double q)
{
    const double w = 2 * pi * std::min(hz, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::peaking(double hz, double q, double gainDb)
{
    // a is the square root of the linear gain: +6 dB gives about 1.41, and the gain at the centre
    // is a squared, about 2.0.
    const double a = std::pow(10.0, gainDb / 40);
    const double w = 2 * pi * std::min(hz, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return Biquad(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

Biquad Biquad::lowShelf(double hz, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40);
    const double w = 2 * pi * std::min(hz, 0.45 * sampleRate) / sampleRate;
    const double c = std::cos(w);
    const double beta = std::sin(w) / std::sqrt(2.0) * std::sqrt(a);
    return Biquad(a * ((a + 1) - (a - 1) * c + 2 * beta), 2 * a * ((a - 1) - (a + 1) * c),
                  a * ((a + 1) - (a - 1) * c - 2 * beta), (a + 1) + (a - 1) * c + 2 * beta,
                  -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - 2 * beta);
}

Biquad Biquad::highShelf(double hz, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40);
    const double w = 2 * pi * std::min(hz, 0.45 * sampleRate) / sampleRate;
    const double c = std::cos(w);
    const double beta = std::sin(w) / std::sqrt(2.0) * std::sqrt(a);
    return Biquad(a * ((a + 1) + (a - 1) * c + 2 * beta), -2 * a * ((a - 1) + (a + 1) * c),
                  a * ((a + 1) + (a - 1) * c - 2 * beta), (a + 1) - (a - 1) * c + 2 * beta,
                  2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - 2 * beta);
}

double Biquad::process(double x)
{
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void Biquad::apply(Signal& signal)
{
    for (double& x : signal)
        x = process(x);
}

void Svf::tune(double hz)
{
    g_ = std::tan(pi * std::min(hz, 0.45 * sampleRate) / sampleRate);
    // Precomputes the trapezoidal coefficients. Until tune is called they are all 0, so step
    // passes the input unchanged to high and outputs 0 on low and band.
    a1_ = 1 / (1 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

void Svf::step(double x)
{
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    high_ = x - k_ * v1 - v2;
}

void addPartials(Signal& out, const std::vector<Partial>& partials, double startSeconds)
{
    const int start = framesFor(startSeconds);
    const int frames = static_cast<int>(out.size());
    for (const Partial& p : partials) {
        if (p.hz <= 0 || p.hz >= highestPartialHz || p.amp == 0)
            continue;
        // A rotating phasor that shrinks by `decay` every frame: one complex multiply per frame.
        const double decay = std::exp(-1.0 / (p.decaySeconds * sampleRate));
        const std::complex<double> step = std::polar(decay, 2 * pi * p.hz / sampleRate);
        std::complex<double> z = std::polar(p.amp, p.phase);
        const double attack = p.attackSeconds > 0 ? std::exp(-1.0 / (p.attackSeconds * sampleRate)) : 0.0;
        // With an attack, onset starts at 1, so the first frame adds nothing; onset then shrinks
        // by `attack` each frame, letting 1 - onset rise towards 1.
        double onset = p.attackSeconds > 0 ? 1.0 : 0.0;  // 1 - onset is the attack envelope
        // Stop once the partial is 100 dB down.
        const int audible = static_cast<int>(std::min<double>(frames - start, p.decaySeconds * 11.5 * sampleRate));
        for (int i = 0; i < audible; ++i) {
            out[start + i] += z.imag() * (1.0 - onset);
            z *= step;
            onset *= attack;
        }
    }
}

void addGlidingMode(Signal& out, double hz, double amp, double decaySeconds, double glide, double glideSeconds)
{
    const double decay = std::exp(-1.0 / (decaySeconds * sampleRate));
    const double glideDecay = std::exp(-1.0 / (glideSeconds * sampleRate));
    // Starts at frame 0 with phase 0 and frequency hz * (1 + glide); the level and the bend both
    // decay every frame.
    double level = amp;
    double bend = glide;
    double phase = 0;
    // Stop once the mode is 100 dB down.
    const auto audible = static_cast<std::size_t>(std::min<double>(out.size(), decaySeconds * 11.5 * sampleRate));
    for (std::size_t i = 0; i < audible; ++i) {
        out[i] += level * std::sin(phase);
        phase += 2 * pi * hz * (1 + bend) / sampleRate;
        if (phase > 2 * pi)
            phase -= 2 * pi;
        level *= decay;
        bend *= glideDecay;
    }
}

Signal noiseBurst(int frames, Rng& rng, double attackSeconds, double decaySeconds, double startSeconds)
{
    Signal out(frames, 0.0);
    // Frames before the start stay zero, and a start beyond the end leaves the whole signal
    // silent.
    const int start = std::min(frames, framesFor(startSeconds));
    const int attackFrames = std::max(1, framesFor(attackSeconds));
    const double decay = std::exp(-1.0 / (decaySeconds * sampleRate));
    double level = 1.0;
    for (int i = start; i < frames; ++i) {
        const int t = i - start;
        // Linear rise from 1/attackFrames to 1: with 1 ms (44 frames), the first sample gets 1/44
        // of the level. The decay starts only after the rise.
        const double rise = t < attackFrames ? static_cast<double>(t + 1) / attackFrames : 1.0;
        out[i] = rng.bipolar() * level * rise;
        if (t >= attackFrames)
            level *= decay;
    }
    return out;
}

Signal whiteNoise(int frames, Rng& rng)
{
    Signal out(frames);
    for (double& x : out)
        x = rng.bipolar();
    return out;
}

void addScaled(Signal& out, const Signal& in, double gain)
{
    // Only the overlap is mixed; the rest of a longer `in` is dropped.
    const std::size_t n = std::min(out.size(), in.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] += gain * in[i];
}

void fadeOut(Signal& signal, double seconds)
{
    const int n = static_cast<int>(signal.size());
    const int fade = std::min(n, framesFor(seconds));
    for (int i = 0; i < fade; ++i) {
        // The gain 0.5 * (1 + cos(pi t)) reaches exactly 0 on the last sample: over 4 frames it is
        // about 0.854, 0.5, 0.146 and 0. A fade longer than the signal covers all of it.
        const double t = static_cast<double>(i + 1) / fade;  // 1/fade .. 1
        signal[n - fade + i] *= 0.5 * (1 + std::cos(pi * t));
    }
}

void fadeOut(Stereo& sound, double seconds)
{
    fadeOut(sound.left, seconds);
    fadeOut(sound.right, seconds);
}

Stereo place(const Signal& mono, double pan)
{
    // Pan -1 gives angle 0 (left only) and pan 0 gives pi/4. The sqrt 2 makes the centre unity on
    // both sides, so a hard pan is about 3 dB louder on its side.
    const double angle = (pan + 1) * pi / 4;
    Stereo out{mono, mono};
    for (std::size_t i = 0; i < mono.size(); ++i) {
        out.left[i] *= std::cos(angle) * std::sqrt(2.0);
        out.right[i] *= std::sin(angle) * std::sqrt(2.0);
    }
    return out;
}

Stereo placeWide(const Signal& mono, const Signal& ownLeft, const Signal& ownRight, double pan, double width)
{
    Stereo out = place(mono, pan);
    const double angle = (pan + 1) * pi / 4;
    addScaled(out.left, ownLeft, width * std::cos(angle) * std::sqrt(2.0));
    addScaled(out.right, ownRight, width * std::sin(angle) * std::sqrt(2.0));
    return out;
}

Stereo correlatedPair(const Signal& common, const Signal& ownLeft, const Signal& ownRight, double pan,
                      double correlation)
{
    auto power = [](const Signal& s) {
        double sum = 0;
        for (double x : s)
            sum += x * x;
        return sum;
    };
    const double c = std::clamp(correlation, 0.01, 1.0);
    const double own = 0.5 * (power(ownLeft) + power(ownRight));
    // With unrelated parts, the left-right correlation is Pc / (Pc + width^2 * Po), and solving
    // for c gives this width. Equal powers with c = 0.5 give width 1, while c = 1 or silent own
    // parts give 0; the clamp keeps c off zero.
    const double width = own > 0 ? std::sqrt(power(common) * (1 - c) / (c * own)) : 0.0;
    return placeWide(common, ownLeft, ownRight, pan, width);
}

double dbToGain(double db)
{
    return std::pow(10.0, db / 20);
}

double peakOf(const Stereo& sound)
{
    double peak = 0;
    for (double x : sound.left)
        peak = std::max(peak, std::fabs(x));
    for (double x : sound.right)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

double rmsOf(const Stereo& sound)
{
    double sum = 0;
    for (double x : sound.left)
        sum += x * x;
    for (double x : sound.right)
        sum += x * x;
    const std::size_t n = sound.left.size() + sound.right.size();
    // Both channels are pooled, and an empty sound gives 0 instead of dividing by zero.
    return n == 0 ? 0.0 : std::sqrt(sum / n);
}

void scale(Stereo& sound, double gain)
{
    for (double& x : sound.left)
        x *= gain;
    for (double& x : sound.right)
        x *= gain;
}

}  // namespace content
