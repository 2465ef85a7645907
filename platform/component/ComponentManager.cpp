#include "ComponentManager.h"

#include "ProcessServices.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform {
namespace component {

struct ComponentRecord {
    ComponentDescription description;
    std::string name;
    uint32_t version = 0;
    ComponentEntry entry = nullptr;
};

namespace {

// An instance record lives as long as the process: a closed one is marked free and taken again
// by a later open. The records form a list that only grows at its head, so a call finds its
// instance by walking the list without the manager's lock (a render pulling its input unit is on
// the audio thread), while opens and closes, under the lock, change only the fields.
struct Instance {
    std::atomic<Component> component{nullptr};  // null while the record is free
    std::atomic<void*> storage{nullptr};
    Instance* next = nullptr;  // set once, before the record is published
};

struct Manager {
    std::recursive_mutex mutex;  // entries may open, close and call other units
    std::vector<std::unique_ptr<ComponentRecord>> components;
    std::atomic<Instance*> instances{nullptr};
};

Manager& manager()
{
    static Manager* instance = new Manager;  // outlives every static object that holds a unit
    return *instance;
}

// Any thread, no lock: the open instance of handle, or null.
Instance* find(ComponentInstance handle)
{
    for (Instance* instance = manager().instances.load(std::memory_order_acquire); instance != nullptr; instance = instance->next) {
        if (instance == handle)
            return instance->component.load(std::memory_order_acquire) != nullptr ? instance : nullptr;
    }
    return nullptr;
}

// Under the manager's lock: a free record for component, or a new one at the list's head.
Instance* claimInstance(Manager& m, Component component)
{
    for (Instance* instance = m.instances.load(std::memory_order_relaxed); instance != nullptr; instance = instance->next) {
        if (instance->component.load(std::memory_order_relaxed) == nullptr) {
            instance->storage.store(nullptr, std::memory_order_relaxed);
            instance->component.store(component, std::memory_order_release);
            return instance;
        }
    }
    auto* instance = new Instance;
    instance->component.store(component, std::memory_order_relaxed);
    instance->next = m.instances.load(std::memory_order_relaxed);
    m.instances.store(instance, std::memory_order_release);
    return instance;
}

void releaseInstance(Instance* instance)
{
    instance->storage.store(nullptr, std::memory_order_relaxed);
    instance->component.store(nullptr, std::memory_order_release);
}

bool matches(uint32_t wanted, uint32_t value)
{
    return wanted == 0 || wanted == value;
}

} // namespace

Component registerComponent(const ComponentDescription& description, const std::string& name, uint32_t version, ComponentEntry entry)
{
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    auto record = std::make_unique<ComponentRecord>();
    record->description = description;
    record->name = name;
    record->version = version;
    record->entry = entry;
    m.components.push_back(std::move(record));
    return m.components.back().get();
}

void unregisterComponent(Component component)
{
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    m.components.erase(std::remove_if(m.components.begin(), m.components.end(), [&](const auto& c) { return c.get() == component; }),
                       m.components.end());
}

Component findComponent(const ComponentDescription& description)
{
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    for (auto& record : m.components) {
        const ComponentDescription& d = record->description;
        if (matches(description.type, d.type) && matches(description.subType, d.subType) && matches(description.manufacturer, d.manufacturer))
            return record.get();
    }
    return nullptr;
}

std::string componentName(Component component)
{
    return component != nullptr ? component->name : std::string();
}

uint32_t componentVersion(Component component)
{
    return component != nullptr ? component->version : 0;
}

ComponentDescription componentDescription(Component component)
{
    return component != nullptr ? component->description : ComponentDescription{};
}

ComponentInstance openComponent(Component component, int32_t* status)
{
    Manager& m = manager();
    std::unique_lock<std::recursive_mutex> lock(m.mutex);
    if (component == nullptr) {
        if (status != nullptr)
            *status = kParamErr;
        return nullptr;
    }
    Instance* instance = claimInstance(m, component);
    const int32_t result = callComponent(instance, kComponentOpenSelect, {});
    if (status != nullptr)
        *status = result;
    if (result != kNoErr) {
        releaseInstance(instance);
        return nullptr;
    }
    return instance;
}

int32_t closeComponent(ComponentInstance handle)
{
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    Instance* instance = find(handle);
    if (instance == nullptr)
        return kParamErr;
    const int32_t result = callComponent(handle, kComponentCloseSelect, {});
    releaseInstance(instance);
    return result;
}

int32_t callComponent(ComponentInstance handle, int16_t selector, std::initializer_list<intptr_t> arguments)
{
    return callComponentWithArguments(handle, selector, arguments.begin(), arguments.size());
}

int32_t callComponentWithArguments(ComponentInstance handle, int16_t selector, const intptr_t* arguments, std::size_t count)
{
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, callComponent))
        return host->callComponent(handle, selector, arguments, count);
    // Audio thread too (a render pulls its input unit through here): no lock, no allocation.
    Instance* instance = find(handle);
    if (instance == nullptr || count > kMaxArguments)
        return kParamErr;
    const Component component = instance->component.load(std::memory_order_acquire);
    if (component == nullptr || component->entry == nullptr)
        return kParamErr;
    // The selector, then the arguments last first, then the instance.
    union Block {
        ComponentParameters parameters;
        intptr_t slots[1 + kMaxArguments + 1];
    } block;
    ComponentParameters& parameters = block.parameters;
    parameters.flags = 0;
    parameters.paramSize = static_cast<uint8_t>((count + 1) * sizeof(intptr_t));
    parameters.what = selector;
    intptr_t* params = block.slots + 1;
    for (std::size_t i = 0; i < count; ++i)
        params[i] = arguments[count - 1 - i];
    params[count] = reinterpret_cast<intptr_t>(handle);
    return component->entry(&parameters, instance->storage.load(std::memory_order_acquire));
}

void setComponentInstanceStorage(ComponentInstance handle, void* storage)
{
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, setInstanceStorage))
        return host->setInstanceStorage(handle, storage);
    if (Instance* instance = find(handle))
        instance->storage.store(storage, std::memory_order_release);
}

void* componentInstanceStorage(ComponentInstance handle)
{
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, instanceStorage))
        return host->instanceStorage(handle);
    Instance* instance = find(handle);
    return instance != nullptr ? instance->storage.load(std::memory_order_acquire) : nullptr;
}

Component componentOf(ComponentInstance handle)
{
    Instance* instance = find(handle);
    return instance != nullptr ? instance->component.load(std::memory_order_acquire) : nullptr;
}

bool instanceIdentity(ComponentInstance handle, InstanceIdentity& identity)
{
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, instanceIdentity)) {
        RdxComponentIdentity found{};
        if (host->instanceIdentity(handle, &found) != kNoErr)
            return false;
        found.name[sizeof found.name - 1] = 0;
        identity.description.type = found.type;
        identity.description.subType = found.subType;
        identity.description.manufacturer = found.manufacturer;
        identity.version = found.version;
        identity.name = found.name;
        return true;
    }
    const Component record = componentOf(handle);
    if (record == nullptr)
        return false;
    identity.description = record->description;
    identity.version = record->version;
    identity.name = record->name;
    return true;
}

} // namespace component
} // namespace platform
