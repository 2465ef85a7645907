#pragma once

#include <cstddef>
#include <cstdint>

// The host's settings chunk record: a 56-byte header in the machine's byte order, then the
// payload. The host allocates the record with the size the plug-in asked for; the size word
// says how many bytes it holds, header included.
struct SFicPlugInChunk {
    int32_t fSize;           // header + payload, in bytes
    int32_t fPlugInNumber;   // written by the group
    uint32_t fManufacturerID; // written by the group
    uint32_t fProductID;     // the plug-in id, written by the type
    uint32_t fTypeID;        // written by the type
    uint32_t fChunkID;       // 'elck', 'midi'
    int32_t fReserved;       // 0, written by the type
    unsigned char fName[28]; // not written by the library
    unsigned char fData[4];  // the payload: marker, then the entries
};
static_assert(offsetof(SFicPlugInChunk, fPlugInNumber) == 4, "chunk header");
static_assert(offsetof(SFicPlugInChunk, fChunkID) == 20, "chunk header");
static_assert(offsetof(SFicPlugInChunk, fData) == 56, "payload after the 56-byte header");
static_assert(sizeof(SFicPlugInChunk) == 60, "header and the marker word");

constexpr int32_t kChunkHeaderSize = 56;

// Whether the record's size word covers the header; only then may its header fields be read.
inline bool HasChunkHeader(const SFicPlugInChunk* chunk)
{
    return chunk->fSize >= kChunkHeaderSize;
}
