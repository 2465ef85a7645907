// The table of process-wide services a host program of ours exports (see ProcessServices.h).
// Linked as an object into host programs and test programs that load bundles; each of them
// exports the name with rdx_export_process_services.

#include "ProcessServices.h"

#include "Alert.h"
#include "BundleValue.h"
#include "ClassRegistry.h"
#include "ComponentManager.h"
#include "Notifications.h"
#include "RunLoop.h"
#include "String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace cf = platform::cf;
namespace component = platform::component;
namespace runloop = platform::runloop;
namespace objc = platform::objc;

namespace {

// A timer of the table: the run loop's timer and the bundle's procedure it calls.
struct MainTimer {
    // The bundle's procedure and argument, called by fireMainTimer. timer keeps the reference from
    // create until removeMainTimer.
    void (*callback)(void*);
    void* context;
    runloop::Timer* timer;
};

void fireMainTimer(runloop::Timer*, void* context)
{
    auto* entry = static_cast<MainTimer*>(context);
    entry->callback(entry->context);
}

// Returns the entry as an opaque handle. The timer joins the calling thread's loop and fires only
// when that thread pumps. A null callback or a non-finite time returns null with nothing made. A
// negative first delay counts as 0. After a one-shot fires, the entry stays allocated until
// removeMainTimer.
void* addMainTimer(double firstDelaySeconds, double intervalSeconds, void (*callback)(void*), void* context)
{
    if (callback == nullptr || !std::isfinite(firstDelaySeconds) || !std::isfinite(intervalSeconds))
        return nullptr;
    auto* entry = new MainTimer{callback, context, nullptr};
    const auto delay = runloop::Nanoseconds(std::llround(std::max(firstDelaySeconds, 0.0) * double(runloop::nanosecondsPerSecond)));
    entry->timer = runloop::Timer::create(runloop::clock().now() + delay, intervalSeconds, fireMainTimer, entry);
    runloop::RunLoop::current().addTimer(entry->timer);
    return entry;
}

void removeMainTimer(void* handle)
{
    auto* entry = static_cast<MainTimer*>(handle);
    if (entry == nullptr)
        return;
    // invalidate gives back the loop's reference and release gives back create's. A pump firing
    // this timer still holds one, so removal from inside the callback leaves the timer alive until
    // the pump ends.
    entry->timer->invalidate();
    entry->timer->release();
    delete entry;
}

int pumpRunLoop()
{
    return runloop::RunLoop::current().pump();
}

int copyMainBundleString(const char* key, char* text, size_t size)
{
    cf::Ref<cf::BundleValue> main(cf::BundleValue::copyMain());
    // Returns 0 with nothing written on any missing input. Otherwise snprintf truncates to size-1
    // bytes and terminates the text, and 1 is returned even when the value was cut short.
    if (!main || key == nullptr || text == nullptr || size == 0)
        return 0;
    const cf::String* value = cf::as<cf::String>(main->infoValue(key));
    if (value == nullptr)
        return 0;
    std::snprintf(text, size, "%s", value->utf8().c_str());
    return 1;
}

int32_t callComponent(void* instance, int16_t selector, const intptr_t* arguments, size_t count)
{
    return component::callComponentWithArguments(instance, selector, arguments, count);
}

void setInstanceStorage(void* instance, void* storage)
{
    component::setComponentInstanceStorage(instance, storage);
}

void* instanceStorage(void* instance)
{
    return component::componentInstanceStorage(instance);
}

int32_t instanceIdentity(void* instance, RdxComponentIdentity* identity)
{
    const component::Component record = component::componentOf(instance);
    if (record == nullptr || identity == nullptr)
        return component::kParamErr;
    const component::ComponentDescription description = component::componentDescription(record);
    identity->type = description.type;
    identity->subType = description.subType;
    identity->manufacturer = description.manufacturer;
    identity->version = component::componentVersion(record);
    std::snprintf(identity->name, sizeof identity->name, "%s", component::componentName(record).c_str());
    return component::kNoErr;
}

int32_t notifyEventListeners(const void* event)
{
    return component::notifyEventListeners(*static_cast<const component::Event*>(event));
}

int32_t notifyParameterListeners(void* unit, uint32_t id, uint32_t scope, uint32_t element)
{
    return component::notifyParameterListeners(unit, id, scope, element);
}

int joinClassRegistry(void* registry, uint32_t layoutStamp)
{
    // A registry whose layout stamp differs from this build's is refused with 0 and never joined.
    if (registry == nullptr || layoutStamp != objc::ClassRegistry::layoutStamp())
        return 0;
    objc::processRegistry().join(static_cast<objc::ClassRegistry*>(registry));
    return 1;
}

void leaveClassRegistry(void* registry)
{
    objc::processRegistry().leave(static_cast<objc::ClassRegistry*>(registry));
}

void showAlert(const char* title, const char* text)
{
    // Null strings become empty ones.
    platform::showAlert(title ? title : "", text ? text : "");
}

} // namespace

// Aggregate initialization fills members by position, so these entries must follow the member
// order of RdxProcessServices, starting with the structure's own size. extern "C" and default
// visibility export the name unmangled.
extern "C" __attribute__((visibility("default"))) const RdxProcessServices rdxProcessServices = {
    sizeof(RdxProcessServices),
    &platform::services::copyMarker,
    addMainTimer,
    removeMainTimer,
    pumpRunLoop,
    copyMainBundleString,
    callComponent,
    setInstanceStorage,
    instanceStorage,
    instanceIdentity,
    notifyEventListeners,
    notifyParameterListeners,
    joinClassRegistry,
    leaveClassRegistry,
    showAlert,
};
