/*
 * Finds the file-name patterns of a MIME type by scanning each globs2 file line by line for an
 * exact match on the type field.
 */
#include "FileTypes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace headless {

namespace {

// With XDG_DATA_HOME and HOME both unset or empty, no per-user folder is searched; empty entries
// in XDG_DATA_DIRS, as in "a::b", are skipped.
std::vector<std::string> mimeFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home)
        folders.push_back(home);
    else if (const char* user = std::getenv("HOME"); user && *user)
        folders.push_back(std::string(user) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    for (std::string folder; std::getline(list, folder, ':');)
        if (!folder.empty())
            folders.push_back(folder);
    for (std::string& folder : folders)
        folder += "/mime/globs2";
    return folders;
}

} // namespace

std::vector<std::string> globsOfMimeType(const std::string& mimeType)
{
    std::vector<std::string> globs;
    if (mimeType.empty())
        return globs;
    // Lines are "weight:type:pattern" with optional ":flags"; '#' starts a comment.
    const std::string key = ":" + mimeType + ":";
    for (const std::string& path : mimeFolders()) {
        // A file that cannot be opened yields no lines and is passed over.
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            const std::size_t at = line.find(key);
            // Requiring the ":type:" match to sit at the line's first colon matches only the type
            // field: "50:text/x-csrc:*.c" gives "*.c", while a line where the key appears later is
            // skipped.
            if (at == std::string::npos || line.find(':') != at)
                continue;
            std::string pattern = line.substr(at + key.size());
            // Drops a trailing flags field, so "50:text/x-csrc:*.c:cs" also gives "*.c".
            pattern = pattern.substr(0, pattern.find(':'));
            if (!pattern.empty() && std::find(globs.begin(), globs.end(), pattern) == globs.end())
                globs.push_back(pattern);
        }
    }
    return globs;
}

} // namespace headless
} // namespace platform
