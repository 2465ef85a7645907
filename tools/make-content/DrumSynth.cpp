#include "DrumSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2 * pi;

double seconds(int frame)
{
    return static_cast<double>(frame) / sampleRate;
}

// The stick, beater or hand meeting the head: a few milliseconds of band-limited noise.
Signal contact(int frames, Rng& rng, double lowHz, double highHz, double decaySeconds, double attackSeconds = 0.0003)
{
    Signal click = noiseBurst(frames, rng, attackSeconds, decaySeconds);
    Biquad::highpass(lowHz).apply(click);
    Biquad::lowpass(highHz).apply(click);
    return click;
}

// The first touch of a hand or of closing cymbals, before the swell of the sound: a fraction of a
// millisecond of bright noise that starts at full level, so the hit begins on its first frame.
Signal firstTouch(int frames, Rng& rng)
{
    return contact(frames, rng, 2000, 12000, 0.0003, 0.0);
}

// Ratios of an ideal membrane's modes (zeros of the Bessel functions over the first), lowest first;
// a real head, loaded by air and shell, pulls the upper ones together a little (stretch < 1).
constexpr double membraneRatios[] = {1.000, 1.594, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501, 3.600, 3.652,
                                     4.060, 4.154, 4.231, 4.601, 4.832, 4.903, 5.131, 5.412, 5.469, 5.650,
                                     5.977, 6.152, 6.209, 6.528, 6.746, 6.862, 7.005, 7.136, 7.302, 7.596};
constexpr int membraneModeCount = sizeof(membraneRatios) / sizeof(membraneRatios[0]);

struct MembraneStroke {
    double hz;             // fundamental once the head has settled
    double decaySeconds;   // the fundamental's time constant; higher modes die sooner
    double modeLevel;      // level of the upper modes against the fundamental, 0..1
    double topHz;          // modes above this are left out (where the stick no longer excites)
    double glide;          // pitch at the stroke's start as a factor over hz, minus 1
    double glideSeconds;   // time constant of the fall to hz
    double stretch = 1.0;  // exponent on the mode ratios
    double decayTilt = 1.3;  // the decay falls with (mode ratio) to this power
};

// The head: many modes, each gliding with the tension as the stroke's stretch of the head relaxes.
// Above the table's last ratio the modes follow about every 0.4 of the fundamental: closer than
// that, they would merge into a noise band instead of ringing as modes.
void addMembrane(Signal& out, const MembraneStroke& m, Rng& rng)
{
    double ratio = 1.0;
    for (int i = 0; m.hz * ratio <= m.topHz || i == 0; ++i) {
        if (i < membraneModeCount)
            ratio = std::pow(membraneRatios[i], m.stretch);
        else
            ratio += rng.range(0.25, 0.55);
        const double hz = m.hz * ratio * (i == 0 ? 1.0 : rng.range(0.99, 1.01));
        const double fall = hz < m.topHz * 0.5 ? 1.0 : 2.0 * (1.0 - hz / m.topHz) + 0.05;
        const double amp = i == 0 ? 1.0 : m.modeLevel * fall * rng.range(0.5, 1.0) / std::sqrt(ratio);
        const double decay = m.decaySeconds / std::pow(ratio, m.decayTilt) * rng.range(0.8, 1.2);
        addGlidingMode(out, hz, amp, decay, m.glide, m.glideSeconds);
    }
}

// Attack and decay of a swelling sound: (1 - e^(-t/rise)) e^(-t/decay).
double swell(double t, double rise, double decay)
{
    return (1.0 - std::exp(-t / rise)) * std::exp(-t / decay);
}

// A bank of inharmonic modes spread log-uniformly over [lowHz, highHz]: higher modes die sooner
// (decayTilt: halvings of the decay per octave) and bloom later (bloomSeconds at the top), softer
// strokes excite the upper ones less (brightness).
std::vector<Partial> modeBank(Rng& rng, int count, double lowHz, double highHz, double decaySeconds,
                              double decayTilt, double brightness, double bloomSeconds)
{
    std::vector<Partial> bank;
    bank.reserve(count);
    const double octaves = std::log2(highHz / lowHz);
    for (int i = 0; i < count; ++i) {
        const double octave = octaves * (i + rng.uniform()) / count;
        Partial p;
        p.hz = lowHz * std::pow(2.0, octave);
        p.amp = rng.range(0.3, 1.0) * std::pow(2.0, octave * (brightness - 0.7)) / std::sqrt(count);
        p.decaySeconds = decaySeconds * rng.range(0.7, 1.3) * std::pow(2.0, -decayTilt * octave);
        p.phase = twoPi * rng.uniform();
        p.attackSeconds = 0.25 * bloomSeconds * (0.5 + octave / octaves) * rng.range(0.7, 1.3);
        bank.push_back(p);
    }
    return bank;
}

