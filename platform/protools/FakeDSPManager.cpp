// The fake DSP manager framework: its one entry answers the object the control library holds
// (none by default), with a reference for the caller.

#include "ProToolsFake.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT void* GetDSPManager() { return ProToolsFakeDSPManager(); }
