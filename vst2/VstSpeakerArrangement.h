#pragma once
// Speaker arrangements exchanged through effSetSpeakerArrangement / effGetSpeakerArrangement.
// An arrangement made by AudioEffectX::allocateArrangement has room for numChannels speakers,
// which may be more than the eight declared here.

#include <cstddef>
#include <cstdint>

struct VstSpeakerProperties {
    float azimuth;     // radians
    float elevation;   // radians
    float radius;      // metres
    float reserved;
    char name[64];     // zero-terminated, at most 63 characters
    int32_t type;
    char future[28];
};

struct VstSpeakerArrangement {
    int32_t type;
    int32_t numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties size");
static_assert(offsetof(VstSpeakerProperties, azimuth) == 0, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, elevation) == 4, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, radius) == 8, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, reserved) == 12, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, name) == 16, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, type) == 80, "VstSpeakerProperties layout");
static_assert(offsetof(VstSpeakerProperties, future) == 84, "VstSpeakerProperties layout");

static_assert(offsetof(VstSpeakerArrangement, type) == 0, "VstSpeakerArrangement layout");
static_assert(offsetof(VstSpeakerArrangement, numChannels) == 4, "VstSpeakerArrangement layout");
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8, "VstSpeakerArrangement layout");
static_assert(sizeof(VstSpeakerArrangement) == 8 + 8 * 112, "VstSpeakerArrangement size");
