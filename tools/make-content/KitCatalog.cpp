#include "KitCatalog.h"

#include "RhythmInfo.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace content {

namespace {

struct SetVoicing {
    const char* set;
    Room room;
};

// Rooms: a medium studio room, a large live room, and a short bright plate.
constexpr Room renownRoom{0.9, 0.012, 6000, 1.0};
constexpr Room istanbulRoom{1.2, 0.02, 4800, 1.3};
constexpr Room vintageRoom{0.75, 0.006, 7500, 0.75};
constexpr Room percRoom{1.0, 0.015, 5500, 1.1};
constexpr Room percPlusRoom{1.0, 0.018, 5000, 1.05};

// The "Reverb" channel's peak against the dry peak. Metals, the tambourine's jingles among them,
// ring on over their room: a stronger one smeared their noise into its tones. The hand drums
// are heard close, as they are recorded: their strokes stand nearly mono over a little room, the
// finger strokes' the least (a strong room made them wider and longer than any recorded hand
// drum), the palm's deep strokes a little more of it.
double roomShare(Family family, bool metal)
{
    if (metal)
        return 0.45;
    switch (family) {
    case Family::GobletTek:
    case Family::GobletKa:
    case Family::FrameTek: return 0.22;
    case Family::GobletDum: return 0.45;
    case Family::FrameDum: return 0.3;
    case Family::SideStick: return 0.3;  // a short, dry click: a full room outlasted a recorded one
    case Family::Tambourine: return 0.45;  // metal jingles, with the metals' share of the room
    default: return 0.7;
    }
}

// The room a sound is heard in: its set's, but for the finger strokes, whose short, bright answer
// dies sooner in the close microphone than the set's full tail.
Room roomFor(Family family, const Room& room)
{
    const bool finger = family == Family::GobletTek || family == Family::GobletKa || family == Family::FrameTek;
    return finger ? Room{room.decaySeconds * 0.85, room.preDelaySeconds, room.dampingHz, room.size} : room;
}

SoundDef sound(const char* set, const Room& room, int note, const SoundParams& params, double peak,
               bool processedOnly = false, const char* extraName = nullptr)
{
    const NoteSound* layout = nullptr;
    for (const NoteSound& n : noteLayout)
        if (n.note == note)
            layout = &n;
    if (layout == nullptr && extraName == nullptr)
        throw std::logic_error("KitCatalog: note outside the note layout : " + std::to_string(note));
    const bool metal = params.family == Family::Ride || params.family == Family::RideBell ||
                       params.family == Family::Crash || params.family == Family::China ||
                       params.family == Family::Splash || params.family == Family::HiHatOpen ||
                       params.family == Family::FingerCymbals;
    Strip strip = layout != nullptr ? layout->strip : Strip::Tom;
    if (layout == nullptr)
        strip = metal ? Strip::Crash : Strip::Tom;
    return SoundDef{set, layout != nullptr ? layout->name : extraName, note, strip, params, peak,
                    roomShare(params.family, metal), roomFor(params.family, room), processedOnly};
}

// Drum sets' levels against the kits' headroom. The sets are levelled by peak, and a set whose
// drums die sooner carries less body under the same peak: Vintage's short, papery drums sit
// highest, Istanbul's long ones in the large room lowest.
constexpr double renownLevelDb = 0.8;
constexpr double istanbulLevelDb = 0.0;
constexpr double vintageLevelDb = 2.5;

// One drum set. Membranes: pitch is the fundamental; metals: the lowest partial.
struct DrumSetVoicing {
    const char* set;
    Room room;
    double levelDb;
    SoundParams kick, snare, sideStick, tomLow, tomMid, tomHigh, hatClosed, hatPedal, hatOpen, ride, bell, crash,
        china;
};

// The balance inside a drum set, as peaks against the kick's. The kick carries most of a groove's
// weight for the least peak (its body rings on after the beater), so it leads; the snare's head
// modes start together in one sharp peak over little body, so it sits at 0.6 of the kick, beside
// the goblet drum's tek, which it doubles; the hi-hats sit under them; the ride and its bell sit a
// little above the hats, as the stick's click and ping set their peaks over a quieter body; the toms
// sit well below the kick, as a roll of them rings on into the next bar's first beat.
void addDrumSet(std::vector<SoundDef>& out, const DrumSetVoicing& v)
{
    struct Entry {
        int note;
        const SoundParams& params;
        double peak;
    };
    const Entry entries[] = {
        {36, v.kick, 1.0},     {38, v.snare, 0.6},    {37, v.sideStick, 0.4}, {41, v.tomLow, 0.37},
        {47, v.tomMid, 0.36},  {50, v.tomHigh, 0.35}, {42, v.hatClosed, 0.225}, {44, v.hatPedal, 0.215},
        {46, v.hatOpen, 0.25}, {51, v.ride, 0.27},    {53, v.bell, 0.34},       {49, v.crash, 0.36},
        {52, v.china, 0.32},
    };
    const double level = dbToGain(v.levelDb);
    for (const Entry& e : entries)
        out.push_back(sound(v.set, v.room, e.note, e.params, level * e.peak));
}

std::vector<SoundDef> buildSounds()
{
    using F = Family;
    std::vector<SoundDef> out;
    // Gretsch Renown Maple: a modern maple kit, warm and round, with bright cymbals.
    // Hi-hats: pitch scales the band-passes (3000 sets them at 3.4, 6.8 and 10.5 kHz). Cymbals: the
    // lowest mode; decay: the time constant of the lowest modes.
    addDrumSet(out, {"Renown", renownRoom, renownLevelDb,
                     {F::Kick, 54, 0.20, 0.55, 0.6, 0.3, 0.0},
                     {F::Snare, 196, 0.10, 0.50, 0.6, 0.6, 0.0},
                     {F::SideStick, 440, 0.035, 0.25, 0.6, 0.0, 0.0},
                     {F::Tom, 82, 0.30, 0.75, 0.5, 0.0, 0.35},
                     {F::Tom, 118, 0.25, 0.70, 0.55, 0.0, -0.05},
                     {F::Tom, 152, 0.21, 0.65, 0.6, 0.0, -0.3},
                     {F::HiHatClosed, 3100, 0.030, 0.30, 0.7, 0.0, -0.35},
                     {F::HiHatPedal, 2900, 0.022, 0.25, 0.5, 0.0, -0.35},
                     {F::HiHatOpen, 3000, 0.42, 1.80, 0.7, 0.0, -0.35},
                     {F::Ride, 380, 1.10, 3.00, 0.6, 0.0, 0.45},
                     {F::RideBell, 520, 0.90, 2.80, 0.7, 0.0, 0.45},
                     {F::Crash, 320, 1.30, 3.55, 0.75, 0.0, -0.45},
                     {F::China, 420, 0.90, 2.70, 0.7, 0.6, 0.55}});
    // The most complete kit's extra notes: the rest of the tom range and a splash.
    const double renown = dbToGain(renownLevelDb);
    out.push_back(sound("Renown", renownRoom, 43, {F::Tom, 92, 0.28, 0.72, 0.5, 0.0, 0.2}, renown * 0.37, true, "TomFloorHigh"));
    out.push_back(sound("Renown", renownRoom, 45, {F::Tom, 104, 0.26, 0.70, 0.55, 0.0, 0.1}, renown * 0.365, true, "TomLowRack"));
    out.push_back(sound("Renown", renownRoom, 48, {F::Tom, 134, 0.23, 0.68, 0.6, 0.0, -0.15}, renown * 0.355, true, "TomHighMid"));
    out.push_back(sound("Renown", renownRoom, 55, {F::Splash, 650, 0.50, 1.80, 0.8, 0.0, -0.2}, renown * 0.28, true, "Splash"));
    // Istanbuldrums: deeper, longer drums and dark, complex cymbals in a large room.
    addDrumSet(out, {"Istanbul", istanbulRoom, istanbulLevelDb,
                     {F::Kick, 49, 0.26, 0.47, 0.45, 0.15, 0.0},
                     {F::Snare, 176, 0.12, 0.55, 0.45, 0.8, 0.0},
                     {F::SideStick, 400, 0.040, 0.25, 0.5, 0.0, 0.0},
                     {F::Tom, 74, 0.34, 0.80, 0.4, 0.0, 0.35},
                     {F::Tom, 108, 0.28, 0.75, 0.45, 0.0, -0.05},
                     {F::Tom, 140, 0.24, 0.70, 0.5, 0.0, -0.3},
                     {F::HiHatClosed, 2700, 0.034, 0.30, 0.5, 0.0, -0.35},
                     {F::HiHatPedal, 2500, 0.025, 0.25, 0.45, 0.0, -0.35},
                     {F::HiHatOpen, 2600, 0.46, 1.80, 0.5, 0.0, -0.35},
                     {F::Ride, 330, 1.20, 3.00, 0.45, 0.0, 0.45},
                     {F::RideBell, 470, 0.95, 2.80, 0.55, 0.0, 0.45},
                     {F::Crash, 280, 1.40, 3.55, 0.7, 0.0, -0.45},
                     {F::China, 380, 0.95, 2.70, 0.55, 0.8, 0.55}});
    // Gretsch Vintage Antique 1970: punchy, papery, short drums and thin cymbals on a plate.
    addDrumSet(out, {"Vintage", vintageRoom, vintageLevelDb,
                     {F::Kick, 60, 0.15, 0.45, 0.7, 0.5, 0.0},
                     {F::Snare, 218, 0.08, 0.45, 0.7, 0.45, 0.0},
                     {F::SideStick, 470, 0.030, 0.22, 0.7, 0.0, 0.0},
                     {F::Tom, 90, 0.24, 0.65, 0.6, 0.0, 0.35},
                     {F::Tom, 128, 0.20, 0.60, 0.65, 0.0, -0.05},
                     {F::Tom, 160, 0.17, 0.55, 0.7, 0.0, -0.3},
                     {F::HiHatClosed, 3400, 0.027, 0.28, 0.8, 0.0, -0.35},
                     {F::HiHatPedal, 3200, 0.020, 0.25, 0.6, 0.0, -0.35},
                     {F::HiHatOpen, 3300, 0.38, 1.80, 0.8, 0.0, -0.35},
                     {F::Ride, 420, 1.00, 3.00, 0.7, 0.0, 0.45},
                     {F::RideBell, 560, 0.85, 2.80, 0.8, 0.0, 0.45},
                     {F::Crash, 360, 1.20, 3.55, 0.8, 0.0, -0.45},
                     {F::China, 460, 0.85, 2.70, 0.8, 0.5, 0.55}});
    // Hand percussion of the plain kits: an aluminium goblet drum with its ringing shell, a frame
    // drum with strings under its head, a tambourine and finger cymbals. The kick doubles the dum
    // in the grooves, and the dum peaks in its first milliseconds, where the palm's slap meets the
    // head's modes pressed in, above its body: it sits at half the kick's peak. Tek, ka and the
    // frame drum's slap are a finger's short strokes with little body under their peaks: they sit
    // higher.
    out.push_back(sound("Perc", percRoom, 61, {F::GobletDum, 98, 0.22, 0.60, 0.6, 0.0, -0.2}, 0.5));
    out.push_back(sound("Perc", percRoom, 56, {F::GobletTek, 820, 0.017, 0.30, 0.8, 0.8, -0.2}, 0.56));
    out.push_back(sound("Perc", percRoom, 60, {F::GobletKa, 760, 0.018, 0.28, 0.6, 0.5, -0.2}, 0.42));
    out.push_back(sound("Perc", percRoom, 63, {F::FrameDum, 68, 0.30, 0.70, 0.5, 0.25, 0.3}, 0.48));
    out.push_back(sound("Perc", percRoom, 64, {F::FrameTek, 68, 0.05, 0.30, 0.7, 0.3, 0.3}, 0.48));
    out.push_back(sound("Perc", percRoom, 54, {F::Tambourine, 7000, 0.12, 0.45, 0.7, 0.0, 0.45}, 0.32));
    out.push_back(sound("Perc", percRoom, 58, {F::FingerCymbals, 2700, 0.60, 2.20, 0.7, 0.0, -0.4}, 0.24));
    // The " +" kits change it: a clay goblet drum (deeper, hardly any ring) and a small bright riq
    // in place of the tambourine; the frame drum and the finger cymbals stay. The clay dum carries
    // more body under its peak, so the set sits a little lower.
    out.push_back(sound("PercPlus", percPlusRoom, 61, {F::GobletDum, 86, 0.26, 0.65, 0.45, 0.0, -0.2}, 0.44));
    out.push_back(sound("PercPlus", percPlusRoom, 56, {F::GobletTek, 740, 0.016, 0.28, 0.65, 0.12, -0.2}, 0.53));
    out.push_back(sound("PercPlus", percPlusRoom, 60, {F::GobletKa, 705, 0.016, 0.26, 0.5, 0.08, -0.2}, 0.40));
    out.push_back(sound("PercPlus", percPlusRoom, 54, {F::Tambourine, 8000, 0.09, 0.40, 0.9, 0.0, 0.45}, 0.29));
    return out;
}


std::vector<KitDef> buildKits()
{
    const char* const drumSets[3] = {"Renown", "Istanbul", "Vintage"};
    std::vector<KitDef> kits;
    for (int row = 0; row < kKitCount; ++row) {
        const bool processed = row >= 6;
        const bool plus = row % 6 >= 3;
        const std::string drumSet = drumSets[row % 3];
        // The kit a new instance loads first (row 6) and its " +" twin map the extra notes.
        kits.push_back({row, g_kitInfo[row], drumSet, plus ? "PercPlus" : "Perc",
                        processed ? Version::Processed : Version::Natural, processed && drumSet == "Renown"});
    }
    return kits;
}

}  // namespace

