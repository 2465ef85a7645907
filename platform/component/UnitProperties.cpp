/*
 * Forwards a property request to the unit's entry through callComponent, with the arguments given
 * in call order for the manager to pack.
 */
#include "UnitProperties.h"

#include "ComponentManager.h"

namespace platform {
namespace component {

int32_t audioUnitGetProperty(AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size)
{
    return callComponent(unit, kAudioUnitGetPropertySelect,
                         {intptr_t(id), intptr_t(scope), intptr_t(element), reinterpret_cast<intptr_t>(data), reinterpret_cast<intptr_t>(size)});
}

} // namespace component
} // namespace platform
