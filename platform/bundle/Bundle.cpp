#include "Bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>

namespace platform {
namespace bundle {

namespace {

// The live bundles by folder: made with the first bundle and deleted with the last. Never a
// static object, since a bundle may be released by another static object's destructor at exit
// (the library's own bundle, or one a test set after the library loaded, when this table was
// made later than that object); and never left behind, since the library holding it may be
// unloaded (a plug-in closed by its host) with nothing else pointing at it.
std::map<std::string, Bundle*>*& liveBundles()
{
    static std::map<std::string, Bundle*>* bundles = nullptr;
    return bundles;
}

} // namespace

Bundle* Bundle::create(const std::string& folder)
{
    if (folder.empty())
        return nullptr;
    auto*& bundles = liveBundles();
    if (!bundles)
        bundles = new std::map<std::string, Bundle*>;
    const auto found = bundles->find(folder);
    if (found != bundles->end()) {
        found->second->retain();
        return found->second;
    }
    Bundle* bundle = new Bundle(folder);
    bundles->emplace(folder, bundle);
    return bundle;
}

Bundle::Bundle(const std::string& folder) : folder_(folder) {}

Bundle::~Bundle()
{
    auto*& bundles = liveBundles();
    if (!bundles)
        return;
    bundles->erase(folder_);
    if (bundles->empty()) {
        delete bundles;
        bundles = nullptr;
    }
}

void Bundle::retain()
{
    ++references_;
}

void Bundle::release()
{
    if (--references_ == 0)
        delete this;
}

std::string Bundle::resourcePath(const std::string& name, const std::string& extension) const
{
    if (name.empty() || name.find('/') != std::string::npos || extension.find('/') != std::string::npos)
        return std::string();
    std::string path = folder_ + "/Contents/Resources/" + name;
    if (!extension.empty())
        path += "." + extension;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::string();
    return path;
}

bool Bundle::loadExecutable(const std::string& path)
{
    if (executable_ != nullptr)
        return true;
    executable_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return executable_ != nullptr;
}

void Bundle::unloadExecutable()
{
    if (executable_ == nullptr)
        return;
    dlclose(executable_);
    executable_ = nullptr;
}

void* Bundle::executableSymbol(const char* name) const
{
    return executable_ != nullptr && name != nullptr ? dlsym(executable_, name) : nullptr;
}

} // namespace bundle
} // namespace platform