// The same modes as a second microphone hears them: each phase turned by up to +-spread radians.
std::vector<Partial> heardElsewhere(std::vector<Partial> bank, Rng& rng, double spread)
{
    for (Partial& p : bank) {
        p.phase += spread * rng.bipolar();
        p.amp *= rng.range(0.8, 1.2);
    }
    return bank;
}

// Noise through a low-pass whose cutoff falls from startHz to endHz with the time constant
// fallSeconds, shaped by `gain` per frame: highs dying first.
Signal sweptNoise(int frames, Rng& rng, double startHz, double endHz, double fallSeconds, double q,
                  const Signal& gain)
{
    Signal out = whiteNoise(frames, rng);
    Svf low(q);
    for (int i = 0; i < frames; ++i) {
        if (i % 16 == 0)
            low.tune(endHz + (startHz - endHz) * std::exp(-seconds(i) / fallSeconds));
        low.step(out[i]);
        out[i] = low.low() * gain[i];
    }
    return out;
}

Stereo kick(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal head(n, 0.0);
    // The batter head stretched by the beater starts 2-5 semitones high and settles within 50 ms;
    // the resonant head and the air between them add a few weak upper modes.
    addMembrane(head, {s.pitchHz, s.decaySeconds, 0.04 + 0.3 * h * s.brightness, 500 + 1000 * h, 0.1 + 0.3 * h,
                       0.035, 0.92},
                rng);
    // The shell: a wooden ring around 2.3 and 4 times the head, short.
    addGlidingMode(head, s.pitchHz * 2.3 * rng.range(0.98, 1.02), 0.06 + 0.04 * s.extra, 0.06, 0.0, 0.01);
    addGlidingMode(head, s.pitchHz * 4.1 * rng.range(0.98, 1.02), 0.04 + 0.04 * s.extra, 0.04, 0.0, 0.01);
    // Saturation of the head's first swings: the beater's blow flattens on the head, so the body
    // that rings on after it carries more weight under the same peak.
    for (double& x : head)
        x = std::tanh(1.8 * x) / std::tanh(1.8);
    // The felt beater: a thump with a band-limited slap on top, brighter when hit harder.
    Signal beater = contact(n, rng, 700, 1800 + 3500 * h * s.brightness, 0.003 + 0.002 * h, 0.0004);
    addScaled(head, beater, (0.05 + 0.22 * h) * (0.6 + 0.6 * s.brightness));
    Signal knock = noiseBurst(n, rng, 0.001, 0.02);
    Biquad::bandpass(s.pitchHz * 7, 1.5).apply(knock);
    addScaled(head, knock, s.extra * (0.3 + 0.4 * h));
    // A soft stroke pushes the felt into the head: no slap, only the thump.
    Biquad::lowpass(200 + 6000 * h * h, 0.5).apply(head);
    return place(head, s.pan);
}

Stereo snare(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal head(n, 0.0);
    addMembrane(head, {s.pitchHz, s.decaySeconds, 0.2 + 0.6 * h * s.brightness, 1800 + 3000 * h, 0.02 + 0.05 * h,
                       0.012, 0.95},
                rng);
    addScaled(head, contact(n, rng, 1200, 3500 + 4500 * h, 0.0015), 0.3 + 0.45 * h);
    // The wires: the bottom head throws them against itself for as long as it moves, so they
    // buzz on soft strokes too; their rattle lies at 2-6 kHz and falls away above 8 kHz, with a
    // decay of its own (`decaySeconds` of the head, the wires `extra` times as long again).
    const double wireDecay = 0.045 * (0.8 + 0.4 * s.extra);
    Signal wireGain(n);
    for (int i = 0; i < n; ++i)
        wireGain[i] = swell(seconds(i), 0.0015, wireDecay) * (1 + 0.5 * std::exp(-seconds(i) / 0.008));
    auto wires = [&] {
        Signal w = whiteNoise(n, rng);
        Biquad::highpass(1400, 0.8).apply(w);
        Biquad::peaking(3800 + 600 * s.brightness, 0.8, 5.0).apply(w);
        Biquad::lowpass(4500 + 3500 * h, 0.8).apply(w);
        Biquad::lowpass(6800 + 1700 * h, 0.6).apply(w);
        for (int i = 0; i < n; ++i)
            w[i] *= wireGain[i];
        return w;
    };
    Signal wiresCommon = wires(), wiresLeft = wires(), wiresRight = wires();
    // Soft strokes keep more wire against head: the wires respond to the bottom head's motion,
    // which falls less with the stroke than the stick's crack.
    const double wireLevel = (1.2 + 0.7 * s.extra) * (1.25 - 0.25 * h);
    addScaled(head, wiresCommon, wireLevel);
    return placeWide(head, wiresLeft, wiresRight, s.pan, wireLevel * 0.45);
}

