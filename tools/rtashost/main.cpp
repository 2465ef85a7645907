// rtas_host: loads an RTAS bundle as Pro Tools would, with the fake host frameworks. Its usage
// (below, and `rtas_host --help`) says what each command does and which files it writes.

#include "EditorCommand.h"
#include "FileCommit.h"
#include "RenderCommand.h"
#include "RtasHost.h"
#include "SFicPlugInChunk.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Shared by the usage text and the usage line given to the render command.
constexpr const char* invocation = "rtas_host --bundle PATH [--frameworks FOLDER]";

std::string usage()
{
    const std::string head = invocation;
    return "usage: " + head + " probe\n"
           "       " + head + " chunk [--force] FILE\n"
           "       " + head + " render [rdx-render's options] --out FILE.wav\n"
           "       " + head + " editor [--snapshot FILE.png] [--show SECONDS] [--print-control 1..78]\n"
           "Loads an RTAS bundle as Pro Tools would, with the fake host frameworks of --frameworks\n"
           "(default: those built here, \"" + rdx::rtashost::frameworksFolder() + "\").\n"
           "  probe    enters the bundle, prints NewMachOPlugIn's answer and each selector 0..176 with\n"
           "           the routine lookup's answer, then closes the bundle\n"
           "  chunk    opens a process of the bundle's first type and writes its controls chunk ('elck',\n"
           "           as selectors 65 and 66 give it) to FILE; an existing FILE is refused unless\n"
           "           --force replaces it\n"
           "  render   renders through the bundle as rdx-render renders the plug-in (at single precision)\n"
           "           and writes the WAV files of --out; `render --help` lists the options\n"
           "  editor   opens the plug-in's editor in a host window as Pro Tools does; --snapshot writes\n"
           "           the window as a PNG, --show keeps it on the display for SECONDS (3600 at most),\n"
           "           --print-control prints control I's value at exit\n"
           "  --help   this text\n";
}

// 2 after the usage on standard error: the command line is not one rtas_host takes.
int badUsage(const std::string& why)
{
    std::fprintf(stderr, "rtas_host: %s\n%s", why.c_str(), usage().c_str());
    return 2;
}

std::vector<uint8_t> readControlsChunk(rdx::rtashost::Host& host)
{
    constexpr uint32_t controlsChunk = 0x656C636B;  // 'elck'
    uint32_t manufacturer = 0, plugIn = 0, type = 0;
    int32_t index = 0, size = 0;
    // The steps run in order and stop at the first failure. The callback is handed over first;
    // selector 6 with index 1 fills the ids of the first type; selector 19 opens a process of that
    // type and stores its index.
    if (host.giveCallback() != 0 || host.call<rtas::Routine6>(6, 1, &manufacturer, &plugIn, &type) != 0 ||
        host.call<rtas::Routine19>(19, type, &index) != 0)
        throw std::runtime_error("the bundle opens no process of its first type");
    // The chunk must be at least 60 bytes. Selector 65 answers its size, and a zeroed buffer of
    // that size is then filled by selector 66.
    if (host.call<rtas::Routine65>(65, type, index, controlsChunk, &size) != 0 || size < 60)
        throw std::runtime_error("the process gives no controls chunk's size (selector 65)");
    std::vector<uint8_t> chunk(size_t(size), 0);
    if (host.call<rtas::Routine66>(66, type, index, controlsChunk, reinterpret_cast<SFicPlugInChunk*>(chunk.data())) != 0)
        throw std::runtime_error("the process gives no controls chunk (selector 66)");
    host.call<rtas::Routine20>(20, type, index);
    return chunk;
}

// 2 for a bad option (the caller prints the usage).
int runEditor(int argc, char** argv)
{
    rdx::rtashost::EditorOptions options;
    options.frameworks = rdx::rtashost::frameworksFolder();
    // The editor's own options are taken only after the word "editor", while --bundle and
    // --frameworks may come anywhere; for example, "--snapshot x.png editor" gives 2.
    bool inEditor = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option given last, with no value after it, falls to the final else and gives 2.
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (argument == "editor") {
            inEditor = true;
        } else if (argument == "--bundle" && hasValue) {
            options.bundle = argv[++i];
        } else if (argument == "--frameworks" && hasValue) {
            options.frameworks = argv[++i];
        } else if (inEditor && argument == "--snapshot" && hasValue) {
            options.snapshot = argv[++i];
        } else if (inEditor && argument == "--show" && hasValue) {
            // The whole text must parse. A zero, a negative value or NaN fails the `!(x > 0)`
            // test; for example, "3600" passes and "3600.5" gives 2.
            options.showSeconds = std::strtod(argv[++i], &end);
            if (*end != 0 || !(options.showSeconds > 0) || options.showSeconds > 3600)
                return 2;
        } else if (inEditor && argument == "--print-control" && hasValue) {
            const long control = std::strtol(argv[++i], &end, 10);
            if (*end != 0 || control < 1 || control > 78)
                return 2;
            options.printControl = int(control);
        } else {
            return 2;
        }
    }
    // A missing --bundle also gives 2, so the caller prints the usage.
    return options.bundle.empty() ? 2 : rdx::rtashost::runEditorCommand(options);
}

