// The fake DAE framework: the 37 entries the plug-in library calls, answered through the control
// library. Built twice: whole, and (RDX_FAKE_DAE_PARTIAL) without FicPersonalityDoIdle,
// FicPrepareForConnectionsStatus, FicIsAlive and FicSDSReserveName, as an older host lacks them.

#include "ProToolsFake.h"

#include <stdint.h>

// Every entry has C linkage and default visibility, so the plug-in library finds it by its plain
// name even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#define FAKE_GENERIC(name) \
    FAKE_EXPORT int32_t name(intptr_t, intptr_t, intptr_t, intptr_t) { return ProToolsFakeGenericResult(); }

namespace {
// The standard type the group asks for: any stable non-null handle.
int standardType = 57;
}

FAKE_EXPORT int32_t FicMain() { return ProToolsFakeFicMain(); }
// The server and every object both come from ProToolsFakeNewObject, so FicDelete hands either kind
// back through ProToolsFakeDeleteObject.
FAKE_EXPORT void* FicNewServer() { return ProToolsFakeNewObject(); }
FAKE_EXPORT void* FicNewObject(void*, void*) { return ProToolsFakeNewObject(); }
FAKE_EXPORT int32_t FicDelete(void* object) { return ProToolsFakeDeleteObject(object); }
// Every type id gets the same address, so two lookups yield equal handles.
FAKE_EXPORT void* FicFindStandardType(void*, int32_t) { return &standardType; }
// FAKE_RECORDED passes all four word-sized arguments unchanged to ProToolsFakeConnectionCall along
// with the entry's constant; the control library tells these entries apart only by that constant.
#define FAKE_RECORDED(name, entry) \
    FAKE_EXPORT int32_t name(intptr_t a, intptr_t b, intptr_t c, intptr_t d) \
    { \
        return ProToolsFakeConnectionCall(entry, a, b, c, d); \
    }
FAKE_RECORDED(FicCreatePlugInSpec, kFakeCreatePlugInSpec)
FAKE_RECORDED(FicPrepareForConnections, kFakePrepareForConnections)
FAKE_EXPORT int32_t FicGestalt(uint32_t selector, intptr_t* answer) { return ProToolsFakeGestalt(selector, answer); }
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_EXPORT int32_t FicSDSReserveName(void* task, int32_t parent, const char* name, int32_t* id)
{
    return ProToolsFakeReserveName(task, parent, name, id);
}
#endif
FAKE_EXPORT int32_t FicSDSFreeName(void* task, int32_t id) { return ProToolsFakeFreeName(task, id); }
FAKE_EXPORT int32_t FicSDSGetNameId(void* task, int32_t parent, const char* name, int32_t* id)
{
    return ProToolsFakeGetNameId(task, parent, name, id);
}
// FAKE_LISTENER_SETTER widens the value to intptr_t and sends it with a field number and a zero
// index. Each of the ten setters has its own field number, 0 to 9, and that number is all the
// control library sees of which setter was called.
#define FAKE_LISTENER_SETTER(name, field, type) \
    FAKE_EXPORT int32_t name(void* listener, type value) \
    { \
        return ProToolsFakeSetListenerField(listener, field, intptr_t(value), 0); \
    }
// Where intptr_t is 64 bits wide, a uint32_t with its top bit set becomes a positive intptr_t,
// while a negative value from an int32_t setter stays negative.
FAKE_LISTENER_SETTER(FicSDSSetListenerName, 0, int32_t)
FAKE_LISTENER_SETTER(FicSDSSetListenerType, 1, uint32_t)
FAKE_LISTENER_SETTER(FicSDSSetListenerSubType, 2, uint32_t)
FAKE_LISTENER_SETTER(FicSDSSetListenerGoal, 3, int32_t)
FAKE_LISTENER_SETTER(FicSDSSetListenerCriticalFlag, 4, int32_t)
FAKE_LISTENER_SETTER(FicSDSSetListenerLatestFlag, 5, int32_t)
FAKE_EXPORT int32_t FicSDSSetListenerTask(void* listener, void* task)
{
    // The task pointer travels as an integer in the value slot; only TaskVal also fills the fourth
    // argument, with its index.
    return ProToolsFakeSetListenerField(listener, 6, reinterpret_cast<intptr_t>(task), 0);
}
FAKE_EXPORT int32_t FicSDSSetListenerTaskVal(void* listener, void* process, int32_t index)
{
    return ProToolsFakeSetListenerField(listener, 7, reinterpret_cast<intptr_t>(process), index);
}
// Tokens are dispatched and released only in the control library; these entries forward the
// pointers unchanged.
FAKE_EXPORT int32_t FicSDSDispatchToken(void* task, const void* message) { return ProToolsFakeDispatch(task, message); }
FAKE_EXPORT int32_t FicSDSDoneWithToken(void* task, void* token) { return ProToolsFakeDoneWithToken(task, token); }
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_EXPORT int32_t FicPersonalityDoIdle() { return ProToolsFakeIdle(); }
#endif
FAKE_LISTENER_SETTER(FicSDSSetListenerProtocol, 8, uint32_t)
FAKE_LISTENER_SETTER(FicSDSSetListenerManufacturer, 9, uint32_t)
FAKE_EXPORT int32_t FicSDSGetTokenAndTaskVal(void* task, void** token, void** process, int32_t* index)
{
    // The token, process and index are written by the control library through the caller's
    // pointers; this entry only forwards them.
    return ProToolsFakeNextToken(task, token, process, index);
}
// The four activation entries differ only in the constant they are recorded under.
FAKE_RECORDED(FicDeactivateTalker, kFakeDeactivateTalker)
FAKE_RECORDED(FicReactivateTalker, kFakeReactivateTalker)
FAKE_RECORDED(FicDeactivateListener, kFakeDeactivateListener)
FAKE_RECORDED(FicReactivateListener, kFakeReactivateListener)
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_RECORDED(FicPrepareForConnectionsStatus, kFakePrepareForConnectionsStatus)
#endif
FAKE_EXPORT int32_t FicRegisterDirectMIDIClient(int32_t version, void* connection, void* spec, void* client)
{
    // The version is passed on as given, so the control library decides which versions it accepts.
    return ProToolsFakeRegisterDirectMIDIClient(version, connection, spec, client);
}
FAKE_EXPORT int32_t FicUnRegisterDirectMIDIClient(void* connection)
{
    return ProToolsFakeUnregisterDirectMIDIClient(connection);
}
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_EXPORT int32_t FicIsAlive() { return ProToolsFakeIsAlive(); }
#endif
// Critical sections are made, entered, left and deleted only through the control library; the
// handle is passed back and forth unchanged.
FAKE_EXPORT void* FicCreateCriticalSection() { return ProToolsFakeCreateSection(); }
FAKE_EXPORT int32_t FicDeleteCriticalSection(void* section) { return ProToolsFakeDeleteSection(section); }
FAKE_EXPORT int32_t FicEnterCriticalSection(void* section) { return ProToolsFakeEnterSection(section); }
FAKE_EXPORT int32_t FicLeaveCriticalSection(void* section) { return ProToolsFakeLeaveSection(section); }