Stereo sideStick(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal out(n, 0.0);
    // The stick laid across the head strikes the rim: a bright, woody crack of the stick's own
    // bending modes (1-4 kHz, dying within tens of milliseconds) and the splinter of the blow,
    // with the shell's short knock and a little of the head under it.
    const double woodRatios[] = {2.7, 4.3, 6.1, 8.4};
    std::vector<Partial> wood;
    for (int m = 0; m < 4; ++m)
        wood.push_back({s.pitchHz * woodRatios[m] * rng.range(0.97, 1.03), 0.5 / (1 + 0.3 * m) * (0.55 + 0.45 * h),
                        0.012 * rng.range(0.8, 1.2) / (1 + 0.2 * m), twoPi * rng.uniform()});
    addPartials(out, wood);
    addScaled(out, contact(n, rng, 1000, 5000 + 5000 * h, 0.004), 0.9);
    const double ratios[] = {1.0, 1.52, 2.31, 2.94, 4.17};
    std::vector<Partial> shell;
    for (int m = 0; m < 5; ++m)
        shell.push_back({s.pitchHz * ratios[m] * rng.range(0.98, 1.02), (m == 0 ? 0.35 : 0.25 / m) * (0.6 + 0.4 * h),
                         s.decaySeconds / (1 + 0.5 * m), twoPi * rng.uniform()});
    addPartials(out, shell);
    Signal head(n, 0.0);
    addMembrane(head, {s.pitchHz * 0.42, 0.04, 0.3, 1200, 0.01, 0.01}, rng);
    addScaled(out, head, 0.25);
    Biquad::lowpass(6000 + 4000 * h * s.brightness).apply(out);
    return place(out, s.pan);
}

Stereo tom(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal out(n, 0.0);
    // A hard stroke stretches the head: up to 4 semitones high at first, settled after 40-80 ms.
    addMembrane(out, {s.pitchHz, s.decaySeconds, 0.15 + 0.25 * h * s.brightness, 1500,
                      0.05 + 0.19 * h * h, 0.03 * std::pow(110 / s.pitchHz, 0.7), 0.96},
                rng);
    addScaled(out, contact(n, rng, 900, 2000 + 3000 * h, 0.0015), 0.1);
    return place(out, s.pan);
}

// Metal that rings like a pair of hi-hat cymbals: six detuned square waves (their edges spread
// dense lines over the whole band) under much more noise.
Signal hatSource(int n, Rng& rng, double pitchHz, double metal)
{
    Signal out = whiteNoise(n, rng);
    const double ratios[] = {1.0, 1.304, 1.466, 1.787, 2.013, 2.391};
    for (double ratio : ratios) {
        const double hz = pitchHz * ratio * rng.range(0.99, 1.01);
        double phase = rng.uniform();
        for (int i = 0; i < n; ++i) {
            out[i] += (phase < 0.5 ? metal : -metal);
            phase += hz / sampleRate;
            if (phase >= 1)
                phase -= 1;
        }
    }
    return out;
}

