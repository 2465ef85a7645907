#pragma once

#include <string>

// Where a loaded program file sits and which bundle folder holds it. Any thread.
namespace platform {
namespace bundle {

// The file (executable or shared object) that holds address, as the dynamic loader names it;
// empty when the address belongs to no loaded file. The main program's name may be relative.
std::string imagePathOf(const void* address);

// The bundle folder of a program file: three components above it (the file itself, its
// folder, then "Contents"), as in ".../Name.vst/Contents/<folder>/<file>". Repeated and
// trailing slashes are ignored. Empty when fewer components are there to remove.
std::string bundleFolderFromImagePath(const std::string& imagePath);

} // namespace bundle
} // namespace platform
