// make-content [--jobs N] OUT  writes the generated content into the data folder OUT, on N
//                             threads (every core by default)
// make-content --check DIR  reads the data folder DIR back and reports; exit 1 on a problem
#include "ContentCheck.h"
#include "KitWriter.h"
#include "Rhythms.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <string>

namespace {

// Shared by --help, which prints it to standard output with exit 0, and by usage(), which prints
// it to standard error.
const char* const usageText =
    "usage: make-content [--jobs N] OUT\n"
    "       make-content --check DIR\n"
    "Writes the generated content into the data folder OUT (made if missing): the kits' 24-bit\n"
    "stereo samples under OUT/samples, the kit description OUT/data/SetupData.xml and the rhythm\n"
    "files OUT/data/*.mid, replacing files of the same names.\n"
    "  --jobs N     generate on N threads, 1 to 9999 (default: one a core)\n"
    "  --check DIR  read the data folder DIR back and report; writes nothing, exit 1 on a problem\n"
    "  --help       this text\n";

// Misuse of the arguments always ends here or in the --jobs check, both with exit 2, so callers
// can tell bad arguments from a failed run, which returns 1.
int usage()
{
    std::cerr << usageText;
    return 2;
}

int generate(const std::string& outDir, int threads)
{
    const auto start = std::chrono::steady_clock::now();
    const content::KitWriteSummary kits = content::writeKits(outDir, threads);
#ifdef MAKE_CONTENT_RHYTHMS
    content::writeRhythms(outDir);
#endif
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // sampleSeconds is truncated by the int cast, so 12.9 s prints as 12; the elapsed time covers
    // the kits and, when MAKE_CONTENT_RHYTHMS is defined, the rhythm files too.
    std::cout << "make-content: " << outDir << ": " << kits.filePairs << " stereo samples ("
              << static_cast<int>(kits.sampleSeconds) << " s), " << kits.bytes / 1000000 << " MB, in "
              << took.count() << " s\n";
    return 0;
}

int check(const std::string& dir)
{
    bool ok = content::checkKits(dir, std::cout);
#ifdef MAKE_CONTENT_RHYTHMS
    // checkRhythms comes before the && so it still runs and prints its report after the kits have
    // failed; written as ok && checkRhythms(...), it would be skipped.
    ok = content::checkRhythms(dir, std::cout) && ok;
#endif
    std::cout << (ok ? "check passed\n" : "check FAILED\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 2 && std::string(argv[1]) == "--help") {
            std::cout << usageText;
            return 0;
        }
        // rfind("-", 0) != 0 means the argument does not start with a dash, so an unknown option
        // such as "-x" falls through to usage instead of being taken as a folder name; 0 threads
        // is what main passes when --jobs is absent.
        if (argc == 2 && std::string(argv[1]).rfind("-", 0) != 0)
            return generate(argv[1], 0);
        if (argc == 4 && std::string(argv[1]) == "--jobs" && std::string(argv[3]).rfind("-", 0) != 0) {
            const std::string count = argv[2];
            // These tests run before std::stoi so that it cannot throw or overflow: at most four
            // characters, all digits, so 9999 is the largest; "0" and "0000" fail the < 1 test,
            // "12a" fails the digit test and "10000" fails the size test.
            if (count.empty() || count.size() > 4 || count.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(count) < 1) {
                std::cerr << "make-content: --jobs takes a number of threads from 1 to 9999, not \"" << count << "\"\n";
                return 2;
            }
            return generate(argv[3], std::stoi(count));
        }
        if (argc == 3 && std::string(argv[1]) == "--check")
            return check(argv[2]);
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "make-content: " << e.what() << "\n";
        return 1;
    }
}
