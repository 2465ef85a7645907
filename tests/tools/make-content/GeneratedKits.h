#pragma once
// The kits, generated once per test program into a temporary folder, and the plug-in's way of
// reading them back: the kit description through bn::SetupDataParseXml, the samples through
// bn::AudioStreamWav (read, unscrambled, at 44.1 kHz).
#include "SetupData.h"

#include <string>
#include <vector>

namespace kittest {

// The generated data folder; generated on the first call, removed when the program ends.
const std::string& generatedFolder();

// The generated kit description, read once.
const bn::SetupData& generatedSetup();

struct Hit {
    std::vector<double> left;   // full scale +-1.0
    std::vector<double> right;
    std::string fileName;       // the channel's file name under samples/
    int velEnd = -1;            // top velocity of the layer that played

    double seconds() const { return static_cast<double>(left.size()) / 44100.0; }
    double peak() const;
    double rms() const;
    double peakIn(double fromSeconds, double toSeconds) const;
    // Share of the energy (mid = left + right) in 0-150, 150-600, 600-2500, 2500-7000, 7000+ Hz.
    std::vector<double> bandShares() const;
};

// The dry (or the "Reverb") channel that `velocity` plays on `note` of the kit named `kit`, loaded
// as the plug-in loads it from `folder`. Fails the test when the key plays no such channel.
Hit loadHit(const std::string& kit, int note, int velocity, bool reverb,
            const std::string& folder = generatedFolder(), const bn::SetupData& setup = generatedSetup());

}  // namespace kittest
