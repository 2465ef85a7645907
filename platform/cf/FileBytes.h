#pragma once

#include <string>
#include <vector>

namespace platform {
namespace cf {

// The whole of a plain file, appended to bytes; false when path is no plain file or cannot be
// read. Any thread.
bool readFileBytes(const std::string& path, std::vector<char>& bytes);

} // namespace cf
} // namespace platform
