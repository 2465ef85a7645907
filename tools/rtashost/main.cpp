// rtas_host: loads an RTAS bundle as Pro Tools would, with the fake host frameworks.
//   rtas_host --bundle PATH [--frameworks FOLDER] probe
// probe: enters the bundle, prints NewMachOPlugIn's answer and each selector 0..176 with the
// routine lookup's answer, then closes the bundle.

#include "RtasHost.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string bundle;
    std::string frameworks = rdx::rtashost::frameworksFolder();
    std::string command;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bundle") == 0 && i + 1 < argc)
            bundle = argv[++i];
        else if (std::strcmp(argv[i], "--frameworks") == 0 && i + 1 < argc)
            frameworks = argv[++i];
        else
            command = argv[i];
    }
    if (bundle.empty() || command != "probe") {
        std::fprintf(stderr, "usage: rtas_host --bundle PATH [--frameworks FOLDER] probe\n");
        return 2;
    }
    try {
        rdx::rtashost::Host host(frameworks);
        host.open(bundle);
        int16_t entered = host.newPlugIn();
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
