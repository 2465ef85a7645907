#pragma once
// The plug-in's only export: the VST 2 entry a host looks up by name after loading the shared
// object.

#include "AEffect.h"

// The symbol stays visible even where everything else is built hidden.
#define RDX_VST_EXPORT __attribute__((visibility("default")))

// Host's loading thread. Asks the host for its version (opcode 1) and, when it answers
// non-zero, creates a plug-in and returns its record. Null for a null callback, a version of
// 0, or a plug-in that could not be built; the last case writes the error and the data folder
// that was tried to standard error. No exception leaves it.
extern "C" RDX_VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster);
