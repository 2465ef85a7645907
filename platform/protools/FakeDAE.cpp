// The fake DAE framework: the 37 entries the plug-in library calls, answered through the control
// library. Built twice: whole, and (RDX_FAKE_DAE_PARTIAL) without FicPersonalityDoIdle,
// FicPrepareForConnectionsStatus, FicIsAlive and FicSDSReserveName, as an older host lacks them.

#include "ProToolsFake.h"

#include <stdint.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#define FAKE_GENERIC(name) \
    FAKE_EXPORT int32_t name(intptr_t, intptr_t, intptr_t, intptr_t) { return ProToolsFakeGenericResult(); }

namespace {
// The standard type the group asks for: any stable non-null handle.
int standardType = 57;
}

FAKE_EXPORT int32_t FicMain() { return ProToolsFakeFicMain(); }
FAKE_EXPORT void* FicNewServer() { return ProToolsFakeNewObject(); }
FAKE_EXPORT void* FicNewObject(void*, void*) { return ProToolsFakeNewObject(); }
FAKE_EXPORT int32_t FicDelete(void* object) { return ProToolsFakeDeleteObject(object); }
FAKE_EXPORT void* FicFindStandardType(void*, int32_t) { return &standardType; }
FAKE_GENERIC(FicCreatePlugInSpec)
FAKE_GENERIC(FicPrepareForConnections)
FAKE_EXPORT int32_t FicGestalt(uint32_t selector, intptr_t* answer) { return ProToolsFakeGestalt(selector, answer); }
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_GENERIC(FicSDSReserveName)
#endif
FAKE_GENERIC(FicSDSFreeName)
FAKE_GENERIC(FicSDSGetNameId)
FAKE_GENERIC(FicSDSSetListenerName)
FAKE_GENERIC(FicSDSSetListenerType)
FAKE_GENERIC(FicSDSSetListenerSubType)
FAKE_GENERIC(FicSDSSetListenerGoal)
FAKE_GENERIC(FicSDSSetListenerCriticalFlag)
FAKE_GENERIC(FicSDSSetListenerLatestFlag)
FAKE_GENERIC(FicSDSSetListenerTask)
FAKE_GENERIC(FicSDSSetListenerTaskVal)
FAKE_GENERIC(FicSDSDispatchToken)
FAKE_GENERIC(FicSDSDoneWithToken)
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_EXPORT int32_t FicPersonalityDoIdle() { return ProToolsFakeIdle(); }
#endif
FAKE_GENERIC(FicSDSSetListenerProtocol)
FAKE_GENERIC(FicSDSSetListenerManufacturer)
FAKE_GENERIC(FicSDSGetTokenAndTaskVal)
FAKE_GENERIC(FicDeactivateTalker)
FAKE_GENERIC(FicReactivateTalker)
FAKE_GENERIC(FicDeactivateListener)
FAKE_GENERIC(FicReactivateListener)
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_GENERIC(FicPrepareForConnectionsStatus)
#endif
FAKE_EXPORT int32_t FicRegisterDirectMIDIClient(int32_t, void*, void*, void*) { return ProToolsFakeRegisterMIDIClient(); }
FAKE_EXPORT int32_t FicUnRegisterDirectMIDIClient(void*) { return 0; }
#ifndef RDX_FAKE_DAE_PARTIAL
FAKE_EXPORT int32_t FicIsAlive() { return ProToolsFakeIsAlive(); }
#endif
FAKE_EXPORT void* FicCreateCriticalSection() { return ProToolsFakeCreateSection(); }
FAKE_EXPORT int32_t FicDeleteCriticalSection(void* section) { return ProToolsFakeDeleteSection(section); }
FAKE_EXPORT int32_t FicEnterCriticalSection(void* section) { return ProToolsFakeEnterSection(section); }
FAKE_EXPORT int32_t FicLeaveCriticalSection(void* section) { return ProToolsFakeLeaveSection(section); }
