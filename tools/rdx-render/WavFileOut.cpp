/*
 * Writes a 24-bit PCM WAV file through a temporary file opened exclusively, starting with a header
 * whose sizes are zero. write packs each call into bytes_ and appends it at once. writeBuffered,
 * or reserve followed by added, collects frames in gathered_, flushed at 1 MiB. The same frames go
 * instead to a DirectFileWriter when one opens at the first reserve of a file that holds only its
 * header. Before its own bytes, write finishes the direct writer and flushes, which keeps the
 * frames in call order. commit brings everything into the stream, rewrites the header with the
 * final sizes, closes and renames; every failure goes through fail, which removes the temporary
 * file.
 */
#include "WavFileOut.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <unistd.h>  // getpid

#include "DirectFileWriter.h"
#include "Int24Pack.h"

namespace rdx::render {

namespace {

constexpr int bytesPerSample = 3;
// +1.0 maps to 8388607 and -1.0 to -8388607; toInt24 still admits -8388608.
constexpr double fullScale = 8388607.0;  // the engine's own scale for its 24-bit samples
// Both the threshold for flushing gathered_ and the buffer size handed to the direct writer.
constexpr std::size_t flushBytes = 1 << 20;  // writeBuffered's writes
constexpr std::uint16_t pcmTag = 1;
constexpr std::uint16_t extensibleTag = 0xFFFE;
// The PCM sub-format of the extensible format.
constexpr unsigned char pcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool extensible(int channelCount)
{
    // One or two channels take the plain format, three or more the extensible one.
    return channelCount > 2;
}

std::uint32_t headerBytes(int channelCount)
{
    // RIFF header 12, "fmt " chunk 8 + 16 (plain) or 8 + 40 (extensible), "data" chunk header 8.
    return extensible(channelCount) ? 68 : 44;
}

// Least significant byte first: put(out, 0x12345678, 2) appends 0x78, 0x34.
void put(std::vector<unsigned char>& out, std::uint32_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putId(std::vector<unsigned char>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

}  // namespace

std::uint64_t WavFileOut::maxFrames(int channelCount)
{
    // Both RIFF sizes must fit 32 bits. Stereo: (4294967295 - 44) / 6 = 715827875 frames.
    const std::uint64_t room = 0xFFFFFFFFULL - headerBytes(channelCount);
    return room / (static_cast<std::uint64_t>(channelCount) * bytesPerSample);
}

WavFileOut::WavFileOut(std::string path, int channelCount, int sampleRate)
    : path_(std::move(path)), channelCount_(channelCount), sampleRate_(sampleRate)
{
    if (channelCount < 1 || channelCount > 64)
        throw std::invalid_argument("WavFileOut: channel count out of range : " + std::to_string(channelCount));
    // The byte rate written into the header must fit its 32-bit field.
    if (sampleRate < 1 || static_cast<std::uint64_t>(sampleRate) * channelCount * bytesPerSample > 0xFFFFFFFFULL)
        throw std::invalid_argument("WavFileOut: sample rate out of range : " + std::to_string(sampleRate));
    static std::atomic<unsigned> counter{0};
    // The pid keeps processes apart and the counter keeps objects of one process apart, even for
    // the same target.
    temporary_ = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    // "x": never reuse a file someone else left under this name.
    file_ = std::fopen(temporary_.c_str(), "wbx");
    if (file_ == nullptr)
        throw std::runtime_error("cannot write \"" + path_ + "\": " + std::strerror(errno));
    // A header with zero sizes comes first; commit rewrites it with the final ones.
    writeHeader();
}

WavFileOut::~WavFileOut()
{
    direct_.reset();
    if (file_ != nullptr) {
        std::fclose(file_);
        // After commit file_ is null, so a committed file is never removed.
        std::remove(temporary_.c_str());
    }
}

void WavFileOut::fail(const char* what, int error)
{
    // file_ is nulled so the destructor neither closes nor removes a second time.
    direct_.reset();
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporary_.c_str());
    throw std::runtime_error("cannot write \"" + path_ + "\": " + what + ": " + std::strerror(error));
}

std::vector<unsigned char> WavFileOut::header() const
{
    // 64-bit arithmetic; maxFrames keeps header plus data within 32 bits, so the casts below keep
    // every bit.
    const std::uint64_t dataBytes = frames_ * static_cast<std::uint64_t>(channelCount_) * bytesPerSample;
    const std::uint32_t header = headerBytes(channelCount_);
    const auto blockAlign = static_cast<std::uint32_t>(channelCount_ * bytesPerSample);
    std::vector<unsigned char> out;
    putId(out, "RIFF");
    // Everything after the first 8 bytes: stereo with 100 frames gives 44 - 8 + 600 = 636.
    put(out, static_cast<std::uint32_t>(header - 8 + dataBytes), 4);
    putId(out, "WAVE");
    putId(out, "fmt ");
    put(out, extensible(channelCount_) ? 40 : 16, 4);
    put(out, extensible(channelCount_) ? extensibleTag : pcmTag, 2);
    put(out, static_cast<std::uint32_t>(channelCount_), 2);
    put(out, static_cast<std::uint32_t>(sampleRate_), 4);
    // Byte rate: stereo at 48000 Hz gives 48000 × 6 = 288000.
    put(out, static_cast<std::uint32_t>(sampleRate_) * blockAlign, 4);
    put(out, blockAlign, 2);
    put(out, 8 * bytesPerSample, 2);
    if (extensible(channelCount_)) {
        put(out, 22, 2);                    // size of the extension
        put(out, 8 * bytesPerSample, 2);    // valid bits per sample
        put(out, 0, 4);                     // channel mask: no speaker positions
        out.insert(out.end(), std::begin(pcmSubFormat), std::end(pcmSubFormat));
    }
    putId(out, "data");
    put(out, static_cast<std::uint32_t>(dataBytes), 4);
    return out;
}

void WavFileOut::writeHeader()
{
    const std::vector<unsigned char> out = header();
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        fail("seeking to the header failed", errno);
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size())
        fail("writing the header failed", errno);
    // The header is rewritten in place, so the stream goes back to the end for later appends.
    if (std::fseek(file_, 0, SEEK_END) != 0)
        fail("seeking to the end failed", errno);
}

void WavFileOut::write(const double* const* channels, int frames)
{
    if (file_ == nullptr)
        throw std::logic_error("WavFileOut::write: the file is closed : " + path_);
    if (frames <= 0)
        return;
    // Checked before any byte is packed; fail removes the temporary file, so the whole output is
    // lost.
    if (frames_ + static_cast<std::uint64_t>(frames) > maxFrames(channelCount_))
        fail("a WAV file holds at most 4 GB", EFBIG);
    // Interleaved by frame: frame n holds channel 0, then 1 and so on, 3 bytes each.
    bytes_.resize(static_cast<std::size_t>(frames) * channelCount_ * bytesPerSample);
    unsigned char* p = bytes_.data();
    for (int n = 0; n < frames; ++n) {
        for (int c = 0; c < channelCount_; ++c) {
            std::uint32_t v;
            // Example: 0.5 gives 4194303.5, which rounds to the even 4194304, bytes 0x00 0x00
            // 0x40.
            clipped_ += toInt24(channels[c][n], v) ? 1 : 0;
            *p++ = static_cast<unsigned char>(v);
            *p++ = static_cast<unsigned char>(v >> 8);
            *p++ = static_cast<unsigned char>(v >> 16);
        }
    }
    finishDirect();  // frames of writeBuffered first, if a caller mixed the two
    // The direct writer's bytes, then the gathered ones, then this block: the file keeps the call
    // order.
    flush();
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size())
        fail("writing the frames failed", errno);
    // Counted only after a complete write.
    frames_ += static_cast<std::uint64_t>(frames);
}

