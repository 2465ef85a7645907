#include "EditorCommand.h"

#include "RtasHost.h"
#include "RtasTarget.h"

#include "Carbon.h"
#include "CarbonTest.h"
#include "QuickDraw.h"

#include <chrono>
#include <cstdio>

namespace rdx::rtashost {

namespace {

constexpr int sampleRate = 44100;
constexpr int blockFrames = 512;
constexpr int16_t windowLeft = 100;
constexpr int16_t windowTop = 100;
constexpr auto idlePeriod = std::chrono::milliseconds(20);

// Supplies the type and instance index to every call, so call sites give only the selector and its
// arguments; it must be made after resume.
class Instance {
public:
    explicit Instance(render::RtasTarget& target) : target_(target) {}
    template <class Routine, class... A>
    int32_t call(uint32_t selector, A... arguments)
    {
        return target_.host().call<Routine>(selector, target_.typeId(), target_.instanceIndex(), arguments...);
    }

private:
    render::RtasTarget& target_;
};

} // namespace

int runEditorCommand(const EditorOptions& options)
{
    // PreRoll{0, 0.0, 0.0}: no extra pre-roll.
    render::RtasTarget target(options.bundle, vsthost::PreRoll{0, 0.0, 0.0}, options.frameworks);
    target.setSampleRate(sampleRate);
    target.setBlockSize(blockFrames);
    target.resume();
    // The kit is in before the window opens, as after a host's pre-roll.
    target.preRoll(0, render::HostTime{});
    Instance instance(target);

    Rect size{};
    // A failed call or an empty width or height ends the command with 1 before any window exists.
    if (instance.call<rtas::Routine4>(4, &size) != 0 || size.right - size.left <= 0 || size.bottom - size.top <= 0) {
        std::fprintf(stderr, "rtas_host: the process answers no view size\n");
        return 1;
    }
    WindowRef window = CarbonNewWindow(kWindowCompositingAttribute, windowLeft, windowTop, int16_t(size.right - size.left),
                                       int16_t(size.bottom - size.top), "rtas_host");
    int status = 0;
    // A refusal is noted but not fatal: status 1 skips showing and the snapshot, while the window
    // is still released and disposed.
    if (instance.call<rtas::Routine47>(47, GetWindowPort(window)) != 0) {
        std::fprintf(stderr, "rtas_host: the process refuses the window\n");
        status = 1;
    }
    instance.call<rtas::Routine3>(3, static_cast<EventRecord*>(nullptr));
    instance.call<rtas::Routine0>(0, &size);
    CarbonDrawWindow(window);

    if (status == 0 && options.showSeconds > 0) {
        // On the display when there is one; the editor runs offscreen otherwise.
        if (!CarbonShowWindow(window))
            std::fprintf(stderr, "rtas_host: no display, the window stays offscreen\n");
        // The host's idle every 20 ms, each followed by what the window needs redrawn; between
        // them the event loop reads the display's input.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.showSeconds);
        // Each pass: one idle, pending events without waiting, a redraw, then a wait of up to 20
        // ms for input.
        while (std::chrono::steady_clock::now() < end) {
            instance.call<rtas::Routine3>(3, static_cast<EventRecord*>(nullptr));
            RunCurrentEventLoop(0);
            CarbonDrawWindow(window);
            RunCurrentEventLoop(std::chrono::duration<double>(idlePeriod).count());
        }
    }
    if (status == 0 && !options.snapshot.empty() && CarbonWriteWindowPng(window, options.snapshot.c_str()) != 0) {
        std::fprintf(stderr, "rtas_host: cannot write %s\n", options.snapshot.c_str());
        status = 1;
    }
    // Runs whatever the earlier status; a failed read sets 1 and prints nothing.
    if (options.printControl > 0) {
        int32_t value = 0;
        if (instance.call<rtas::Routine45>(45, int32_t(options.printControl), &value) == 0)
            std::printf("%d\n", value);
        else
            status = 1;
    }
    // The instance lets go of the window before the window is disposed; the target closes its
    // instance only afterwards, at return.
    instance.call<rtas::Routine47>(47, static_cast<OpaqueGrafPtr*>(nullptr));
    CarbonDisposeWindow(window);
    return status;
}

} // namespace rdx::rtashost
