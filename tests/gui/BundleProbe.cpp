// A shared library standing in for the plug-in: the toolkit linked in with its symbols kept
// private, so that its bundle is found from this library's own file when it is loaded.

#include "AEffGUIEditor.h"
#include "BundleLink.h"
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

// References held on the toolkit's bundle; -1 when it has none.
PROBE_EXPORT long rdxProbeBundleReferences()
{
    const auto* bundle = static_cast<const platform::bundle::Bundle*>(GUI::getBundleRef());
    return bundle ? bundle->referenceCount() : -1;
}

// An editor base without a plug-in, as each plug-in instance makes one; and its end.
PROBE_EXPORT void* rdxProbeMakeEditor()
{
    return new AEffGUIEditor(nullptr);
}

PROBE_EXPORT void rdxProbeDestroyEditor(void* editor)
{
    delete static_cast<AEffGUIEditor*>(editor);
}

// The toolkit's bundle becomes the one in folder, as a test's override does.
PROBE_EXPORT void rdxProbeOverrideBundle(const char* folder)
{
    GUI::overrideBundleFolder(folder);
}
