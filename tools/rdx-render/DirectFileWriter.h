#pragma once
// A file's bytes written from offset 0 past the page cache, on a thread of its own.
//
// A render's WAV file is tens of megabytes that nobody reads back at once: copied into the page
// cache, each megabyte costs the renderer as much as rendering a few seconds of it, and replacing
// the file at commit flushes and drops those pages again. Here the renderer fills one of two
// aligned buffers while the writer thread hands the other to the disk with direct I/O, which
// takes the bytes from the buffer itself. A block goes out in whole 4 KB units (what direct I/O
// asks for); a part unit stays for the next block, and finish writes the last unit padded and
// cuts the file to its length.
//
// One caller thread (the renderer's); the writer thread only writes. Errors come back as errno
// values from the next handOff or from finish.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rdx::render {

class DirectFileWriter {
public:
    // Opens the existing file `path` for direct writes from offset 0, its bytes to be replaced.
    // Null when the file system takes no direct I/O (the caller writes as usual then).
    static std::unique_ptr<DirectFileWriter> open(const std::string& path, std::size_t blockBytes);
    // Waits for the writer thread and closes the file (without finish, its content is undefined).
    ~DirectFileWriter();
    DirectFileWriter(const DirectFileWriter&) = delete;
    DirectFileWriter& operator=(const DirectFileWriter&) = delete;

    // Room for `bytes` more bytes, and 4 bytes of slack past them; null with `error` set when an
    // earlier write failed. Then added(bytes) takes them in.
    unsigned char* reserve(std::size_t bytes, int& error);
    void added(std::size_t bytes) { used_ += bytes; }
    // Writes every byte added, sets the file's length to their count and closes it: 0, or the
    // errno of the first failure.
    int finish();

private:
    DirectFileWriter(int fd, std::size_t blockBytes);
    void run();
    // Hands the whole units of the buffer being filled to the writer thread; the part unit moves
    // to the start of the other buffer. The error of an earlier block, or 0.
    int handOff();
    int waitIdle();
    void ensureCapacity(std::size_t bytes);

    struct FreeAligned {
        void operator()(unsigned char* p) const noexcept;
    };
    using Buffer = std::unique_ptr<unsigned char[], FreeAligned>;

    int fd_;
    std::size_t capacity_ = 0;       // of each buffer
    Buffer buffers_[2];
    int filling_ = 0;                // the buffer the caller fills
    std::size_t used_ = 0;           // its bytes
    std::uint64_t offset_ = 0;       // its first byte's place in the file

    std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;              // a block waits for or is in the writer thread
    bool stop_ = false;
    const unsigned char* job_ = nullptr;
    std::size_t jobBytes_ = 0;
    std::uint64_t jobOffset_ = 0;
    int error_ = 0;                  // the first failed write's errno
    std::thread thread_;
};

}  // namespace rdx::render
