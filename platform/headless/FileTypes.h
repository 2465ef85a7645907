#pragma once

#include <string>
#include <vector>

namespace platform {
namespace headless {

// The file-name patterns of a MIME type as the shared MIME database (shared-mime-info) lists
// them: its "globs2" files under $XDG_DATA_HOME (default ~/.local/share) and each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share), in that order, each file in its own
// order (highest weight first), a pattern listed twice kept once. Empty for a type the database
// does not know (or when it cannot be read). Read afresh on every call; any thread.
std::vector<std::string> globsOfMimeType(const std::string& mimeType);

} // namespace headless
} // namespace platform
