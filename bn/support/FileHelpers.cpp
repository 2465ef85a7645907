#include "FileHelpers.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace bn {

bool createDirectory(const std::string& path) {
    if (boost::filesystem::is_directory(boost::filesystem::status(path)))
        return false;
    return boost::filesystem::create_directory(path);
}

namespace {

// Copies all of `in` into `out`; false when a read or a write fails.
bool copyStream(std::ifstream& in, std::ofstream& out) {
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got > 0 && !out.write(buffer, got))
            return false;
    }
    return !in.bad() && in.eof();
}

}  // namespace

bool copyFile(const std::string& source, const std::string& destination) {
    std::ifstream in(source, std::ios::binary);
    if (!in.is_open())
        return false;

    boost::system::error_code ec;
    const auto temporary = boost::filesystem::unique_path(destination + ".%%%%%%%%.tmp", ec);
    if (ec)
        return false;
    std::ofstream out(temporary.string(), std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return false;

    bool copied = copyStream(in, out);
    out.close();
    copied = copied && !out.fail();
    if (copied && std::rename(temporary.c_str(), destination.c_str()) == 0)
        return true;
    boost::filesystem::remove(temporary, ec);
    return false;
}

bool checkFileReadable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    // An open stream on a folder succeeds on Linux, yet no read from it will.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace bn
