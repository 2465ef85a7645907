/*
 * Tests the file helpers. createDirectory reports whether it made a folder and throws boost's
 * filesystem_error when it cannot. copyFile returns false instead of throwing, and in every
 * failure checked here it leaves an existing destination and the folder's contents as they were.
 * checkFileReadable accepts only regular files that open. Each test works in its own TempFolder,
 * writes its inputs with TempFolder::write and reads results back with readFile, while entriesIn
 * counts the folder's entries to show that a copy leaves no extra or partial file behind.
 */
#include "FileHelpers.h"

#include "Fifo.h"
#include "TempFolder.h"

#include <boost/filesystem/exception.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Bytes of every value, longer than one copy buffer, with an odd tail.
std::string patternBytes(std::size_t size) {
    // Byte i is (7i + i/251) & 0xff, e.g. i = 300 gives 2100 + 1 = 2101, and 2101 & 0xff = 53. The
    // i/251 term shifts the values every 251 bytes, so the sequence does not repeat every 256
    // bytes as 7i alone would.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Counts only the folder's direct entries, so a subfolder counts as one entry whatever it holds.
std::size_t entriesIn(const std::string& folder) {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

TEST(CreateDirectory, CreatesOnlyWhatIsMissing) {
    TempFolder tmp;
    const std::string folder = tmp.path("logs");
    EXPECT_TRUE(bn::createDirectory(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A folder that already exists gives false rather than an error, and so does the temporary
    // root itself on the next line.
    EXPECT_FALSE(bn::createDirectory(folder));
    EXPECT_FALSE(bn::createDirectory(tmp.path()));
}

TEST(CreateDirectory, ThrowsWhenItCannotCreate) {
    TempFolder tmp;
    const std::string file = tmp.write("taken", "x");
    // A path held by a regular file throws instead of returning false, and the next line checks
    // that the file's content is untouched.
    EXPECT_THROW(bn::createDirectory(file), boost::filesystem::filesystem_error);
    EXPECT_EQ(readFile(file), "x");
    // A missing parent also throws, so createDirectory does not make intermediate folders.
    EXPECT_THROW(bn::createDirectory(tmp.path("no/such/parent")), boost::filesystem::filesystem_error);
}

TEST(CopyFile, CopiesEveryByte) {
    TempFolder tmp;
    // Covers an empty file, a single byte, and a size that the patternBytes comment says is longer
    // than one copy buffer with an odd tail.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(200001)}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const std::string bytes = patternBytes(size);
        const std::string source = tmp.write("source.mid", bytes);
        EXPECT_TRUE(bn::copyFile(source, tmp.path("copy.mid")));
        EXPECT_EQ(readFile(tmp.path("copy.mid")), bytes);
        // The two entries are source.mid and copy.mid, the same after each round because every
        // round overwrites the same two names.
        EXPECT_EQ(entriesIn(tmp.path()), 2u);  // no temporary file left behind
    }
}

// A 5000-byte destination must end up exactly 5 bytes long, so the copy has to truncate and not
// just overwrite the start.
TEST(CopyFile, ReplacesALongerDestination) {
    TempFolder tmp;
    const std::string source = tmp.write("new.mid", "short");
    const std::string destination = tmp.write("old.mid", patternBytes(5000));
    EXPECT_TRUE(bn::copyFile(source, destination));
    EXPECT_EQ(readFile(destination), "short");
}

TEST(CopyFile, MissingSourceCreatesNothing) {
    TempFolder tmp;
    // With the source missing, copyFile must fail before it creates the destination.
    EXPECT_FALSE(bn::copyFile(tmp.path("missing.mid"), tmp.path("copy.mid")));
    EXPECT_FALSE(std::filesystem::exists(tmp.path("copy.mid")));

    const std::string destination = tmp.write("keep.mid", "keep me");
    EXPECT_FALSE(bn::copyFile(tmp.path("missing.mid"), destination));
    EXPECT_EQ(readFile(destination), "keep me");
}

TEST(CopyFile, UnreadableSourceLeavesTheDestinationAlone) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp.path("folder"));
    const std::string destination = tmp.write("keep.mid", "keep me");
    // A folder used as the source cannot be read as a file, and the destination keeps its old
    // content.
    EXPECT_FALSE(bn::copyFile(tmp.path("folder"), destination));
    EXPECT_EQ(readFile(destination), "keep me");
    EXPECT_EQ(entriesIn(tmp.path()), 2u);
}

TEST(CopyFile, FailsWhenTheDestinationCannotBeWritten) {
    TempFolder tmp;
    const std::string source = tmp.write("source.mid", "bytes");
    // The destination's parent folder does not exist.
    EXPECT_FALSE(bn::copyFile(source, tmp.path("no/such/folder/copy.mid")));
    std::filesystem::create_directory(tmp.path("folder"));
    // A destination that is a folder is refused, and the folder survives as a folder; the two
    // entries are source.mid and folder.
    EXPECT_FALSE(bn::copyFile(source, tmp.path("folder")));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path("folder")));
    EXPECT_EQ(entriesIn(tmp.path()), 2u);
}