// Hi-hats: the noise of two cymbals rubbing, through band-passes between 3 and 12 kHz.
Stereo hiHat(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    const bool pedal = s.family == Family::HiHatPedal;
    const bool open = s.family == Family::HiHatOpen;
    constexpr double pedalRise = 0.012;
    // A closed pair's sizzle hardly changes with the stroke: the cymbals clamped together damp
    // their upper modes whatever excites them.
    const bool closed = !pedal && !open;
    const double bright = s.brightness * (closed ? 0.75 + 0.25 * h : 0.2 + 0.8 * h) * (pedal ? 0.7 : 1.0);
    Signal gain(n);
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        if (open)  // blooms over 20-30 ms, rings 1-2 s, its first shimmer gone sooner
            gain[i] = (1 - std::exp(-t / 0.009)) * (0.45 * std::exp(-t / 0.09) + 0.55 * std::exp(-t / s.decaySeconds));
        else if (pedal)  // the cymbals closing: a rise over 12 ms, then a short ring
            gain[i] = t < pedalRise ? 0.5 - 0.5 * std::cos(pi * t / pedalRise) : std::exp(-(t - pedalRise) / s.decaySeconds);
        else
            gain[i] = (1 - std::exp(-t / 0.0004)) * std::exp(-t / s.decaySeconds);
    }
    auto side = [&](Signal source) {
        Signal out(n, 0.0);
        struct Band {
            double hz, q, level;
        };
        const Band bands[] = {{3400 * s.pitchHz / 3000, 1.6, 0.8},
                              {6800 * s.pitchHz / 3000, 1.4, 1.0},
                              {10500 * s.pitchHz / 3000, 1.2, 0.4 + 0.8 * bright}};
        for (const Band& band : bands) {
            Signal part = source;
            Biquad::bandpass(band.hz, band.q).apply(part);
            addScaled(out, part, band.level);
        }
        Biquad::highpass(2400, 0.8).apply(out);
        Svf low(0.7);
        for (int i = 0; i < n; ++i) {
            if (i % 16 == 0)
                low.tune(open ? 6000 + (6000 + 3000 * bright) * std::exp(-seconds(i) / 0.35)
                              : (pedal ? 8000 : 7000) + 7000 * bright);
            low.step(out[i]);
            out[i] = low.low() * gain[i];
        }
        return out;
    };
    // The squares are the cymbals' own: both microphones hear them. A pair struck by the stick rings
    // with more of its own lines over the noise than a pair the pedal presses shut.
    Signal common = side(hatSource(n, rng, 420 * s.pitchHz / 3000, pedal ? 0.25 : 0.5));
    Signal left = side(whiteNoise(n, rng)), right = side(whiteNoise(n, rng));
    // The stick's tick, or for the pedal the clap of the cymbals meeting around 1 kHz.
    if (pedal) {
        Signal chick(n);
        for (int i = 0; i < n; ++i)
            chick[i] = rng.bipolar() * gain[i] * std::exp(-std::max(0.0, seconds(i) - pedalRise) / 0.012);
        Biquad::bandpass(1000, 0.8).apply(chick);
        addScaled(common, chick, 2.5);
        // The pair's lowest modes, struck as the cymbals meet and damped as they clamp together.
        std::vector<Partial> clap;
        for (double ratio : {1.5, 2.2, 2.9, 3.7})
            clap.push_back({140 * s.pitchHz / 1000 * ratio * rng.range(0.97, 1.03), 0.1, 0.03 * rng.range(0.8, 1.2),
                            twoPi * rng.uniform(), 0.004});
        addPartials(common, clap);
        // The hiss of the edges sliding over each other, above the sizzle's band: a closing pair
        // sounds from its clap to the top of the hearing range.
        Signal air = whiteNoise(n, rng);
        Biquad::highpass(17000, 0.7).apply(air);
        Biquad::highpass(17000, 0.7).apply(air);
        for (int i = 0; i < n; ++i)
            air[i] *= gain[i];
        addScaled(common, air, 0.5);
        addScaled(common, firstTouch(n, rng), 0.1);
    } else {
        Signal tick = contact(n, rng, 3000, closed ? 9000 + 3000 * h : 6000 + 6000 * h, 0.0008, 0.0002);
        addScaled(common, tick, open ? 0.25 : 0.6);
    }
    return correlatedPair(common, left, right, s.pan, 0.66);
}

