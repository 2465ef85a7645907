#pragma once
// A private folder for the fuzz targets' input files (the readers open files by name), removed
// when the process ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <pthread.h>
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

// The stack of a small host worker thread: readers must hold on one, whatever the input.
constexpr std::size_t hostThreadStack = std::size_t(1) << 20;

// Runs `work` on a new thread with a stack of `bytes` and waits for it.
inline void onStackOf(std::size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, bytes) != 0 ||
        pthread_create(&thread, &attributes, [](void* job) -> void* { (*static_cast<const std::function<void()>*>(job))(); return nullptr; },
                       const_cast<std::function<void()>*>(&work)) != 0)
        std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace fuzzscratch
