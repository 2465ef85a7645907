/*
 * Opens files for reading only when they turn out to be regular files, and reports why not through
 * OpenFailure. openPlainFile does the opening and checking, and the stream opener and the
 * whole-file reader are both built on it, so all three keep its rules.
 */
#include "PlainFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// OpenFailure::none leaves the switch and answers the empty string, as would a value outside the
// enumerators.
const char* openFailureWords(OpenFailure failure) noexcept
{
    switch (failure) {
    case OpenFailure::missing:
        return "is missing";
    case OpenFailure::notAFile:
        return "is not a file";
    case OpenFailure::unreadable:
        return "is unreadable";
    case OpenFailure::none:
        break;
    }
    return "";
}

int openPlainFile(const char* path, OpenFailure& failure) noexcept
{
    // O_NONBLOCK lets open return at once on a FIFO with no writer, and O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        // ENOTDIR, where a part of the path is not a folder, counts as missing along with ENOENT;
        // any other errno, such as EACCES, is unreadable.
        failure = errno == ENOENT || errno == ENOTDIR ? OpenFailure::missing : OpenFailure::unreadable;
        return -1;
    }
    struct stat info {};
    // fstat on the descriptor checks the file that was actually opened, not whatever the path
    // names later.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure = OpenFailure::notAFile;
        ::close(descriptor);
        return -1;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    // Non-blocking mode was only needed for the open; clearing it here makes later reads wait for
    // data.
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        failure = OpenFailure::unreadable;
        ::close(descriptor);
        return -1;
    }
    failure = OpenFailure::none;
    return descriptor;
}

std::FILE* openPlainFileStream(const char* path, OpenFailure& failure) noexcept
{
    const int descriptor = openPlainFile(path, failure);
    if (descriptor < 0)
        return nullptr;
    // If fdopen fails, the descriptor is closed here; once it succeeds, the descriptor belongs to
    // the stream and fclose closes it.
    std::FILE* stream = ::fdopen(descriptor, "rb");
    if (stream == nullptr) {
        failure = OpenFailure::unreadable;
        ::close(descriptor);
    }
    return stream;
}

bool readPlainFile(const std::string& path, std::string& bytes, OpenFailure& failure)
{
    bytes.clear();
    const int descriptor = openPlainFile(path.c_str(), failure);
    if (descriptor < 0)
        return false;
    // Reads in 64 KiB stack blocks until read answers 0, so the result holds whatever the file
    // yields, however long.
    char block[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // errno is saved across close, which may overwrite it, and bytes is emptied so that a
            // failed read never leaves a partial file behind.
            const int error = errno;
            failure = OpenFailure::unreadable;
            ::close(descriptor);
            bytes.clear();
            errno = error;
            return false;
        }
        if (count == 0)
            break;
        bytes.append(block, std::size_t(count));
    }
    ::close(descriptor);
    return true;
}

} // namespace platform
