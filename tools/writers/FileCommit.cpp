/*
 * Commits a byte vector to a path through a uniquely named temporary file in the same place,
 * checking each step. The bytes are written, flushed and closed there first. The temporary is then
 * renamed over the path, or, when refusing, hard-linked to it and removed.
 */
#include "FileCommit.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <unistd.h>  // getpid, link

namespace rdx::writers {

namespace {

std::runtime_error writeError(const std::string& path, const char* what, int error)
{
    return std::runtime_error("Unable to write file \"" + path + "\": " + what + ": " + std::strerror(error));
}

}  // namespace

void commitFile(const std::string& path, const std::vector<unsigned char>& bytes, Existing existing)
{
    static std::atomic<unsigned> counter{0};
    // The process id and a per-process counter keep names distinct across concurrent commits: the
    // third commit by process 4242 to out.mid uses out.mid.tmp-4242-2.
    const std::string temporary =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    // "x": never reuse a file someone else left under this name.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr)
        throw writeError(path, "cannot create the temporary file", errno);
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    // errno is saved before fclose can overwrite it.
    int error = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        throw writeError(path, "writing the temporary file failed", error);
    }
    if (existing == Existing::refuse) {
        // Unlike rename, link fails with EEXIST when the path exists; the temporary name is
        // removed in both cases, leaving only the linked name.
        const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
        error = errno;
        std::remove(temporary.c_str());
        if (!linked)
            throw writeError(path, error == EEXIST ? "it exists already" : "cannot link the temporary file to it", error);
        return;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        std::remove(temporary.c_str());
        throw writeError(path, "cannot rename the temporary file over it", error);
    }
}

}  // namespace rdx::writers
