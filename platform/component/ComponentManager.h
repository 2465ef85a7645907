#pragma once

#include "AudioUnitRecords.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// A Component Manager of ours: components registered by description, opened into instances that
// keep one storage pointer, and entries called with packed arguments as the published interface
// packs them: the selector, then one 8-byte slot per argument, the last argument first and the
// instance last. Process-wide. Registering, opening and closing are the main thread's (under one
// lock); calls and the instance queries find their instance without it.
namespace platform {
namespace component {

struct ComponentDescription {
    uint32_t type = 0;
    uint32_t subType = 0;
    uint32_t manufacturer = 0;
    uint32_t flags = 0;
    uint32_t flagsMask = 0;
};

// What an entry receives. params[0] is the last argument; params[count - 1] the instance.
struct ComponentParameters {
    uint8_t flags;
    uint8_t paramSize;  // bytes of arguments, instance included
    int16_t what;       // the selector
    intptr_t params[1];
};
static_assert(offsetof(ComponentParameters, params) == 8, "ComponentParameters layout");

using ComponentEntry = int32_t (*)(ComponentParameters* parameters, void* storage);
using Component = struct ComponentRecord*;
using ComponentInstance = AudioUnitInstance;

constexpr int16_t kComponentOpenSelect = -1;
constexpr int16_t kComponentCloseSelect = -2;
constexpr int16_t kComponentCanDoSelect = -3;
constexpr int16_t kComponentVersionSelect = -4;
// The Audio Unit selectors.
constexpr int16_t kAudioUnitInitializeSelect = 1;
constexpr int16_t kAudioUnitUninitializeSelect = 2;
constexpr int16_t kAudioUnitGetPropertyInfoSelect = 3;
constexpr int16_t kAudioUnitGetPropertySelect = 4;
constexpr int16_t kAudioUnitSetPropertySelect = 5;
constexpr int16_t kAudioUnitGetParameterSelect = 6;
constexpr int16_t kAudioUnitSetParameterSelect = 7;
constexpr int16_t kAudioUnitResetSelect = 9;
constexpr int16_t kAudioUnitAddPropertyListenerSelect = 10;
constexpr int16_t kAudioUnitRenderSelect = 14;
constexpr int16_t kAudioUnitAddRenderNotifySelect = 15;
constexpr int16_t kAudioUnitRemoveRenderNotifySelect = 16;
constexpr int16_t kAudioUnitScheduleParametersSelect = 17;
constexpr int16_t kAudioUnitRemovePropertyListenerWithUserDataSelect = 18;
constexpr int16_t kMusicDeviceMIDIEventSelect = 257;

Component registerComponent(const ComponentDescription& description, const std::string& name, uint32_t version, ComponentEntry entry);
void unregisterComponent(Component component);
// The first registered component that matches type, subtype and manufacturer (0 matches any).
Component findComponent(const ComponentDescription& description);
std::string componentName(Component component);
uint32_t componentVersion(Component component);
ComponentDescription componentDescription(Component component);

// Opens an instance: calls the entry's open with the instance; a failing open closes nothing
// and leaves no instance (status through status).
ComponentInstance openComponent(Component component, int32_t* status);
// Calls the entry's close and forgets the instance.
int32_t closeComponent(ComponentInstance instance);
// Calls the instance's entry with the selector and its arguments in call order. A float argument
// takes the low four bytes of its slot (floatArgument). Any thread, the audio thread too: the
// call takes no lock and allocates nothing. More than kMaxArguments arguments answer -50 (the
// block's size is one byte).
constexpr std::size_t kMaxArguments = 30;
int32_t callComponent(ComponentInstance instance, int16_t selector, std::initializer_list<intptr_t> arguments);
int32_t callComponentWithArguments(ComponentInstance instance, int16_t selector, const intptr_t* arguments, std::size_t count);

inline intptr_t floatArgument(float value)
{
    intptr_t slot = 0;
    std::memcpy(&slot, &value, sizeof value);
    return slot;
}
inline float argumentFloat(intptr_t slot)
{
    float value = 0.0f;
    std::memcpy(&value, &slot, sizeof value);
    return value;
}

void setComponentInstanceStorage(ComponentInstance instance, void* storage);
void* componentInstanceStorage(ComponentInstance instance);
Component componentOf(ComponentInstance instance);

// What a component's code asks about the instance it serves: description, version and name.
// False for an instance the manager does not know.
struct InstanceIdentity {
    ComponentDescription description;
    uint32_t version = 0;
    std::string name;
};
bool instanceIdentity(ComponentInstance instance, InstanceIdentity& identity);

} // namespace component
} // namespace platform
