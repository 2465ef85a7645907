#pragma once
// How a render through a host interface knows that the kit is in: the plug-in formats say
// nothing of the loader, so a quiet probe note tells, and the loader's message boxes tell that
// it is not (LoaderBoxes).
#include <chrono>
#include <functional>
#include <string>

namespace rdx::render {

class LoaderBoxes;

// Key 64 at velocity 1: the frame drum's slap, which every kit maps and which is each kit's
// highest key, so it sounds only once the whole kit is in.
constexpr int probeKey = 64;
constexpr int probeVelocity = 1;
constexpr double probeSilenceSeconds = 0.1;
constexpr double probeTimeoutSeconds = 60.0;
// How long the renderer sleeps between its blocks while the kit loads: the loader needs the
// processor more than the silent blocks do (with one core they would take turns, and the loader
// would get half of it), and a block now and then serves its handshake.
constexpr std::chrono::microseconds loaderTurn{500};

// The target's side of the probe. `note(status, velocity)` queues a probe event (0x90 or 0x80 on
// probeKey) for the next block; `render()` renders one block of `blockFrames` and answers whether
// any output sounded.
struct KitProbe {
    std::function<void(int status, int velocity)> note;
    std::function<bool()> render;
    long blockFrames = 0;
    double sampleRate = 0.0;
    const char* targetName = "the plug-in";   // for the error text
    // What the target's loader says of the kit (null: nothing is listened to).
    const LoaderBoxes* boxes = nullptr;
};

// What a render says of a kit that did not load, after the program's name; the loader's messages
// above it tell why.
std::string kitNotLoaded(const std::string& kitName);

// Strikes the probe note before each block until an output sounds (sleeping loaderTurn after each
// silent one), releases it, and renders on until every output has been exactly silent for
// probeSilenceSeconds. The caller switches the
// limiters off meanwhile (a limiter keeps its state while off; run over the probe its gain would
// not come back to 1 bit for bit). Returns the blocks rendered. Throws std::runtime_error: that of
// LoaderBoxes::check as soon as the loader's boxes have come (also once the probe has sounded: a
// kit loads its other keys without those that failed, and the boxes come as the load ends); and
// when the probe does not sound within probeTimeoutSeconds of wall-clock time (the kit did not
// load) or does not fall silent within twice that.
int awaitKit(const KitProbe& probe);

}  // namespace rdx::render
