/*
 * Adapts readPlainFile to a byte vector and turns its failure code into words; bytes is appended
 * to, never cleared, and left untouched on failure.
 */
#include "FileBytes.h"

#include "PlainFile.h"

namespace platform {
namespace cf {

bool readFileBytes(const std::string& path, std::vector<char>& bytes, std::string* fault)
{
    std::string text;
    OpenFailure failure = OpenFailure::none;
    if (!readPlainFile(path, text, failure)) {
        if (fault != nullptr)
            *fault = openFailureWords(failure);
        return false;
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return true;
}

} // namespace cf
} // namespace platform