// The arguments of rtas_host's render for rdx-render: --bundle and --frameworks become --rtas and
// --rtas-frameworks, "render" goes.
int renderThroughBundle(int argc, char** argv)
{
    // argv[0] is kept as the program name, and each argument that reads "render" is dropped. For
    // example, "--bundle B render --out x.wav" becomes "--rtas B --out x.wav".
    std::vector<std::string> arguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "render")
            continue;
        if ((argument == "--bundle" || argument == "--frameworks") && i + 1 < argc) {
            arguments.push_back(argument == "--bundle" ? "--rtas" : "--rtas-frameworks");
            arguments.push_back(argv[++i]);
        } else {
            arguments.push_back(argument);
        }
    }
    // The pointers borrow from `arguments`, which outlives the call below.
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    return rdx::render::runRenderCommand("rtas_host", int(pointers.size()), pointers.data(),
                                         std::string(invocation) + " render");
}

bool exists(const std::string& path)
{
    std::error_code error;
    // Any status other than not found counts as existing, so the write is refused. This includes a
    // dangling symlink and a failed status lookup, which gives the type none.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

} // namespace

int main(int argc, char** argv)
{
    // The command: the first word that is neither --bundle, --frameworks nor their values.
    int commandAt = 0;
    // The value after --bundle or --frameworks is skipped; for example, "--bundle render probe"
    // has the bundle "render" and the command "probe".
    for (int i = 1; i < argc && commandAt == 0; ++i) {
        const std::string argument = argv[i];
        if (argument == "--bundle" || argument == "--frameworks")
            ++i;
        else
            commandAt = i;
    }
    const std::string command = commandAt > 0 ? argv[commandAt] : "";
    // Render is handed off before the --help check, so "render --help" reaches rdx-render's own
    // help.
    if (command == "render")
        return renderThroughBundle(argc, argv);
    // --help anywhere in the command line prints the usage to standard output and exits 0 before
    // any other check.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
    if (command == "editor") {
        try {
            const int status = runEditor(argc, argv);
            // runEditor's 2 becomes the usage on stderr; any other status is passed through as it
            // is.
            return status == 2 ? badUsage("the editor's options are not right") : status;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "rtas_host: %s\n", error.what());
            return 1;
        }
    }

    std::string bundle;
    std::string frameworks = rdx::rtashost::frameworksFolder();
    std::vector<std::string> files;
    bool force = false;
    // Only chunk takes --force and plain words, which are its FILE. Under probe or an unknown
    // command, any extra word or option is an error.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--bundle" || argument == "--frameworks") && i + 1 < argc)
            (argument == "--bundle" ? bundle : frameworks) = argv[++i];
        else if (argument == "--force" && command == "chunk")
            force = true;
        else if (i == commandAt)
            continue;
        else if (argument.rfind("--", 0) == 0 || command != "chunk")
            return badUsage("unknown option or argument \"" + argument + "\"");
        else
            files.push_back(argument);
    }
    if (bundle.empty())
        return badUsage("--bundle PATH is missing");
    if (command != "probe" && command != "chunk")
        return badUsage(command.empty() ? "no command given" : "unknown command \"" + command + "\"");
    if (command == "chunk" && files.size() != 1)
        return badUsage("chunk takes one FILE");
    // Checked before the bundle is loaded, so a refusal costs no load; the same choice is also
    // passed to commitFile.
    if (command == "chunk" && !force && exists(files[0])) {
        std::fprintf(stderr, "rtas_host: \"%s\" exists: give --force to replace it\n", files[0].c_str());
        return 1;
    }
    try {
        // The Host's destructor closes the bundle when this block returns or throws, which covers
        // the chunk path with no explicit close.
        rdx::rtashost::Host host(frameworks);
        host.open(bundle);
        const int16_t entered = host.newPlugIn();
        if (command == "chunk") {
            // Chunk needs NewMachOPlugIn to answer 0, while probe prints whatever it answers.
            if (entered != 0)
                throw std::runtime_error("the bundle's entry answers " + std::to_string(entered));
            const std::vector<uint8_t> chunk = readControlsChunk(host);
            rdx::writers::commitFile(files[0], chunk,
                                     force ? rdx::writers::Existing::replace : rdx::writers::Existing::refuse);
            std::printf("rtas_host: wrote %s (%zu bytes)\n", files[0].c_str(), chunk.size());
            return 0;
        }
        std::printf("NewMachOPlugIn: %d\n", entered);
        // The `<=` probes `selectorCount` itself too. Only each lookup's status is printed; the
        // routine is discarded.
        for (uint32_t selector = 0; selector <= rtas::selectorCount; ++selector) {
            void* routine = nullptr;
            std::printf("selector %u: %d\n", selector, host.lookup(selector, &routine));
        }
        host.close();
        // The exit status is 1 when the entry answered nonzero, even though every selector was
        // printed.
        return entered == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rtas_host: %s\n", error.what());
        return 1;
    }
}
