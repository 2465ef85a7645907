// make-content OUT          writes the generated content into the data folder OUT
// make-content --check DIR  reads the data folder DIR back and reports; exit 1 on a problem
#include "ContentCheck.h"
#include "KitWriter.h"
#include "Rhythms.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: make-content OUT\n"
                 "       make-content --check DIR\n";
    return 2;
}

int generate(const std::string& outDir)
{
    const auto start = std::chrono::steady_clock::now();
    const content::KitWriteSummary kits = content::writeKits(outDir);
#ifdef MAKE_CONTENT_RHYTHMS
    content::writeRhythms(outDir);
#endif
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << "make-content: " << outDir << ": " << kits.filePairs << " stereo samples ("
              << static_cast<int>(kits.sampleSeconds) << " s), " << kits.bytes / 1000000 << " MB, in "
              << took.count() << " s\n";
    return 0;
}

int check(const std::string& dir)
{
    bool ok = content::checkKits(dir, std::cout);
#ifdef MAKE_CONTENT_RHYTHMS
    ok = content::checkRhythms(dir, std::cout) && ok;
#endif
    std::cout << (ok ? "check passed\n" : "check FAILED\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 2 && std::string(argv[1]).rfind("-", 0) != 0)
            return generate(argv[1]);
        if (argc == 3 && std::string(argv[1]) == "--check")
            return check(argv[2]);
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "make-content: " << e.what() << "\n";
        return 1;
    }
}
