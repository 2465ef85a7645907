// A shared library standing in for the plug-in: the toolkit linked in with its symbols kept
// private, so that its bundle is found from this library's own file when it is loaded.

#include "CBitmap.h"
#include "ToolkitGlobals.h"

#include "Bundle.h"

#include <string>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// The folder of the bundle the library found at load time; empty when it found none.
PROBE_EXPORT const char* rdxProbeBundleFolder()
{
    static std::string folder;
    const auto* bundle = static_cast<const platform::bundle::Bundle*>(GUI::getBundleRef());
    folder = bundle ? bundle->folder() : std::string();
    return folder.c_str();
}

// The width of the named resource loaded as a bitmap; 0 when it cannot be loaded.
PROBE_EXPORT long rdxProbeBitmapWidth(const char* name)
{
    auto* bitmap = new GUI::CBitmap(name);
    const long width = bitmap->getWidth();
    bitmap->forget();
    return width;
}
