#pragma once

#include "AudioUnitRecords.h"

#include <cstdint>

// AudioUnitGetProperty for a unit the caller holds only as an instance (the source of a
// connection). The Component Manager that owns the units installs the reader; without one every
// read answers -10879.
namespace platform {
namespace component {

using PropertyReader = int32_t (*)(AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size);

int32_t audioUnitGetProperty(AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size);
// Main thread, before units are connected.
void setPropertyReader(PropertyReader reader);

} // namespace component
} // namespace platform
