/*
 * Keeps the resource chain: maps by number in a sorted table, one of them current, each a list of
 * resources sorted by type then id. A map is read from a folder, whose files are only named when
 * it opens and read on first request, or is made empty and filled by MacCoreAddResource. The Get1
 * calls search only the current map and hand out one handle per resource, which the map holds
 * until it is detached, released or closed; DisposeHandle calls back through forgetResourceHandle
 * so a freed handle drops out of its map.
 */
#include "MacCore.h"
#include "MacCoreState.h"
#include "PlainFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// The resource chain: open maps in a table by number, one current. Main thread only.
namespace {

struct Resource {
    ResType type;
    int16_t id;
    std::string name;
    std::string file;         // read when first asked for, when data is empty
    std::vector<char> data;
    Handle loaded = nullptr;  // owned by the map until detached or released
};

struct ResourceMap {
    std::vector<Resource> resources;  // ordered by type, then id
};

std::map<int16_t, std::unique_ptr<ResourceMap>>& maps()
{
    static std::map<int16_t, std::unique_ptr<ResourceMap>> table;
    return table;
}

int16_t currentMap = 0;
int16_t nextMapNumber = 1;
OSErr lastResError = noErr;

ResourceMap* mapNumbered(int16_t refNum)
{
    auto found = maps().find(refNum);
    return found == maps().end() ? nullptr : found->second.get();
}

bool addTo(ResourceMap& map, Resource resource)
{
    auto& list = map.resources;
    // The comparator matches the list's order, so lower_bound finds the insertion slot and any
    // entry with the same type and id sits right there.
    auto at = std::lower_bound(list.begin(), list.end(), resource, [](const Resource& a, const Resource& b) {
        return a.type != b.type ? a.type < b.type : a.id < b.id;
    });
    if (at != list.end() && at->type == resource.type && at->id == resource.id)
        return false;
    list.insert(at, std::move(resource));
    return true;
}

int16_t openMap(std::unique_ptr<ResourceMap> map)
{
    int16_t number = nextMapNumber++;
    maps()[number] = std::move(map);
    currentMap = number;
    return number;
}

Handle load(Resource& resource)
{
    if (resource.loaded != nullptr)
        return resource.loaded;
    if (!resource.file.empty()) {
        // Only a regular file is read: a FIFO in its place would wait for a writer.
        std::string bytes;
        platform::OpenFailure failure = platform::OpenFailure::none;
        if (!platform::readPlainFile(resource.file, bytes, failure)) {
            lastResError = resNotFound;
            return nullptr;
        }
        resource.data.assign(bytes.begin(), bytes.end());
        // Clearing the path makes the read bytes the source, so a handle made again after a
        // release or detach copies data without reading the file.
        resource.file.clear();
    }
    resource.loaded = maccore::newHandleWith(resource.data.data(), Size(resource.data.size()));
    lastResError = resource.loaded == nullptr ? memFullErr : noErr;
    return resource.loaded;
}

Resource* findLoaded(Handle h)
{
    if (h == nullptr)
        return nullptr;
    for (auto& entry : maps())
        for (auto& resource : entry.second->resources)
            if (resource.loaded == h)
                return &resource;
    return nullptr;
}

ResType typeFromName(const std::string& name)
{
    // Folder names that are not four characters give 0, which the caller skips; four bytes are
    // packed with the first one highest.
    if (name.size() != 4)
        return 0;
    return (ResType(uint8_t(name[0])) << 24) | (ResType(uint8_t(name[1])) << 16) | (ResType(uint8_t(name[2])) << 8) |
           ResType(uint8_t(name[3]));
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    // Sorted so maps fill in a fixed order; a folder that cannot be opened lists nothing.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

namespace maccore {

void forgetResourceHandle(Handle h)
{
    if (Resource* resource = findLoaded(h))
        resource->loaded = nullptr;
}

} // namespace maccore

extern "C" int16_t CurResFile(void)
{
    return currentMap;
}

extern "C" void UseResFile(int16_t refNum)
{
    // 0 stands for the system's own file: no map of ours is current.
    if (refNum != 0 && mapNumbered(refNum) == nullptr) {
        lastResError = resFNotFound;
        return;
    }
    currentMap = refNum;
    lastResError = noErr;
}

extern "C" OSErr ResError(void)
{
    return lastResError;
}

extern "C" void CloseResFile(int16_t refNum)
{
    auto found = maps().find(refNum);
    if (found == maps().end()) {
        lastResError = resFNotFound;
        return;
    }
    // Handles the map still holds are freed; detached ones were cleared from their entries and
    // stay with their owners. Clearing loaded before DisposeHandle leaves its lookup nothing to
    // forget.
    for (auto& resource : found->second->resources)
        if (resource.loaded != nullptr) {
            Handle h = resource.loaded;
            resource.loaded = nullptr;
            DisposeHandle(h);
        }
    // With maps 1, 2 and 3 open and 3 current, closing 3 makes 2 current, since the table is
    // ordered by number and rbegin is the highest left.
    maps().erase(found);
    // Closing the current map makes the most recently opened one left current.
    if (currentMap == refNum)
        currentMap = maps().empty() ? 0 : maps().rbegin()->first;
    lastResError = noErr;
}

extern "C" int16_t Count1Resources(ResType type)
{
    ResourceMap* map = mapNumbered(currentMap);
    if (map == nullptr)
        return 0;
    return int16_t(std::count_if(map->resources.begin(), map->resources.end(),
                                 [type](const Resource& r) { return r.type == type; }));
}

extern "C" Handle Get1IndResource(ResType type, int16_t index)
{
    // resNotFound is set up front so every early return reports it; load overwrites it once a
    // resource is found.
    lastResError = resNotFound;
    ResourceMap* map = mapNumbered(currentMap);
    if (map == nullptr || index < 1)
        return nullptr;
    int16_t seen = 0;
    // The index counts only resources of the given type, in id order: with ids 128, 130 and 200,
    // index 2 gives 130.
    for (auto& resource : map->resources)
        if (resource.type == type && ++seen == index)
            return load(resource);
    return nullptr;
}

extern "C" Handle Get1NamedResource(ResType type, ConstStr255Param name)
{
    lastResError = resNotFound;
    ResourceMap* map = mapNumbered(currentMap);
    if (map == nullptr || name == nullptr)
        return nullptr;
    // The name is a Pascal string: byte 0 is the length, the characters follow.
    std::string wanted(reinterpret_cast<const char*>(name + 1), name[0]);
    // As on the Mac, names compare without regard to case.
    auto sameName = [&](const std::string& candidate) {
        return candidate.size() == wanted.size() &&
               std::equal(candidate.begin(), candidate.end(), wanted.begin(),
                          [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
    };
    for (auto& resource : map->resources)
        if (resource.type == type && sameName(resource.name))
            return load(resource);
    return nullptr;
}

extern "C" Handle Get1Resource(ResType type, int16_t id)
{
    lastResError = resNotFound;
    ResourceMap* map = mapNumbered(currentMap);
    if (map == nullptr)
        return nullptr;
    for (auto& resource : map->resources)
        if (resource.type == type && resource.id == id)
            return load(resource);
    return nullptr;
}

extern "C" void GetResInfo(Handle h, int16_t* id, ResType* type, Str255 name)
{
    Resource* resource = findLoaded(h);
    if (resource == nullptr) {
        lastResError = resNotFound;
        return;
    }
    if (id != nullptr)
        *id = resource->id;
    if (type != nullptr)
        *type = resource->type;
    if (name != nullptr) {
        // Answered as a Pascal string, cut to 255 characters.
        size_t length = std::min<size_t>(resource->name.size(), 255);
        name[0] = uint8_t(length);
        std::memcpy(name + 1, resource->name.data(), length);
    }
    lastResError = noErr;
}

extern "C" void DetachResource(Handle h)
{
    // Only a handle some map still holds is found; after detaching, the map forgets it and the
    // next Get1 call makes a fresh handle, so this one is the caller's to dispose of.
    Resource* resource = findLoaded(h);
    if (resource == nullptr) {
        lastResError = resNotFound;
        return;
    }
    resource->loaded = nullptr;
    lastResError = noErr;
}

extern "C" void ReleaseResource(Handle h)
{
    // Handles that no map holds, detached ones included, are left alone; DisposeHandle clears the
    // map's entry, so the next request makes a new copy.
    if (findLoaded(h) != nullptr)
        DisposeHandle(h);
}

extern "C" int16_t MacCoreOpenResourceFolder(const char* folder)
{
    struct stat info;
    // A failing stat, as for a missing folder, falls through to an empty map; only an existing
    // non-folder answers 0.
    if (folder == nullptr || (stat(folder, &info) == 0 && !S_ISDIR(info.st_mode)))
        return 0;
    auto map = std::make_unique<ResourceMap>();
    for (const std::string& typeName : entriesOf(folder)) {
        ResType type = typeFromName(typeName);
        if (type == 0)
            continue;
        std::string typeFolder = std::string(folder) + "/" + typeName;
        for (const std::string& file : entriesOf(typeFolder)) {
            size_t dash = file.find('-');
            // The part before the first '-' must be a decimal id: "128-Main" gives id 128 named
            // Main, "128" gives id 128 with no name, and "abc" or "-5" is skipped.
            std::string number = file.substr(0, dash);
            char* end = nullptr;
            long id = std::strtol(number.c_str(), &end, 10);
            if (number.empty() || *end != '\0' || id < -32768 || id > 32767)
                continue;
            Resource resource{type, int16_t(id), dash == std::string::npos ? std::string() : file.substr(dash + 1),
                              typeFolder + "/" + file, {}, nullptr};
            // Files are sorted, so of "128" and "128-x" the first is kept and the second refused
            // as a duplicate.
            addTo(*map, std::move(resource));
        }
    }
    return openMap(std::move(map));
}

extern "C" int16_t MacCoreNewResourceMap(void)
{
    return openMap(std::make_unique<ResourceMap>());
}

extern "C" Boolean MacCoreAddResource(int16_t refNum, ResType type, int16_t id, const char* name, const void* data,
                                      Size size)
{
    ResourceMap* map = mapNumbered(refNum);
    // A negative size, or bytes promised with no data pointer, is refused before anything is
    // copied.
    if (map == nullptr || size < 0 || (size > 0 && data == nullptr))
        return false;
    const char* bytes = static_cast<const char*>(data);
    Resource resource{type, id, name == nullptr ? std::string() : std::string(name), {},
                      std::vector<char>(bytes, bytes + size), nullptr};
    return addTo(*map, std::move(resource));
}

extern "C" int32_t MacCoreOpenMapCount(void)
{
    return int32_t(maps().size());
}
