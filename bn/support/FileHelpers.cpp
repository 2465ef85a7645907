#include "FileHelpers.h"

#include "PlainFile.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <unistd.h>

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
    if (!checkFileReadable(source))
        return false;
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
    // A folder opens on Linux, yet no read from it will; a FIFO would wait for a writer.
    platform::OpenFailure failure = platform::OpenFailure::none;
    const int descriptor = platform::openPlainFile(path.c_str(), failure);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

}  // namespace bn
