#pragma once
// What rdx-render drives: the engine object itself, or the plug-in through a host. One thread
// (the renderer's) makes every call; the target's own threads (the loader) stay inside it.
#include <cstdint>
#include <vector>

namespace rdx::render {

// Outputs of the engine and the plug-in: 8 stereo pairs.
constexpr int engineOutputCount = 16;
// Bit k for pair k (outputs 2k and 2k + 1), all eight.
constexpr unsigned allOutputPairs = (1u << (engineOutputCount / 2)) - 1;

// One MIDI message for the next render call, `frameOffset` frames into that block.
struct BlockMidi {
    int frameOffset;
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};

// The host transport a render call sees.
struct HostTime {
    double tempoBpm = 0.0;
    bool playing = false;
    double samplePosition = 0.0;  // frames since the host's beat 0
};

class RenderTarget {
public:
    virtual ~RenderTarget() = default;

    virtual void setSampleRate(int rate) = 0;
    // The longest block the renderer will ask for.
    virtual void setBlockSize(int frames) = 0;
    // After the rate and the block size, before the parameters: a host's resume.
    virtual void resume() {}
    // Normalised value 0..1, as a host sends it.
    virtual void setParameter(int index, float normalised) = 0;
    // Renders `frames` (1 .. the block size) into 16 outputs after handing over `midi`; the host
    // time holds for this call.
    virtual void render(const std::vector<BlockMidi>& midi, const HostTime& time, double* const* outputs,
                        int frames) = 0;
    // Each render call in two parts, for a renderer that finishes the calls' outputs on a thread
    // of its own while the next calls render: true where the target can (render then leaves its
    // outputs unfinished), false where it cannot (nothing changes). At most `depth` calls are
    // rendered and not yet finished at any time. After the pre-roll, before the written blocks.
    virtual bool splitRenders(int /*depth*/) { return false; }
    // After a split render call: the pairs that may hold signal (bit k: outputs 2k and 2k + 1).
    // The others hold +0 in every frame, and the second part leaves them so.
    virtual unsigned unfinishedPairs() const { return allOutputPairs; }
    // The second part of the oldest split render call not yet finished, on that call's outputs
    // (or on copies of its unfinished pairs, the others +0). The calls are finished in the order
    // they were rendered, by one thread at a time, which the renderer synchronises with the
    // rendering thread for each call.
    virtual void finishRender(double* const* /*outputs*/) {}

    // Renders silent blocks of the block size, stopped, and drops them until the kit of `kitRow`
    // is ready to play (or, where the target cannot tell, as long as a host would wait). Returns
    // the number of blocks. Throws std::runtime_error when the kit does not load.
    virtual int preRoll(int kitRow, const HostTime& stopped) = 0;

    // After the last render call, before the render is kept: ends the session as a host ends it
    // where the target learns something only then (a plug-in closes, and its loader has told
    // everything once it is closed). Throws std::runtime_error when the kit of the pre-roll turns
    // out not to have loaded. No call after it but the destructor.
    virtual void close() {}
};

}  // namespace rdx::render
