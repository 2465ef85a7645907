/*
 * Wraps a bundle folder as a value holding one reference to a shared platform::bundle::Bundle,
 * which does the dynamic loading, and one to the folder's Url. Info.plist is read on the first
 * call that needs it, and the result, a dictionary or a problem text, is kept for later calls. The
 * main bundle has no Info.plist, so copyMain builds a fixed dictionary from the process-wide
 * record that setMainBundleInfo fills, over the program's own folder. Resource and executable
 * paths are derived from the folder on each call.
 */
#include "BundleValue.h"

#include "Bundle.h"
#include "Collections.h"
#include "FileBytes.h"
#include "PropertyList.h"
#include "String.h"
#include "Url.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace cf {

namespace {

// Where the executable of this build's architecture lives inside "Contents".
constexpr const char* executableFolder = RDX_CF_EXECUTABLE_FOLDER;

// What setMainBundleInfo last recorded; the has flags tell a null argument apart from an empty
// string.
struct MainBundleInfo {
    bool present = false;
    bool hasIdentifier = false;
    bool hasVersion = false;
    std::string identifier;
    std::string version;
};

MainBundleInfo& mainBundleInfo()
{
    static MainBundleInfo info;
    return info;
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The names in folder, without "." and "..", sorted; empty when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string programFolder()
{
    std::vector<char> buffer(4096);
    // readlink writes no terminating zero, so the path is built from the returned length; on
    // failure the root is used.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return "/";
    const std::string path(buffer.data(), std::size_t(length));
    const std::string::size_type slash = path.rfind('/');
    // A program at "/prog" has its slash at 0 and gets "/" rather than an empty folder;
    // "/opt/host/prog" gives "/opt/host".
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

} // namespace

// A fixed dictionary counts as already read, so infoDictionary returns it and never looks for an
// Info.plist.
BundleValue::BundleValue(platform::bundle::Bundle* bundle, Url* url, Dictionary* fixedInfo)
    : Value(typeId), bundle_(bundle), url_(url), info_(fixedInfo), infoRead_(fixedInfo != nullptr)
{
}

BundleValue::~BundleValue()
{
    if (info_ != nullptr)
        info_->release();
    url_->release();
    bundle_->release();
}

BundleValue* BundleValue::create(const Url* url)
{
    // The folder is checked before any Bundle is created, so a missing folder gives null.
    if (url == nullptr || !isFolder(url->path()))
        return nullptr;
    platform::bundle::Bundle* bundle = platform::bundle::Bundle::create(url->path());
    if (bundle == nullptr)
        return nullptr;
    return new BundleValue(bundle, Url::createWithPath(url->path(), true), nullptr);
}

BundleValue* BundleValue::copyMain()
{
    const MainBundleInfo& main = mainBundleInfo();
    if (!main.present)
        return nullptr;
    const std::string folder = programFolder();
    platform::bundle::Bundle* bundle = platform::bundle::Bundle::create(folder);
    if (bundle == nullptr)
        return nullptr;
    // The value takes over this dictionary's reference and releases it in the destructor; a key
    // whose flag is unset is left out.
    Dictionary* info = Dictionary::create();
    if (main.hasIdentifier) {
        Ref<String> identifier(String::create(main.identifier.c_str(), Encoding::Utf8));
        info->set("CFBundleIdentifier", identifier.get());
    }
    if (main.hasVersion) {
        Ref<String> version(String::create(main.version.c_str(), Encoding::Utf8));
        info->set("CFBundleShortVersionString", version.get());
    }
    return new BundleValue(bundle, Url::createWithPath(folder, true), info);
}

void BundleValue::setMainBundleInfo(const char* identifier, const char* shortVersion)
{
    MainBundleInfo& main = mainBundleInfo();
    // Two nulls clear present, so copyMain then returns null; an empty string still counts as
    // given.
    main.present = identifier != nullptr || shortVersion != nullptr;
    main.hasIdentifier = identifier != nullptr;
    main.hasVersion = shortVersion != nullptr;
    main.identifier = identifier != nullptr ? identifier : "";
    main.version = shortVersion != nullptr ? shortVersion : "";
}

Url* BundleValue::copyUrl() const
{
    url_->retain();
    return url_;
}

Url* BundleValue::copyResourcesUrl() const
{
    const std::string folder = url_->path() + "/Contents/Resources";
    return isFolder(folder) ? Url::createWithPath(folder, true) : nullptr;
}

Array* BundleValue::copyResourceUrlsOfType(const char* type) const
{
    Array* urls = Array::create();
    // An empty or null type matches nothing, but the caller still gets an array it owns.
    if (type == nullptr || *type == 0)
        return urls;
    const std::string folder = url_->path() + "/Contents/Resources";
    const std::string suffix = std::string(".") + type;
    for (const std::string& name : folderEntries(folder)) {
        // The name must be longer than ".<type>" and end with it: for type "wav", "a.wav" matches
        // while ".wav" and "a.wave" do not.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        Ref<Url> url(Url::createWithPath(path, isFolder(path)));
        urls->append(url.get());
    }
    return urls;
}

const Dictionary* BundleValue::infoDictionary() const
{
    if (infoRead_)
        return info_;
    // Set before reading, so a failed read is not retried; later calls return null and
    // infoProblem_ keeps the reason.
    infoRead_ = true;
    const std::string path = url_->path() + "/Contents/Info.plist";
    std::vector<char> bytes;
    std::string fault;
    if (!readFileBytes(path, bytes, &fault)) {
        infoProblem_ = "\"" + path + "\" " + fault;
        return nullptr;
    }
    std::string refusal;
    Value* tree = createPropertyListFromBytes(bytes.data(), bytes.size(), &refusal);
    if (tree == nullptr) {
        infoProblem_ = "\"" + path + "\" " + propertyListRefusal(refusal);
        return nullptr;
    }
    // A tree of another kind is released here, since only a dictionary is kept.
    if (as<Dictionary>(tree) == nullptr) {
        tree->release();
        infoProblem_ = "\"" + path + "\" holds no dictionary";
        return nullptr;
    }
    info_ = as<Dictionary>(tree);
    return info_;
}

std::string BundleValue::infoProblem() const
{
    // Called for its side effect: a first read fills infoProblem_ on failure.
    infoDictionary();
    return infoProblem_;
}

const Value* BundleValue::infoValue(const char* key) const
{
    const Dictionary* info = infoDictionary();
    return info != nullptr ? info->get(key) : nullptr;
}

const String* BundleValue::identifier() const
{
    return as<String>(infoValue("CFBundleIdentifier"));
}

std::string BundleValue::executablePath() const
{
    const std::string folder = url_->path() + "/Contents/" + executableFolder;
    if (const String* name = as<String>(infoValue("CFBundleExecutable"))) {
        const std::string named = name->utf8();
        // A name with a slash is not joined to the folder; the search then falls to the
        // single-file rule.
        if (!named.empty() && named.find('/') == std::string::npos) {
            // The exact name comes first: for "Plugin", the file Plugin is tried, then Plugin.so.
            for (const std::string& candidate : {folder + "/" + named, folder + "/" + named + ".so"}) {
                if (isFile(candidate))
                    return candidate;
            }
        }
    }
    std::string only;
    for (const std::string& name : folderEntries(folder)) {
        if (!isFile(folder + "/" + name))
            continue;
        // A second plain file makes the choice ambiguous, so empty is returned; subfolders are not
        // counted.
        if (!only.empty())
            return std::string();
        only = folder + "/" + name;
    }
    return only;
}

bool BundleValue::loadExecutable()
{
    if (bundle_->isExecutableLoaded())
        return true;
    const std::string path = executablePath();
    return !path.empty() && bundle_->loadExecutable(path);
}

bool BundleValue::isExecutableLoaded() const
{
    return bundle_->isExecutableLoaded();
}

void BundleValue::unloadExecutable()
{
    bundle_->unloadExecutable();
}

void* BundleValue::function(const char* name) const
{
    return bundle_->executableSymbol(name);
}

} // namespace cf
} // namespace platform
