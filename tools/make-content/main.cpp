// make-content OUT          writes the generated content into the data folder OUT
// make-content --check DIR  reads the data folder DIR back and reports; exit 1 on a problem
#include "Rhythms.h"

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
#ifdef MAKE_CONTENT_RHYTHMS
    content::writeRhythms(outDir);
#else
    (void)outDir;
#endif
    return 0;
}

int check(const std::string& dir)
{
    bool ok = true;
#ifdef MAKE_CONTENT_RHYTHMS
    ok = content::checkRhythms(dir, std::cout) && ok;
#else
    (void)dir;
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
