#pragma once
// What the generated kits hold: every sound of every drum set and percussion set with its
// synthesis parameters and level, the velocity layers, the sample file names, and the 12 kits
// with the sets they take. The kit description and the sample files are both written from here.
//
// Sharing, which keeps the folder small and kit swaps cheap:
// - a drum set's sounds are used by its plain and " +" kits alike;
// - the percussion sets are shared by all three drum sets ("Perc" by the plain kits, "PercPlus"
//   by the " +" kits, whose goblet drum, frame drum, tambourine and finger cymbals differ);
// - the "Reverb" channel of a sound is shared by its Natural and Processed versions (the room
//   answers the drum, not the console).
#include "DrumSynth.h"
#include "NoteLayout.h"
#include "Treatment.h"

#include <string>
#include <vector>

namespace content {

enum class Version { Natural, Processed, Reverb };

// The kits' headroom: the top-layer peak, in dBFS, of a sound of level 1.0 (a kick) in a drum set
// of level 0 dB. The engine's defaults put all eight strips on one output pair at Volume 0.75,
// then a limiter whose make-up (x2.5 at "Make Up" 40 %) it takes back only where the pair is
// loud. A kick, a dum, a hi-hat and the tail of a fill landing together must leave the stereo sum
// below -1 dBFS, and the sparsest rhythm must keep its RMS at about -24 dBFS or above;
// level_sweep.py beside this file renders every rhythm on every kit with those defaults and
// measures both.
constexpr double kitHeadroomDb = -10.6;

// "Processed" hits are levelled this much below their natural hit: compression and saturation
// lift the body of every hit, so at the same peak they sound louder and their overlaps peak higher.
constexpr double processedTrimDb = -2.0;

// Velocity layers. The engine plays a layer's sample at (velocity / the layer's top velocity), so
// inside a layer the level grows in proportion to the velocity; from layer to layer the samples
// grow faster (layerLevel), so that the level rises about 18 dB from velocity 40 to 120 as a
// drummer's does, and each layer is a harder, brighter stroke. The softest layer holds 1..42,
// about 18 dB under the top, and the layers above it are close enough to hide their steps. The
// long metals take one layer fewer: their samples are the longest in the folder.
constexpr int mostLayers = 6;
struct VelocityLayers {
    const char* name;               // the velocity group's name in the kit description
    int count;
    int top[mostLayers];            // top velocity of each layer; layer i holds top[i-1]+1 .. top[i]
    double hardness[mostLayers];    // stroke hardness of each layer, 0 soft .. 1 hardest
};
constexpr VelocityLayers drumLayers{"Six Layers", 6, {42, 56, 72, 88, 106, 127}, {0.15, 0.32, 0.5, 0.66, 0.83, 1.0}};
constexpr VelocityLayers metalLayers{"Five Layers", 5, {42, 64, 86, 106, 127, 0}, {0.15, 0.4, 0.64, 0.83, 1.0, 0}};
constexpr const VelocityLayers* allVelocityLayers[] = {&drumLayers, &metalLayers};

// Peak of the sample of a layer whose top velocity is `top`, against the top layer's: a power of
// the velocity a little under 2 (42 sits about 18.6 dB under the top, 84 about 7 dB).
double layerLevel(int top);

struct SoundDef {
    std::string set;    // sound set: "Renown", "Istanbul", "Vintage", "Perc", "PercPlus"
    std::string sound;  // the note's sound name (NoteLayout.h, or an extra note's)
    int note;
    Strip strip;
    SoundParams params;
    double peak;         // peak of the top layer against a kick's (1.0), its drum set's level included;
                         // in dBFS: kitHeadroomDb + 20 log10(peak)
    double wetRatio;     // peak of the "Reverb" channel against the dry peak
    Room room;
    bool processedOnly;  // an extra note of the most complete kit: no natural version
};

struct KitDef {
    int row;                // row of the kit table
    std::string name;       // the kit's name, equal to the kit table's row
    std::string drumSet;    // "Renown", "Istanbul" or "Vintage"
    std::string percSet;    // "Perc" or "PercPlus"
    Version version;        // Natural or Processed
    bool extraNotes;        // maps the drum set's processed-only extra notes
};

// The layers a sound is recorded in.
const VelocityLayers& layersOf(const SoundDef& sound);

// Every sound, drum sets first; stable order.
const std::vector<SoundDef>& catalogSounds();
// The 12 kits in kit-table order.
const std::vector<KitDef>& catalogKits();

// The sounds a kit maps: its drum set's, then its percussion set's; extras only when it has them.
std::vector<const SoundDef*> kitSounds(const KitDef& kit);

// File name under the samples folder, e.g. "Renown/Kick-N-1.wav"; layer counts from 0. The pair
// on disk adds "-L" and "-R" to it.
std::string sampleFileName(const SoundDef& sound, Version version, int layer);

// Sample length in seconds of one version of a sound in one layer (the "Reverb" channel carries the
// tail). Softer layers of the long metals are shorter: their tails reach silence sooner.
double sampleSeconds(const SoundDef& sound, Version version, int layer);

}  // namespace content
