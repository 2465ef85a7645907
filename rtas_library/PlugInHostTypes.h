#pragma once
// The records the Pro Tools host and the plug-in library exchange. Every "long" of the host is
// 32 bits here. Records without pointers keep the host's bytes (checked below); records the
// library only passes through are declared and never opened here.

#include "MacCore.h"

#include <cstdint>

struct ComponentRecord;
struct OpaqueGrafPtr;
struct SFicAutoTimeRampData;
struct SFicPlugInChunk;
struct SFicPlugInStemInfo;
struct SFicPortConnection;
struct SFicTDMAutoElem;
struct SFileList;
struct SASPRegion;
struct IACFUnknown;

// The host's callback: request selector, component (always null from the library) and a locked
// memory handle holding the request's block. Answers a 16-bit code.
using PlugInHostCallback = int16_t (*)(int16_t selector, ComponentRecord* component, char** handle);

// The host's bundle reference (a CoreFoundation bundle).
using PlugInBundleRef = struct CfBundle*;

// Input, output and side-chain stem formats; the defaults set each to -100.
struct SFicPlugInStemFormats {
    int32_t inputFormat;
    int32_t outputFormat;
    int32_t sideChainFormat;
};
static_assert(sizeof(SFicPlugInStemFormats) == 12, "three host longs");

// The plug-in spec: six 64-bit fields and a last 32-bit word, 13 host words on 4-byte alignment.
#pragma pack(push, 4)
struct SFicPlugInSpec {
    uint64_t fields[6];
    uint32_t lastWord;
};
#pragma pack(pop)
static_assert(sizeof(SFicPlugInSpec) == 52, "13 host words");

// The host's time-code settings: the code at byte 0, the value at byte 2.
#pragma pack(push, 2)
struct SFicTimeCodeInfo {
    int8_t code;
    uint8_t reserved;
    int32_t value;
};
#pragma pack(pop)
static_assert(sizeof(SFicTimeCodeInfo) == 6, "host layout");
static_assert(sizeof(EventRecord) == 16, "host layout");
static_assert(sizeof(Rect) == 8 && sizeof(Point) == 4, "host layout");
