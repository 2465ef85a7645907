#pragma once

#include "AudioUnitRecords.h"

#include <cstdint>

// AudioUnitGetProperty for a unit the caller holds only as an instance (the source of a
// connection): the Component Manager calls the unit's entry with the GetProperty selector.
namespace platform {
namespace component {

int32_t audioUnitGetProperty(AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size);

} // namespace component
} // namespace platform