// Ride, bell, crash, china and splash: hundreds of modes below about 3 kHz merging into noise
// above it, the highs dying first, and a bloom as the energy spreads from the low modes upwards.
Stereo cymbal(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    const double bright = s.brightness * (0.35 + 0.65 * h);
    int count = 260;
    double bloom = 0.04, tilt = 0.45, noiseLevel = 1.8, noiseDecay = s.decaySeconds * 0.35, washHz = 3000;
    double ping = 0.0, bell = 0.0, correlation = 0.65, washTopHz = 9000, stickLevel = 1.0;
    // tipLevel: the stick's ping of a few high modes (0 none); modeSpread: how far the modes' phases
    // differ at the two microphones (radians), which sets how alike the body sounds in both.
    double tipLevel = 0.0, modeSpread = 1.7;
    switch (s.family) {
    case Family::Ride:  // the bow: a dense wash from 2 kHz up under the ping; the big plate's body
                        // swings as a whole, heard nearly alike by both microphones
        count = 180; bloom = 0.012; tilt = 0.35; noiseLevel = 2.0; noiseDecay = s.decaySeconds * 0.45; ping = 1.0;
        washHz = 2000; modeSpread = 0.6; correlation = 0.85; tipLevel = 0.4;
        break;
    case Family::RideBell:  // the cup's partials and the tip's ping over a short splash of noise no
                            // brighter than the cup, and a hard click of the stick on the metal
        count = 60; bloom = 0.002; tilt = 0.4; noiseLevel = 2.0; noiseDecay = s.decaySeconds * 0.12; bell = 1.0;
        washHz = 2500; washTopHz = 3000; correlation = 0.2; stickLevel = 4.0; tipLevel = 0.3;
        break;
    case Family::Splash: count = 200; bloom = 0.012; tilt = 0.5; noiseLevel = 1.1; washHz = 3500; break;
    case Family::China: count = 300; bloom = 0.02; tilt = 0.5; noiseLevel = 2.0; washHz = 2500; correlation = 0.75; break;
    default: break;
    }
    const auto bank = modeBank(rng, count, s.pitchHz, 1.5 * washHz, s.decaySeconds, tilt, bright, bloom);
    Signal left(n, 0.0), right(n, 0.0);
    addPartials(left, bank);
    addPartials(right, heardElsewhere(bank, rng, modeSpread));
    if (ping > 0 || s.family == Family::China) {
        // A stick on the bow hardly stirs the big plate's lowest modes: they are the bell's. The
        // china's upturned edge, struck, speaks in its honk and trash, not in the plate's lowest modes.
        Biquad bowLeft = Biquad::highpass(700), bowRight = Biquad::highpass(700);
        bowLeft.apply(left);
        bowRight.apply(right);
    }
    if (bell > 0) {
        // The cup: a few strong, long-ringing inharmonic partials.
        const double ratios[] = {1.0, 1.51, 2.27, 2.98, 3.71, 4.62};
        std::vector<Partial> cup;
        for (int m = 0; m < 6; ++m)
            cup.push_back({s.pitchHz * 4.2 * ratios[m] * rng.range(0.995, 1.005), 0.22 / (1 + 0.4 * m) * (0.7 + 0.3 * h),
                           s.decaySeconds * 1.6 / (1 + 0.3 * m), twoPi * rng.uniform()});
        // The strike: the same partials louder for their first tens of milliseconds, so the hit
        // peaks at the stick and not where the ringing partials happen to beat together.
        const std::size_t ringing = cup.size();
        for (std::size_t m = 0; m < ringing; ++m)
            cup.push_back({cup[m].hz, cup[m].amp * 1.5, 0.03, cup[m].phase, 0.0004});
        addPartials(left, cup);
        // The higher a partial, the finer its pattern on the cup, and the more its phase differs
        // at the other microphone.
        std::vector<Partial> cupElsewhere = cup;
        for (std::size_t m = 0; m < ringing; ++m) {
            const double turn = (0.6 + 0.3 * m) * rng.bipolar(), gain = rng.range(0.8, 1.2);
            for (std::size_t k : {m, m + ringing}) {
                cupElsewhere[k].phase += turn;
                cupElsewhere[k].amp *= gain;
            }
        }
        addPartials(right, cupElsewhere);
    }
    // The wash: noise above washHz, blooming, its top falling as the highs die.
    Signal gain(n);
    for (int i = 0; i < n; ++i)
        gain[i] = swell(seconds(i), bloom * 0.3 + 0.0005, noiseDecay) * (1 + 0.6 * std::exp(-seconds(i) / 0.25));
    const double topHz = washTopHz + 7000 * bright;
    auto wash = [&] {
        Signal w = sweptNoise(n, rng, topHz, washHz * 1.4, 0.5, 0.7, gain);
        Biquad::highpass(washHz, 0.7).apply(w);
        return w;
    };
    Signal common = wash(), ownLeft = wash(), ownRight = wash();
    const double washLevel = 0.16 * noiseLevel * (0.6 + 0.6 * bright);
    Stereo noise = correlatedPair(common, ownLeft, ownRight, 0.0, correlation);
    addScaled(left, noise.left, washLevel);
    addScaled(right, noise.right, washLevel);
    if (s.family == Family::China) {
        // Trash: the upturned edge rattles; fold through a soft clipper and honk around 1.8 kHz.
        for (Signal* side : {&left, &right}) {
            double top = 1e-9;
            for (double x : *side)
                top = std::max(top, std::fabs(x));
            const double drive = 0.5 + s.extra;
            for (double& x : *side)
                x = std::tanh(drive * x / top) / drive * top;
            Biquad::peaking(1800, 1.2, 6.0).apply(*side);
        }
    }
    // The stick: a click, and on the ride and the bell a ping of a few high modes over the wash,
    // stronger on a brighter cymbal. The modes near the tip differ from one microphone to the
    // other: each side hears its own, so the ping is wide while the body stays alike in both.
    Signal stick = contact(n, rng, 1500, 5000 + 7000 * h, 0.001);
    for (double& x : stick)
        x *= ping > 0 ? (0.05 + 0.1 * h) * 5 : (0.015 + 0.025 * h) * stickLevel;
    if (tipLevel > 0) {
        for (Signal* side : {&left, &right}) {
            std::vector<Partial> tip;
            for (int m = 0; m < 8; ++m)
                tip.push_back({s.pitchHz * rng.range(5.0, 12.0), tipLevel * std::pow(bright / 0.6, 0.8) * (0.5 + 0.5 * h),
                               0.1 * rng.range(0.7, 1.4), twoPi * rng.uniform()});
            addPartials(*side, tip);
        }
    }
    Stereo out = placeWide(stick, left, right, s.pan, 1.0);
    Biquad highLeft = Biquad::highpass(s.pitchHz * 0.7), highRight = Biquad::highpass(s.pitchHz * 0.7);
    highLeft.apply(out.left);
    highRight.apply(out.right);
    return out;
}

