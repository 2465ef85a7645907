/*
 * Maps Mac-style file calls onto POSIX and std::filesystem, turning errno values into the Mac OS
 * statuses declared alongside. References are plain path strings built by normalised and
 * makeChild, so a child name cannot climb out of its parent. The two domain roots are process-wide
 * settings that findFolder reads. FolderIterator lists and sorts a folder once, then hands the
 * names out in batches, stat-ing each entry as it goes.
 */
#include "Files.h"

#include "PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace files {

namespace {

// An empty root means the default path shown beside it.
std::string userRoot;   // "" : $HOME/Library/Audio
std::string localRoot;  // "" : /Library/Audio

// Errors without a match, such as ENOTEMPTY from removing a non-empty folder, answer kIoErr.
int32_t statusOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kFileNotFoundErr;
    case EEXIST:
        return kDuplicateNameErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return kPermissionErr;
    case ENAMETOOLONG:
        return kBadNameErr;
    default:
        return kIoErr;
    }
}

std::string normalised(const std::string& path)
{
    std::string result = fs::path(path).lexically_normal().string();
    // lexically_normal keeps a trailing separator ("/a/./b/../c/" becomes "/a/c/"), so it is
    // stripped here, leaving the root "/" whole.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// UTF-16 units of the UTF-8 sequence starting with lead.
std::size_t unitsOf(unsigned char lead)
{
    // A four-byte sequence (lead 0xF0 or above) is a surrogate pair in UTF-16; each shorter one is
    // one unit. Callers skip continuation bytes before asking.
    return lead >= 0xF0 ? 2 : 1;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

void setDomainRoots(const std::string& user, const std::string& local)
{
    userRoot = user;
    localRoot = local;
}

int32_t findFolder(Domain domain, uint32_t folderType, bool create, FileRef& folder)
{
    if (folderType != kAudioSupportFolderType)
        return kParamErr;
    std::string path;
    if (domain == Domain::User) {
        if (!userRoot.empty()) {
            path = userRoot;
        } else {
            const char* home = std::getenv("HOME");
            // A relative or missing HOME is refused rather than resolved against the working
            // directory.
            if (home == nullptr || *home != '/')
                return kFileNotFoundErr;
            path = std::string(home) + "/Library/Audio";
        }
    } else {
        path = localRoot.empty() ? std::string("/Library/Audio") : localRoot;
    }
    folder.path = normalised(path);
    std::error_code error;
    // Errors from creating are ignored, since the is_directory check below decides the answer
    // either way.
    if (create)
        fs::create_directories(folder.path, error);
    return fs::is_directory(folder.path, error) ? kNoErr : kFileNotFoundErr;
}

int32_t makeChild(const FileRef& parent, const std::string& name, FileRef& child)
{
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return kBadNameErr;
    std::string mapped = name;
    // Mapping "/" to ":" keeps the name a single component, so "a/b" becomes "a:b".
    std::replace(mapped.begin(), mapped.end(), '/', ':');
    child.path = parent.path == "/" ? "/" + mapped : parent.path + "/" + mapped;
    return kNoErr;
}

int32_t createFolder(const FileRef& parent, const std::string& name, FileRef& folder)
{
    FileRef child;
    if (const int32_t status = makeChild(parent, name, child))
        return status;
    if (::mkdir(child.path.c_str(), 0777) != 0)
        return statusOfErrno(errno);
    folder = child;
    return kNoErr;
}

int32_t createFile(const FileRef& parent, const std::string& name, FileRef& file)
{
    FileRef child;
    if (const int32_t status = makeChild(parent, name, child))
        return status;
    // O_EXCL makes an existing name fail with EEXIST, answered as -48, instead of truncating that
    // file.
    const int descriptor = ::open(child.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return statusOfErrno(errno);
    ::close(descriptor);
    file = child;
    return kNoErr;
}

int32_t renameNew(const FileRef& from, const FileRef& target)
{
    if (::renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, target.path.c_str(), RENAME_NOREPLACE) == 0)
        return kNoErr;
    if (errno != EINVAL)
        return statusOfErrno(errno);
    // A file system without the flag: a second link fails just as the rename would.
    if (::link(from.path.c_str(), target.path.c_str()) != 0)
        return statusOfErrno(errno);
    ::unlink(from.path.c_str());
    return kNoErr;
}

int32_t deleteObject(const FileRef& ref)
{
    if (::remove(ref.path.c_str()) != 0)
        return statusOfErrno(errno);
    return kNoErr;
}

bool exists(const FileRef& ref)
{
    struct stat info;
    // This uses lstat, so a dangling symbolic link still exists. isFolder below uses stat and
    // follows links.
    return ::lstat(ref.path.c_str(), &info) == 0;
}

bool isFolder(const FileRef& ref)
{
    struct stat info;
    return ::stat(ref.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int32_t readFile(const FileRef& file, std::vector<uint8_t>& bytes)
{
    std::string text;
    platform::OpenFailure failure = platform::OpenFailure::none;
    if (!platform::readPlainFile(file.path, text, failure))
        return failure == platform::OpenFailure::notAFile ? kNotAFileErr : statusOfErrno(errno);
    bytes.assign(text.begin(), text.end());
    return kNoErr;
}

int32_t writeFile(const FileRef& file, const void* bytes, std::size_t size)
{
    // Without O_CREAT, a missing file answers -43 rather than being made.
    const int descriptor = ::open(file.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0)
        return statusOfErrno(errno);
    const auto* at = static_cast<const uint8_t*>(bytes);
    std::size_t left = size;
    while (left > 0) {
        // Writes may be partial, so the loop advances by what was written. EINTR retries, and a
        // zero-byte write is reported as EIO.
        const ssize_t count = ::write(descriptor, at, left);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : EIO;
            ::close(descriptor);
            return statusOfErrno(error);
        }
        at += count;
        left -= std::size_t(count);
    }
    // close can report a write error that the file system deferred, so its failure is answered
    // too.
    if (::close(descriptor) != 0)
        return statusOfErrno(errno);
    return kNoErr;
}

int32_t resolveAlias(FileRef& ref, bool& wasAlias)
{
    wasAlias = false;
    struct stat info;
    if (::lstat(ref.path.c_str(), &info) != 0)
        return statusOfErrno(errno);
    if (!S_ISLNK(info.st_mode))
        return kNoErr;
    std::error_code error;
    // canonical follows every link in the chain; a dangling one answers -43 and leaves ref
    // unchanged.
    const fs::path target = fs::canonical(ref.path, error);
    if (error)
        return kFileNotFoundErr;
    ref.path = normalised(target.string());
    wasAlias = true;
    return kNoErr;
}

FolderIterator::FolderIterator(const FileRef& folder) : folder_(folder), status_(kNoErr)
{
    std::error_code error;
    fs::directory_iterator it(folder.path, error);
    if (error) {
        status_ = kFileNotFoundErr;
        return;
    }
    // A failure partway through ends the listing with the names read so far, and status stays
    // kNoErr.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        names_.push_back(it->path().filename().string());
    }
    // Names are ordered by the byte values of their UTF-8, not by a locale collation.
    std::sort(names_.begin(), names_.end());
}

int32_t FolderIterator::next(std::vector<CatalogItem>& items, std::size_t maxCount)
{
    items.clear();
    if (status_ != kNoErr)
        return status_;
    // -1417 comes only when a call starts with nothing left. A batch whose remaining entries all
    // vanished is empty but still kNoErr.
    if (position_ >= names_.size())
        return kNoMoreItemsErr;
    while (position_ < names_.size() && items.size() < maxCount) {
        CatalogItem item;
        item.name = names_[position_++];
        makeChild(folder_, item.name, item.ref);
        struct stat info;
        // This uses lstat, so a link to a folder has isFolder false.
        if (::lstat(item.ref.path.c_str(), &info) != 0)
            continue;  // gone since the listing
        item.isFolder = S_ISDIR(info.st_mode);
        item.isPlainFile = S_ISREG(info.st_mode);
        item.invisible = !item.name.empty() && item.name[0] == '.';
        items.push_back(std::move(item));
    }
    return kNoErr;
}

NameParts splitExtension(const std::string& name)
{
    constexpr std::size_t kLastExtensionStart = 248;  // an extension starting here or later is none
    constexpr std::size_t kLongName = 247;
    constexpr std::size_t kCutName = 246;
    NameParts parts;
    const std::size_t dot = name.rfind('.');
    std::size_t unitsBeforeExtension = 0;  // UTF-16 units up to the extension's first character
    if (dot != std::string::npos) {
        // Counting through the dot makes unitsBeforeExtension the unit index of the extension's
        // first character: "a.txt" gives 2.
        for (std::size_t i = 0; i <= dot; ++i) {
            if (!isContinuation(static_cast<unsigned char>(name[i])))
                unitsBeforeExtension += unitsOf(static_cast<unsigned char>(name[i]));
        }
    }
    // A dot anywhere, even first or last, makes an extension: ".profile" splits into "" and
    // "profile", and "a." into "a" and an empty extension.
    if (dot != std::string::npos && unitsBeforeExtension < kLastExtensionStart) {
        parts.base = name.substr(0, dot);
        parts.extension = name.substr(dot + 1);
        parts.hasExtension = true;
        return parts;
    }
    // No extension: a long name is cut to 246 units, at a character boundary.
    std::size_t units = 0;
    std::size_t end = 0;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t next = i + 1;
        while (next < name.size() && isContinuation(static_cast<unsigned char>(name[next])))
            ++next;
        units += unitsOf(static_cast<unsigned char>(name[i]));
        // The cut stops before any character that would pass 246 units. A four-byte character
        // after 245 units would reach 247, so the cut ends at 245.
        if (units > kCutName)
            break;
        end = next;
        i = next;
    }
    std::size_t total = 0;
    for (unsigned char byte : name) {
        if (!isContinuation(byte))
            total += unitsOf(byte);
    }
    // A name of exactly 246 units stays whole; one of 247 or more is cut to end.
    parts.base = total >= kLongName ? name.substr(0, end) : name;
    return parts;
}

} // namespace files
} // namespace platform
