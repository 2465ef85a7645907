#pragma once

#include "Value.h"

#include <string>

namespace platform {
namespace cf {

// An immutable file URL: an absolute path in the file system's bytes (UTF-8 on our systems),
// without repeated or trailing slashes except the root "/", and whether it names a folder.
class Url : public Value {
public:
    static constexpr TypeId typeId = TypeId::Url;

    // A relative path is taken from the current folder. Null for an empty path.
    static Url* createWithPath(const std::string& path, bool isDirectory);

    const std::string& path() const { return path_; }
    bool isDirectory() const { return isDirectory_; }
    // The last component of the path ("" for the root).
    std::string lastComponent() const;

    // The URL of the enclosing folder; null for the root, which has no component to remove.
    Url* createRemovingLastComponent() const;
    // The URL of component inside this one; null when component is empty or holds a slash.
    Url* createAppendingComponent(const std::string& component, bool isDirectory) const;

private:
    friend class Value;
    Url(std::string path, bool isDirectory) : Value(typeId), path_(std::move(path)), isDirectory_(isDirectory) {}
    ~Url() = default;

    const std::string path_;
    const bool isDirectory_;
};

} // namespace cf
} // namespace platform
