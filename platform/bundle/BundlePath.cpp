/*
 * Finds the loaded file that holds an address through dladdr, and turns such a file's path into
 * its bundle folder by splitting it on slashes and dropping the last three components.
 */
#include "BundlePath.h"

#include <dlfcn.h>

#include <vector>

namespace platform {
namespace bundle {

std::string imagePathOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

std::string bundleFolderFromImagePath(const std::string& imagePath)
{
    const bool absolute = !imagePath.empty() && imagePath[0] == '/';
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // Empty pieces from repeated or trailing slashes are skipped, so
    // "/a/X.vst/Contents/Linux/p.so" gives five parts and leaves "/a/X.vst".
    while (start <= imagePath.size()) {
        std::string::size_type end = imagePath.find('/', start);
        if (end == std::string::npos)
            end = imagePath.size();
        if (end > start)
            parts.push_back(imagePath.substr(start, end - start));
        start = end + 1;
    }
    constexpr std::size_t removed = 3;
    // A relative path of exactly three parts would leave nothing, so it answers empty, while an
    // absolute one leaves "/".
    if (parts.size() < removed || (!absolute && parts.size() == removed))
        return std::string();
    parts.resize(parts.size() - removed);
    std::string folder = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            folder += '/';
        folder += parts[i];
    }
    return folder;
}

} // namespace bundle
} // namespace platform
