#pragma once
// Small building blocks for the drum synthesis: a seeded random source, RBJ biquads, decaying
// partials and noise bursts. Everything is plain double arithmetic on sample vectors at
// sampleRate, with no global state, so a sound rendered from the same seed is the same on every
// run and on any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int sampleRate = 44100;

using Signal = std::vector<double>;  // one channel, full scale is +-1.0

struct Stereo {
    Signal left;
    Signal right;
};

int framesFor(double seconds);

// splitmix64: a stable sequence for a seed on every platform (std distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();                            // [0, 1)
    double bipolar() { return 2.0 * uniform() - 1.0; }  // [-1, 1)
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    uint64_t state_;
};

// FNV-1a of a name, for seeding a sound by what it is.
uint64_t hashName(const std::string& name);

class Biquad {
public:
    static Biquad lowpass(double hz, double q = 0.7071);
    static Biquad highpass(double hz, double q = 0.7071);
    static Biquad bandpass(double hz, double q);         // 0 dB at the centre
    static Biquad peaking(double hz, double q, double gainDb);
    static Biquad lowShelf(double hz, double gainDb);
    static Biquad highShelf(double hz, double gainDb);

    double process(double x);
    void apply(Signal& signal);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One exponentially decaying sine. decaySeconds is the time constant (level 1/e).
struct Partial {
    double hz;
    double amp;
    double decaySeconds;
    double phase = 0;          // radians
    double attackSeconds = 0;  // time constant of a soft onset; 0 starts at once
};

// A state-variable filter (trapezoidal integration) whose centre may move every frame: the swept
// low-passes of cymbals whose highs die first, and resonant band-passes.
class Svf {
public:
    explicit Svf(double q) : k_(1.0 / q) {}
    void tune(double hz);  // before the next step; clamped below Nyquist
    // One frame; the three outputs of the same step.
    void step(double x);
    double low() const { return low_; }
    double band() const { return band_; }
    double high() const { return high_; }

private:
    double k_;
    double g_ = 0, a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
    double low_ = 0, band_ = 0, high_ = 0;
};

// Adds the partials into `out` (its size is the length). Partials above 19 kHz are skipped.
void addPartials(Signal& out, const std::vector<Partial>& partials, double startSeconds = 0);

// Adds a decaying sine whose frequency falls from hz * (1 + glide) towards hz with the time
// constant glideSeconds, as a struck membrane's pitch does.
void addGlidingMode(Signal& out, double hz, double amp, double decaySeconds, double glide, double glideSeconds);

// White noise with a linear attack over attackSeconds and an exponential decay.
Signal noiseBurst(int frames, Rng& rng, double attackSeconds, double decaySeconds, double startSeconds = 0);

Signal whiteNoise(int frames, Rng& rng);

void addScaled(Signal& out, const Signal& in, double gain);
// Raised-cosine fade over the last `seconds`, so every sample ends on silence.
void fadeOut(Signal& signal, double seconds);
void fadeOut(Stereo& sound, double seconds);

// Equal-power placement of a mono signal; pan -1 is hard left, +1 hard right.
Stereo place(const Signal& mono, double pan);
// Mixes a (mostly) decorrelated pair: the mono part placed at `pan` plus `width` of each side's own.
Stereo placeWide(const Signal& mono, const Signal& ownLeft, const Signal& ownRight, double pan, double width);

// Two microphones hearing one source: `common` placed at `pan`, plus each side's own part, mixed so
// that left and right correlate by about `correlation` (0..1) when the own parts are unrelated to
// the common one and as strong as each other.
Stereo correlatedPair(const Signal& common, const Signal& ownLeft, const Signal& ownRight, double pan,
                      double correlation);

// Decibels to a linear gain: 0 dB is 1.0, -6.02 dB about 0.5.
double dbToGain(double db);

double peakOf(const Stereo& sound);
double rmsOf(const Stereo& sound);
void scale(Stereo& sound, double gain);

}  // namespace content
