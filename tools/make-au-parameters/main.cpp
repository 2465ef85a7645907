// make-au-parameters FILE: writes "AWParameters.txt" for the Audio Unit wrapper, through a
// temporary file beside FILE that replaces it once complete.
#include "AuParameters.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-au-parameters FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string temporary = path + ".tmp";
    const std::string text = auParametersText();
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make-au-parameters: cannot write %s\n", temporary.c_str());
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "make-au-parameters: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
