// editor-snapshot: the plug-in's editor as a PNG. The host library makes the plug-in through its
// linked entry and opens the editor on a headless host view, as a host would on screen.
//
// The options are in usageText below. --render and --open-after play on a render thread at the
// pace of real time while the editor idles every 20 ms, as a host's GUI thread does.
//
// Without --render the kit loads before the editor opens (a host's pre-roll), as rdx-vsthost does;
// either way the pre-roll lasts until the kit is in.
#include "AudioEffect.h"
#include "BundleLink.h"
#include "CFrame.h"
#include "CommonEditor.h"
#include "Desktop.h"
#include "EditorLayout.h"
#include "EventInjection.h"
#include "FramePng.h"
#include "HeadlessView.h"
#include "HostView.h"
#include "HostWindow.h"
#include "MainPath.h"
#include "VstHost.h"
#include "PluginProcess.h"
#include "VstEffect.h"
#include "VstOpcodes.h"
#include "VstPluginMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr float sampleRate = 44100.0f;
constexpr int blockFrames = 512;
constexpr auto idlePeriod = std::chrono::milliseconds(20);
constexpr int playIndex = 7;
constexpr int internalBpmIndex = 5;
constexpr double openIdleSeconds = 0.2;

struct Options {
    std::string out;
    std::string data;
    std::string bundle = EDITOR_SNAPSHOT_BUNDLE;
    std::vector<std::pair<int, float>> params;
    std::vector<std::pair<long, long>> clicks;
    double renderSeconds = 0;
    std::vector<std::pair<int, float>> thenParams;
    double thenSeconds = 0;
    double openAfterSeconds = 0;
    std::string drag;  // "", "variation" or "fill"
};

const char* const usageText =
    "usage: editor-snapshot --out FILE [--data DIR] [--bundle DIR] [--param I=V]... [--click X,Y]...\n"
    "                       [--render SECONDS [--then-param I=V]... [--then-render SECONDS]]\n"
    "                       [--open-after SECONDS] [--drag variation|fill]\n"
    "Draws the plug-in's editor without a display and writes it as a 780 x 600 PNG to FILE (the\n"
    "only file it writes; an existing FILE is replaced).\n"
    "  --out FILE              the PNG to write\n"
    "  --data DIR              the data folder (default: the one the settings file names)\n"
    "  --bundle DIR            the plug-in bundle whose Contents/Resources hold the skins (default:\n"
    "                          the built bundle); one without the skins is refused\n"
    "  --param I=V             a host parameter change after opening: index I (0..76), normalised V\n"
    "  --click X,Y             a left click at frame point X,Y after the parameter changes\n"
    "  --render SECONDS        the kit loads, Play and Internal Bpm go on, and a render thread plays\n"
    "                          for SECONDS (above 0, up to 600) at the pace of real time while the\n"
    "                          editor idles; the picture is taken while it plays\n"
    "  --then-param I=V        with --render, a parameter change once the SECONDS have played\n"
    "  --then-render SECONDS   with --render, plays on for SECONDS after the --then-param changes\n"
    "  --open-after SECONDS    plays for SECONDS with the editor closed before it opens\n"
    "  --drag variation|fill   presses and moves on the variation's or the fill's drag label and\n"
    "                          prints the path of the MIDI file the drag hands out, the data\n"
    "                          folder's own (no drag: exit 1)\n"
    "  --help                  this text\n"
    "Exit status 0 when the picture is written, 1 when it is not, 2 for bad options.\n";

[[noreturn]] void usage(const std::string& problem)
{
    std::fprintf(stderr, "editor-snapshot: %s\n%s", problem.c_str(), usageText);
    std::exit(2);
}

std::pair<int, float> parameterChange(const std::string& option, const std::string& v)
{
    int index = -1;
    float value = 0;
    char end = 0;
    if (std::sscanf(v.c_str(), "%d=%f%c", &index, &value, &end) != 2 || index < 0 || index > 76)
        usage(option + " takes INDEX=VALUE with an index of 0..76, not " + v);
    return {index, value};
}