// Goblet drum strokes. The dum sounds the head's fundamental over the body's air resonance, with
// the palm's slap and the head's modes up to 1-2 kHz; tek and ka are rim strokes of the fingers,
// with the metal shell ringing quietly after them (extra).
Stereo goblet(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal out(n, 0.0);
    if (s.family == Family::GobletDum) {
        addMembrane(out, {s.pitchHz, s.decaySeconds, 0.45 + 0.35 * h * s.brightness, 1200 + 1000 * h * s.brightness,
                          0.03 + 0.06 * h, 0.015, 0.97, 0.6},
                    rng);
        // The air in the body: the strongest of the low modes once the head's first swings have
        // passed, as in a recorded dum, whose body sounds between 62 and 81 Hz.
        addGlidingMode(out, s.pitchHz * 0.74, 1.2, s.decaySeconds * 1.2, 0.0, 0.01);
        // The open stroke leaves the head free: its upper modes sing out over the fundamental.
        Biquad::peaking(450, 0.7, 12).apply(out);
        Biquad::lowpass(2000 + 2000 * h * s.brightness, 0.6).apply(out);
        // The palm is no stick: it meets the head over a few milliseconds, so the modes build up
        // over that time instead of starting together in one sharp spike. Without the spike, the
        // dum's onset no longer piles onto the kick's, which doubles it in the grooves, and the
        // two bodies swing in step and add up.
        const int press = framesFor(0.003);
        for (int i = 0; i < press && i < n; ++i)
            out[i] *= 0.5 - 0.5 * std::cos(pi * i / press);
        // The palm's slap on the head, heard over the deep body: a burst of noise reaching above
        // the head's modes, the brighter the harder the stroke, and short (its spectrum smooth,
        // with no peak that would ring as a mode); strong enough to stand over the deep body, so
        // the stroke, not the body, makes the dum's first peak.
        Signal palm = contact(n, rng, 300, 1900 + 1700 * h, 0.004);
        addScaled(out, palm, 0.9 + 0.9 * h);
        addScaled(out, firstTouch(n, rng), 0.3);
    } else {
        const bool ka = s.family == Family::GobletKa;
        // The fingers land over 1-3 ms: the head's upper modes up to 4 kHz, damped quickly by the
        // hand, and the fingers' own noise, no brighter than the modes (a recorded tek or ka is
        // darker and narrower in its spectrum than any stick's stroke).
        Signal head(n, 0.0);
        addMembrane(head, {s.pitchHz, s.decaySeconds, 0.6 + 0.2 * h, 4000, 0.01, 0.005, 0.95}, rng);
        Signal finger = contact(n, rng, 1200, 4000 + 2000 * h, 0.0015, 0.0012);
        addScaled(head, finger, (ka ? 0.6 : 0.8) * (0.2 + 0.8 * h));
        const double ring = s.extra * (ka ? 0.4 : 1.0) * (0.5 + 0.5 * h);
        std::vector<Partial> shell;
        for (double hz : {2950.0, 4730.0, 6120.0, 8310.0})
            shell.push_back({hz * rng.range(0.99, 1.01), 0.02 * ring, 0.07 * rng.range(0.8, 1.2), twoPi * rng.uniform()});
        addPartials(head, shell);
        if (ka) {
            // The weak hand's fingers land flat: their flesh meets the head with a short noisy
            // burst while it presses the head in, over 2-3 ms as the stroke presses more of it.
            const double riseSeconds = 0.0015 + 0.0008 * h;
            const int rise = framesFor(riseSeconds);
            for (int i = 0; i < rise && i < n; ++i) {
                const double x = static_cast<double>(i) / rise;
                head[i] *= 0.12 + 0.88 * x * x * x;
            }
            Signal flesh = noiseBurst(n, rng, riseSeconds, 0.004);
            Biquad::highpass(1500).apply(flesh);
            Biquad::lowpass(9000).apply(flesh);
            addScaled(head, flesh, 0.5 * (0.3 + 0.7 * h));
        } else {
            // Onset: the finger's flesh takes 1-2 ms to press the head in.
            const int rise = framesFor(0.0016);
            for (int i = 0; i < rise && i < n; ++i)
                head[i] *= 0.5 - 0.5 * std::cos(pi * i / rise);
            addScaled(head, firstTouch(n, rng), 1.0);
        }
        Biquad::lowpass((ka ? 2000 : 5000) + 9000 * h * s.brightness).apply(head);
        out = head;
    }
    return place(out, s.pan);
}

