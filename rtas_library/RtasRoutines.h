#pragma once
// The typed signatures of the routines the host fetches by selector, shared by the library and
// the test host. A routine answers a 32-bit status, except 73 and 74 whose result is a pointer
// (null when the work failed). Selectors 11, 13, 21, 26, 34, 60, 61, 106, 107 and 174 have no
// routine; the empty routines (43, 56, 57, 58, 76-78, 83, 84, 112-119) take no arguments.

#include "SelectorTable.h"

namespace rtas {

#define RTAS_SIGNATURE(sel, op, route, lock, def, n, types) using Routine##sel = int32_t(*) types;
RTAS_SELECTOR_TABLE(RTAS_SIGNATURE)
#undef RTAS_SIGNATURE

using Routine5 = int32_t (*)(u32 typeID, i32 index, char* text);
using Routine6 = int32_t (*)(i32 index, u32* manufacturer, u32* plugIn, u32* typeID);
using Routine7 = int32_t (*)(i32 sampleRate);
using Routine12 = int32_t (*)(i32 length, char* text);
using Routine14 = int32_t (*)(PlugInHostCallback callback);
using Routine16 = int32_t (*)();
using Routine18 = int32_t (*)();
using Routine19 = int32_t (*)(u32 typeID, i32* newIndex);
using Routine20 = int32_t (*)(u32 typeID, i32 index);
using Routine22 = int32_t (*)(i16* count);
using Routine35 = int32_t (*)(i32* count, char** list);
using Routine36 = int32_t (*)(i32* a, i32* b, u32 typeID, i32 index, i32 c);
using Routine37 = Routine36;
using Routine38 = int32_t (*)(void* context);
using Routine68 = int32_t (*)(SFicPlugInSpec* spec, i32 a, i32 b);
using Routine69 = int32_t (*)(u8 value);
using Routine70 = int32_t (*)(u8 value);
using Routine72 = int32_t (*)(u8 value);
using Routine73 = SFicTDMAutoElem* (*)(u32 typeID, i32 index, i32 value);
using Routine74 = void* (*)(u32 typeID, i32 index, i32 value);
using Routine75 = int32_t (*)();
using Routine91 = int32_t (*)(i32 kind);
using Routine93 = int32_t (*)(u32 typeID, i32 property, i32* value);
using Routine98 = int32_t (*)(i32 a, i32 b, i32 c, u8* out);
using Routine108 = int32_t (*)(u32 typeID, i32 index, i32 kind, u8* text);
using Routine111 = int32_t (*)(SFicTimeCodeInfo* timeCode);
using Routine122 = int32_t (*)(i32 a, i32 b);
using Routine123 = int32_t (*)(u32 typeID, i32 index, i32 value, SASPRegion* region);
using Routine124 = Routine123;
using Routine125 = int32_t (*)(i32 setting);
using Routine136 = int32_t (*)(i16 property, i32* count, i32 room, u32* values);
using Routine138 = int32_t (*)(SFicPlugInSpec* spec, i32 a, i32 b, i32 c, i32 d, i32 e);
using EmptyRoutine = int32_t (*)();

// The lookup the host reaches through the routine descriptor.
using GetRoutineForSelectorProc = int32_t (*)(u32 selector, void** routine);

// The data export: the lookup's address, then 0.
struct RoutineDescriptor {
    GetRoutineForSelectorProc lookup;
    void* reserved;
};

constexpr u32 selectorCount = 176;

// Whether the lookup refuses the selector.
constexpr bool isRefusedSelector(u32 selector)
{
    switch (selector) {
    case 11: case 13: case 21: case 26: case 34: case 60: case 61: case 106: case 107: case 174:
        return true;
    default:
        return selector >= selectorCount;
    }
}

} // namespace rtas

extern "C" {
using NewMachOPlugInProc = int16_t (*)(PlugInBundleRef bundle);
using CloseMachOPlugInProc = void (*)();
}