// A file-size limit makes the writes fail part-way, as a full disk would.
TEST(CopyFile, WriteErrorIsReportedAndTheDestinationKept) {
    TempFolder tmp;
    const std::string source = tmp.write("source.mid", patternBytes(300000));
    const std::string destination = tmp.write("keep.mid", "keep me");

    // The current limits are saved so they can be put back right after the copy, before the checks
    // run.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, and its default action ends the process. With the
    // signal ignored, the write fails with an error instead, which copyFile has to report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 4096 bytes is far below the 300000-byte source, so the copy fails part-way through.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = bn::copyFile(source, destination);
    // Limit and handler are restored at once, so nothing else the process writes is cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(copied);
    EXPECT_EQ(readFile(destination), "keep me");
    EXPECT_EQ(entriesIn(tmp.path()), 2u);
}

TEST(CopyFile, CopyOntoItselfKeepsTheContent) {
    TempFolder tmp;
    const std::string bytes = patternBytes(70000);
    const std::string file = tmp.write("rhythm.mid", bytes);
    // Copying a file onto itself succeeds and keeps all 70000 bytes, so the destination must not
    // be truncated before the source has been read.
    EXPECT_TRUE(bn::copyFile(file, file));
    EXPECT_EQ(readFile(file), bytes);
}

TEST(CheckFileReadable, OnlyFilesThatOpen) {
    TempFolder tmp;
    // A file with content and an empty file both count as readable; a missing path, a folder and
    // an empty path do not.
    EXPECT_TRUE(bn::checkFileReadable(tmp.write("100.mid", "MThd")));
    EXPECT_TRUE(bn::checkFileReadable(tmp.write("empty.mid", "")));
    EXPECT_FALSE(bn::checkFileReadable(tmp.path("135.mid")));
    EXPECT_FALSE(bn::checkFileReadable(tmp.path()));
    EXPECT_FALSE(bn::checkFileReadable(""));
}

// A FIFO without a writer once kept the rhythm loader and the editor's drag label waiting.
TEST(CheckFileReadable, FifoIsNoFileAndIsNotWaitedOn) {
    TempFolder tmp;
    const std::string fifo = tmp.path("100.mid");
    // Opening a FIFO for reading waits until a writer opens it, so both calls must reject it
    // without opening it that way.
    testfiles::makeFifo(fifo);
    testfiles::returnsWithoutWaitingOn(fifo, [&] {
        EXPECT_FALSE(bn::checkFileReadable(fifo));
        EXPECT_FALSE(bn::copyFile(fifo, tmp.path("copy.mid")));
    });
    // The rejected FIFO source leaves no copy behind.
    EXPECT_FALSE(std::filesystem::exists(tmp.path("copy.mid")));
}

}  // namespace
