// gui-scene --scene NAME --out FILE: builds a scene of toolkit views in a headless editor, acts
// on it on a fake clock, and writes the picture as a PNG.

#include "SceneHost.h"
#include "Scenes.h"

#include <boost/program_options.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    namespace po = boost::program_options;
    // The same list is what --help prints and what --scene is matched against by exact name; the
    // first entry whose name matches is the one drawn.
    const scene::Scene* scenes[] = {&scene::tooltipScene, &scene::controlsScene, &scene::controlsSplashScene,
                                     &scene::peripheryScene, &scene::textMenusScene};

    std::string name;
    std::string out;
    po::options_description options("gui-scene options");
    options.add_options()("help", "this text")("scene", po::value(&name), "the scene to draw")(
        "out", po::value(&out), "the PNG file to write");
    po::variables_map vm;
    // Bad options, such as an unknown option or a missing value, throw during parsing and end the
    // run with status 2.
    try {
        po::store(po::parse_command_line(argc, argv, options), vm);
        po::notify(vm);
    } catch (const std::exception& e) {
        std::cerr << "gui-scene: " << e.what() << "\n";
        return 2;
    }
    // Leaving out --scene or --out is a usage error: the text goes to stderr with status 2, while
    // --help goes to stdout with status 0.
    if (vm.count("help") || name.empty() || out.empty()) {
        std::ostream& shown = vm.count("help") ? std::cout : std::cerr;
        shown << "usage: gui-scene --scene NAME --out FILE\n"
                 "Builds the scene NAME of toolkit views in a headless editor, acts on it on a fake clock and\n"
                 "writes its picture as a PNG to FILE (the only file it writes; an existing FILE is replaced).\n"
              << options << "scenes:";
        for (const auto* s : scenes)
            shown << ' ' << s->name;
        shown << "\n";
        return vm.count("help") ? 0 : 2;
    }
    for (const auto* s : scenes) {
        if (name != s->name)
            continue;
        // Building the host opens the editor, which builds the frame; the host is destroyed at the
        // end of this block, after the PNG is written, which closes the editor.
        scene::SceneHost host(*s);
        s->act(host);
        const bool written = host.writePicture(out);
        if (!written) {
            std::cerr << "gui-scene: cannot write " << out << "\n";
            return 1;
        }
        return 0;
    }
    // Exit status is 0 when the picture is written, 1 when it cannot be written, and 2 for usage
    // errors or an unknown scene.
    std::cerr << "gui-scene: no scene named " << name << "\n";
    return 2;
}
