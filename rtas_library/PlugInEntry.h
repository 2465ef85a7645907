#pragma once
// The bundle's entry points as Pro Tools calls them. The program provides the group factory.

#include "ProcessGroupInterface.h"
#include "RtasRoutines.h"

#define RTAS_EXPORT extern "C" __attribute__((visibility("default")))

// The program's group (the shell's, or a test's); null when it cannot be made.
CProcessGroupInterface* CreateProcessGroup();

RTAS_EXPORT int16_t NewMachOPlugIn(PlugInBundleRef bundle);
RTAS_EXPORT void CloseMachOPlugIn();
RTAS_EXPORT const rtas::RoutineDescriptor _PI_GetRoutineDescriptor;
RTAS_EXPORT int16_t CProcessGroupUseResourceFile();
RTAS_EXPORT int32_t CProcessGroupRestoreResourceFile(int16_t previous);
RTAS_EXPORT PlugInBundleRef CProcessGroupGetBundleRef();

// The lookup behind the routine descriptor: -9007 and a null routine for a selector above 175 or
// a refused one.
int32_t GetRoutineForSelector(uint32_t selector, void** routine);
