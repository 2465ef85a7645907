#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file calls the Audio Unit wrapper makes, over POSIX. A file reference is a normalised
// absolute path. Names are UTF-8; a child name maps "/" to ":" (as the Mac shows a colon in a
// name) and "", "." and ".." are refused, so a name taken from a program or a component never
// leaves its folder. Failures answer the Mac's OS statuses. Main thread (nothing here is
// shared, but the domain roots are plain settings).
namespace platform {
namespace files {

constexpr int32_t kNoErr = 0;
constexpr int32_t kIoErr = -36;
constexpr int32_t kBadNameErr = -37;
constexpr int32_t kFileNotFoundErr = -43;
constexpr int32_t kDuplicateNameErr = -48;
constexpr int32_t kParamErr = -50;
constexpr int32_t kPermissionErr = -54;
constexpr int32_t kNotAFileErr = -1302;
constexpr int32_t kNoMoreItemsErr = -1417;

constexpr uint32_t kAudioSupportFolderType = 0x6164696F;  // 'adio'

enum class Domain { User, Local };

struct FileRef {
    std::string path;  // absolute, normalised, no trailing "/"
};

// The folder of a type in a domain; only the audio support folder: "$HOME/Library/Audio" for
// the user, "/Library/Audio" for the machine. With create, missing folders are made. -43 when
// it does not exist (or cannot be made), -50 for another type.
int32_t findFolder(Domain domain, uint32_t folderType, bool create, FileRef& folder);
// Tests and tools put both domains under a folder of theirs ("" goes back to the default).
void setDomainRoots(const std::string& userRoot, const std::string& localRoot);

// A reference to name inside parent (existing or not): -37 for a refused name.
int32_t makeChild(const FileRef& parent, const std::string& name, FileRef& child);
// Creates the folder or the empty file name in parent: -48 when something of that name exists.
int32_t createFolder(const FileRef& parent, const std::string& name, FileRef& folder);
int32_t createFile(const FileRef& parent, const std::string& name, FileRef& file);
// Gives the file from the name of target, which must not exist yet (-48 when it does): a file
// written under a temporary name stands under its own only once it is whole.
int32_t renameNew(const FileRef& from, const FileRef& target);
// Deletes a file or an empty folder.
int32_t deleteObject(const FileRef& ref);
bool exists(const FileRef& ref);
bool isFolder(const FileRef& ref);

// The whole of a plain file; kNotAFileErr, without waiting, for a folder, FIFO or device.
int32_t readFile(const FileRef& file, std::vector<uint8_t>& bytes);
// Writes bytes from the start of the existing file and ends it there.
int32_t writeFile(const FileRef& file, const void* bytes, std::size_t size);

// A symbolic link is our alias: resolved to what it points at (wasAlias true), else ref itself.
int32_t resolveAlias(FileRef& ref, bool& wasAlias);

struct CatalogItem {
    FileRef ref;
    std::string name;
    bool isFolder = false;
    bool isPlainFile = false;
    bool invisible = false;  // the name starts with "."
    uint32_t fileType = 0;   // Linux files carry no type code
};

// A folder listed in batches, in name order.
class FolderIterator {
public:
    explicit FolderIterator(const FileRef& folder);
    // Status of the opening: -43 when folder is no folder.
    int32_t status() const { return status_; }
    // Up to maxCount items into items (replaced); -1417 when none are left.
    int32_t next(std::vector<CatalogItem>& items, std::size_t maxCount = 64);

private:
    std::vector<std::string> names_;
    std::size_t position_ = 0;
    FileRef folder_;
    int32_t status_;
};

// A file name as base name and extension: the extension follows the last "." unless that dot
// leaves the extension starting at character 248 or later (then there is none); a base name of
// 247 or more characters without an extension is cut to 246. Characters are UTF-8 sequences.
struct NameParts {
    std::string base;
    std::string extension;  // without the dot; empty when none
    bool hasExtension = false;
};
NameParts splitExtension(const std::string& name);

} // namespace files
} // namespace platform
