#include "DirectFileWriter.h"
#include "LargePages.h"
#include "WavFileOut.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rdx::render::DirectFileWriter;

unsigned char byteAt(std::size_t i)
{
    return static_cast<unsigned char>((i * 131 + i / 251) & 0xFF);
}

// Chunks of these sizes through a writer with small blocks give the file those bytes exactly, in
// order and no longer: across block ends, a part unit carried over, a chunk larger than a block,
// a file shorter than one unit, one of whole units. Each chunk also scribbles over the 4 bytes of
// slack past it, as the frame packers do; the next chunk or the final length must undo that.
TEST(DirectFileWriter, WritesEveryByteInOrderAndCutsTheFileToItsLength)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> chunks;
    };
    std::vector<std::size_t> odd;
    for (int i = 0; i < 400; ++i)
        odd.push_back(1 + static_cast<std::size_t>(i * 37 % 301));
    const Case cases[] = {
        {"odd chunks over many blocks", odd},
        {"a chunk larger than a block", {44, 5000, 40000, 3, 9000}},
        {"less than a unit", {44, 100}},
        {"whole units", {4096, 4096, 8192}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempFolder folder;
        const std::string path = folder.file("direct.bin");
        testfiles::writeText(path, std::string(20000, 'x'));  // earlier content to replace
        std::unique_ptr<DirectFileWriter> writer = DirectFileWriter::open(path, 8192);
        if (!writer)
            GTEST_SKIP() << "the temporary folder's file system takes no direct I/O";
        std::size_t total = 0;
        for (std::size_t bytes : c.chunks) {
            int error = -1;
            unsigned char* at = writer->reserve(bytes, error);
            ASSERT_NE(at, nullptr) << "errno " << error;
            for (std::size_t i = 0; i < bytes; ++i)
                at[i] = byteAt(total + i);
            std::memset(at + bytes, 0xEE, 4);
            writer->added(bytes);
            total += bytes;
        }
        EXPECT_EQ(writer->finish(), 0);
        writer.reset();
        const std::vector<unsigned char> file = testfiles::readBytes(path);
        ASSERT_EQ(file.size(), total);
        for (std::size_t i = 0; i < total; ++i)
            ASSERT_EQ(file[i], byteAt(i)) << "byte " << i;
    }
}

// Frames gathered for direct writes, then frames written the plain way, then gathered again: the
// file holds them all in order, as one written the plain way only.
TEST(WavFileOut, GatheredAndPlainWritesMixInOrder)
{
    using rdx::render::WavFileOut;
    testfiles::TempFolder folder;
    const int frames = 300000;  // several large writes
    std::vector<double> left(frames), right(frames);
    for (int n = 0; n < frames; ++n) {
        left[static_cast<std::size_t>(n)] = static_cast<double>(n % 20000 - 10000) / 8192.0;
        right[static_cast<std::size_t>(n)] = static_cast<double>((n * 7) % 30001 - 15000) / 20000.0;
    }
    const auto at = [&](int first) {
        static const double* channels[2];
        channels[0] = left.data() + first;
        channels[1] = right.data() + first;
        return channels;
    };
    WavFileOut mixed(folder.file("mixed.wav"), 2, 44100);
    mixed.writeBuffered(at(0), 200001);
    mixed.write(at(200001), 999);
    mixed.writeBuffered(at(201000), frames - 201000);
    mixed.commit();
    WavFileOut plain(folder.file("plain.wav"), 2, 44100);
    plain.write(at(0), frames);
    plain.commit();
    EXPECT_EQ(mixed.clippedSamples(), plain.clippedSamples());
    EXPECT_GT(plain.clippedSamples(), 0u);
    EXPECT_TRUE(testfiles::readBytes(folder.file("mixed.wav")) == testfiles::readBytes(folder.file("plain.wav")));
}

// After placeHeapOnLargePages a block of the size of a long sample, larger than any free block the
// tests before left, comes from the heap's top and lies in memory marked for large pages (all but
// the part of it that may lie below the heap's first 2 MB boundary).
TEST(LargePages, SampleSizedBlocksLieInMemoryMarkedForLargePages)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator has its own heap";
#else
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(mode, modes);
    if (modes.find("[never]") != std::string::npos || modes.empty())
        GTEST_SKIP() << "the system has no large pages";
    rdx::render::placeHeapOnLargePages();
    void* volatile block = std::malloc(24 << 20);
    const auto address = reinterpret_cast<std::uintptr_t>(block) + (std::uintptr_t(2) << 20);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    bool marked = false;
    while (std::getline(maps, line)) {
        std::uintptr_t low = 0, high = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> low >> dash >> high && dash == '-') {
            inside = address >= low && address < high;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            marked = line.find(" hg") != std::string::npos;
    }
    std::free(block);
    EXPECT_TRUE(marked);
#endif
}

}  // namespace