// Frame drum: a large thin head struck by the hand: a soft deep boom, and a dry rim slap; `extra`
// is the rattle of the strings under the head, a soft shimmer rather than a buzz.
Stereo frameDrum(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal head(n, 0.0);
    if (s.family == Family::FrameDum) {
        addMembrane(head, {s.pitchHz, s.decaySeconds, 0.15 + 0.35 * h, 500 + 400 * h, 0.02 + 0.05 * h, 0.02, 0.98},
                    rng);
        addScaled(head, contact(n, rng, 120, 600 + 900 * h, 0.006), 0.15 + 0.15 * h);
        Biquad::lowpass(400 + 1600 * h * s.brightness, 0.6).apply(head);
    } else {
        addMembrane(head, {s.pitchHz * 3.1, s.decaySeconds, 0.3 + 0.7 * h, 1600 + 600 * h, 0.01, 0.005, 0.9}, rng);
        addGlidingMode(head, s.pitchHz, 0.3, s.decaySeconds * 2.5, 0.02, 0.02);
        addScaled(head, contact(n, rng, 900, 4000 + 4000 * h, 0.0015), 0.7 * (0.5 + 0.5 * h));
        Biquad::lowpass(3000 + 6000 * h * s.brightness).apply(head);
        // The fingers' flesh lands on the rim first and yields for 3-4 ms, a swelling burst
        // of noise, before the head snaps into its modes.
        const int landing = framesFor(0.0034);
        head.insert(head.begin(), landing, 0.0);
        head.resize(n);
        Signal slap = noiseBurst(n, rng, 0.0034, 0.002);
        Biquad::highpass(900).apply(slap);
        Biquad::lowpass(2500 + 2500 * h).apply(slap);
        addScaled(head, slap, 6.0 * (0.5 + 0.5 * h));
        addScaled(head, firstTouch(n, rng), 0.3);
    }
    if (s.extra > 0) {
        // The strings lie on the head's back and sound while it moves: a band of noise that
        // follows the head's level, kept low.
        Signal buzz = whiteNoise(n, rng);
        Biquad::bandpass(2200, 1.5).apply(buzz);
        double follower = 0;
        for (int i = 0; i < n; ++i) {
            follower = std::max(std::fabs(head[i]), follower * 0.9995);
            buzz[i] *= follower;
        }
        addScaled(head, buzz, s.extra * 0.25);
    }
    return place(head, s.pan);
}