const std::vector<SoundDef>& catalogSounds()
{
    static const std::vector<SoundDef> sounds = buildSounds();
    return sounds;
}

const std::vector<KitDef>& catalogKits()
{
    static const std::vector<KitDef> kits = buildKits();
    return kits;
}

std::vector<const SoundDef*> kitSounds(const KitDef& kit)
{
    std::vector<const SoundDef*> out;
    for (const SoundDef& s : catalogSounds())
        if (s.set == kit.drumSet && (!s.processedOnly || kit.extraNotes))
            out.push_back(&s);
    // A percussion set that changes only some sounds takes the others from the plain set.
    for (const std::string& set : {kit.percSet, std::string("Perc")})
        for (const SoundDef& s : catalogSounds())
            if (s.set == set && std::none_of(out.begin(), out.end(), [&](const SoundDef* o) { return o->note == s.note; }))
                out.push_back(&s);
    return out;
}

std::string sampleFileName(const SoundDef& sound, Version version, int layer)
{
    const char* tag = version == Version::Natural ? "N" : (version == Version::Processed ? "P" : "Reverb");
    return sound.set + "/" + sound.sound + "-" + tag + "-" + std::to_string(layer + 1) + ".wav";
}

double layerLevel(int top)
{
    return std::pow(top / 127.0, 1.95);
}

