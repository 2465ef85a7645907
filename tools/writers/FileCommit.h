#pragma once
#include <string>
#include <vector>

namespace rdx::writers {

// What becomes of a file already at the path written.
enum class Existing { replace, refuse };

// Writes `bytes` to a new temporary file beside `path`, checking every write, then renames it
// over `path`: a failed write never replaces a good file. With Existing::refuse the temporary
// file is linked to `path` instead, which fails where anything already is, however late it came.
// Throws std::runtime_error naming the path and the cause; the temporary file is removed.
void commitFile(const std::string& path, const std::vector<unsigned char>& bytes,
                Existing existing = Existing::replace);

}  // namespace rdx::writers