// Tambourine and riq: a skin tap and many jingle pairs clashing, each clash a short burst of
// noise through its own band-pass between 4 and 12 kHz, with a faint ring.
Stereo tambourine(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal common(n, 0.0), left(n, 0.0), right(n, 0.0);
    const int clashes = 20;
    // The jingles are the instrument's own: their pitches, widths and bounces are the same in
    // every stroke; only the noise of their clashes differs.
    Rng jingles(hashName("tambourine jingles") ^ static_cast<uint64_t>(std::lround(s.pitchHz)));
    for (int k = 0; k < clashes; ++k) {
        // Most jingles clash in the first 30 ms; some bounce on for up to the decay.
        const double at = k == 0 ? 0.0 : k < clashes / 2 ? jingles.range(0.0, 0.012) : jingles.range(0.005, 0.6 * s.decaySeconds);
        const double level = (k < clashes / 2 ? 1.0 : 0.5) * jingles.range(0.4, 1.0) *
                             std::exp(-at / (0.5 * s.decaySeconds));
        Signal* target = k % 3 == 0 ? &common : (k % 3 == 1 ? &left : &right);
        // The first clash starts the hit on its first frame.
        Signal clash = noiseBurst(n, rng, k == 0 ? 0.0 : 0.0003, jingles.range(0.008, 0.025) * (0.6 + 0.8 * s.decaySeconds / 0.1), at);
        // A jingle rings at its own pitch however hard it is shaken or struck, in a narrow band
        // of its own: the jingles together make a peaked, not a flat, spectrum.
        const double hz = s.pitchHz * std::pow(2.0, jingles.range(-0.6, 0.8));
        Biquad::bandpass(hz, jingles.range(4.0, 8.0)).apply(clash);
        addScaled(*target, clash, level);
        // The jingle's own ring, well under its noise.
        std::vector<Partial> ring{{hz * jingles.range(0.97, 1.03), 0.03 * level, 0.04, twoPi * rng.uniform()}};
        addPartials(*target, ring, at);
    }
    for (Signal* side : {&common, &left, &right}) {
        Biquad::highpass(3500, 0.7).apply(*side);
        Biquad::lowpass(12000 + 1000 * h * s.brightness, 0.7).apply(*side);
    }
    Signal skin(n, 0.0);
    addGlidingMode(skin, 260, 0.05, 0.02, 0.1, 0.01);
    addScaled(common, skin, 1.0);
    addScaled(common, firstTouch(n, rng), 0.3);
    return correlatedPair(common, left, right, s.pan, 0.6);
}

// Finger cymbals: two small bells struck together, each ringing on its own slightly different pitch.
Stereo fingerCymbals(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal left(n, 0.0), right(n, 0.0);
    const double ratios[] = {1.0, 2.32, 4.25, 6.63};
    for (int cymbalIndex = 0; cymbalIndex < 2; ++cymbalIndex) {
        const double base = s.pitchHz * (cymbalIndex == 0 ? 1.0 : 1.013);
        std::vector<Partial> bell;
        for (int m = 0; m < 4; ++m)
            bell.push_back({base * ratios[m], (m == 0 ? 1.0 : (0.3 + 0.5 * h * s.brightness) / m),
                            s.decaySeconds / (1 + 0.45 * m), twoPi * rng.uniform()});
        addPartials(cymbalIndex == 0 ? left : right, bell);
        for (Partial& p : bell)
            p.amp *= 0.6;
        addPartials(cymbalIndex == 0 ? right : left, bell);
    }
    // The rims meet over a millisecond or two with a short, noisy scrape before the bells ring
    // out: an instant, purely tonal clash is no hand's.
    Signal clash(n, 0.0);
    addScaled(clash, contact(n, rng, 3000, 9000 + 6000 * h, 0.01, 0.0015), 3.0);
    return placeWide(clash, left, right, s.pan, 1.0);
}

}  // namespace

Stereo synthesize(const SoundParams& params, double hardness, uint64_t seed)
{
    Rng rng(seed);
    const double h = std::clamp(hardness, 0.0, 1.0);
    Stereo out;
    switch (params.family) {
    case Family::Kick: out = kick(params, h, rng); break;
    case Family::Snare: out = snare(params, h, rng); break;
    case Family::SideStick: out = sideStick(params, h, rng); break;
    case Family::Tom: out = tom(params, h, rng); break;
    case Family::HiHatClosed:
    case Family::HiHatPedal:
    case Family::HiHatOpen: out = hiHat(params, h, rng); break;
    case Family::Ride:
    case Family::RideBell:
    case Family::Crash:
    case Family::China:
    case Family::Splash: out = cymbal(params, h, rng); break;
    case Family::GobletDum:
    case Family::GobletTek:
    case Family::GobletKa: out = goblet(params, h, rng); break;
    case Family::FrameDum:
    case Family::FrameTek: out = frameDrum(params, h, rng); break;
    case Family::Tambourine: out = tambourine(params, h, rng); break;
    case Family::FingerCymbals: out = fingerCymbals(params, h, rng); break;
    }
    fadeOut(out, params.lengthSeconds * 0.15);
    return out;
}

}  // namespace content
