#pragma once
// Timed events the host hands to the plug-in (effProcessEvents) or the plug-in to the host
// (audioMasterProcessEvents). Every event record is 32 bytes and starts with the same four
// fields, so a list holds VstEvent pointers and the reader looks at `type` before casting.

#include <cstddef>
#include <cstdint>

constexpr int32_t kVstMidiType = 1;

struct VstEvent {
    int32_t type;         // kVstMidiType, or another kind the reader skips
    int32_t byteSize;     // bytes after the first two fields: 24 for the 32-byte records here
    int32_t deltaFrames;  // offset in the current block, 0 .. frames - 1
    int32_t flags;
    uint8_t data[16];
};

struct VstMidiEvent {
    int32_t type;            // kVstMidiType
    int32_t byteSize;        // 24
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;      // frames, 0 when unknown
    int32_t noteOffset;      // frames into the note, 0 when unknown
    uint8_t midiData[4];     // status, data 1, data 2, 0
    int8_t detune;           // cents
    uint8_t noteOffVelocity;
    uint8_t reserved1;
    uint8_t reserved2;
};

// The list header. `events` is longer than declared: the host lays out numEvents pointers
// from offset 16 on (VstEventsStorage below gives a host that room in one object).
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// A host-side event list with room for Capacity pointers, made once and reused: hand
// `&list.header` to the plug-in. The pointers behind header.events continue in `more`.
template <std::size_t Capacity>
struct VstEventsStorage {
    static_assert(Capacity > 2, "VstEvents itself holds two pointers");
    VstEvents header;
    VstEvent* more[Capacity - 2];

    static constexpr std::size_t capacity = Capacity;
    // The slot for event i, 0 <= i < Capacity.
    VstEvent*& at(std::size_t i) noexcept { return i < 2 ? header.events[i] : more[i - 2]; }
};

static_assert(sizeof(VstEvent) == 32, "VstEvent size");
static_assert(offsetof(VstEvent, type) == 0 && offsetof(VstEvent, byteSize) == 4, "VstEvent layout");
static_assert(offsetof(VstEvent, deltaFrames) == 8 && offsetof(VstEvent, flags) == 12, "VstEvent layout");
static_assert(offsetof(VstEvent, data) == 16, "VstEvent layout");

static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
static_assert(offsetof(VstMidiEvent, type) == 0 && offsetof(VstMidiEvent, byteSize) == 4, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8 && offsetof(VstMidiEvent, flags) == 12,
              "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteLength) == 16 && offsetof(VstMidiEvent, noteOffset) == 20,
              "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, midiData) == 24 && offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, reserved1) == 30 && offsetof(VstMidiEvent, reserved2) == 31,
              "VstMidiEvent layout");

static_assert(offsetof(VstEvents, numEvents) == 0, "VstEvents layout");
static_assert(offsetof(VstEvents, reserved) == 8, "VstEvents layout");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");
static_assert(offsetof(VstEventsStorage<3>, more) == offsetof(VstEvents, events) + 2 * sizeof(VstEvent*),
              "the host's extra pointers follow the header's two without a gap");
