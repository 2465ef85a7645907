#pragma once

#include <cstddef>

namespace GUI {

// Resource names are at most resourceNameCapacity - 1 bytes; longer ones are not found.
constexpr std::size_t resourceNameCapacity = 1024;

// Where a bitmap comes from: a number (looked up as "bmp%05d" with an extension), a resource
// name carrying its own extension ("Background.png"), or nothing. The name is not copied: the
// caller keeps it alive as long as the description.
struct CResourceDescription {
    enum { kIntegerType = 0, kStringType = 1, kUnknownType = 2 };

    CResourceDescription() { u.id = 0; }
    CResourceDescription(long id) : type(kIntegerType) { u.id = id; }
    CResourceDescription(const char* name) : type(kStringType) { u.name = name; }

    int type = kUnknownType;
    union {
        long id;
        const char* name;
    } u;
};

} // namespace GUI
