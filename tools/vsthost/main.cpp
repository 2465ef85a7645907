// rdx-vsthost: hosts a VST 2 plug-in for a while, as a Linux host does, optionally with its editor
// in a window of its own and audio rendered on a thread of its own; usageText below says how.
//
// Without --editor it runs as a host without a display (a scan, a headless render): the plug-in's
// message boxes go to standard error and no window opens. With --editor they show as the
// plug-in's alert windows on the display, as in any other Linux host.

#include "EditorWindow.h"
#include "VstHost.h"

#include "ImageSurface.h"
#include "ERect.h"
#include "VstOpcodes.h"

#include <boost/program_options.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace po = boost::program_options;
using namespace rdx::vsthost;

namespace {

// Fixed rate and block size; usageText states the same numbers, so the two change together.
constexpr int blockFrames = 512;
constexpr float sampleRate = 44100.0f;

const char* const usageText =
    "usage: rdx-vsthost [--plugin PATH] [--editor] [--idle-ms 20] [--seconds N] [--render]\n"
    "                   [--param I=V ...] [--print-param I ...] [--screenshot FILE]\n"
    "Hosts a VST 2 plug-in as a Linux host does: it gets its rate (44100 Hz) and block size (512),\n"
    "resumes, takes the --param values in order and is pre-rolled (so that its kit is in) before\n"
    "the editor opens. With --editor a top-level window titled \"rdx-vsthost\" holds the editor,\n"
    "idled every --idle-ms until --seconds have passed or the window is closed; without --editor\n"
    "it waits --seconds (none: it ends at once). At exit each --print-param is printed as\n"
    "  parameter I \"name\": value \"display\"\n"
    "Files written: only --screenshot FILE, the editor window's pixels as a PNG (replaced if it\n"
    "exists). Exit status 0, 1 when the screenshot cannot be written, 2 for bad options or a\n"
    "plug-in that fails.\n";

struct Options {
    std::string plugin;
    bool editor = false;
    // Milliseconds between editor idles, and between clock checks without an editor; parse
    // requires at least 1.
    int idleMs = 20;
    double seconds = -1;   // below 0 (not given): until the window closes (with an editor), else at once
    bool render = false;
    // Applied in the order given, after resume and before the pre-roll.
    std::vector<std::pair<int, float>> params;
    std::vector<int> printParams;
    std::string screenshot;
};

// Accepts only INDEX=VALUE with both halves read whole: "3=0.5" gives {3, 0.5f}, while "3=0.5x"
// and "3.0=1" are refused because a parse stops before the end of its half.
std::pair<int, float> parseParam(const std::string& text)
{
    const std::size_t equals = text.find('=');
    // stoi and stof failures, such as no digits or a value out of range, are caught and fall
    // through to the single error below.
    try {
        if (equals != std::string::npos) {
            std::size_t used = 0;
            const int index = std::stoi(text.substr(0, equals), &used);
            const std::string value = text.substr(equals + 1);
            std::size_t valueUsed = 0;
            const float v = std::stof(value, &valueUsed);
            if (used == equals && valueUsed == value.size())
                return {index, v};
        }
    } catch (const std::exception&) {
    }
    throw std::runtime_error("--param wants INDEX=VALUE, not \"" + text + "\"");
}

Options parse(int argc, char** argv)
{
    Options o;
    std::vector<std::string> params;
    po::options_description described("rdx-vsthost options");
    // Defaults come from builtPluginPath and the Options fields; --param and --print-param may
    // repeat, and composing gathers every occurrence into one list.
    described.add_options()("help", "this text")(
        "plugin", po::value(&o.plugin)->default_value(builtPluginPath()), "the plug-in's shared object")(
        "editor", po::bool_switch(&o.editor), "open the editor in a window")(
        "idle-ms", po::value(&o.idleMs)->default_value(20), "editor idle period (ms)")(
        "seconds", po::value(&o.seconds), "how long to run, 0 seconds or more")(
        "render", po::bool_switch(&o.render), "render audio on a thread of its own meanwhile")(
        "param", po::value(&params)->composing(), "set a parameter before the editor opens: I=V")(
        "print-param", po::value(&o.printParams)->composing(), "print a parameter at exit")(
        "screenshot", po::value(&o.screenshot), "write the editor window's pixels to this PNG at exit");
    po::variables_map map;
    po::store(po::parse_command_line(argc, argv, described), map);
    // notify writes the parsed values into the bound Options fields.
    po::notify(map);
    if (map.count("help")) {
        std::cout << usageText << described;
        // Help ends the program at once with status 0.
        std::exit(0);
    }
    // Not (seconds >= 0) also refuses NaN.
    if (map.count("seconds") && !(o.seconds >= 0))
        throw std::runtime_error("--seconds takes a length of 0 seconds or more, not " + (std::ostringstream() << o.seconds).str());
    for (const std::string& p : params)
        o.params.push_back(parseParam(p));
    if (o.idleMs < 1)
        throw std::runtime_error("--idle-ms must be at least 1");
    if (!o.screenshot.empty() && !o.editor)
        throw std::runtime_error("--screenshot needs --editor");
    return o;
}

void printParameter(HostedPlugin& plugin, int index)
{
    std::cout << "parameter " << index << " \"" << plugin.text(effGetParamName, index)
              << "\": " << plugin.getParameter(index) << " \"" << plugin.text(effGetParamDisplay, index) << "\""
              << std::endl;
}

int run(const Options& o)
{
    // Without an editor, DISPLAY is removed before the plug-in is loaded, so the plug-in runs in
    // an environment without it.
    if (!o.editor)
        ::unsetenv("DISPLAY");
    // library is declared before plugin, so it is destroyed after it, as PluginLibrary requires.
    PluginLibrary library(o.plugin);
    HostedPlugin plugin(library.entry());
    plugin.setSampleRate(sampleRate);
    plugin.setBlockSize(blockFrames);
    plugin.resume();
    for (const auto& [index, value] : o.params) {
        if (index < 0 || index >= plugin.effect().numParams)
            throw std::runtime_error("--param " + std::to_string(index) + ": the plug-in has " +
                                     std::to_string(plugin.effect().numParams) + " parameters");
        plugin.setParameter(index, value);
    }
    // Every --print-param index is checked before the pre-roll, so a bad index fails before any
    // time is spent running.
    for (int index : o.printParams)
        if (index < 0 || index >= plugin.effect().numParams)
            throw std::runtime_error("--print-param " + std::to_string(index) + ": the plug-in has " +
                                     std::to_string(plugin.effect().numParams) + " parameters");
    // Runs on this thread before any render thread exists, so the two never render at once.
    preRoll(plugin);

    std::unique_ptr<RenderThread> renderer;
    // RenderThread needs a resumed plug-in that outlives it; renderer is reset below while plugin
    // is still alive.
    if (o.render)
        renderer = std::make_unique<RenderThread>(plugin);

    const auto start = std::chrono::steady_clock::now();
    // Without --seconds (negative) it never reports time up; with 0 it does so at once.
    const auto timeUp = [&] {
        return o.seconds >= 0 && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(o.seconds);
    };
    int status = 0;
    if (o.editor) {
        ERect* rect = nullptr;
        // The plug-in writes a pointer to its own rectangle into rect. A null pointer or a
        // zero-area rectangle counts as no editor.
        plugin.dispatch(effEditGetRect, 0, 0, &rect);
        const int width = rect ? rect->right - rect->left : 0;
        const int height = rect ? rect->bottom - rect->top : 0;
        if ((plugin.effect().flags & effFlagsHasEditor) == 0 || width <= 0 || height <= 0)
            throw std::runtime_error("the plug-in has no editor");
        EditorWindow window("rdx-vsthost", width, height);
        if (plugin.dispatch(effEditOpen, 0, 0, window.parentHandle()) == 0)
            throw std::runtime_error("the plug-in's editor did not open");
        // Ends when time is up or pumpEvents reports the window closed, idling the editor once per
        // period.
        while (!timeUp() && window.pumpEvents()) {
            plugin.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(o.idleMs));
        }
        // A final idle runs after the loop, so the capture comes after the editor's last idle
        // pass.
        plugin.dispatch(effEditIdle);
        if (!o.screenshot.empty()) {
            const auto image = window.image();
            // A failed capture sets status 1 but the run goes on, so the editor still closes and
            // the parameters still print.
            if (!image || !image->writePng(o.screenshot)) {
                std::cerr << "rdx-vsthost: cannot write the screenshot " << o.screenshot << "\n";
                status = 1;
            }
        }
        // window is destroyed at the end of this block, after effEditClose, so the editor closes
        // while its parent still exists.
        plugin.dispatch(effEditClose);
    } else {
        // For --seconds 0 or none the loop does not run; --seconds 0.05 with --idle-ms 20 sleeps
        // three times before time is up.
        while (!timeUp() && o.seconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(o.idleMs));
    }
    // Stops and joins the render thread, so parameters are read with no render running.
    renderer.reset();
    for (int index : o.printParams)
        printParameter(plugin, index);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // Any exception from parsing, loading or running, including program_options errors, ends
        // with status 2.
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "rdx-vsthost: " << e.what() << "\n";
        return 2;
    }
}
