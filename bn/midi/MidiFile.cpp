/*
 * Opens the file through the platform's plain-file opener, throwing 79 when it gives no stream,
 * keeps the file's size for bytesLeft and closes the stream on destruction.
 */
#include "MidiFile.h"

#include "PlainFile.h"

#include <sys/stat.h>

namespace bn {

MidiFile::MidiFile(const std::string& name) : name_(name)
{
    platform::OpenFailure failure = platform::OpenFailure::none;
    stream_ = platform::openPlainFileStream(name.c_str(), failure);
    if (stream_ == nullptr)
        throw 79;
    struct stat status {};
    // A failed fstat or a zero size leaves size_ at 0, so bytesLeft then reports 0.
    if (::fstat(::fileno(stream_), &status) == 0 && status.st_size > 0)
        size_ = static_cast<uint64_t>(status.st_size);
}

MidiFile::~MidiFile()
{
    std::fclose(stream_);
}

uint64_t MidiFile::bytesLeft() const
{
    const long position = std::ftell(stream_);
    if (position < 0 || static_cast<uint64_t>(position) >= size_)
        return 0;
    return size_ - static_cast<uint64_t>(position);
}

}  // namespace bn
