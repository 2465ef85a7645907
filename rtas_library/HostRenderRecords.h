#pragma once
// The records the host's engine and the library share around a native render: the port the host
// connects to a channel, the instance record and the render context the worker's callback
// receives for each block, the stream format, and the words of the descriptions the adaptor
// plug-in sends to the structure registry. Shared with the test host, which builds and reads
// them. A pointer travels in a description as two 32-bit words, low word first.

#include <cstdint>

// What the host connects to a port slot (selectors 30 and 31): the binding callbacks write the
// block's buffer and frame count into it.
struct SFicPortConnection {
    float* buffer;
    int32_t frames;
};

// The host's record of one instance: the custom data block the adaptor published (the block's
// bytes, S_RTASP_CustomDataAdmin's layout) and one connection per channel, each the location of
// the channel's buffer pointer: the regular inputs, the extra input when there is one, then the
// outputs.
struct SFicInstanceRecord {
    void* reserved[2];
    void* customData;
    float*** connections;
};

// The host's record of the current block: the buffer the host reads for a block whose rendering
// failed, the block's time value and the host's frame count.
struct SFicRenderContext {
    int32_t reserved[3];
    float* fallbackBuffer;
    int32_t timeValue;
    int32_t frameCount;
};

// The worker's callback, run on the host's audio thread for each block.
using RtasRenderCallback = void (*)(SFicInstanceRecord* instance, SFicRenderContext* context);

// A stream format: an unused field, three codes and the sample rate.
struct SFicStreamFormat {
    int16_t unused;
    int16_t codes[3];
    float sampleRate;
};

// The custom data block's fields in order (S_RTASP_CustomDataAdmin): pointers as 8-byte fields,
// the rest as 32-bit ones, without padding.
#pragma pack(push, 4)
struct SCustomDataFields {
    void* process;                        // the CProcess part of the owning process
    SFicPortConnection** inputSlots;      // the creator's port-slot arrays
    SFicPortConnection** outputSlots;
    int32_t inputs;                       // regular inputs, without the extra input
    int32_t outputs;
    int32_t extraInputPort;               // 0: none
    int32_t useHostFrames;                // type property 48
};
#pragma pack(pop)
static_assert(sizeof(SCustomDataFields) == 40, "three pointers and four words");

// Description kinds sent to the registry (the first word of each description but the worker's).
namespace rtas::description {
constexpr int32_t beginUpdate = 2;
constexpr int32_t endUpdate = 3;
constexpr int32_t item = 1;     // a port, a data block or the plug-in's own list
constexpr int32_t worker = 6;
} // namespace rtas::description
