#pragma once
#include <string>
#include <vector>

namespace rdx::writers {

// Writes `bytes` to a new temporary file beside `path`, checking every write, then renames it
// over `path`: a failed write never replaces a good file. Throws std::runtime_error naming the
// path and the cause; the temporary file is removed on failure.
void commitFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace rdx::writers