bool WavFileOut::toInt24(double x, std::uint32_t& value) noexcept
{
    double y = std::nearbyint(x * fullScale);
    // The valid range is -8388608 ..= 8388607; every comparison with NaN is false, so NaN lands
    // here.
    const bool clipped = !(y <= fullScale && y >= -fullScale - 1.0);  // NaN counts as clipped, written as 0
    if (clipped)
        y = y > 0.0 ? fullScale : (y < 0.0 ? -fullScale - 1.0 : 0.0);
    // Negative samples are two's complement: -1 becomes 0xFFFFFFFF, and its low 24 bits are
    // written as FF FF FF.
    value = static_cast<std::uint32_t>(static_cast<std::int32_t>(y));
    return clipped;
}

#ifdef RDX_WAV_AVX2
namespace {

// Frames [0, frames / 4 * 4) of every channel into `out`; returns the clipped count.
__attribute__((target("avx2"))) std::uint64_t packAvx2(const double* const* channels, int channelCount, int frames,
                                                      unsigned char* out) noexcept
{
    std::uint64_t clipped = 0;
    // Matches the constructor's limit of 64 channels.
    constexpr int most = 64;  // channels of a file
    std::int32_t values[most][4];
    for (int n = 0; n + 4 <= frames; n += 4) {
        for (int c = 0; c < channelCount; ++c)
            clipped += static_cast<std::uint64_t>(int24pack::fourToInt24(_mm256_loadu_pd(channels[c] + n), values[c]));
        // Frame by frame, channel by channel: each sample's fourth byte is overwritten by the next.
        for (int k = 0; k < 4; ++k) {
            for (int c = 0; c < channelCount; ++c) {
                std::memcpy(out, &values[c][k], 4);
                out += 3;
            }
        }
    }
    return clipped;
}

}  // namespace
#endif

void WavFileOut::flush()
{
    // With nothing gathered no write is made.
    if (gatheredBytes_ == 0)
        return;
    if (std::fwrite(gathered_.data(), 1, gatheredBytes_, file_) != gatheredBytes_)
        fail("writing the frames failed", errno);
    gatheredBytes_ = 0;
}

