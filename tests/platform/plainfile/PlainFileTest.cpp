/*
 * Tests the plain-file helpers: openPlainFile gives a descriptor, readPlainFile gives the
 * contents, and openPlainFileStream gives a stdio stream. Each reports why it failed through an
 * OpenFailure out-parameter. Only regular files open, and no call may block on a FIFO without a
 * writer.
 */
#include "PlainFile.h"

#include "Fifo.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace platform {
namespace {

TEST(PlainFile, OpensOnlyRegularFilesAndNeverWaits)
{
    testfiles::TempFolder folder;
    testfiles::writeText(folder.file("file"), "bytes");
    testfiles::makeFifo(folder.file("fifo"));
    struct Case {
        std::string path;
        OpenFailure failure;
    };
    const Case cases[] = {
        {folder.file("file"), OpenFailure::none},
        {folder.file("absent"), OpenFailure::missing},
        {folder.file("absent/file"), OpenFailure::missing},
        {folder.file("file/below a file"), OpenFailure::missing},
        {folder.path(), OpenFailure::notAFile},
        {folder.file("fifo"), OpenFailure::notAFile},
        {"/dev/null", OpenFailure::notAFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Every case runs inside returnsWithoutWaitingOn on the FIFO, so any open or read that
        // waits on it fails the test.
        testfiles::returnsWithoutWaitingOn(folder.file("fifo"), [&] {
            // The failure starts as unreadable, so a success must overwrite it with none.
            OpenFailure failure = OpenFailure::unreadable;
            const int descriptor = openPlainFile(c.path.c_str(), failure);
            EXPECT_EQ(failure, c.failure);
            EXPECT_EQ(descriptor >= 0, c.failure == OpenFailure::none);
            if (descriptor >= 0)
                ::close(descriptor);
            // The contents start as "old" so the test can see that a failed read empties them.
            std::string bytes = "old";
            EXPECT_EQ(readPlainFile(c.path, bytes, failure), c.failure == OpenFailure::none);
            EXPECT_EQ(failure, c.failure);
            EXPECT_EQ(bytes, c.failure == OpenFailure::none ? "bytes" : "");
        });
    }
}

TEST(PlainFile, StreamReadsInBlockingMode)
{
    testfiles::TempFolder folder;
    // One more byte is requested than the file holds. A single fread returns all 200000 bytes and
    // sets end-of-file, which a stream in blocking mode does.
    const std::string text(200000, 'x');
    testfiles::writeText(folder.file("file"), text);
    OpenFailure failure = OpenFailure::unreadable;
    std::FILE* stream = openPlainFileStream(folder.file("file").c_str(), failure);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(failure, OpenFailure::none);
    std::string read(text.size() + 1, '\0');
    EXPECT_EQ(std::fread(read.data(), 1, read.size(), stream), text.size());
    EXPECT_NE(std::feof(stream), 0);
    std::fclose(stream);
}

} // namespace
} // namespace platform
