#include "DirectFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <linux/stat.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rdx::render {

namespace {

// The unit of direct I/O: a multiple of every device's logical block, and of the page size.
constexpr std::size_t unitBytes = 4096;

// Whether direct writes in units, from buffers aligned to one, suit the open file `fd`: where the
// system tells the alignments direct I/O asks for, each must divide the unit.
bool unitsSuit(int fd)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &info) != 0 || (info.stx_mask & STATX_DIOALIGN) == 0)
        return true;  // not told: the open's acceptance stands
    const auto divides = [](std::uint32_t align) { return align != 0 && unitBytes % align == 0; };
    return divides(info.stx_dio_mem_align) && divides(info.stx_dio_offset_align);
}

std::size_t roundUp(std::size_t bytes)
{
    return (bytes + unitBytes - 1) / unitBytes * unitBytes;
}

// 0, or the errno of a failed write.
int writeAll(int fd, const unsigned char* bytes, std::size_t count, std::uint64_t offset)
{
    while (count > 0) {
        const ssize_t done = ::pwrite(fd, bytes, count, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return EIO;
        bytes += done;
        count -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return 0;
}

}  // namespace

void DirectFileWriter::FreeAligned::operator()(unsigned char* p) const noexcept
{
    std::free(p);
}

std::unique_ptr<DirectFileWriter> DirectFileWriter::open(const std::string& path, std::size_t blockBytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (!unitsSuit(fd)) {
        ::close(fd);
        return nullptr;
    }
    try {
        return std::unique_ptr<DirectFileWriter>(new DirectFileWriter(fd, blockBytes));
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had (the constructor closed the file)
    }
}

DirectFileWriter::DirectFileWriter(int fd, std::size_t blockBytes) : fd_(fd)
{
    try {
        ensureCapacity(blockBytes);
        thread_ = std::thread(&DirectFileWriter::run, this);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

DirectFileWriter::~DirectFileWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void DirectFileWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || job_ != nullptr; });
        if (job_ == nullptr)
            return;  // stopped with nothing to write
        const unsigned char* bytes = job_;
        const std::size_t count = jobBytes_;
        const std::uint64_t offset = jobOffset_;
        lock.unlock();
        const int error = writeAll(fd_, bytes, count, offset);
        lock.lock();
        if (error != 0 && error_ == 0)
            error_ = error;
        job_ = nullptr;
        busy_ = false;
        changed_.notify_all();
    }
}

int DirectFileWriter::waitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return error_;
}

void DirectFileWriter::ensureCapacity(std::size_t bytes)
{
    // Room for a part unit left over, the bytes and the slack, in whole units.
    const std::size_t wanted = roundUp(unitBytes + bytes + 4);
    if (wanted <= capacity_)
        return;
    for (Buffer& buffer : buffers_) {
        Buffer larger(static_cast<unsigned char*>(std::aligned_alloc(unitBytes, wanted)));
        if (!larger)
            throw std::bad_alloc();
        if (buffer)
            std::memcpy(larger.get(), buffer.get(), capacity_);
        buffer = std::move(larger);
    }
    capacity_ = wanted;
}

int DirectFileWriter::handOff()
{
    if (const int error = waitIdle(); error != 0)
        return error;
    const std::size_t whole = used_ / unitBytes * unitBytes;
    unsigned char* full = buffers_[filling_].get();
    unsigned char* next = buffers_[1 - filling_].get();
    std::memcpy(next, full + whole, used_ - whole);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = true;
        job_ = full;
        jobBytes_ = whole;
        jobOffset_ = offset_;
    }
    changed_.notify_all();
    filling_ = 1 - filling_;
    offset_ += whole;
    used_ -= whole;
    return 0;
}

unsigned char* DirectFileWriter::reserve(std::size_t bytes, int& error)
{
    error = 0;
    if (used_ + bytes + 4 > capacity_) {
        if (used_ >= unitBytes)
            error = handOff();
        if (error == 0 && used_ + bytes + 4 > capacity_) {
            // Larger than a block: both buffers grow (the other one is idle once waited for).
            error = waitIdle();
            if (error == 0)
                ensureCapacity(used_ + bytes);
        }
        if (error != 0)
            return nullptr;
    }
    return buffers_[filling_].get() + used_;
}

int DirectFileWriter::finish()
{
    int error = waitIdle();
    if (error == 0 && used_ > 0) {
        unsigned char* last = buffers_[filling_].get();
        const std::size_t padded = roundUp(used_);
        std::memset(last + used_, 0, padded - used_);
        error = writeAll(fd_, last, padded, offset_);
    }
    if (error == 0 && ::ftruncate(fd_, static_cast<off_t>(offset_ + used_)) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    return error;
}

}  // namespace rdx::render