double seconds(const std::string& option, const std::string& v)
{
    double s = 0;
    char end = 0;
    if (std::sscanf(v.c_str(), "%lf%c", &s, &end) != 1 || !(s > 0) || s > 600)
        usage(option + " takes a number of seconds above 0 and up to 600, not " + v);
    return s;
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--help") {
            std::fputs(usageText, stdout);
            std::exit(0);
        }
        if (k + 1 >= argc)
            usage("missing value after " + a);
        const std::string v = argv[++k];
        char end = 0;
        if (a == "--out") {
            o.out = v;
        } else if (a == "--data") {
            o.data = v;
        } else if (a == "--bundle") {
            o.bundle = v;
        } else if (a == "--param" || a == "--then-param") {
            (a == "--param" ? o.params : o.thenParams).push_back(parameterChange(a, v));
        } else if (a == "--click") {
            long x = 0, y = 0;
            if (std::sscanf(v.c_str(), "%ld,%ld%c", &x, &y, &end) != 2)
                usage("--click takes X,Y, not " + v);
            o.clicks.emplace_back(x, y);
        } else if (a == "--render") {
            o.renderSeconds = seconds(a, v);
        } else if (a == "--then-render") {
            o.thenSeconds = seconds(a, v);
        } else if (a == "--open-after") {
            o.openAfterSeconds = seconds(a, v);
        } else if (a == "--drag") {
            if (v != "variation" && v != "fill")
                usage("--drag takes variation or fill, not " + v);
            o.drag = v;
        } else {
            usage("unknown option " + a);
        }
    }
    if (o.out.empty())
        usage("--out is required");
    if ((!o.thenParams.empty() || o.thenSeconds > 0) && !(o.renderSeconds > 0))
        usage("--then-param and --then-render need --render");
    return o;
}

void post(void* view, platform::headless::EventType type, long x, long y)
{
    platform::headless::Event event;
    event.type = type;
    event.clickCount = 1;
    event.locationInWindow = {double(x), double(y)};
    platform::headless::postEvent(static_cast<platform::objc::Object*>(view), event);
}

void click(void* view, long x, long y)
{
    post(view, platform::headless::EventType::leftMouseDown, x, y);
    post(view, platform::headless::EventType::leftMouseUp, x, y);
}

// A press on the label's centre and a move of a few points with the button held, as a user
// starts a drag. The path the drag hands out; empty when none started.
std::string dragOut(CommonEditor& editor, const std::string& which)
{
    using platform::headless::EventType;
    GUI::CControl* label = editor.getControl(which == "fill" ? editorlayout::kFillLabel : editorlayout::kVariationLabel);
    void* view = editor.getFrame()->getNativeView();
    const GUI::CRect& r = label->getViewSize();
    const long x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    platform::headless::clearFileDrags();
    post(view, EventType::leftMouseDown, x, y);
    post(view, EventType::leftMouseDragged, x + 6, y + 4);
    post(view, EventType::leftMouseUp, x + 6, y + 4);
    const auto& drags = platform::headless::fileDrags();
    if (drags.empty() || !drags.front().pasteboard.fileNames() || drags.front().pasteboard.fileNames()->empty())
        return std::string();
    return drags.front().pasteboard.fileNames()->front();
}

// Idles the editor every 20 ms for the given time, as a host's GUI thread does, and displays
// the view as a window system would.
void idleFor(rdx::vsthost::HostedPlugin& plugin, CommonEditor& editor, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        plugin.dispatch(effEditIdle);
        platform::headless::display(static_cast<platform::objc::Object*>(editor.getFrame()->getNativeView()));
        std::this_thread::sleep_for(idlePeriod);
    }
}

// A host's pre-roll that lasts until the kit is in (or the loader gave up on it), however slow
// the machine: what the pictures show must not depend on how far the loader got.
void preRollUntilTheKitIsIn(rdx::vsthost::HostedPlugin& plugin)
{
    rdx::vsthost::preRoll(plugin);
    const PluginProcess& engine = *static_cast<VstEffect*>(plugin.effect().object)->getEngine();
    rdx::vsthost::PreRoll step;
    step.minBlocks = 1;
    step.minSeconds = 0.01;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (engine.isKitLoading() && std::chrono::steady_clock::now() < giveUp)
        rdx::vsthost::preRoll(plugin, step);
}

