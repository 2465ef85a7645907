#pragma once
// A private folder for the fuzz targets' input files (the readers open files by name), removed
// when the process ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzzscratch {

inline const std::string* scratchPath()
{
    // Never freed: the exit handler that removes the folder runs after static destructors.
    static const std::string* path = [] {
        auto* pattern = new std::string((std::filesystem::temp_directory_path() / "rdx-fuzz-XXXXXX").string());
        if (::mkdtemp(pattern->data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(*scratchPath()); });
        return pattern;
    }();
    return path;
}

inline const std::string& folder()
{
    return *scratchPath();
}

// Writes `size` bytes to `name` in the scratch folder; returns the full path.
inline std::string writeFile(const std::string& name, const uint8_t* data, std::size_t size)
{
    const std::string path = folder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();
    return path;
}

inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace fuzzscratch
