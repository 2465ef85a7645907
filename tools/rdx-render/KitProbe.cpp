/*
 * Holds the text for a kit that did not load and the loop that waits for a kit to be in. awaitKit
 * strikes the probe note before each block until the target sounds, then releases it and renders
 * until the output has stayed silent long enough. It checks the loader's boxes before every block
 * and once more at the end.
 */
#include "KitProbe.h"

#include "LoaderBoxes.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

namespace rdx::render {

std::string kitNotLoaded(const std::string& kitName)
{
    return "the kit \"" + kitName + "\" did not load (the loader's messages above tell why)";
}

int awaitKit(const KitProbe& probe)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto waited = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const auto checkLoad = [&probe] {
        if (probe.boxes != nullptr)
            probe.boxes->check();
    };
    int blocks = 0;
    // blocks counts every rendered block, the one that sounded included, because ++blocks still
    // runs after it.
    for (bool sounded = false; !sounded; ++blocks) {
        checkLoad();
        if (waited() > probeTimeoutSeconds)
            throw std::runtime_error("the kit did not load within " + std::to_string(int(probeTimeoutSeconds)) +
                                     " s (the plug-in's messages above tell why)");
        probe.note(0x90, probeVelocity);
        sounded = probe.render();
        if (!sounded)
            std::this_thread::sleep_for(loaderTurn);
    }
    probe.note(0x80, 0);
    const long silenceFrames = std::lround(probeSilenceSeconds * probe.sampleRate);
    for (long silent = 0; silent < silenceFrames; ++blocks) {
        checkLoad();
        if (waited() > 2 * probeTimeoutSeconds)
            throw std::runtime_error(std::string(probe.targetName) + " did not fall silent after its pre-roll");
        // Any sounding block starts the silence over. At 48000 Hz that is 4800 frames, so with
        // 512-frame blocks it needs 10 silent blocks in a row.
        silent = probe.render() ? 0 : silent + probe.blockFrames;
    }
    // Catches boxes that came during the last silent block.
    checkLoad();
    return blocks;
}

}  // namespace rdx::render
