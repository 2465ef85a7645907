#pragma once
// The kit description "SetupData.xml" for the catalogue's kits, in the order the reader needs
// (every name declared before it is used): velocity groups, samples, layers, parts,
// instruments, kits, maps.
#include "KitCatalog.h"

#include <string>

namespace content {

// First line after the XML declaration. install-content looks for it before it replaces a
// kit description, so that it never overwrites one it did not write.
constexpr char generatorMark[] = "<!-- Written by make-content. Replaced whole on every install. -->";

// The channel name of the dry files; the wet files' channel is "Reverb", which the engine sends
// to the reverb level.
constexpr char dryChannelName[] = "Dry";
constexpr char reverbChannelName[] = "Reverb";

std::string setupDataXml();

// Names of the content model's elements, shared by the writer and the check.
std::string partName(const SoundDef& sound, Version version);
std::string instrumentName(const std::string& set, Version version, Strip strip);

// Instrument type of a strip in the kit description: Kick 1 .. Perc2 8.
int stripType(Strip strip);
const char* stripName(Strip strip);

}  // namespace content
