#include "WavRead.h"

#include "PlainFile.h"

#include <cstring>
#include <stdexcept>

#include <sys/stat.h>

namespace bn {

namespace {

uint16_t littleEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t littleEndian32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

std::string quoted(const char* path)
{
    return std::string("\"") + path + "\"";
}

}  // namespace

WavRead::WavRead(const char* path)
{
    // A FIFO, device or folder among the samples is refused without waiting on it.
    platform::OpenFailure failure = platform::OpenFailure::none;
    file_ = platform::openPlainFileStream(path, failure);
    if (failure == platform::OpenFailure::notAFile)
        throw std::runtime_error("File " + quoted(path) + " is corrupt or not a Wav file");
    if (file_ == nullptr)
        throw std::runtime_error("Error : Unable to open file " + quoted(path) + " for reading.");
    struct stat status {};
    if (::fstat(::fileno(file_), &status) == 0 && status.st_size > 0)
        fileSize_ = static_cast<uint64_t>(status.st_size);
    // A header that is not a WAV file's, or whose data chunk is too short for a sample (a damaged
    // size that would leave the real data unread), then an encoding other than ours.
    const bool corrupt = readWavHeaders() != 0;
    const bool unsupported = !corrupt && (formatTag_ != 1 || channelCount_ != 1 || bitsPerSample_ != 24 ||
                                          blockAlign_ != 3 || sampleRate_ < minSampleRate || sampleRate_ > maxSampleRate);
    if (corrupt || unsupported || dataSize_ < minDataFrames * blockAlign_) {
        close();
        throw std::runtime_error("File " + quoted(path) + (unsupported ? " uses unsupported encoding." : " is corrupt or not a Wav file"));
    }
    bytesRead_ = 0;
}

WavRead::~WavRead()
{
    close();
}

void WavRead::close() noexcept
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
}

bool WavRead::readUint32(uint32_t& value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file_) != 4)
        return false;
    value = littleEndian32(bytes);
    return true;
}

int WavRead::readWavHeaders()
{
    unsigned char header[12] = {};
    if (std::fread(header, 1, sizeof header, file_) != sizeof header)
        return 1;
    std::memcpy(riffId_, header, 4);
    riffSize_ = littleEndian32(header + 4);
    std::memcpy(waveId_, header + 8, 4);
    if (std::memcmp(riffId_, "RIFF", 4) != 0 || std::memcmp(waveId_, "WAVE", 4) != 0)
        return 1;
    for (;;) {
        const int result = readHeaderBlock();
        if (result < 0)
            return 1;
        if (result == 1)
            return std::memcmp(fmtId_, fmtStr, 4) == 0 ? 0 : -1;
    }
}

int WavRead::readHeaderBlock()
{
    char id[4];
    if (std::fread(id, 1, 4, file_) != 4)
        return -1;
    for (char c : id) {
        if (c == 0)
            break;
        if (c < ' ' || c > 'z')
            return -1;
    }
    uint32_t size = 0;
    if (!readUint32(size))
        return -1;
    const long position = std::ftell(file_);
    if (position < 0)
        return -1;

    if (std::memcmp(id, fmtStr, 4) == 0) {
        std::memcpy(fmtId_, id, 4);
        fmtSize_ = size;
        unsigned char block[16] = {};
        const std::size_t wanted = size < 16 ? size : 16;
        if (std::fread(block, 1, wanted, file_) != wanted)
            return -1;
        formatTag_ = littleEndian16(block);
        channelCount_ = littleEndian16(block + 2);
        sampleRate_ = littleEndian32(block + 4);
        byteRate_ = littleEndian32(block + 8);
        blockAlign_ = littleEndian16(block + 12);
        bitsPerSample_ = littleEndian16(block + 14);
        if (size > 16 && std::fseek(file_, static_cast<long>(size - 16), SEEK_CUR) != 0)
            return -1;
        return 0;
    }
    if (std::memcmp(id, dataStr, 4) == 0) {
        std::memcpy(dataId_, id, 4);
        dataSize_ = size;
        dataOffset_ = position;
        // A header that claims more data than the file holds is damaged: what it says about the
        // data (and so how much of it is scrambled) cannot be trusted.
        const uint64_t left = fileSize_ > static_cast<uint64_t>(position) ? fileSize_ - position : 0;
        if (left < size)
            return -1;
        dataBytesPresent_ = size;
        return 1;
    }
    // An unknown chunk: skip it, unless it claims more bytes than the file has left.
    if (static_cast<uint64_t>(position) + size > fileSize_)
        return -1;
    return std::fseek(file_, static_cast<long>(size), SEEK_CUR) == 0 ? 0 : -1;
}

std::size_t WavRead::readData(void* destination, std::size_t maxBytes)
{
    const std::size_t left = dataBytesPresent_ - bytesRead_;
    const std::size_t wanted = maxBytes < left ? maxBytes : left;
    const std::size_t count = wanted == 0 ? 0 : std::fread(destination, 1, wanted, file_);
    bytesRead_ += static_cast<uint32_t>(count);
    return count;
}

}  // namespace bn
