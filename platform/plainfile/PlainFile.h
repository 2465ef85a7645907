#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Why a file was not opened for reading.
enum class OpenFailure {
    none,
    missing,    // no such file, or a folder on its path is missing
    notAFile,   // a folder, FIFO, socket or device
    unreadable, // any other failure to open or to read it
};

// The words the system's messages use after a file's name for why it was not read: "is missing",
// "is not a file", "is unreadable"; empty for none.
const char* openFailureWords(OpenFailure failure) noexcept;

// Opens `path` for reading without waiting on it (open(2) on a FIFO without a writer, or on some
// devices, would block for ever) and keeps it only when it is a regular file. The answer is a
// descriptor in blocking mode with close-on-exec, which the caller closes, or -1 with `failure`
// set and errno as the failed open left it. Any thread; not for the audio thread.
int openPlainFile(const char* path, OpenFailure& failure) noexcept;

// The same as a stdio stream read in binary mode, which the caller closes; null on failure.
std::FILE* openPlainFileStream(const char* path, OpenFailure& failure) noexcept;

// The whole of a regular file in `bytes` (replaced); false with `failure` set, and errno as the
// failed call left it, when it was not opened or a read failed.
bool readPlainFile(const std::string& path, std::string& bytes, OpenFailure& failure);

} // namespace platform
