#pragma once
// The render as a host would run it: the parameters in a fixed order while "Play" is off, silent
// pre-roll blocks until the kit is loaded, then "Play" and the blocks that are written, so that
// beat 0 is frame 0 of the file.
//
// The renderer ends a block early where something must happen on a frame: an accent (the engine
// plays "Accent" at the start of the block that reads it), the two points around a bar end at
// which a fill is asked for, and a full MIDI event list. The engine's output does not depend on
// the block size, so these cuts change nothing else.
#include "RenderPlan.h"
#include "RenderTarget.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace rdx::render {

class OutputFiles;

struct RenderReport {
    int preRollBlocks = 0;
    double preRollSeconds = 0.0;   // wall-clock time
    double renderSeconds = 0.0;    // wall-clock time of the written blocks
    std::uint64_t frames = 0;
    std::uint64_t renderCalls = 0;
    std::uint64_t droppedMidi = 0;  // messages beyond midiPerBlock on a single frame
    bool twoThreads = false;        // the blocks were finished and written on a second thread
};

// Frames written so far and in all. Called on the thread that writes the blocks.
using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Sees each rendered block's 16 outputs after they are written, on the thread that writes them.
using BlockFn = std::function<void(const double* const* outputs, int frames)>;

// The most MIDI messages handed over before one render call (the plug-in host's list holds 512).
constexpr int midiPerBlock = 512;

// How the written blocks are rendered. Both give the same files bit for bit. `oneThread` is the
// reference: each block rendered, then written, on the calling thread. `twoThreads` splits each
// where the target and the processors allow (else it is `oneThread`).
enum class Pipeline { twoThreads, oneThread };

class Renderer {
public:
    Renderer(const RenderPlan& plan, RenderTarget& target, Pipeline pipeline = Pipeline::twoThreads);

    // Sample rate, block size and the parameters; then the pre-roll; then "Play" and every block
    // into `output`. `output` is not committed here.
    RenderReport run(OutputFiles& output, const ProgressFn& progress = ProgressFn(), const BlockFn& observe = BlockFn());

    // The normalised value of x for a parameter running from low to high.
    static float normalised(double x, double low, double high) { return static_cast<float>((x - low) / (high - low)); }

private:
    struct Cue {
        std::int64_t frame;
        int parameter;   // set to 1.0 before the block that starts at `frame`; -1: a cut only
    };

    void sendSettings();
    std::vector<Cue> makeCues() const;

    const RenderPlan& plan_;
    RenderTarget& target_;
    Pipeline pipeline_;
};

}  // namespace rdx::render
