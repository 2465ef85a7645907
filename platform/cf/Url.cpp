/*
 * Builds file URLs as normalised absolute paths and derives new ones from them. createWithPath
 * anchors a relative path at the current folder, and normalised collapses slashes and "."
 * components. The other members only cut or add one component, so every path_ keeps a leading
 * slash and no trailing one, except the root.
 */
#include "Url.h"

#include <unistd.h>

#include <vector>

namespace platform {
namespace cf {

namespace {

std::string currentFolder()
{
    std::vector<char> buffer(4096);
    // getcwd fails when the buffer is too small; the buffer doubles from 4096 up to 2 MiB, after
    // which the answer is the root.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (buffer.size() > (1u << 20))
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Joins the components of path under "/", dropping empty ones and "." (".." stays as written:
// the file system resolves it, as a symlinked folder requires).
std::string normalised(const std::string& path)
{
    std::string out;
    std::string::size_type start = 0;
    // Using <= lets a path ending in a slash yield one more empty component, which is dropped:
    // "/a//./b/" becomes "/a/b".
    while (start <= path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        if (!component.empty() && component != ".")
            out += "/" + component;
        start = end + 1;
    }
    // A path made only of slashes and "." components normalises to the root.
    return out.empty() ? "/" : out;
}

} // namespace

Url* Url::createWithPath(const std::string& path, bool isDirectory)
{
    if (path.empty())
        return nullptr;
    const std::string absolute = path[0] == '/' ? path : currentFolder() + "/" + path;
    return new Url(normalised(absolute), isDirectory);
}

std::string Url::lastComponent() const
{
    // Every path holds a slash, so rfind never misses; the root gives an empty string.
    return path_.substr(path_.rfind('/') + 1);
}

Url* Url::createRemovingLastComponent() const
{
    if (path_ == "/")
        return nullptr;
    const std::string::size_type slash = path_.rfind('/');
    // A slash at index 0 means a top-level entry: "/a" gives "/", and "/a/b" gives "/a".
    return new Url(slash == 0 ? "/" : path_.substr(0, slash), true);
}

Url* Url::createAppendingComponent(const std::string& component, bool isDirectory) const
{
    if (component.empty() || component.find('/') != std::string::npos)
        return nullptr;
    // The root already ends in a slash, so this case avoids producing "//".
    return new Url(path_ == "/" ? "/" + component : path_ + "/" + component, isDirectory);
}

} // namespace cf
} // namespace platform
