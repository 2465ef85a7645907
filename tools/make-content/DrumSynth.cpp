#include "DrumSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {

namespace {

constexpr double twoPi = 6.28318530717958647692;

// The stick, beater or hand meeting the head: a few milliseconds of band-limited noise.
Signal contact(int frames, Rng& rng, double lowHz, double highHz, double decaySeconds)
{
    Signal click = noiseBurst(frames, rng, 0.0003, decaySeconds);
    Biquad::highpass(lowHz).apply(click);
    Biquad::lowpass(highHz).apply(click);
    return click;
}

// Circular membrane mode ratios (clamped head), the lowest first.
constexpr double membraneRatios[] = {1.0, 1.594, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501};

void addMembrane(Signal& out, double hz, double decaySeconds, double brightness, double glide, int modeCount,
                 Rng& rng)
{
    for (int m = 0; m < modeCount && m < 8; ++m) {
        const double amp = (m == 0 ? 1.0 : (0.25 + 0.45 * brightness) / (0.6 + 0.5 * m)) * rng.range(0.85, 1.15);
        const double decay = decaySeconds / (1.0 + 0.55 * m);
        addGlidingMode(out, hz * membraneRatios[m], amp, decay, glide, 0.02 + 0.01 * m);
    }
}

// A bank of inharmonic metal partials spread log-uniformly over [lowHz, highHz]. Higher partials
// die sooner (tilt) and softer strokes excite them less (brightness).
std::vector<Partial> metalBank(Rng& rng, int count, double lowHz, double highHz, double decaySeconds,
                               double decayTilt, double brightness, double attackSeconds)
{
    std::vector<Partial> bank;
    bank.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double hz = lowHz * std::pow(highHz / lowHz, rng.uniform());
        const double octave = std::log2(hz / lowHz);
        Partial p;
        p.hz = hz;
        // Bright strokes lift the upper partials, soft ones let them fall away.
        p.amp = rng.range(0.3, 1.0) * std::pow(2.0, octave * (brightness - 0.6)) / std::sqrt(count);
        p.decaySeconds = decaySeconds * rng.range(0.6, 1.4) * std::pow(2.0, -decayTilt * octave);
        p.phase = twoPi * rng.uniform();
        p.attackSeconds = attackSeconds * rng.range(0.5, 1.5) * (1 + octave * 0.3);
        bank.push_back(p);
    }
    return bank;
}

// The same partials with fresh phases and a little spread in level: the other side of a cymbal
// heard from two overhead microphones.
std::vector<Partial> otherSide(std::vector<Partial> bank, Rng& rng)
{
    for (Partial& p : bank) {
        p.phase = twoPi * rng.uniform();
        p.amp *= rng.range(0.7, 1.3);
    }
    return bank;
}

Stereo kick(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal body(n, 0.0);
    addGlidingMode(body, s.pitchHz, 1.0, s.decaySeconds, 1.0 + 1.8 * h, 0.016 + 0.012 * (1 - h));
    addGlidingMode(body, s.pitchHz * 1.62, 0.18 + 0.1 * s.brightness, s.decaySeconds * 0.35, 0.8 * h, 0.012);
    // Gentle saturation of the head: a little odd harmonic content that small speakers can carry.
    for (double& x : body)
        x = std::tanh(1.4 * x) / std::tanh(1.4);
    Signal knock = noiseBurst(n, rng, 0.001, 0.025);
    Biquad::bandpass(380, 2.0).apply(knock);
    addScaled(body, knock, s.extra * (0.6 + 0.6 * h));
    // The beater's click: above the body's first swing it would set the kick's peak, and the kits
    // are levelled by peak, so a louder click would cost the body its weight.
    addScaled(body, contact(n, rng, 1200, 2500 + 9000 * h * s.brightness + 1500, 0.0025 + 0.002 * h),
              0.06 + 0.225 * h * (0.5 + s.brightness));
    return place(body, s.pan);
}