int run(const Options& options)
{
    if (!options.data.empty())
        bn::overrideMainPath(options.data);
    GUI::overrideBundleFolder(options.bundle);
    // A bundle without its skins would give a picture of bare controls that looks like a fault
    // of the editor.
    for (const editorlayout::SkinInfo& skin : editorlayout::skins) {
        if (GUI::findBundleResource(skin.file, std::string()).empty()) {
            std::fprintf(stderr, "editor-snapshot: the bundle %s holds no skin \"%s\" in Contents/Resources\n",
                         options.bundle.c_str(), skin.file);
            return 1;
        }
    }
    rdx::vsthost::HostedPlugin plugin(&VSTPluginMain);
    plugin.setSampleRate(sampleRate);
    plugin.setBlockSize(blockFrames);
    plugin.resume();
    auto* editor = static_cast<CommonEditor*>(static_cast<AudioEffect*>(plugin.effect().object)->getEditor());
    if (!editor) {
        std::fprintf(stderr, "editor-snapshot: the plug-in has no editor\n");
        return 1;
    }
    const bool openLate = options.openAfterSeconds > 0;
    const bool render = options.renderSeconds > 0 || openLate;
    std::unique_ptr<rdx::vsthost::RenderThread> renderer;
    if (!render || openLate)
        preRollUntilTheKitIsIn(plugin);
    if (openLate) {
        // A host playing with the editor closed: what the engine reports meanwhile reaches no one.
        plugin.setParameter(playIndex, 1.0f);
        plugin.setParameter(internalBpmIndex, 1.0f);
        renderer = std::make_unique<rdx::vsthost::RenderThread>(plugin);
        std::this_thread::sleep_for(std::chrono::duration<double>(options.openAfterSeconds));
    }

    // The host's view at the window's origin: frame points are window points.
    platform::headless::HostWindow window{platform::headless::Point{0, 0}};
    platform::headless::HostView host{window, platform::headless::Point{0, 0}};
    if (plugin.dispatch(effEditOpen, 0, 0, &host) == 0) {
        std::fprintf(stderr, "editor-snapshot: the editor did not open\n");
        return 1;
    }
    if (render && !openLate) {
        // The kit loads while the editor is open: its memory events reach the label.
        preRollUntilTheKitIsIn(plugin);
        plugin.setParameter(playIndex, 1.0f);
        plugin.setParameter(internalBpmIndex, 1.0f);
    }
    for (const auto& [index, value] : options.params)
        plugin.setParameter(index, value);
    for (const auto& [x, y] : options.clicks)
        click(editor->getFrame()->getNativeView(), x, y);
    if (render) {
        if (!renderer)
            renderer = std::make_unique<rdx::vsthost::RenderThread>(plugin);
        idleFor(plugin, *editor, options.renderSeconds > 0 ? options.renderSeconds : openIdleSeconds);
        for (const auto& [index, value] : options.thenParams)
            plugin.setParameter(index, value);
        if (options.thenSeconds > 0)
            idleFor(plugin, *editor, options.thenSeconds);
    }
    plugin.dispatch(effEditIdle);
    const bool written = rdx::renderFrameToPng(editor->getFrame(), options.out);
    renderer.reset();

    int status = 0;
    if (!written) {
        std::fprintf(stderr, "editor-snapshot: cannot write %s\n", options.out.c_str());
        status = 1;
    }
    if (!options.drag.empty()) {
        const std::string path = dragOut(*editor, options.drag);
        if (path.empty()) {
            std::fprintf(stderr, "editor-snapshot: the %s label started no drag (is its file readable?)\n",
                         options.drag.c_str());
            status = 1;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    plugin.dispatch(effEditClose);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "editor-snapshot: %s\n", e.what());
        return 1;
    }
}
