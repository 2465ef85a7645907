#pragma once

#include "ComponentManager.h"

#include <cstdint>

#define AUWRAP_EXPORT __attribute__((visibility("default")))

// The Component Manager's entry of the Audio Unit (exported): open (-1) creates the component
// and stores it as the instance's storage, close (-2) deletes it, can do (-3) and version (-4)
// answer, every other selector goes to AUWrapComponent::dispatch. Exceptions become statuses.
extern "C" AUWRAP_EXPORT int32_t AUWrapEntry(platform::component::ComponentParameters* parameters, void* storage);
// The Carbon view component's entry: badComponentSelector to every call.
extern "C" AUWRAP_EXPORT int32_t AUWrapViewEntry(platform::component::ComponentParameters* parameters, void* storage);
