#pragma once
// Requests to the host callback that carry a data block, and the lazily fetched host services:
// the structure registry (callback selector 18) and the DSP manager's service interface.
// Main thread; the caches are process-wide and unguarded.

#include "HostRequestBlocks.h"
#include "PlugInHostTypes.h"

#include <cstddef>

namespace rtas {

// Copies the block into a new locked handle, calls the callback with the selector, a null
// component and the handle, disposes of the handle and answers the callback's code widened.
// -7175 without a callback, -7176 when the handle cannot be allocated.
int32_t CallHostWithBlock(PlugInHostCallback callback, int16_t selector, void* block, size_t size);

int32_t SendHostRequest19(PlugInHostCallback callback, int32_t a, int32_t b, int32_t c);
int32_t SendHostRequest20(PlugInHostCallback callback, int32_t a, int32_t b);
int32_t SendHostRequest15(PlugInHostCallback callback, int32_t a, int32_t b);
int32_t SendHostRequest13(PlugInHostCallback callback, int32_t a, int32_t b, int32_t c);
// Callback selector 15 about a DSP's driver type: the block holds the driver type and the place
// (its second word) where the host writes its answer. The callback's code; the answer in answer.
int32_t RequestDriverType(PlugInHostCallback callback, int32_t driverType, int32_t* answer);

// Registry operations: the registry's answer, or 0 when the host provides none.
int16_t RegisterStructure(void* structure, int32_t kind);
int16_t UnregisterStructure(void* structure);
int16_t SendStructureDescription(void* structure, const void* words, int32_t byteCount);
// Forgets the registry and its failure mark (a new bundle load).
void ResetHostServices();

// The DSP manager's service interface (fetched once), or null.
IACFUnknown* GetDSPManagerInterface();

} // namespace rtas
