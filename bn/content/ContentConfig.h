#pragma once

#include <cstddef>

namespace bn {

// Key slots of every key map, indexed by MIDI note number: 0 .. keySlotCount - 1.
constexpr int keySlotCount = 200;

// Deepest element nesting the kit description reader accepts. The description itself needs 5
// (SetupData, Map, key group, Part, Name); the XML layer recurses once per level.
constexpr std::size_t maxDescriptionDepth = 64;

// Most '<' signs a kit description may hold; the shipped one holds about 19,000. TinyXML's time
// grows with the square of the nesting (every element walks up to the document), so this bounds
// what a description nested as deeply as its tags allow costs before it is refused.
constexpr std::size_t maxDescriptionTags = std::size_t(1) << 15;

} // namespace bn
