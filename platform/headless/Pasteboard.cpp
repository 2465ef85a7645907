/*
 * Holds the declared types with a string and a list of file names; each value can be read only
 * while its type is declared.
 */
#include "Event.h"

#include <algorithm>

namespace platform {
namespace headless {

void Pasteboard::declareTypes(std::vector<PasteboardType> types)
{
    // Declaring drops the old values, so a type declared but never set reads as an empty string or
    // list.
    types_ = std::move(types);
    string_.clear();
    fileNames_.clear();
}

bool Pasteboard::hasType(PasteboardType type) const
{
    return std::find(types_.begin(), types_.end(), type) != types_.end();
}

void Pasteboard::setString(std::string utf8)
{
    // Setting a value declares its type when missing, never twice.
    if (!hasType(PasteboardType::string))
        types_.push_back(PasteboardType::string);
    string_ = std::move(utf8);
}

void Pasteboard::setFileNames(std::vector<std::string> paths)
{
    if (!hasType(PasteboardType::fileNames))
        types_.push_back(PasteboardType::fileNames);
    fileNames_ = std::move(paths);
}

const std::string* Pasteboard::string() const
{
    return hasType(PasteboardType::string) ? &string_ : nullptr;
}

const std::vector<std::string>* Pasteboard::fileNames() const
{
    return hasType(PasteboardType::fileNames) ? &fileNames_ : nullptr;
}

} // namespace headless
} // namespace platform
