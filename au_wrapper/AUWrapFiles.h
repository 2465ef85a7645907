#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace cf {
class Value;
}
namespace files {
struct FileRef;
}
} // namespace platform

// The wrapper's whole-file reads and writes: its resources, the user's VST preset files and the
// presets it converts them into. Main thread.
namespace auwrap {

// The whole file at path. Throws MacOSException with the file call's status (-43 for a missing
// file).
std::vector<uint8_t> loadFromFile(const std::string& path);

// Writes list as an XML property list into the new file name in folder: first under a
// temporary, invisible name beside it, then renamed, so that a half-written file never stands
// under the name to block a later conversion. Throws MacOSException -48 when a file of that name
// exists, and with the status of a failing file call (nothing is left behind then);
// AUWrapException when the list has no XML form.
void saveProperties(const platform::cf::Value& list, const platform::files::FileRef& folder, const std::string& name);

} // namespace auwrap
