// alert-snapshot: a message box as the plug-in's bundles show it, an alert window on the X display,
// read back from the server into a PNG.
//
//   alert-snapshot --out FILE [--title TITLE] [--text TEXT]
//
// The title and text default to the loader's box ("ERROR", "Unable to find some samples. Please
// re-install Brennic Ritmova Drum."). It needs an X display: where there is none, run it under
// xvfb-run. The window is taken down once its picture is read.

#include "Alert.h"
#include "AlertWindow.h"
#include "EditorWindow.h"

#include "ImageSurface.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* const usageText =
    "usage: alert-snapshot --out FILE [--title TITLE] [--text TEXT]\n"
    "Shows a message box as the plug-in's bundles show it, an alert window on the X display, and\n"
    "writes the window's pixels as a PNG to FILE (the only file it writes; an existing FILE is\n"
    "replaced). It needs a display: where there is none, run it under xvfb-run.\n"
    "  --out FILE     the PNG to write\n"
    "  --title TITLE  the box's title (default \"ERROR\")\n"
    "  --text TEXT    the box's text (default the loader's box for missing samples)\n"
    "  --help         this text\n";

struct Options {
    std::string out;
    std::string title = "ERROR";
    std::string text = "Unable to find some samples. Please re-install Brennic Ritmova Drum.";
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--out")
            o.out = value;
        else if (name == "--title")
            o.title = value;
        else if (name == "--text")
            o.text = value;
        else
            return false;
    }
    return !o.out.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (!parse(argc, argv, o)) {
        std::fputs(usageText, stderr);
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t* connection = display && *display ? xcb_connect(nullptr, nullptr) : nullptr;
    if (!connection || xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "alert-snapshot: no X display (run it under xvfb-run)\n");
        if (connection)
            xcb_disconnect(connection);
        return 1;
    }

    platform::setAlertWindow(&platform::x11::showAlertWindow);
    platform::AlertStop stop;
    std::thread alert([&] {
        const platform::AlertStopScope scope(stop);
        platform::showAlert(o.title, o.text);
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::uint32_t window = 0;
    while ((window = platform::x11::shownAlertWindow()) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    int status = 0;
    if (window == 0) {
        std::fprintf(stderr, "alert-snapshot: the alert window did not show\n");
        status = 1;
    } else {
        const auto image = rdx::vsthost::windowImage(connection, window);
        if (!image || !image->writePng(o.out)) {
            std::fprintf(stderr, "alert-snapshot: cannot write %s\n", o.out.c_str());
            status = 1;
        } else {
            std::printf("%s: %d x %d\n", o.out.c_str(), image->width(), image->height());
        }
    }
    stop.dismiss();
    alert.join();
    xcb_disconnect(connection);
    return status;
}