namespace {

bool isLongMetal(Family family)
{
    return family == Family::HiHatOpen || family == Family::Ride || family == Family::RideBell ||
           family == Family::Crash || family == Family::China || family == Family::Splash ||
           family == Family::FingerCymbals;
}

}  // namespace

const VelocityLayers& layersOf(const SoundDef& sound)
{
    return isLongMetal(sound.params.family) ? metalLayers : drumLayers;
}

double sampleSeconds(const SoundDef& sound, Version version, int layer)
{
    // A long metal's layer 18 dB down reaches silence about a third sooner than the top one. The
    // drums keep their length: their samples are short, and a layer must not gain loudness by
    // losing its quiet tail.
    const double levelDb = 20 * std::log10(layerLevel(layersOf(sound).top[layer]));
    const double shorter = isLongMetal(sound.params.family) ? std::max(0.6, 1 + levelDb / 45) : 1.0;
    const double dry = sound.params.lengthSeconds * shorter;
    if (version != Version::Reverb)
        return dry;
    // Long enough for the room to fall about 30 dB after a short hit; long metals mask most of it.
    const double room = 0.35 * dry + 0.45 * sound.room.decaySeconds + 0.1;
    return std::min(isLongMetal(sound.params.family) ? 1.0 : 2.5, room);
}

}  // namespace content
