#include "BundleLink.h"

#include "ToolkitGlobals.h"

#include "Bundle.h"
#include "BundlePath.h"

namespace GUI {

namespace {

using platform::bundle::Bundle;

Bundle* currentBundle()
{
    return static_cast<Bundle*>(gBundleRef);
}

void replaceBundle(Bundle* bundle)
{
    if (Bundle* old = currentBundle())
        old->release();
    gBundleRef = bundle;
}

// Made at load time, before the editor can ask for its skins, and destroyed at unload. The
// bitmap code reaches this file through findBundleResource, so a static link keeps it.
struct LibraryBundle {
    LibraryBundle()
    {
        const std::string image = platform::bundle::imagePathOf(&marker);
        replaceBundle(Bundle::create(platform::bundle::bundleFolderFromImagePath(image)));
    }
    ~LibraryBundle() { replaceBundle(nullptr); }

    static const int marker;   // an address inside this library's own file
};
const int LibraryBundle::marker = 0;

LibraryBundle libraryBundle;

} // namespace

void overrideBundleFolder(const std::string& folder)
{
    replaceBundle(Bundle::create(folder));
}

std::string findBundleResource(const std::string& name, const std::string& extension)
{
    const Bundle* bundle = currentBundle();
    return bundle ? bundle->resourcePath(name, extension) : std::string();
}

} // namespace GUI
