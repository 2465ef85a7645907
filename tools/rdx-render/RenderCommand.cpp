// The whole of an rdx-render run, for rdx-render and auhost (which renders through its Audio Unit).
#include "EngineTarget.h"
#include "OutputFiles.h"
#include "AuTarget.h"
#include "PluginTarget.h"
#include "RenderCommand.h"
#include "RenderOptions.h"
#include "RenderPlan.h"
#include "Renderer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace {

using namespace rdx::render;
using Clock = std::chrono::steady_clock;

std::string decibels(double level)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    if (level <= 0.0)
        text << "-inf";
    else
        text << 20.0 * std::log10(level);
    text << " dBFS";
    return text.str();
}

// A line on standard error, rewritten in place, once a render has taken longer than a moment.
class Progress {
public:
    Progress(const std::string& program, const RenderPlan& plan, bool quiet) : program_(program), plan_(plan), quiet_(quiet) {}

    void operator()(std::uint64_t done, std::uint64_t total)
    {
        if (quiet_)
            return;
        const auto now = Clock::now();
        if (!started_) {
            started_ = true;
            startTime_ = now;
        }
        const bool finished = done >= total;
        if (finished ? !shown_ : (now - startTime_ < std::chrono::seconds(2) || now - lastShown_ < std::chrono::milliseconds(500)))
            return;
        lastShown_ = now;
        shown_ = true;
        const double framesPerBar = plan_.barBeats * plan_.framesPerBeat();
        std::fprintf(stderr, "\r%s: bar %lld of %g (%3.0f%%)", program_.c_str(), static_cast<long long>(done / framesPerBar),
                     plan_.bars, 100.0 * static_cast<double>(done) / static_cast<double>(total));
        if (done >= total)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    std::string program_;
    const RenderPlan& plan_;
    bool quiet_;
    bool shown_ = false;
    bool started_ = false;
    Clock::time_point startTime_;
    Clock::time_point lastShown_;
};

bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

int run(const std::string& program, int argc, const char* const* argv)
{
    const ParsedCommandLine command = parseCommandLine(argc, argv);
    if (command.helpOnly) {
        std::cout << command.help;
        return 0;
    }
    const RenderOptions& options = command.options;
    const RenderPlan plan = makePlan(options, resolveDataFolder(options.dataFolder));
    std::cout << program + ": " << describe(plan) << "\n";

    OutputFiles output(options.layout, options.outPath, plan.sampleRate, static_cast<std::uint64_t>(plan.totalFrames));

    std::unique_ptr<RenderTarget> target;
    if (options.engine == EnginePath::Direct) {
        std::cout << program + ": engine driven directly, data folder \"" << plan.dataFolder << "\"\n";
        target = std::make_unique<EngineTarget>(options.dataFolder);
    } else if (options.engine == EnginePath::AudioUnit) {
        rdx::vsthost::PreRoll pacing;
        pacing.minBlocks = options.preRollBlocks;
        pacing.minSeconds = options.preRollSeconds;
        std::cout << program << ": Audio Unit of \"" << options.audioUnitBundle << "\", data folder \"" << plan.dataFolder << "\"\n";
        target = std::make_unique<AuTarget>(options.audioUnitBundle, pacing, options.zeroCopy);
    } else {
        const std::string path = options.pluginPath.empty() ? rdx::vsthost::builtPluginPath() : options.pluginPath;
        if (!fileExists(path))
            throw std::runtime_error("the plug-in \"" + path + "\" is missing: build it (scripts/setup), or give --direct");
        rdx::vsthost::PreRoll pacing;
        pacing.minBlocks = options.preRollBlocks;
        pacing.minSeconds = options.preRollSeconds;
        std::cout << program + ": plug-in \"" << path << "\", data folder \"" << plan.dataFolder << "\"\n";
        target = std::make_unique<PluginTarget>(path, pacing, options.singlePrecision);
    }

    Progress progress(program, plan, options.quiet);
    Renderer renderer(plan, *target);
    const RenderReport report = renderer.run(output, std::ref(progress));
    output.commit();

    const Levels levels = output.levels();
    const double seconds = static_cast<double>(report.frames) / plan.sampleRate;
    std::cout << program + ": kit ready after " << report.preRollBlocks << " blocks ("
              << static_cast<int>(report.preRollSeconds * 1000.0 + 0.5) << " ms); rendered " << seconds << " s in "
              << static_cast<int>(report.renderSeconds * 1000.0 + 0.5) << " ms";
    if (report.renderSeconds > 0.0)
        std::cout << " (" << static_cast<long long>(seconds / report.renderSeconds) << " x real time)";
    std::cout << "\n";
    for (const std::string& path : output.filePaths())
        std::cout << program + ": wrote " << path << "\n";
    std::cout << program + ": peak " << decibels(levels.peak) << ", RMS " << decibels(levels.rms);
    if (levels.clipped > 0)
        std::cout << ", " << levels.clipped << " samples clipped";
    if (report.droppedMidi > 0)
        std::cout << ", " << report.droppedMidi << " MIDI messages dropped (more than " << midiPerBlock
                  << " on one frame)";
    std::cout << "\n";
    return 0;
}


}  // namespace

namespace rdx::render {

int runRenderCommand(const std::string& program, int argc, const char* const* argv)
{
    try {
        return run(program, argc, argv);
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace rdx::render
