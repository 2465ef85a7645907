#pragma once

#include <cstddef>
#include <cstdint>

// The services that exist once per process on the original platform: the main thread's run loop,
// the main bundle, the Component Manager, the Audio Unit notifications, the class run time and
// the user notifications that show message boxes. A
// host program of ours exports one table of them under the C name "rdxProcessServices"
// (HostServices.cpp); the platform code inside a bundle, which carries its own hidden copies of
// these libraries, finds the table at run time and goes through it, so the bundle and its host
// share one of each. In a process without the table (a host that is not ours) every copy uses its
// own state.
//
// Only C types cross: pointers, integers, floats and the records of AudioUnitRecords.h. (The
// class run time's registries cross as pointers that the table's functions take; the records
// they point at are checked by a layout stamp.)
extern "C" {

struct RdxComponentIdentity {
    uint32_t type;
    uint32_t subType;
    uint32_t manufacturer;
    uint32_t version;
    char name[256];  // zero-terminated, 8-bit
};

struct RdxProcessServices {
    uint32_t size;      // sizeof(RdxProcessServices) of the host: fields past it are absent
    const void* maker;  // the copy of this library that made the table (platform::services::copyMarker)

    // The main thread's run loop. A timer first fires firstDelaySeconds from now, then every
    // intervalSeconds; the answer is the handle removeMainTimer takes (null on failure).
    void* (*addMainTimer)(double firstDelaySeconds, double intervalSeconds, void (*callback)(void* context), void* context);
    void (*removeMainTimer)(void* timer);
    // Pumps the calling thread's run loop once; answers how many timers fired.
    int (*pumpRunLoop)(void);

    // A string of the main bundle's info ("CFBundleIdentifier", "CFBundleShortVersionString"),
    // UTF-8 and ended within size; 0 when the main bundle or the key is absent.
    int (*copyMainBundleString)(const char* key, char* text, size_t size);

    // The Component Manager: the arguments of callComponent in call order (the instance apart).
    int32_t (*callComponent)(void* instance, int16_t selector, const intptr_t* arguments, size_t count);
    void (*setInstanceStorage)(void* instance, void* storage);
    void* (*instanceStorage)(void* instance);
    // 0, or -50 for an instance the manager does not know.
    int32_t (*instanceIdentity)(void* instance, RdxComponentIdentity* identity);

    // Audio Unit notifications (event records of AudioUnitRecords.h).
    int32_t (*notifyEventListeners)(const void* event);
    int32_t (*notifyParameterListeners)(void* unit, uint32_t id, uint32_t scope, uint32_t element);

    // The class run time (platform/objc): a bundle's registry joins the host's while the bundle
    // is loaded, so that the host finds the bundle's classes by name. 1 when it joined, 0 when
    // the registry's records are laid out otherwise than the host's (layoutStamp differs).
    int (*joinClassRegistry)(void* registry, uint32_t layoutStamp);
    void (*leaveClassRegistry)(void* registry);

    // Message boxes (platform/alert): the host shows the alert as it shows its own (our hosts
    // write it to standard error) and returns once it is dealt with. Title and text are 8-bit,
    // zero-terminated.
    void (*showAlert)(const char* title, const char* text);
};

} // extern "C"

namespace platform {
namespace services {

// One per copy of this library: the table's maker field tells which copy made it.
extern const char copyMarker;

// The table when the host program exports one made by another copy of this library (this copy
// lives in a bundle); null in the host program itself and in processes without the table, where
// this copy's own state is the process's.
const RdxProcessServices* hostServices();

// True when the host's table is long enough to hold the field at offset (it may come from an
// older host).
inline bool hasField(const RdxProcessServices* table, std::size_t offset, std::size_t size)
{
    return table != nullptr && table->size >= offset + size;
}
#define RDX_HOST_SERVICE(table, field) \
    (::platform::services::hasField((table), offsetof(RdxProcessServices, field), sizeof(RdxProcessServices::field)) && (table)->field != nullptr)

} // namespace services
} // namespace platform
