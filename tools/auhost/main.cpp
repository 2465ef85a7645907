// auhost: the project's Audio Unit host. Opens the first Audio Unit of a bundle through the
// Component Manager, as a Mac host does, and reports what it finds; usageText below says what
// each option does.
//
// --view pre-rolls the unit (so that its kit is in, as rdx-vsthost does), asks it for its editor
// as a Mac host does (the CocoaUI property, the factory class by name in the process's class run
// time, a view from the factory), puts the view's X11 window into a top-level window of the
// host's own on $DISPLAY and shows it while the run loop runs the unit's idle timer. The view is
// released before the host's window goes (the unit destroys its own window).

#include "AuHost.h"
#include "AuTarget.h"
#include "EditorWindow.h"
#include "RenderCommand.h"

#include "ClassRegistry.h"
#include "ImageSurface.h"
#include "Message.h"

#include "BundleValue.h"
#include "Clock.h"
#include "Collections.h"
#include "RunLoop.h"
#include "String.h"

#include <boost/program_options.hpp>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace po = boost::program_options;
using namespace platform::component;
using rdx::auhost::HostedUnit;
using rdx::auhost::statusText;

namespace {

// Printed after the option table: on --help to stdout, and on any refusal to stderr with exit
// status 2. The exit statuses it lists are the ones main returns.
const char* const usageText =
    "usage: auhost --bundle B [--host-id ID --host-version V] [--open-close] [--set-class-info FILE]\n"
    "              [--factory-preset N] [--class-info FILE] [--print-param I ...] [--seconds N]\n"
    "       auhost --bundle B --rhythm NAME [rdx-render's options] --out FILE.wav\n"
    "       auhost --bundle B --view [--screenshot FILE.png] [--seconds N]\n"
    "Opens the first Audio Unit of bundle B as a Mac host does and prints each call's status, 0 or\n"
    "the number and its reason, as \"set class info -50 (parameter error)\". --open-close prints\n"
    "the can-do answers, the version, the buses, the number of parameters and the factory\n"
    "presets; each --print-param prints\n"
    "  parameter I \"name\": value \"value's name\"\n"
    "in the unit's units (the value's name when the parameter names its values). The close status\n"
    "ends the output. With --out the unit renders through rdx-render's library with rdx-render's\n"
    "options and report (rdx-render --help lists them).\n"
    "Files written: --class-info FILE (the unit's state as an .aupreset), --screenshot FILE.png,\n"
    "--out FILE.wav; each replaces an existing file. At every open the unit itself converts the\n"
    "user's VST program and bank files under \"$HOME/Library/Audio/Presets/Brennic Audio/Brennic\n"
    "Ritmova Drum\" (and the same under \"/Library/Audio\") into .aupreset files beside them.\n"
    "Exit status 0 when every call answered 0, 1 when one failed, 2 for bad options.\n";

// Reads the whole file as bytes. It answers false only when the file cannot be opened, so an empty
// file gives true with no bytes.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Writes beside the target and renames it over the target, so a failed write leaves any
    // existing file at path as it was. "state.aupreset" is written first as "state.aupreset.tmp".
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is evaluated first, so the file is always closed. The rename is tried only when the
    // close and the full write both succeeded, and any failure removes the temporary.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Parameter id's name, or "" when the unit will not give its ParameterInfo.
std::string parameterName(HostedUnit& unit, uint32_t id)
{
    ParameterInfo info{};
    uint32_t size = sizeof info;
    // Parameter info is asked in the global scope with the parameter id as the element.
    if (unit.getProperty(kPropertyParameterInfo, kScopeGlobal, id, &info, size) != kNoErr)
        return std::string();
    // The strings stay the unit's: the flags carry no name-release bit.
    std::string name;
    // The string object is preferred. Otherwise the fixed array is read up to its first NUL, and
    // strnlen bounds it, so a name that fills the array without a terminator is not read past its
    // end.
    if (const auto* string = platform::cf::as<platform::cf::String>(static_cast<const platform::cf::Value*>(info.nameString))) {
        name = string->utf8();
    } else {
        name.assign(info.name, strnlen(info.name, sizeof info.name));
    }
    return name;
}

// The name the unit gives value of parameter id, or "" when it names no values.
std::string valueName(HostedUnit& unit, uint32_t id, float value)
{
    // The unit answers with a pointer to its array of names, so the size passed is the size of a
    // pointer.
    const void* list = nullptr;
    uint32_t size = sizeof list;
    if (unit.getProperty(kPropertyParameterValueStrings, kScopeGlobal, id, &list, size) != kNoErr || list == nullptr)
        return std::string();
    // The returned list is held in a Ref for the lookups below.
    platform::cf::Ref<platform::cf::Value> held(const_cast<platform::cf::Value*>(static_cast<const platform::cf::Value*>(list)));
    const auto* names = platform::cf::as<platform::cf::Array>(held.get());
    // !(value >= 0) refuses negative values and NaN. The float is truncated to an index: with 4
    // names, 2.7 picks name 2, and 4.0 is refused.
    if (names == nullptr || !(value >= 0.0f) || value >= float(names->size()))
        return std::string();
    const auto* name = platform::cf::as<platform::cf::String>(names->at(std::size_t(value)));
    return name != nullptr ? name->utf8() : std::string();
}

// False when a call failed.
bool report(HostedUnit& unit)
{
    bool answered = true;
    // Each selector's canDo answer is printed as given. These answers never make report return
    // false.
    for (int16_t selector : {-4, -3, -2, -1, 1, 2, 8, 9, 11, 14, 17, 18, 257, 258})
        std::printf("can do %d: %d\n", selector, unit.canDo(selector));
    // The version's bits are printed as eight hex digits.
    std::printf("version 0x%08X\n", uint32_t(unit.version()));
    std::printf("input buses %u\n", unit.elementCount(kScopeInput));
    const uint32_t outputs = unit.elementCount(kScopeOutput);
    std::printf("output buses %u\n", outputs);
    // A bus whose stream format cannot be read is reported with its status and makes report return
    // false. The remaining buses are still reported.
    for (uint32_t bus = 0; bus < outputs; ++bus) {
        StreamDescription format{};
        uint32_t size = sizeof format;
        const int32_t status = unit.getProperty(kPropertyStreamFormat, kScopeOutput, bus, &format, size);
        if (status != kNoErr) {
            std::printf("output bus %u: status %s\n", bus, statusText(status).c_str());
            answered = false;
            continue;
        }
        std::printf("output bus %u \"%s\": %u channels\n", bus, unit.elementName(kScopeOutput, bus).c_str(), format.channelsPerFrame);
    }
    // Only the number of parameter ids is printed, not the ids.
    std::printf("parameter ids %zu\n", unit.parameterList().size());
    for (const auto& preset : unit.factoryPresets())
        std::printf("factory preset %d \"%s\"\n", preset.first, preset.second.c_str());
    return answered;
}

// The unit's editor in a window of ours; 0 when shown (and the picture written), else 1.
int showView(const std::string& bundle, double seconds, const std::string& screenshot)
{
    namespace objc = platform::objc;
    // Sample rate and block size are set before resume. The pre-roll then starts at sample 0, and
    // the unit is used only after that.
    rdx::render::AuTarget target(bundle, rdx::vsthost::PreRoll());
    target.setSampleRate(44100);
    target.setBlockSize(512);
    target.resume();
    target.preRoll(0, rdx::render::HostTime());
    HostedUnit& unit = target.unit();

    // The unit hands back two references, the bundle location and the class name. Both are
    // released below once the name has been copied into className.
    CocoaViewInfo info{};
    uint32_t size = sizeof info;
    const int32_t status = unit.getProperty(kPropertyCocoaUI, kScopeGlobal, 0, &info, size);
    if (status != kNoErr) {
        std::fprintf(stderr, "auhost: the unit offers no editor view (status %s)\n", statusText(status).c_str());
        return 1;
    }
    const auto* nameValue = static_cast<const platform::cf::Value*>(info.className);
    const auto* name = platform::cf::as<platform::cf::String>(nameValue);
    const std::string className = name != nullptr ? name->utf8() : std::string();
    static_cast<const platform::cf::Value*>(info.bundleLocation)->release();
    nameValue->release();
    // The factory class is found by name in the process's class registry, so the unit's bundle
    // must already have registered it.
    objc::RuntimeClass* factoryClass = objc::processRegistry().lookUpClass(className);
    if (factoryClass == nullptr) {
        std::fprintf(stderr, "auhost: no class \"%s\" in the process\n", className.c_str());
        return 1;
    }
    // The factory is created, initialised and asked for a view with size 0 x 0. It is released as
    // soon as it has answered.
    objc::Object* factory = objc::send<objc::Object*()>(factoryClass->createInstance(), "init");
    objc::Object* view = objc::send<objc::Object*(void*, ViewSize)>(factory, "uiViewForAudioUnit:withSize:",
                                                                    static_cast<void*>(unit.instance()), ViewSize{0, 0});
    factory->release();
    if (view == nullptr) {
        std::fprintf(stderr, "auhost: the unit's editor did not open\n");
        return 1;
    }
    // The view's frame sizes the host's window. nativeWindow answers the X11 window id, and 0
    // means there is none.
    const platform::draw::Rect frame = objc::send<platform::draw::Rect()>(view, "frame");
    const uint32_t child = objc::send<uint32_t()>(view, "nativeWindow");
    int result = 0;
    {
        // The window lives only inside this block. Releasing the view at the block's end therefore
        // comes before the host's window is destroyed.
        rdx::vsthost::EditorWindow window("auhost", int(frame.width), int(frame.height));
        if (child == 0) {
            std::fprintf(stderr, "auhost: the unit's view has no window\n");
            result = 1;
        } else {
            // The unit's window is moved into ours at 0,0 and mapped. The flush sends both
            // requests to the server before the loop starts.
            xcb_reparent_window(window.connection(), child, window.id(), 0, 0);
            xcb_map_window(window.connection(), child);
            xcb_flush(window.connection());
            // The show time is rounded to whole nanoseconds: 3 seconds gives 3,000,000,000 ns. The
            // loop ends at the deadline or as soon as pumpEvents answers false.
            const auto deadline = platform::runloop::clock().now() + platform::runloop::Nanoseconds(std::llround(seconds * 1e9));
            while (platform::runloop::clock().now() < deadline && window.pumpEvents()) {
                // One pass runs the run loop once, which lets the unit's idle timer fire, then
                // sleeps 5 ms.
                platform::runloop::RunLoop::current().pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // The picture is taken after the show time. A failed picture sets result to 1, and the
            // view is still released below.
            if (!screenshot.empty()) {
                const auto image = window.image();
                if (!image || !image->writePng(screenshot)) {
                    std::fprintf(stderr, "auhost: cannot write the screenshot %s\n", screenshot.c_str());
                    result = 1;
                }
            }
        }
        // The unit closes its editor and destroys its window; ours goes after.
        view->release();
    }
    return result;
}

} // namespace

// Exit status 0 when every call answered 0, 1 when a call or file operation failed, and 2 for bad
// options.
int main(int argc, char** argv)
{
    // With --out the unit renders as rdx-render renders the plug-in: every other option is
    // rdx-render's, and --bundle names the Audio Unit's bundle.
    bool renders = false;
    // --out is looked for before any parsing, because it switches to rdx-render's option set. Both
    // "--out FILE" and "--out=FILE" count.
    for (int i = 1; i < argc; ++i)
        renders = renders || std::string(argv[i]) == "--out" || std::string(argv[i]).rfind("--out=", 0) == 0;
    if (renders) {
        // Only --bundle is renamed: "--bundle B" becomes "--audio-unit B", and "--bundle=B"
        // becomes "--audio-unit=B". substr(9) skips the nine characters of "--bundle=". All other
        // arguments pass through unchanged.
        std::vector<std::string> arguments{argv[0]};
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument == "--bundle")
                arguments.push_back("--audio-unit");
            else if (argument.rfind("--bundle=", 0) == 0)
                arguments.push_back("--audio-unit=" + argument.substr(9));
            else
                arguments.push_back(argument);
        }
        // The pointers point into arguments' strings, which stay alive until runRenderCommand
        // returns.
        std::vector<const char*> pointers;
        for (const std::string& argument : arguments)
            pointers.push_back(argument.c_str());
        return rdx::render::runRenderCommand("auhost", int(pointers.size()), pointers.data(), "auhost --bundle PATH");
    }

    // --print-param is multitoken, so "--print-param 3 5 7" asks for three ids.
    po::options_description options("auhost options");
    options.add_options()
        ("help", "this text")
        ("bundle", po::value<std::string>(), "the bundle holding the Audio Unit (required)")
        ("host-id", po::value<std::string>(), "the main bundle's identifier")
        ("host-version", po::value<std::string>(), "the main bundle's short version")
        ("open-close", "report what the open unit offers")
        ("set-class-info", po::value<std::string>(), "load an .aupreset file as ClassInfo (the unit's state)")
        ("factory-preset", po::value<int32_t>(), "choose factory preset N (0 or above) as a host's preset menu does")
        ("class-info", po::value<std::string>(), "write ClassInfo to a file")
        ("print-param", po::value<std::vector<uint32_t>>()->multitoken(), "print a parameter's value")
        ("view", "show the unit's editor in a window")
        ("screenshot", po::value<std::string>(), "with --view: write the window's pixels to this PNG")
        ("seconds", po::value<double>(), "pump the run loop (the unit's idle timer) this long, 0 or more (with --view: show "
                                         "the editor this long, default 3)");
    po::variables_map values;
    try {
        // An unknown option or a value that does not convert, such as "--seconds x", ends with the
        // message, the usage and exit status 2.
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const std::exception& failure) {
        std::cerr << "auhost: " << failure.what() << "\n" << usageText << options;
        return 2;
    }
    if (values.count("help") != 0) {
        std::cout << usageText << options;
        return 0;
    }
    // Prints the problem with the usage and options, and gives the exit status 2 for main to
    // return.
    const auto refuse = [&](const std::string& problem) {
        std::cerr << "auhost: " << problem << "\n" << usageText << options;
        return 2;
    };
    if (values.count("bundle") == 0)
        return refuse("--bundle is required");
    // Not (seconds >= 0) also refuses NaN.
    if (values.count("seconds") != 0 && !(values["seconds"].as<double>() >= 0.0))
        return refuse("--seconds takes a length of 0 seconds or more, not " + (std::ostringstream() << values["seconds"].as<double>()).str());
    // A negative number names a user preset, which only its name identifies.
    if (values.count("factory-preset") != 0 && values["factory-preset"].as<int32_t>() < 0)
        return refuse("--factory-preset takes a factory preset's number, 0 or above, not " +
                      std::to_string(values["factory-preset"].as<int32_t>()));
    // The main bundle's info is set before any unit is registered or opened, so the unit sees it
    // from the start. An empty value is passed as nullptr, the same as an absent one.
    if (values.count("host-id") != 0 || values.count("host-version") != 0) {
        const std::string id = values.count("host-id") != 0 ? values["host-id"].as<std::string>() : "";
        const std::string version = values.count("host-version") != 0 ? values["host-version"].as<std::string>() : "";
        platform::cf::BundleValue::setMainBundleInfo(id.empty() ? nullptr : id.c_str(), version.empty() ? nullptr : version.c_str());
    }
    if (values.count("screenshot") != 0 && values.count("view") == 0)
        return refuse("--screenshot needs --view");
    // --view is handled alone: it returns before any of the other options below take effect. Its
    // show time defaults to 3 seconds.
    if (values.count("view") != 0) {
        try {
            return showView(values["bundle"].as<std::string>(), values.count("seconds") != 0 ? values["seconds"].as<double>() : 3.0,
                            values.count("screenshot") != 0 ? values["screenshot"].as<std::string>() : std::string());
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "auhost: %s\n", failure.what());
            return 1;
        }
    }
    int exitStatus = 0;
    // Records any nonzero status as a failure for the exit status. It passes the status on
    // unchanged so it can still be printed.
    const auto check = [&](int32_t status) {
        if (status != kNoErr)
            exitStatus = 1;
        return status;
    };
    try {
        // The constructor throws when the bundle cannot be registered. That is caught below and
        // gives exit status 1.
        HostedUnit unit(values["bundle"].as<std::string>());
        const int32_t opened = check(unit.open());
        std::printf("open %s\n", statusText(opened).c_str());
        // A failed open returns at once, so no close line is printed.
        if (opened != kNoErr)
            return 1;
        if (values.count("open-close") != 0 && !report(unit))
            exitStatus = 1;
        // The steps run in a fixed order: state, preset, run time, parameters, saved state, close.
        // The printed parameters and the saved state therefore reflect the loaded state and preset
        // after the run loop has run.
        if (values.count("set-class-info") != 0) {
            const std::string path = values["set-class-info"].as<std::string>();
            std::vector<uint8_t> xml;
            // An unreadable preset file ends the run with status 1 before the unit is given
            // anything.
            if (!readFile(path, xml)) {
                std::fprintf(stderr, "auhost: cannot read %s\n", path.c_str());
                return 1;
            }
            std::string refusal;
            const int32_t status = check(unit.setClassInfoXml(xml, refusal));
            // The refusal goes to stderr and is flushed before the status line is printed on
            // stdout.
            if (!refusal.empty()) {
                std::fprintf(stderr, "auhost: \"%s\" %s\n", path.c_str(), refusal.c_str());
                std::fflush(stderr);
            }
            std::printf("set class info %s\n", statusText(status).c_str());
        }
        if (values.count("factory-preset") != 0) {
            // The preset is chosen by number with no name; negative numbers were refused above.
            const Preset preset{values["factory-preset"].as<int32_t>(), nullptr};
            std::printf("factory preset %d: %s\n", preset.presetNumber,
                        statusText(check(unit.setProperty(kPropertyCurrentPreset, kScopeGlobal, 0, &preset, sizeof preset))).c_str());
        }
        const double seconds = values.count("seconds") != 0 ? values["seconds"].as<double>() : 0.0;
        // With no --seconds, or 0, the run loop is not run, so the unit's timers get no time.
        if (seconds > 0.0) {
            const auto deadline = platform::runloop::clock().now() + platform::runloop::Nanoseconds(seconds * 1e9);
            platform::runloop::RunLoop::current().runUntil(deadline);
        }
        if (values.count("print-param") != 0) {
            // An id whose value cannot be read prints its status and sets exit status 1; the
            // remaining ids are still printed.
            for (uint32_t id : values["print-param"].as<std::vector<uint32_t>>()) {
                float value = 0.0f;
                const int32_t status = check(unit.getParameter(id, value));
                if (status != kNoErr) {
                    std::printf("parameter %u: status %s\n", id, statusText(status).c_str());
                    continue;
                }
                const std::string name = valueName(unit, id, value);
                // The value's name is quoted only when the unit names values, as `parameter 5
                // "Mode": 1 "Loop"` against `parameter 5 "Mode": 1`.
                const std::string shown = name.empty() ? std::string() : " \"" + name + "\"";
                std::printf("parameter %u \"%s\": %g%s\n", id, parameterName(unit, id).c_str(), double(value), shown.c_str());
            }
        }
        if (values.count("class-info") != 0) {
            const std::string path = values["class-info"].as<std::string>();
            std::vector<uint8_t> xml;
            const int32_t status = check(unit.classInfoXml(xml));
            // The file is written only when the state was read. A write failure sets exit status
            // 1, but the status of the read is still printed.
            if (status == kNoErr && !writeFile(path, xml)) {
                std::fprintf(stderr, "auhost: cannot write %s\n", path.c_str());
                exitStatus = 1;
            }
            std::printf("class info %s\n", statusText(status).c_str());
        }
        // The close status is always the last line of output.
        std::printf("close %s\n", statusText(check(unit.close())).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "auhost: %s\n", failure.what());
        return 1;
    }
    // 0 only when check saw no failure and report and the file writes all succeeded.
    return exitStatus;
}
