#pragma once
// The command line of the programs that write fuzz inputs at build time: the folders to write
// into, in a fixed order.
#include <cstdio>
#include <cstring>

namespace fuzzseeds {

// Answers `--help` with `usage` and `writes` (what goes where) and 0; refuses an option or another
// count of folders than `folders` with the usage and 2. -1 when the writer goes on.
inline int checkFolders(int argc, char** argv, int folders, const char* usage, const char* writes)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: %s\n%s\n", usage, writes);
        return 0;
    }
    bool option = false;
    for (int i = 1; i < argc; ++i)
        option = option || argv[i][0] == '-';
    if (argc != folders + 1 || option) {
        std::fprintf(stderr, "usage: %s (--help says more)\n", usage);
        return 2;
    }
    return -1;
}

} // namespace fuzzseeds
