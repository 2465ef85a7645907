/*
 * Keeps a process-wide table with one CfBundle per normalized folder path, each wrapping a
 * BundleValue for that folder. A bundle lives while callers hold references, while it is
 * registered, or while it is the main bundle. destroyIfUnused frees it once none of these holds,
 * unloading its executable first if loads remain. Bundles can be found by folder through creation
 * or by identifier. The file also resolves Mac paths under a settable root.
 */
#include "BundleRegistry.h"

#include "BundleValue.h"
#include "MacCore.h"
#include "String.h"
#include "Url.h"

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

// A bundle of the table: the folder's bundle value (Info.plist, executable) and the counts of
// this process-wide table.
struct CfBundle {
    std::string folder;
    std::string identifier;
    platform::cf::BundleValue* value = nullptr;  // one reference
    // Counts CfBundleCreate and CfBundleRetain calls; findOrMake starts a new bundle at 0.
    int32_t references = 1;
    bool registered = false;   // held by the registration, not by a caller
    // Successful loads not yet unloaded.
    int32_t loads = 0;
};

namespace {

std::map<std::string, CfBundle*>& byFolder()
{
    static std::map<std::string, CfBundle*> table;
    return table;
}

std::string macRoot;
CfBundle* mainBundle = nullptr;

bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Trailing slashes are stripped so "/a/b/" and "/a/b" share one entry; "/" itself stays.
std::string normalFolder(const char* folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Returns null when the folder is missing, is not a directory, or gives no bundle value. A bundle
// it makes holds no reference, so the caller must take one or call destroyIfUnused.
CfBundle* findOrMake(const char* folder, bool* made)
{
    *made = false;
    if (folder == nullptr || !isDirectory(folder))
        return nullptr;
    std::string path = normalFolder(folder);
    auto found = byFolder().find(path);
    if (found != byFolder().end())
        return found->second;
    platform::cf::Url* url = platform::cf::Url::createWithPath(path, true);
    platform::cf::BundleValue* value = platform::cf::BundleValue::create(url);
    url->release();
    if (value == nullptr)
        return nullptr;
    auto* bundle = new CfBundle;
    bundle->folder = path;
    bundle->value = value;
    bundle->references = 0;
    if (const platform::cf::String* identifier = value->identifier())
        bundle->identifier = identifier->utf8();
    byFolder()[path] = bundle;
    *made = true;
    return bundle;
}

void destroyIfUnused(CfBundle* bundle)
{
    if (bundle->references > 0 || bundle->registered || bundle == mainBundle)
        return;
    if (bundle->loads > 0)
        bundle->value->unloadExecutable();
    bundle->value->release();
    byFolder().erase(bundle->folder);
    delete bundle;
}

} // namespace

// Creating the same folder twice returns the same bundle with one more reference.
extern "C" CfBundleRef CfBundleCreate(const char* folder)
{
    bool made = false;
    CfBundle* bundle = findOrMake(folder, &made);
    if (bundle != nullptr)
        ++bundle->references;
    return bundle;
}

extern "C" void CfBundleRetain(CfBundleRef bundle)
{
    if (bundle != nullptr)
        ++bundle->references;
}

extern "C" void CfBundleRelease(CfBundleRef bundle)
{
    // Releasing a bundle whose count is already 0 is ignored.
    if (bundle == nullptr || bundle->references <= 0)
        return;
    --bundle->references;
    destroyIfUnused(bundle);
}

extern "C" int32_t CfBundleRetainCount(CfBundleRef bundle)
{
    return bundle == nullptr ? 0 : bundle->references;
}

extern "C" CfBundleRef CfBundleWithIdentifier(const char* identifier)
{
    if (identifier == nullptr || identifier[0] == 0)
        return nullptr;
    // The first match in folder order wins.
    for (auto& entry : byFolder())
        if (entry.second->identifier == identifier)
            return entry.second;
    return nullptr;
}

extern "C" uint8_t CfBundleRegister(const char* folder)
{
    bool made = false;
    CfBundle* bundle = findOrMake(folder, &made);
    if (bundle == nullptr)
        return 0;
    // A bundle without an identifier cannot be registered; if it was just made, it is dropped
    // again.
    if (bundle->identifier.empty()) {
        destroyIfUnused(bundle);
        return 0;
    }
    bundle->registered = true;
    return 1;
}

extern "C" void CfBundleUnregisterAll(void)
{
    // The bundles are copied first because destroyIfUnused erases entries from the map.
    std::vector<CfBundle*> bundles;
    for (auto& entry : byFolder())
        bundles.push_back(entry.second);
    for (CfBundle* bundle : bundles) {
        bundle->registered = false;
        destroyIfUnused(bundle);
    }
}

extern "C" const char* CfBundleIdentifier(CfBundleRef bundle)
{
    // The string lives as long as the bundle; a null bundle gives "".
    return bundle == nullptr ? "" : bundle->identifier.c_str();
}

extern "C" const char* CfBundleFolder(CfBundleRef bundle)
{
    return bundle == nullptr ? "" : bundle->folder.c_str();
}

extern "C" uint8_t CfBundleLoadExecutable(CfBundleRef bundle)
{
    // The bundle value opens the executable once; the table counts the loads on top of it.
    if (bundle == nullptr || (bundle->loads == 0 && !bundle->value->loadExecutable()))
        return 0;
    ++bundle->loads;
    return 1;
}

extern "C" uint8_t CfBundleIsExecutableLoaded(CfBundleRef bundle)
{
    return bundle != nullptr && bundle->value->isExecutableLoaded();
}

extern "C" void CfBundleUnloadExecutable(CfBundleRef bundle)
{
    if (bundle == nullptr || bundle->loads == 0)
        return;
    // The executable is unloaded only when the last load goes.
    if (--bundle->loads == 0)
        bundle->value->unloadExecutable();
}

extern "C" void* CfBundleFunction(CfBundleRef bundle, const char* name)
{
    if (bundle == nullptr || name == nullptr)
        return nullptr;
    return bundle->value->function(name);
}

extern "C" int16_t CfBundleOpenResourceMap(CfBundleRef bundle)
{
    if (bundle == nullptr)
        return -1;
    int16_t refNum = MacCoreOpenResourceFolder((bundle->folder + "/Contents/Resources/rsrc").c_str());
    // A non-positive reference number from the open comes back as -1.
    return refNum > 0 ? refNum : int16_t(-1);
}

extern "C" void CfBundleCloseResourceMap(CfBundleRef bundle, int16_t refNum)
{
    if (bundle != nullptr && refNum > 0)
        CloseResFile(refNum);
}

extern "C" CfBundleRef CfMainBundle(void)
{
    return mainBundle;
}

extern "C" void CfSetMainBundleFolder(const char* folder)
{
    CfBundle* previous = mainBundle;
    mainBundle = nullptr;
    bool made = false;
    // Setting the same folder again keeps the same bundle. The old main bundle is freed if nothing
    // else holds it.
    mainBundle = findOrMake(folder, &made);
    if (previous != nullptr && previous != mainBundle)
        destroyIfUnused(previous);
}

extern "C" void CfSetMacPathRoot(const char* root)
{
    macRoot = root == nullptr ? std::string() : normalFolder(root);
    // A root of "/" is cleared so resolved paths do not begin with "//".
    if (macRoot == "/")
        macRoot.clear();
}

extern "C" const char* CfResolveMacPath(const char* macPath)
{
    // The returned pointer stays valid until the next call on the same thread.
    thread_local std::string resolved;
    resolved = macRoot + (macPath == nullptr ? "" : macPath);
    return resolved.c_str();
}

extern "C" uint8_t CfPathExists(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0;
}
