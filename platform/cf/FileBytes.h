#pragma once

#include <string>
#include <vector>

namespace platform {
namespace cf {

// The whole of a plain file, appended to bytes; false when path is no plain file or cannot be
// read, with the words for why in *fault when it is given ("is not a file", platform/plainfile).
// Any thread.
bool readFileBytes(const std::string& path, std::vector<char>& bytes, std::string* fault = nullptr);

} // namespace cf
} // namespace platform
