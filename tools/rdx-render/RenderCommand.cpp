// The whole of an rdx-render run, for rdx-render, auhost (which renders through its Audio Unit) and
// rtas_host (through its RTAS bundle).
#include "EngineTarget.h"
#include "OutputFiles.h"
#include "AuTarget.h"
#include "PluginTarget.h"
#include "RtasTarget.h"
#include "RenderCommand.h"
#include "RenderOptions.h"
#include "RenderPlan.h"
#include "Renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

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

// Per output pair: peak and RMS; on the first pair, onsets: a frame above 0.02 and 1.25 times
// the largest level of the 256 frames before it, with the next 8 frames reaching 4 times that
// level, at least 2048 frames after the last onset.
class BusAnalysis {
public:
    void operator()(const double* const* outputs, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < rdx::render::engineOutputCount; ++c) {
                peak_[std::size_t(c / 2)] = std::max(peak_[std::size_t(c / 2)], std::fabs(outputs[c][i]));
                sumSquares_[std::size_t(c / 2)] += outputs[c][i] * outputs[c][i];
            }
            firstPair_.push_back(std::max(std::fabs(outputs[0][i]), std::fabs(outputs[1][i])));
        }
    }
    std::vector<std::int64_t> onsets() const
    {
        std::vector<std::int64_t> found;
        const auto count = static_cast<std::int64_t>(firstPair_.size());
        for (std::int64_t f = 0; f < count; ++f) {
            const double level = firstPair_[std::size_t(f)];
            if (level <= 0.02 || (!found.empty() && f - found.back() < 2048))
                continue;
            double before = 0.0;
            for (std::int64_t b = std::max<std::int64_t>(0, f - 256); b < f; ++b)
                before = std::max(before, firstPair_[std::size_t(b)]);
            double after = 0.0;
            for (std::int64_t a = f; a < std::min(count, f + 8); ++a)
                after = std::max(after, firstPair_[std::size_t(a)]);
            if (level > 1.25 * before && after > 4.0 * before)
                found.push_back(f);
        }
        return found;
    }
    void print(const std::string& program, const RenderPlan& plan) const
    {
        const double frames = static_cast<double>(firstPair_.size());
        for (std::size_t bus = 0; bus < peak_.size(); ++bus) {
            const double rms = frames > 0 ? std::sqrt(sumSquares_[bus] / (2.0 * frames)) : 0.0;
            std::cout << program << ": bus " << bus << " (outputs " << 2 * bus + 1 << "-" << 2 * bus + 2 << "): peak " << decibels(peak_[bus])
                      << ", RMS " << decibels(rms) << "\n";
        }
        const std::vector<std::int64_t> all = onsets();
        const double framesPerBar = plan.barBeats * plan.framesPerBeat();
        std::cout << program << ": bus 0 onsets at bar starts:";
        for (int bar = 0; bar < int(plan.bars); ++bar) {
            const auto start = static_cast<std::int64_t>(std::llround(bar * framesPerBar));
            const auto hit = std::find_if(all.begin(), all.end(), [&](std::int64_t f) { return std::llabs(f - start) <= 1; });
            std::cout << " " << (hit != all.end() ? std::to_string(*hit) : "none@" + std::to_string(start));
        }
        std::cout << " (" << all.size() << " onsets in all)\n";
    }

private:
    std::array<double, rdx::render::engineOutputCount / 2> peak_{};
    std::array<double, rdx::render::engineOutputCount / 2> sumSquares_{};
    std::vector<double> firstPair_;
};

// Destroys a render target on a thread of its own, joined when this object goes, so that the
// engine's teardown (its loader thread, the content model, the sample memory) overlaps what the
// caller does meanwhile: committing the files, where the rename waits on the file system while it
// frees the blocks of the file it replaces. Where no thread can be had, the target goes at once.
class BackgroundRelease {
public:
    explicit BackgroundRelease(std::unique_ptr<RenderTarget> target)
    {
        try {
            thread_ = std::thread([gone = std::move(target)]() mutable { gone.reset(); });
        } catch (const std::system_error&) {
            // The callable, and the target with it, went with the failed construction.
        }
    }
    ~BackgroundRelease()
    {
        if (thread_.joinable())
            thread_.join();
    }
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;

private:
    std::thread thread_;
};

bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

int run(const std::string& program, int argc, const char* const* argv, const std::string& invocation)
{
    const ParsedCommandLine command = parseCommandLine(argc, argv, invocation.empty() ? program : invocation);
    if (command.helpOnly) {
        std::cout << command.help;
        return 0;
    }
    const RenderOptions& options = command.options;
    const RenderPlan plan = makePlan(options, resolveDataFolder(options.dataFolder));
    std::cout << program + ": " << describe(plan) << "\n";
    const std::string tooLong = OutputFiles::tooLongReason(options.layout, static_cast<std::uint64_t>(plan.totalFrames));
    if (!tooLong.empty())
        throw std::runtime_error(tooLong + "; give fewer " + (options.frames ? "--frames" : "--bars"));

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
    } else if (options.engine == EnginePath::Rtas) {
        // The pre-roll waits for the kit; the options ask for more after it.
        rdx::vsthost::PreRoll pacing;
        pacing.minBlocks = options.preRollBlocks;
        pacing.minSeconds = options.preRollSeconds;
        std::cout << program << ": RTAS bundle \"" << options.rtasBundle << "\", data folder \"" << plan.dataFolder << "\"\n";
        target = std::make_unique<RtasTarget>(options.rtasBundle, pacing, options.rtasFrameworks);
    } else {
        const std::string path = options.pluginPath.empty() ? rdx::vsthost::builtPluginPath() : options.pluginPath;
        if (!fileExists(path))
            throw std::runtime_error("the plug-in \"" + path + "\" is missing: build it (scripts/setup), or give --direct");
        rdx::vsthost::PreRoll extra;
        extra.minBlocks = options.preRollBlocks;
        extra.minSeconds = options.preRollSeconds;
        std::cout << program + ": plug-in \"" << path << "\", data folder \"" << plan.dataFolder << "\"\n";
        target = std::make_unique<PluginTarget>(path, extra, options.singlePrecision);
    }

    Progress progress(program, plan, options.quiet);
    Renderer renderer(plan, *target);
    BusAnalysis analysis;
    const bool analyse = options.engine == EnginePath::AudioUnit;
    const RenderReport report = analyse ? renderer.run(output, std::ref(progress), std::ref(analysis)) : renderer.run(output, std::ref(progress));
    // Where the kit turns out not to have loaded, the files go unwritten.
    target->close();
    // The engine driven here is done with; the plug-in bundles stay where they were loaded.
    std::optional<BackgroundRelease> release;
    if (options.engine == EnginePath::Direct)
        release.emplace(std::move(target));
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
    if (analyse)
        analysis.print(program, plan);
    return 0;
}


}  // namespace

namespace rdx::render {

int runRenderCommand(const std::string& program, int argc, const char* const* argv, const std::string& invocation)
{
    try {
        return run(program, argc, argv, invocation);
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace rdx::render