Stereo snare(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal head(n, 0.0);
    addMembrane(head, s.pitchHz, s.decaySeconds * 0.8, s.brightness * (0.4 + 0.6 * h), 0.06 * h, 7, rng);
    addScaled(head, contact(n, rng, 1500, 4000 + 9000 * h, 0.002), 0.35 + 0.5 * h);
    Biquad::lowpass(2500 + 9000 * h * (0.5 + 0.5 * s.brightness)).apply(head);
    // Snare wires: rattle above 1.5 kHz, a little longer than the head itself.
    Signal wiresCommon = noiseBurst(n, rng, 0.0015, s.decaySeconds * 1.15);
    Signal wiresLeft = noiseBurst(n, rng, 0.0015, s.decaySeconds * 1.15);
    Signal wiresRight = noiseBurst(n, rng, 0.0015, s.decaySeconds * 1.15);
    for (Signal* w : {&wiresCommon, &wiresLeft, &wiresRight}) {
        Biquad::highpass(1500).apply(*w);
        Biquad::lowpass(4500 + 8000 * h * s.brightness + 2000).apply(*w);
        Biquad::peaking(4200, 1.0, 3.0).apply(*w);
    }
    const double wires = s.extra * (0.8 + 0.7 * h);
    addScaled(head, wiresCommon, wires);
    return placeWide(head, wiresLeft, wiresRight, s.pan, wires * 0.3);
}

Stereo sideStick(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal out(n, 0.0);
    const double ratios[] = {1.0, 2.41, 3.77, 6.02, 10.8};
    std::vector<Partial> rim;
    for (int m = 0; m < 5; ++m)
        rim.push_back({s.pitchHz * ratios[m] * rng.range(0.98, 1.02), (m == 0 ? 1.0 : 0.8 / m) * (0.5 + 0.5 * h),
                       s.decaySeconds / (1 + 0.4 * m), twoPi * rng.uniform()});
    addPartials(out, rim);
    addGlidingMode(out, s.pitchHz * 0.4, 0.3, 0.05, 0.0, 0.01);  // the head underneath
    addScaled(out, contact(n, rng, 1800, 5000 + 8000 * h, 0.0015), 0.7 + 0.4 * h);
    Biquad::lowpass(3000 + 10000 * h * s.brightness).apply(out);
    return place(out, s.pan);
}

Stereo tom(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal out(n, 0.0);
    addMembrane(out, s.pitchHz, s.decaySeconds, s.brightness * (0.3 + 0.7 * h), 0.1 + 0.15 * h, 5, rng);
    addScaled(out, contact(n, rng, 800, 3000 + 8000 * h, 0.003), 0.2 + 0.45 * h);
    Signal skin = noiseBurst(n, rng, 0.001, 0.04);
    Biquad::bandpass(s.pitchHz * 2.5, 1.5).apply(skin);
    addScaled(out, skin, 0.3 * h);
    Biquad::lowpass(1200 + 9000 * h * (0.3 + 0.7 * s.brightness)).apply(out);
    return place(out, s.pan);
}

// Hi-hats: two cymbals pressed together. Closed and pedal are short and choked; the open hat
// sizzles.
Stereo hiHat(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    const bool pedal = s.family == Family::HiHatPedal;
    const double bright = s.brightness * (0.35 + 0.65 * h) * (pedal ? 0.6 : 1.0);
    const auto bank = metalBank(rng, 48, s.pitchHz, 16000, s.decaySeconds, 0.15, bright, 0.0002);
    Signal left(n, 0.0), right(n, 0.0);
    addPartials(left, bank);
    addPartials(right, otherSide(bank, rng));
    Signal sizzleLeft = noiseBurst(n, rng, 0.0005, s.decaySeconds * 0.8);
    Signal sizzleRight = noiseBurst(n, rng, 0.0005, s.decaySeconds * 0.8);
    for (Signal* z : {&sizzleLeft, &sizzleRight}) {
        Biquad::highpass(s.pitchHz * 1.3).apply(*z);
        Biquad::lowpass(6000 + 10000 * bright).apply(*z);
    }
    addScaled(left, sizzleLeft, 0.35);
    addScaled(right, sizzleRight, 0.35);
    Signal attack(n, 0.0);
    if (pedal) {
        // The "chick" of the two cymbals closing: a short mid-range burst, no stick.
        attack = noiseBurst(n, rng, 0.002, 0.012);
        Biquad::bandpass(1400, 1.2).apply(attack);
        for (double& x : attack)
            x *= 2.5;
    } else {
        attack = contact(n, rng, 2500, 7000 + 8000 * h, 0.0015);
    }
    Stereo out = placeWide(attack, left, right, s.pan, 1.0);
    Biquad highLeft = Biquad::highpass(280), highRight = Biquad::highpass(280);
    highLeft.apply(out.left);
    highRight.apply(out.right);
    return out;
}

