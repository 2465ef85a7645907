#pragma once
// What a plug-in tells the host about one of its audio inputs or outputs
// (effGetInputProperties / effGetOutputProperties).

#include <cstddef>
#include <cstdint>

constexpr int32_t kVstPinIsActive = 1;
constexpr int32_t kVstPinIsStereo = 2;  // first of a stereo pair

struct VstPinProperties {
    char label[64];           // zero-terminated, at most 63 characters
    int32_t flags;            // kVstPin* bits
    int32_t arrangementType;
    char shortLabel[8];       // zero-terminated, at most 7 characters
    char future[48];
};

static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstPinProperties, label) == 0, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, arrangementType) == 68, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, future) == 80, "VstPinProperties layout");
