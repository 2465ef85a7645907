#pragma once

#include <cstddef>

namespace bn {

// Key slots of every key map, indexed by MIDI note number: 0 .. keySlotCount - 1.
constexpr int keySlotCount = 200;

// Deepest element nesting the kit description reader accepts. The description itself needs 5
// (SetupData, Map, key group, Part, Name); the XML layer recurses once per level.
constexpr std::size_t maxDescriptionDepth = 64;

} // namespace bn