// Ride, bell, crash, china and splash: large banks of partials with a soft bloom on the high ones.
Stereo cymbal(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    const double bright = s.brightness * (0.3 + 0.7 * h);
    int count = 90;
    double highHz = 14000, tilt = 0.25, bloom = 0.006, wash = 0.35, stickLevel = 0.3;
    switch (s.family) {
    case Family::Ride: count = 70; highHz = 11000; tilt = 0.35; bloom = 0.002; wash = 0.12; stickLevel = 0.8; break;
    case Family::RideBell: count = 30; highHz = 9000; tilt = 0.3; bloom = 0.001; wash = 0.05; stickLevel = 0.5; break;
    case Family::Splash: count = 80; highHz = 16000; tilt = 0.2; bloom = 0.003; wash = 0.4; break;
    case Family::China: count = 100; highHz = 12000; tilt = 0.3; bloom = 0.004; wash = 0.5; break;
    default: break;
    }
    auto bank = metalBank(rng, count, s.pitchHz, highHz, s.decaySeconds, tilt, bright, bloom);
    if (s.family == Family::RideBell) {
        // The bell: a few strong, long-ringing, nearly harmonic partials.
        const double ratios[] = {1.0, 1.93, 2.81, 3.92, 5.08, 6.27};
        for (int m = 0; m < 6; ++m)
            bank.push_back({s.pitchHz * 1.8 * ratios[m], 0.5 / (1 + 0.5 * m) * (0.6 + 0.4 * h),
                            s.decaySeconds * 1.3 / (1 + 0.25 * m), twoPi * rng.uniform()});
    }
    Signal left(n, 0.0), right(n, 0.0);
    addPartials(left, bank);
    addPartials(right, otherSide(bank, rng));
    Signal washLeft = noiseBurst(n, rng, bloom + 0.002, s.decaySeconds * 0.6);
    Signal washRight = noiseBurst(n, rng, bloom + 0.002, s.decaySeconds * 0.6);
    for (Signal* w : {&washLeft, &washRight}) {
        Biquad::highpass(s.pitchHz * 3).apply(*w);
        Biquad::lowpass(5000 + 11000 * bright).apply(*w);
    }
    addScaled(left, washLeft, wash * 0.3);
    addScaled(right, washRight, wash * 0.3);
    if (s.family == Family::China) {
        // Trash: the upturned edge rattles; fold through a soft clipper and honk around 1.8 kHz.
        for (Signal* side : {&left, &right}) {
            const double drive = 4.0 + 8.0 * s.extra;
            for (double& x : *side)
                x = std::tanh(drive * x) / drive;
            Biquad::peaking(1800, 1.2, 6.0).apply(*side);
        }
    }
    Signal stick = contact(n, rng, 2000, 6000 + 9000 * h, 0.0012);
    for (double& x : stick)
        x *= stickLevel * (0.3 + 0.7 * h) * 0.3;
    Stereo out = placeWide(stick, left, right, s.pan, 1.0);
    Biquad highLeft = Biquad::highpass(s.pitchHz * 0.7), highRight = Biquad::highpass(s.pitchHz * 0.7);
    highLeft.apply(out.left);
    highRight.apply(out.right);
    return out;
}

// Goblet drum strokes. The dum sounds the head's fundamental over the body's air resonance; tek
// and ka are rim strokes whose head modes lie high, with the metal shell ringing (extra).
Stereo goblet(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal out(n, 0.0);
    if (s.family == Family::GobletDum) {
        addMembrane(out, s.pitchHz, s.decaySeconds, s.brightness * (0.4 + 0.6 * h), 0.04 + 0.06 * h, 7, rng);
        addGlidingMode(out, s.pitchHz * 0.72, 0.7, s.decaySeconds * 1.3, 0.0, 0.01);  // the air in the body
        addScaled(out, contact(n, rng, 200, 1200 + 2500 * h, 0.004), 0.25 + 0.3 * h);  // the palm
        Biquad::lowpass(900 + 3500 * h * s.brightness).apply(out);
    } else {
        const bool ka = s.family == Family::GobletKa;
        const double ratios[] = {1.0, 1.37, 1.79, 2.31, 2.95, 3.62, 4.4};
        std::vector<Partial> rim;
        for (int m = 0; m < 7; ++m)
            rim.push_back({s.pitchHz * ratios[m] * rng.range(0.985, 1.015),
                           (m == 0 ? 1.0 : 0.9 / (0.7 + 0.5 * m)) * (ka ? 0.8 : 1.0),
                           s.decaySeconds / (1 + 0.35 * m), twoPi * rng.uniform()});
        // The shell rings after a rim stroke: thin metal around 3 and 5 kHz.
        const double ring = s.extra * (ka ? 0.4 : 1.0) * (0.5 + 0.5 * h);
        for (double hz : {2950.0, 4730.0, 6120.0, 8310.0})
            rim.push_back({hz * rng.range(0.99, 1.01), 0.12 * ring, 0.22 * rng.range(0.8, 1.2), twoPi * rng.uniform()});
        addPartials(out, rim);
        addScaled(out, contact(n, rng, 1500, (ka ? 5000 : 9000) + 6000 * h, 0.0012), (ka ? 0.5 : 0.9) * (0.5 + 0.5 * h));
        Biquad::lowpass((ka ? 3500 : 6000) + 9000 * h * s.brightness).apply(out);
    }
    return place(out, s.pan);
}

