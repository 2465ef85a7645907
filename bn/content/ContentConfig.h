#pragma once

namespace bn {

// Key slots of every key map, indexed by MIDI note number: 0 .. keySlotCount - 1.
constexpr int keySlotCount = 200;

} // namespace bn
