#pragma once
// Process-wide bundles for the RTAS build, as the system's CoreFoundation keeps them: bundles by
// identifier (every bundle created or registered is found by its Info.plist identifier), their
// executables loaded with dlopen, their resource maps, the host program's main bundle and the
// root under which Mac paths ("/Library/Frameworks/...") resolve. A shared library, one copy
// per process, so that a host and the bundles it loads see the same table; only C types cross
// it. Main thread only: the table has no lock.
//
// Layout of a bundle folder: Contents/Info.plist (CFBundleIdentifier, CFBundleExecutable),
// Contents/<arch>-linux/<executable>, Contents/Resources/rsrc/<TYPE>/<id>[-<name>].

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CfBundle* CfBundleRef;

// The bundle at folder with one reference for the caller; the same object for the same folder.
// Null when the folder does not exist.
CfBundleRef CfBundleCreate(const char* folder);
void CfBundleRetain(CfBundleRef bundle);
void CfBundleRelease(CfBundleRef bundle);
int32_t CfBundleRetainCount(CfBundleRef bundle);
// A bundle known by its identifier (created or registered), without a new reference; or null.
CfBundleRef CfBundleWithIdentifier(const char* identifier);
// Makes a bundle known by identifier without a reference of the caller's: the host's
// registration of its frameworks. False when the folder has no identifier.
uint8_t CfBundleRegister(const char* folder);
// Forgets every bundle the caller registered (the host's tear-down).
void CfBundleUnregisterAll(void);
const char* CfBundleIdentifier(CfBundleRef bundle);   // "" when none
const char* CfBundleFolder(CfBundleRef bundle);

// Loads the executable (counted); false when it is missing or dlopen refuses it.
uint8_t CfBundleLoadExecutable(CfBundleRef bundle);
uint8_t CfBundleIsExecutableLoaded(CfBundleRef bundle);
void CfBundleUnloadExecutable(CfBundleRef bundle);
// A function of the loaded executable by name, or null.
void* CfBundleFunction(CfBundleRef bundle, const char* name);

// The bundle's resource map (Contents/Resources/rsrc) opened in the Mac resource chain, made
// current; its number, or -1 when it cannot be opened.
int16_t CfBundleOpenResourceMap(CfBundleRef bundle);
void CfBundleCloseResourceMap(CfBundleRef bundle, int16_t refNum);

// The host program's bundle; a Linux program has none until the host names its folder.
CfBundleRef CfMainBundle(void);
void CfSetMainBundleFolder(const char* folder);

// Mac paths resolve under this root ("" by default: the file system's own root).
void CfSetMacPathRoot(const char* root);
// The Linux path of a Mac path; the result lives until the next call on this thread.
const char* CfResolveMacPath(const char* macPath);
// Whether a file or folder exists at a Linux path.
uint8_t CfPathExists(const char* path);

#ifdef __cplusplus
}
#endif