// Frame drum: a large thin head, a deep soft bass stroke and a dry rim slap; `extra` is the buzz
// of the snares (strings under the head) that some frame drums carry.
Stereo frameDrum(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal head(n, 0.0);
    if (s.family == Family::FrameDum) {
        addMembrane(head, s.pitchHz, s.decaySeconds, s.brightness * (0.3 + 0.7 * h), 0.03 + 0.05 * h, 8, rng);
        addScaled(head, contact(n, rng, 150, 900 + 2000 * h, 0.005), 0.2 + 0.2 * h);
        Biquad::lowpass(700 + 3000 * h * s.brightness).apply(head);
    } else {
        const double ratios[] = {3.2, 4.3, 5.6, 7.1, 8.9, 11.2};
        std::vector<Partial> slap;
        for (int m = 0; m < 6; ++m)
            slap.push_back({s.pitchHz * ratios[m] * rng.range(0.98, 1.02), 1.0 / (1 + 0.4 * m),
                            s.decaySeconds / (1 + 0.3 * m), twoPi * rng.uniform()});
        addPartials(head, slap);
        addGlidingMode(head, s.pitchHz, 0.35, s.decaySeconds * 2.5, 0.02, 0.02);
        addScaled(head, contact(n, rng, 1000, 5000 + 7000 * h, 0.0015), 0.8 * (0.5 + 0.5 * h));
        Biquad::lowpass(3000 + 8000 * h * s.brightness).apply(head);
    }
    if (s.extra > 0) {
        // The snares rattle for as long as the head moves them.
        Signal buzz = noiseBurst(n, rng, 0.002, s.decaySeconds * 0.9);
        double follower = 0;
        for (int i = 0; i < n; ++i) {
            follower = std::max(std::fabs(head[i]), follower * 0.999);
            buzz[i] *= follower;
        }
        Biquad::bandpass(2600, 0.8).apply(buzz);
        addScaled(head, buzz, s.extra * 1.5);
    }
    return place(head, s.pan);
}

// Tambourine: a skin tap and a handful of jingle pairs that strike each other several times.
Stereo tambourine(const SoundParams& s, double h, Rng& rng)
{
    const int n = framesFor(s.lengthSeconds);
    Signal left(n, 0.0), right(n, 0.0);
    const double times[] = {0.0, 0.006, 0.014, 0.025, 0.039, 0.057};
    const double levels[] = {1.0, 0.7, 0.5, 0.35, 0.22, 0.12};
    const int impacts = 3 + static_cast<int>(std::lround(3 * h));
    for (int k = 0; k < impacts; ++k) {
        const auto jingles = metalBank(rng, 14, s.pitchHz, s.pitchHz * 2.7, s.decaySeconds, 0.2,
                                       s.brightness * (0.5 + 0.5 * h), 0.0);
        std::vector<Partial> hit = jingles;
        for (Partial& p : hit)
            p.amp *= levels[k];
        addPartials(left, hit, times[k]);
        addPartials(right, otherSide(hit, rng), times[k] + 0.0007);
        for (Signal* side : {&left, &right}) {
            Signal clash = noiseBurst(n, rng, 0.0005, 0.01, times[k]);
            Biquad::highpass(4000).apply(clash);
            addScaled(*side, clash, 0.25 * levels[k]);
        }
    }
    Signal skin(n, 0.0);
    addGlidingMode(skin, 260, 0.25 * (0.5 + h), 0.03, 0.1, 0.01);
    return placeWide(skin, left, right, s.pan, 1.0);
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
            p.amp *= 0.5;
        addPartials(cymbalIndex == 0 ? right : left, bell);
    }
    Signal clash = contact(n, rng, 3000, 9000 + 6000 * h, 0.004);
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
    fadeOut(out, params.lengthSeconds * 0.3);
    return out;
}

}  // namespace content
