#pragma once
// The Mac Memory, Resource and Event Manager calls that the RTAS library makes, over Linux.
// One shared library, one copy per process, as the system's frameworks are: a host and the
// plug-in bundles it loads share the resource chain, the clock and the input state. Only C types
// cross it. The resource chain and handles belong to the main thread; TickCount, GetKeys,
// StillDown and GetMouse may be called from any thread.

#include "MacTypes.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef char* Ptr;
typedef Ptr* Handle;
typedef int32_t Size;
typedef uint32_t ResType;
typedef unsigned char Str255[256];
typedef const unsigned char* ConstStr255Param;

// The host's 68k layout: two-byte alignment, 16 bytes.
#pragma pack(push, 2)
typedef struct EventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    Point where;
    uint16_t modifiers;
} EventRecord;
#pragma pack(pop)

// 128 keys, one bit each: key k is bit (k & 7) of byte k >> 3.
typedef unsigned char KeyMap[16];

enum { noErr = 0, memFullErr = -108, resNotFound = -192, resFNotFound = -193 };

// Memory Manager: relocatable blocks. A handle is a pointer to the block's pointer.
Handle NewHandle(Size byteCount);
void DisposeHandle(Handle h);
void HLock(Handle h);
void HUnlock(Handle h);
Size GetHandleSize(Handle h);
// Grows (new bytes zeroed) or shrinks the block; the handle stays. MemError tells a failure.
void SetHandleSize(Handle h, Size newSize);
OSErr MemError(void);

// Resource Manager. Maps are numbered from 1 in the order they open; 0 means none. Get1* calls
// look in the current map only (names compare without regard to case); the resources they answer belong to the map until detached.
int16_t CurResFile(void);
void UseResFile(int16_t refNum);
OSErr ResError(void);
void CloseResFile(int16_t refNum);
int16_t Count1Resources(ResType type);
Handle Get1IndResource(ResType type, int16_t index);   // 1-based
Handle Get1NamedResource(ResType type, ConstStr255Param name);
Handle Get1Resource(ResType type, int16_t id);
void GetResInfo(Handle resource, int16_t* id, ResType* type, Str255 name);
void DetachResource(Handle resource);
void ReleaseResource(Handle resource);

// Event Manager. TickCount counts 1/60 s of the process clock (platform/runloop's, which tests
// replace with a fake one).
uint32_t TickCount(void);
// Gives the calling thread's run loop one turn (its due timers fire) and answers false: no event
// reaches a plug-in this way on this platform.
Boolean EventAvail(uint16_t eventMask, EventRecord* event);
void GetKeys(KeyMap keys);
Boolean StillDown(void);
void GetMouse(Point* where);

// ---- Not Mac calls: how a host or a test sets up what the calls above answer. ----

// Opens a map from a folder of resource files "<TYPE>/<id>" or "<TYPE>/<id>-<name>" (TYPE the
// four characters, id decimal, the name what follows the first '-'); a missing folder gives an
// empty map. The new map becomes current. Returns its number, or 0 when the folder names a file.
int16_t MacCoreOpenResourceFolder(const char* folder);
// A new empty map, made current.
int16_t MacCoreNewResourceMap(void);
// Adds a resource to an open map; false when the map is not open or the id is already there.
Boolean MacCoreAddResource(int16_t refNum, ResType type, int16_t id, const char* name, const void* data,
                           Size size);
// How many maps are open.
int32_t MacCoreOpenMapCount(void);

// How many times EventAvail ran.
uint64_t MacCoreEventAvailCount(void);

// Input state read by GetKeys, StillDown and GetMouse.
void MacCoreSetKeyDown(int keyCode, Boolean down);
void MacCoreSetMouse(Point where, Boolean buttonDown);
void MacCoreResetInput(void);

#ifdef __cplusplus
}
#endif
