// rtas_host: loads an RTAS bundle as Pro Tools would, with the fake host frameworks.
//   rtas_host --bundle PATH [--frameworks FOLDER] probe
//   rtas_host --bundle PATH [--frameworks FOLDER] chunk FILE
//   rtas_host --bundle PATH [--frameworks FOLDER] render [rdx-render's options] --out FILE.wav
// probe: enters the bundle, prints NewMachOPlugIn's answer and each selector 0..176 with the
// routine lookup's answer, then closes the bundle.
// chunk: opens a process of the bundle's first type and writes its controls chunk ('elck', as
// selectors 65 and 66 give it) to FILE.
// render: renders as rdx-render renders the plug-in, through the bundle: every option after
// "render" is rdx-render's (--rhythm, --kit, --note 36 --frames 96000, ..).
//   rtas_host --bundle PATH [--frameworks FOLDER] editor [--snapshot FILE.png] [--show SECONDS]
//             [--print-control I]
// editor: opens the plug-in's editor in a host window as Pro Tools does (see EditorCommand.h);
// --snapshot writes the window as a PNG, --print-control prints control I's value at exit.

#include "EditorCommand.h"
#include "RenderCommand.h"
#include "RtasHost.h"
#include "SFicPlugInChunk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool writeControlsChunk(rdx::rtashost::Host& host, const std::string& path)
{
    constexpr uint32_t controlsChunk = 0x656C636B;  // 'elck'
    uint32_t manufacturer = 0, plugIn = 0, type = 0;
    int32_t index = 0, size = 0;
    if (host.giveCallback() != 0 || host.call<rtas::Routine6>(6, 1, &manufacturer, &plugIn, &type) != 0 ||
        host.call<rtas::Routine19>(19, type, &index) != 0 ||
        host.call<rtas::Routine65>(65, type, index, controlsChunk, &size) != 0 || size < 60)
        return false;
    std::vector<uint8_t> chunk(size_t(size), 0);
    if (host.call<rtas::Routine66>(66, type, index, controlsChunk, reinterpret_cast<SFicPlugInChunk*>(chunk.data())) != 0)
        return false;
    host.call<rtas::Routine20>(20, type, index);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
    return std::fclose(file) == 0 && written;
}

// 2 for a bad option (the caller prints the usage).
int runEditor(int argc, char** argv)
{
    rdx::rtashost::EditorOptions options;
    options.frameworks = rdx::rtashost::frameworksFolder();
    bool inEditor = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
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
    return options.bundle.empty() ? 2 : rdx::rtashost::runEditorCommand(options);
}

} // namespace

// The arguments of rtas_host's render for rdx-render: --bundle and --frameworks become --rtas and
// --rtas-frameworks, "render" goes.
int renderThroughBundle(int argc, char** argv)
{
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
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    return rdx::render::runRenderCommand("rtas_host", int(pointers.size()), pointers.data());
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--bundle" || argument == "--frameworks") {
            ++i;
            continue;
        }
        if (argument == "render")
            return renderThroughBundle(argc, argv);
        if (argument == "editor") {
            try {
                const int status = runEditor(argc, argv);
                if (status == 2)
                    std::fprintf(stderr, "usage: rtas_host --bundle PATH [--frameworks FOLDER] editor [--snapshot FILE.png] "
                                         "[--show SECONDS] [--print-control 1..78]\n");
                return status;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "rtas_host: %s\n", error.what());
                return 1;
            }
        }
        break;
    }
    std::string bundle;
    std::string frameworks = rdx::rtashost::frameworksFolder();
    std::string command;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bundle") == 0 && i + 1 < argc)
            bundle = argv[++i];
        else if (std::strcmp(argv[i], "--frameworks") == 0 && i + 1 < argc)
            frameworks = argv[++i];
        else if (command.empty())
            command = argv[i];
        else
            out = argv[i];
    }
    if (bundle.empty() || !(command == "probe" || (command == "chunk" && !out.empty()))) {
        std::fprintf(stderr, "usage: rtas_host --bundle PATH [--frameworks FOLDER] probe | chunk FILE | render OPTIONS | editor OPTIONS\n");
        return 2;
    }
    try {
        rdx::rtashost::Host host(frameworks);
        host.open(bundle);
        int16_t entered = host.newPlugIn();
        if (command == "chunk")
            return entered == 0 && writeControlsChunk(host, out) ? 0 : 1;
        std::printf("NewMachOPlugIn: %d\n", entered);
        for (uint32_t selector = 0; selector <= rtas::selectorCount; ++selector) {
            void* routine = nullptr;
            std::printf("selector %u: %d\n", selector, host.lookup(selector, &routine));
        }
        host.close();
        return entered == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rtas_host: %s\n", error.what());
        return 1;
    }
}
