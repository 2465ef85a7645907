#include "ComponentManager.h"

#include "ProcessServices.h"

#include <algorithm>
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

struct Instance {
    Component component = nullptr;
    void* storage = nullptr;
};

struct Manager {
    std::recursive_mutex mutex;  // entries may open, close and call other units
    std::vector<std::unique_ptr<ComponentRecord>> components;
    std::vector<std::unique_ptr<Instance>> instances;
};

Manager& manager()
{
    static Manager* instance = new Manager;  // outlives every static object that holds a unit
    return *instance;
}

Instance* find(ComponentInstance handle)
{
    Manager& m = manager();
    for (auto& instance : m.instances) {
        if (instance.get() == handle)
            return instance.get();
    }
    return nullptr;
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
    m.instances.push_back(std::make_unique<Instance>());
    Instance* instance = m.instances.back().get();
    instance->component = component;
    const int32_t result = callComponent(instance, kComponentOpenSelect, {});
    if (status != nullptr)
        *status = result;
    if (result != kNoErr) {
        m.instances.erase(std::remove_if(m.instances.begin(), m.instances.end(), [&](const auto& i) { return i.get() == instance; }),
                          m.instances.end());
        return nullptr;
    }
    return instance;
}

int32_t closeComponent(ComponentInstance handle)
{
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (find(handle) == nullptr)
        return kParamErr;
    const int32_t result = callComponent(handle, kComponentCloseSelect, {});
    m.instances.erase(std::remove_if(m.instances.begin(), m.instances.end(), [&](const auto& i) { return i.get() == handle; }),
                      m.instances.end());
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
    Instance* instance = nullptr;
    {
        Manager& m = manager();
        std::lock_guard<std::recursive_mutex> lock(m.mutex);
        instance = find(handle);
    }
    if (instance == nullptr || instance->component->entry == nullptr)
        return kParamErr;
    // The selector, then the arguments last first, then the instance.
    const std::size_t slots = count + 1;
    std::vector<intptr_t> block(1 + slots);
    auto* parameters = reinterpret_cast<ComponentParameters*>(block.data());
    parameters->flags = 0;
    parameters->paramSize = static_cast<uint8_t>(slots * sizeof(intptr_t));
    parameters->what = selector;
    for (std::size_t i = 0; i < count; ++i)
        parameters->params[i] = arguments[count - 1 - i];
    parameters->params[count] = reinterpret_cast<intptr_t>(handle);
    return instance->component->entry(parameters, instance->storage);
}

void setComponentInstanceStorage(ComponentInstance handle, void* storage)
{
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, setInstanceStorage))
        return host->setInstanceStorage(handle, storage);
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    if (Instance* instance = find(handle))
        instance->storage = storage;
}

void* componentInstanceStorage(ComponentInstance handle)
{
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, instanceStorage))
        return host->instanceStorage(handle);
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    Instance* instance = find(handle);
    return instance != nullptr ? instance->storage : nullptr;
}

Component componentOf(ComponentInstance handle)
{
    Manager& m = manager();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    Instance* instance = find(handle);
    return instance != nullptr ? instance->component : nullptr;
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
