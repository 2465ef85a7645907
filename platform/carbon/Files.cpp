// The File Manager calls a drag of a file needs, from stat(2): a file reference is a path kept
// here, a file record is (device, parent folder's inode, name), and a catalog request
// finds the item again through the folders this process has met.

#include "CarbonState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kRefMagic = 0x52444652;   // 'RDFR': a reference made here

// The paths of the references made, never forgotten (a reference is a plain value).
std::vector<std::string>& refPaths()
{
    static std::vector<std::string> paths;
    return paths;
}

// The folders met, by volume and folder id.
std::map<std::pair<int16_t, int32_t>, std::string>& folders()
{
    static std::map<std::pair<int16_t, int32_t>, std::string> met;
    return met;
}

const std::string* pathOf(const FSRef* ref)
{
    uint32_t magic = 0;
    uint32_t index = 0;
    std::memcpy(&magic, ref->hidden, sizeof magic);
    std::memcpy(&index, ref->hidden + sizeof magic, sizeof index);
    if (magic != kRefMagic || index >= refPaths().size())
        return nullptr;
    return &refPaths()[index];
}

// The path without trailing slashes and without "." or ".." at its end, made absolute; empty
// when it cannot be.
std::string cleanPath(const char* path)
{
    std::string p = path;
    if (p.empty())
        return {};
    if (p[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd)
            return {};
        p = std::string(cwd) + "/" + p;
        std::free(cwd);
    }
    // realpath resolves "." and ".." and links in the folders; the item itself is kept as named.
    const std::size_t slash = p.find_last_of('/', p.find_last_not_of('/'));
    std::string folder = slash == 0 ? "/" : p.substr(0, slash);
    std::string name = p.substr(slash + 1);
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    char* real = realpath(folder.c_str(), nullptr);
    if (!real)
        return {};
    folder = real;
    std::free(real);
    if (name.empty() || name == "." || name == "..") {
        real = realpath(p.c_str(), nullptr);
        if (!real)
            return {};
        std::string whole = real;
        std::free(real);
        return whole;
    }
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

void setName(unsigned char* pascal, const std::string& name)
{
    pascal[0] = uint8_t(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());
}

} // namespace

extern "C" {

OSStatus FSPathMakeRef(const uint8_t* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref)
        return paramErr;
    const std::string clean = cleanPath(reinterpret_cast<const char*>(path));
    struct stat info;
    if (clean.empty() || stat(clean.c_str(), &info) != 0)
        return fnfErr;
    std::memset(ref, 0, sizeof *ref);
    const uint32_t index = uint32_t(refPaths().size());
    refPaths().push_back(clean);
    std::memcpy(ref->hidden, &kRefMagic, sizeof kRefMagic);
    std::memcpy(ref->hidden + sizeof kRefMagic, &index, sizeof index);
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode) ? 1 : 0;
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap, FSCatalogInfo* catalogInfo, HFSUniStr255* outName,
                       FSSpec* fsSpec, FSRef* parentRef)
{
    if (!ref || catalogInfo || outName || parentRef)
        return paramErr;
    const std::string* path = pathOf(ref);
    if (!path)
        return paramErr;
    struct stat item;
    if (stat(path->c_str(), &item) != 0)
        return fnfErr;
    if (!fsSpec)
        return noErr;
    const int16_t volume = int16_t(item.st_dev);
    if (*path == "/") {
        FSSpec spec{volume, 1, {}};
        setName(spec.name, "/");
        *fsSpec = spec;
        return noErr;
    }
    const std::string folder = parentOf(*path);
    const std::string name = path->substr(path->find_last_of('/') + 1);
    if (name.size() > 63)
        return bdNamErr;
    struct stat parent;
    if (stat(folder.c_str(), &parent) != 0)
        return fnfErr;
    const int32_t folderId = int32_t(parent.st_ino);
    folders()[{int16_t(parent.st_dev), folderId}] = folder;
    FSSpec spec{int16_t(parent.st_dev), folderId, {}};
    setName(spec.name, name);
    *fsSpec = spec;
    return noErr;
}

OSErr PBGetCatInfoSync(CInfoPBRec* request)
{
    if (!request || !request->ioNamePtr || request->ioFDirIndex != 0)
        return paramErr;
    const std::string name(reinterpret_cast<const char*>(request->ioNamePtr + 1), request->ioNamePtr[0]);
    std::string path;
    if (request->ioDirID == 1) {
        if (name != "/")
            return fnfErr;
        path = "/";
    } else {
        const auto found = folders().find({request->ioVRefNum, request->ioDirID});
        if (found == folders().end()) {
            request->ioResult = dirNFErr;
            return dirNFErr;
        }
        path = found->second == "/" ? "/" + name : found->second + "/" + name;
    }
    struct stat item;
    if (stat(path.c_str(), &item) != 0) {
        request->ioResult = fnfErr;
        return fnfErr;
    }
    request->ioFlAttrib = S_ISDIR(item.st_mode) ? kioFlAttribDirMask : 0;
    request->ioFlFndrInfo = FInfo{};
    request->ioFlParID = path == "/" ? 1 : request->ioDirID;
    request->ioResult = noErr;
    return noErr;
}

} // extern "C"
