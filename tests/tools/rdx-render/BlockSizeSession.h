#pragma once
// One session for renders at several block sizes: 30 s of a rhythm with fills and accents at
// 120 BPM, without humanize, and a MIDI file that strikes the rhythm's own keys (the closed
// hi-hat against the open one, the kick and the snare, the V-Drums hi-hat pads) and works the
// sustain pedal and the V-Drums hi-hat pedal off the beat. And a target that cuts every render
// call into calls of sizes drawn at random, as a host that changes its block size from call to
// call would.
#include "OutputFiles.h"
#include "RenderOptions.h"
#include "RenderPlan.h"
#include "RenderTarget.h"
#include "Renderer.h"
#include "WavIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace blocksession {

// The MIDI file, written to `path`: format 0, 480 ticks a beat, 60 beats.
inline void writeSessionMidi(const std::string& path)
{
    struct Event {
        std::uint32_t tick;
        std::array<std::uint8_t, 3> bytes;
    };
    std::vector<Event> events;
    for (std::uint32_t step = 0; step < 240; ++step) { // sixteenths, a little off the grid
        const std::uint32_t tick = step * 120 + (step * 7) % 23;
        const std::uint8_t velocity = static_cast<std::uint8_t>(40 + (step * 13) % 88);
        const std::uint8_t hiHats[] = {42, 46, 22, 42, 26, 46};
        if (step % 3 != 1)
            events.push_back({tick, {0x99, hiHats[step % 6], velocity}});
        if (step % 5 == 2)
            events.push_back({tick + 31, {0x99, static_cast<std::uint8_t>(step % 2 ? 36 : 38), velocity}});
        if (step % 16 == 3)
            events.push_back({tick + 45, {0xB9, 64, 127}});
        if (step % 16 == 11)
            events.push_back({tick + 17, {0xB9, 64, 0}});
        if (step % 8 == 6)
            events.push_back({tick + 3, {0xB9, 4, static_cast<std::uint8_t>(step % 16 < 8 ? 100 : 20)}});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });

    std::vector<std::uint8_t> track;
    auto delta = [&](std::uint32_t ticks) {
        std::uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<std::uint8_t>(ticks & 0x7F);
            ticks >>= 7;
        } while (ticks != 0);
        while (n-- > 0)
            track.push_back(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
    };
    std::uint32_t at = 0;
    for (const Event& e : events) {
        delta(e.tick - at);
        at = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    delta(60 * 480 - at);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    const auto size = static_cast<std::uint32_t>(track.size());
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                                      static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                                      static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    file.insert(file.end(), track.begin(), track.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

// The session's options (the caller adds where the content comes from), with the MIDI file at
// `midiPath`, "Mapping" at `mapping`, in blocks of `blockFrames`, into 16 outputs.
inline rdx::render::RenderOptions sessionOptions(const std::string& midiPath, int mapping, int blockFrames)
{
    rdx::render::RenderOptions o;
    o.rhythm = "Maksum";
    o.variation = 10;
    o.bars = 15;
    o.humanize = 0;
    o.fillAt = {3, 9};
    o.accentAt = {0, 5, 12};
    o.midiFile = midiPath;
    o.mapping = mapping;
    o.blockFrames = blockFrames;
    o.layout = rdx::render::OutputLayout::Channels16;
    return o;
}

// Hands each render call on in calls of random sizes (half of them 1 to 64 frames), with the
// call's MIDI messages in the calls that hold them and the host time moved on.
class RandomBlocks : public rdx::render::RenderTarget {
public:
    RandomBlocks(rdx::render::RenderTarget& target, unsigned seed) : target_(target), sizes_(seed) {}

    void setSampleRate(int rate) override { target_.setSampleRate(rate); }
    void setBlockSize(int frames) override { target_.setBlockSize(frames); }
    void resume() override { target_.resume(); }
    void setParameter(int index, float normalised) override { target_.setParameter(index, normalised); }
    int preRoll(int kitRow, const rdx::render::HostTime& stopped) override { return target_.preRoll(kitRow, stopped); }

    void render(const std::vector<rdx::render::BlockMidi>& midi, const rdx::render::HostTime& time,
                double* const* outputs, int frames) override
    {
        for (int done = 0; done < frames;) {
            int n = sizes_() % 2 == 0 ? std::uniform_int_distribution<int>(1, 64)(sizes_)
                                      : std::uniform_int_distribution<int>(65, 4096)(sizes_);
            n = std::min(n, frames - done);
            std::vector<rdx::render::BlockMidi> part;
            for (rdx::render::BlockMidi m : midi)
                if (m.frameOffset >= done && m.frameOffset < done + n) {
                    m.frameOffset -= done;
                    part.push_back(m);
                }
            rdx::render::HostTime t = time;
            t.samplePosition += done;
            std::array<double*, rdx::render::engineOutputCount> o{};
            for (int c = 0; c < rdx::render::engineOutputCount; ++c)
                o[static_cast<std::size_t>(c)] = outputs[c] + done;
            target_.render(part, t, o.data(), n);
            done += n;
        }
    }

private:
    rdx::render::RenderTarget& target_;
    std::mt19937 sizes_;
};

// The block sizes each session is rendered at besides the reference of 512; 0 stands for random
// sizes (RandomBlocks over calls of 4096 frames).
constexpr int randomSizes = 0;
inline const std::vector<int>& otherBlockSizes()
{
    static const std::vector<int> sizes = {1, 32, 333, 4096, randomSizes};
    return sizes;
}

// Renders `o` with the content in `dataFolder` through `target`, cut into random sizes (over
// calls of 4096 frames) where o.blockFrames is randomSizes, into `path`, and reads it back.
inline WavIn renderSession(rdx::render::RenderOptions o, rdx::render::RenderTarget& target,
                           const std::string& dataFolder, const std::string& path)
{
    const bool random = o.blockFrames == randomSizes;
    if (random)
        o.blockFrames = 4096;
    const rdx::render::RenderPlan plan = rdx::render::makePlan(o, dataFolder);
    rdx::render::OutputFiles output(o.layout, path, plan.sampleRate, static_cast<std::uint64_t>(plan.totalFrames));
    RandomBlocks randomBlocks(target, 61);
    rdx::render::Renderer(plan, random ? randomBlocks : target).run(output);
    output.commit();
    return readWav24(path);
}

// Every sample of every channel as in `reference`; else where the first difference lies.
inline void expectSameSamples(const WavIn& reference, const WavIn& wav)
{
    ASSERT_EQ(wav.channelCount, reference.channelCount);
    ASSERT_EQ(wav.frames(), reference.frames());
    for (std::size_t c = 0; c < reference.channels.size(); ++c) {
        const auto& a = reference.channels[c];
        const auto& b = wav.channels[c];
        const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
        if (diff.first != a.end()) {
            double largest = 0.0;
            for (std::size_t n = 0; n < a.size(); ++n)
                largest = std::max(largest, std::fabs(a[n] - b[n]));
            ADD_FAILURE() << "output " << c + 1 << " differs first at frame " << (diff.first - a.begin())
                          << ", by up to " << largest;
        }
    }
}

}  // namespace blocksession
