#pragma once
// Renders with rdx-render's library into a temporary folder and reads the WAV back. The engine is
// driven directly, on the content make-content generated into the build folder.
#include "EngineTarget.h"
#include "OutputFiles.h"
#include "PluginAudioData.h"
#include "RenderOptions.h"
#include "RenderPlan.h"
#include "Renderer.h"
#include "WavIn.h"

#include "TestFiles.h"

#include <functional>
#include <string>

namespace rendertest {

inline const std::string contentFolder = RDX_RENDER_CONTENT;

// A direct render of `rhythm` on the generated content at humanize 0, one stereo sum file.
inline rdx::render::RenderOptions options(const std::string& rhythm, int variation, double bars, int bpm = 120)
{
    rdx::render::RenderOptions o;
    o.rhythm = rhythm;
    o.variation = variation;
    o.bars = bars;
    o.bpm = bpm;
    o.humanize = 0;
    o.dataFolder = contentFolder;
    o.engine = rdx::render::EnginePath::Direct;
    return o;
}

// Each instrument on its own output pair: Kick on outputs 1-2 .. Perc2 on 15-16.
inline void routeEachInstrumentToItsPair(rdx::render::RenderTarget& target)
{
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument)
        target.setParameter(g_mixerParams[instrument][kStripOut], static_cast<float>(instrument) / 7.0f);
}

// Each instrument on its own output pair, no reverb send and no limiter: each pair then carries
// one instrument's dry hits.
inline void routeInstrumentsApart(rdx::render::RenderTarget& target)
{
    routeEachInstrumentToItsPair(target);
    target.setParameter(kParamReverb, 0.0f);
    target.setParameter(kParamLimiterOnOff, 0.0f);
}

struct Rendered {
    rdx::render::RenderPlan plan;
    rdx::render::RenderReport report;
    WavIn wav;
};

// Renders into `folder` as "render.wav". `prepare` may set parameters before the renderer's own.
inline Rendered renderDirect(const rdx::render::RenderOptions& o, const testfiles::TempFolder& folder,
                             const std::function<void(rdx::render::RenderTarget&)>& prepare = {})
{
    Rendered r;
    const std::string path = folder.file("render.wav");
    r.plan = rdx::render::makePlan(o, o.dataFolder);
    rdx::render::OutputFiles output(o.layout, path, r.plan.sampleRate, static_cast<std::uint64_t>(r.plan.totalFrames));
    rdx::render::EngineTarget target(o.dataFolder);
    if (prepare)
        prepare(target);
    r.report = rdx::render::Renderer(r.plan, target).run(output);
    output.commit();
    r.wav = readWav24(path);
    return r;
}

}  // namespace rendertest
