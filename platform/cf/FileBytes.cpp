#include "FileBytes.h"

#include <sys/stat.h>

#include <cstdio>

namespace platform {
namespace cf {

bool readFileBytes(const std::string& path, std::vector<char>& bytes)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    const bool good = std::ferror(file) == 0;
    std::fclose(file);
    return good;
}

} // namespace cf
} // namespace platform