void WavFileOut::finishDirect()
{
    if (!direct_)
        return;
    // finish reports the writer's first error; the writer is dropped before fail, which would drop
    // it too.
    const int error = direct_->finish();
    direct_.reset();
    if (error != 0)
        fail("writing the frames failed", error);
    // The stream's own position is still that of the header.
    if (std::fseek(file_, 0, SEEK_END) != 0)
        fail("seeking to the end failed", errno);
}

unsigned char* WavFileOut::reserve(int frames)
{
    if (file_ == nullptr)
        throw std::logic_error("WavFileOut::write: the file is closed : " + path_);
    if (frames_ + static_cast<std::uint64_t>(std::max(frames, 0)) > maxFrames(channelCount_))
        fail("a WAV file holds at most 4 GB", EFBIG);
    const std::size_t bytes = static_cast<std::size_t>(std::max(frames, 0)) * channelCount_ * bytesPerSample;
    // Tried once per file and only while frames_ is 0, so after a plain write, or after a failed
    // open, the gathered path serves for good.
    if (!directTried_ && frames_ == 0) {
        // Only a file that holds nothing but its header yet: the direct writes start at byte 0.
        directTried_ = true;
        direct_ = DirectFileWriter::open(temporary_, flushBytes);
        if (direct_) {
            // Writes from the direct writer begin at byte 0, so they must carry the header; commit
            // rewrites it with the final sizes.
            const std::vector<unsigned char> head = header();
            int error = 0;
            unsigned char* at = direct_->reserve(head.size(), error);
            if (at == nullptr)
                fail("writing the header failed", error);
            std::memcpy(at, head.data(), head.size());
            direct_->added(head.size());
        }
    }
    if (direct_) {
        int error = 0;
        unsigned char* at = direct_->reserve(bytes, error);
        if (at == nullptr)
            fail("writing the frames failed", error);
        return at;
    }
    // Flushed before passing 1 MiB; a single request larger than that gets a buffer of its own
    // size.
    if (gatheredBytes_ + bytes > flushBytes)
        flush();
    // The 4 extra bytes take the last sample's fourth byte. For 512 stereo frames (3072 bytes) the
    // buffer becomes 1048580 bytes.
    if (gathered_.size() < gatheredBytes_ + bytes + 4)
        gathered_.resize(std::max(flushBytes, bytes) + 4);
    return gathered_.data() + gatheredBytes_;
}

void WavFileOut::added(int frames, std::uint64_t clipped)
{
    if (frames <= 0)
        return;
    const std::size_t bytes = static_cast<std::size_t>(frames) * channelCount_ * bytesPerSample;
    // The bytes go to whichever writer reserve handed out; added must follow its reserve with the
    // same frame count and no other write in between.
    if (direct_)
        direct_->added(bytes);
    else
        gatheredBytes_ += bytes;
    frames_ += static_cast<std::uint64_t>(frames);
    clipped_ += clipped;
}

void WavFileOut::writeBuffered(const double* const* channels, int frames)
{
    if (frames <= 0) {
        // Even an empty call reports a closed file, as write does.
        if (file_ == nullptr)
            throw std::logic_error("WavFileOut::write: the file is closed : " + path_);
        return;
    }
    unsigned char* out = reserve(frames);
    std::uint64_t clipped = 0;
    int n = 0;
#ifdef RDX_WAV_AVX2
    if (int24pack::cpuHasAvx2()) {
        clipped = packAvx2(channels, channelCount_, frames, out);
        // The vector path covers whole groups of four frames: of 10 frames it packs 8, and the
        // loop below packs the last 2.
        n = frames / 4 * 4;
    }
#endif
    unsigned char* p = out + static_cast<std::size_t>(n) * channelCount_ * bytesPerSample;
    for (; n < frames; ++n) {
        for (int c = 0; c < channelCount_; ++c) {
            std::uint32_t v;
            clipped += toInt24(channels[c][n], v) ? 1 : 0;
            // 4 bytes stored, 3 kept; the next sample overwrites the fourth, and the last one's
            // lands in the slack.
            std::memcpy(p, &v, 4);
            p += 3;
        }
    }
    added(frames, clipped);
}

void WavFileOut::commit()
{
    if (file_ == nullptr)
        throw std::logic_error("WavFileOut::commit: the file is closed : " + path_);
    // Direct bytes first (which also puts the stream at its end), then the gathered ones, and only
    // then the header, once frames_ is final.
    finishDirect();
    flush();
    writeHeader();
    // Flushed separately so a write error is reported before the close.
    if (std::fflush(file_) != 0)
        fail("writing the file failed", errno);
    const int closed = std::fclose(file_);
    // errno is saved at once, before remove can change it.
    const int closeError = errno;
    file_ = nullptr;
    if (closed != 0) {
        std::remove(temporary_.c_str());
        throw std::runtime_error("cannot write \"" + path_ + "\": closing the file failed: " +
                                 std::strerror(closeError));
    }
    // Renamed only after a successful close; the rename replaces any file already at the target.
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary_.c_str());
        throw std::runtime_error("cannot write \"" + path_ + "\": renaming the finished file failed: " +
                                 std::strerror(error));
    }
}

}  // namespace rdx::render
