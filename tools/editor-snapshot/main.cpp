// editor-snapshot: the plug-in's editor as a PNG. The host library makes the plug-in through its
// linked entry and opens the editor on a headless host view, as a host would on screen.
//
//   editor-snapshot --out FILE [--data DIR] [--bundle DIR] [--param I=V]... [--click X,Y]...
//
// --data    the data folder (default: the one the settings file names)
// --bundle  the plug-in bundle whose Resources hold the skins (default: the built bundle)
// --param   a host parameter change after opening, index I (0..76) to the normalised value V
// --click   a left click at frame point X,Y after the parameter changes
#include "AudioEffect.h"
#include "BundleLink.h"
#include "CFrame.h"
#include "CommonEditor.h"
#include "EventInjection.h"
#include "FramePng.h"
#include "HostView.h"
#include "HostWindow.h"
#include "MainPath.h"
#include "VstHost.h"
#include "VstOpcodes.h"
#include "VstPluginMain.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Options {
    std::string out;
    std::string data;
    std::string bundle = EDITOR_SNAPSHOT_BUNDLE;
    std::vector<std::pair<int, float>> params;
    std::vector<std::pair<long, long>> clicks;
};

[[noreturn]] void usage(const std::string& problem)
{
    std::fprintf(stderr, "editor-snapshot: %s\nusage: editor-snapshot --out FILE [--data DIR] [--bundle DIR] "
                         "[--param I=V]... [--click X,Y]...\n",
                 problem.c_str());
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (k + 1 >= argc)
            usage("missing value after " + a);
        const std::string v = argv[++k];
        if (a == "--out") {
            o.out = v;
        } else if (a == "--data") {
            o.data = v;
        } else if (a == "--bundle") {
            o.bundle = v;
        } else if (a == "--param") {
            int index = -1;
            float value = 0;
            char end = 0;
            if (std::sscanf(v.c_str(), "%d=%f%c", &index, &value, &end) != 2 || index < 0 || index > 76)
                usage("--param takes INDEX=VALUE with an index of 0..76, not " + v);
            o.params.emplace_back(index, value);
        } else if (a == "--click") {
            long x = 0, y = 0;
            char end = 0;
            if (std::sscanf(v.c_str(), "%ld,%ld%c", &x, &y, &end) != 2)
                usage("--click takes X,Y, not " + v);
            o.clicks.emplace_back(x, y);
        } else {
            usage("unknown option " + a);
        }
    }
    if (o.out.empty())
        usage("--out is required");
    return o;
}

void click(void* view, long x, long y)
{
    platform::headless::Event event;
    event.type = platform::headless::EventType::leftMouseDown;
    event.clickCount = 1;
    event.locationInWindow = {double(x), double(y)};
    auto* target = static_cast<platform::objc::Object*>(view);
    platform::headless::postEvent(target, event);
    event.type = platform::headless::EventType::leftMouseUp;
    platform::headless::postEvent(target, event);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    try {
        if (!options.data.empty())
            bn::overrideMainPath(options.data);
        GUI::overrideBundleFolder(options.bundle);
        rdx::vsthost::HostedPlugin plugin(&VSTPluginMain);
        auto* editor = static_cast<CommonEditor*>(static_cast<AudioEffect*>(plugin.effect().object)->getEditor());
        if (!editor) {
            std::fprintf(stderr, "editor-snapshot: the plug-in has no editor\n");
            return 1;
        }
        // The host's view at the window's origin: frame points are window points.
        platform::headless::HostWindow window{platform::headless::Point{0, 0}};
        platform::headless::HostView host{window, platform::headless::Point{0, 0}};
        if (plugin.dispatch(effEditOpen, 0, 0, &host) == 0) {
            std::fprintf(stderr, "editor-snapshot: the editor did not open\n");
            return 1;
        }
        for (const auto& [index, value] : options.params)
            plugin.setParameter(index, value);
        for (const auto& [x, y] : options.clicks)
            click(editor->getFrame()->getNativeView(), x, y);
        plugin.dispatch(effEditIdle);
        const bool written = rdx::renderFrameToPng(editor->getFrame(), options.out);
        plugin.dispatch(effEditClose);
        if (!written) {
            std::fprintf(stderr, "editor-snapshot: cannot write %s\n", options.out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "editor-snapshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
