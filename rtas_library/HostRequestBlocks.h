#pragma once
// The blocks the library hands to the host callback in a locked memory handle, in the host's
// field order. Shared with the test host, which reads them.

#include <cstdint>

namespace rtas {

// Callback selectors 10 and 17: the host answers through a and b. With the 'fshw' gestalt set
// (selector 17) the four shorts are filled too, in the order z, y, x, w.
struct HostActionBlock {
    int32_t* a;
    int32_t* b;
    void* hostContext;
    int16_t z;
    int16_t y;
    int16_t x;
    int16_t w;
};

// Callback selector 11.
struct HostNotifyBlock {
    int32_t a;
    int32_t b;
    void* hostContext;
};

// Callback selectors 12 and 14 (14: c and d are 0), 19 (d is 0), 20 (c and d are 0).
struct HostFourValueBlock {
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t d;
};

// Callback selector 15.
struct HostTwoValueBlock {
    int32_t a;
    int32_t b;
};

// Callback selector 13.
struct HostThreeValueBlock {
    int32_t a;
    int32_t b;
    int32_t c;
};

// Callback selector 18 hands the host a place for the structure registry.
struct StructureRegistry;
struct HostRegistryBlock {
    StructureRegistry** registry;
};

// The structure registry the host answers through callback selector 18: C function pointers,
// each answering a 16-bit code.
struct StructureRegistry {
    int16_t (*registerStructure)(StructureRegistry* self, void* structure, int32_t kind);
    int16_t (*unregisterStructure)(StructureRegistry* self, void* structure);
    int16_t (*send)(StructureRegistry* self, void* structure, const void* words, int32_t byteCount);
};

constexpr int16_t callbackHostAction = 10;
constexpr int16_t callbackHostActionWithPosition = 17;
constexpr int16_t callbackNotify = 11;
constexpr int16_t callbackNotify4 = 12;
constexpr int16_t callbackThreeValues = 13;
constexpr int16_t callbackNotifyPair = 14;
constexpr int16_t callbackTwoValues = 15;
constexpr int16_t callbackStructureRegistry = 18;
constexpr int16_t callbackFourValues19 = 19;
constexpr int16_t callbackFourValues20 = 20;

} // namespace rtas
