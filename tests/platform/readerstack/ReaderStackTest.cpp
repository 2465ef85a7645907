#include "ReaderStack.h"

#include "NestingTricks.h"

#include <plist/plist.h>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

// Bytes of stack `work` used at most: it runs on a stack of `size` bytes painted with a pattern
// beforehand, and the deepest byte no longer holding the pattern tells.
std::size_t stackUsed(std::size_t size, const std::function<void()>& work)
{
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(memory, MAP_FAILED);
    if (memory == MAP_FAILED)
        return 0;
    constexpr unsigned char paint = 0xA5;
    std::memset(memory, paint, size);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, memory, size);
    pthread_t thread;
    auto run = [](void* job) -> void* {
        (*static_cast<const std::function<void()>*>(job))();
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    const auto* bytes = static_cast<const unsigned char*>(memory);
    std::size_t untouched = 0;
    while (untouched < size && bytes[untouched] == paint)
        ++untouched;
    munmap(memory, size);
    return size - untouched;
}

// Stack per level of `read(levels)`: the growth from a shallow input to a deep one, divided by
// the levels added, so that what the thread takes whatever the depth does not count.
std::size_t stackPerLevel(const std::function<void(int levels)>& read)
{
    constexpr int shallow = 1000, deep = 10000; // TinyXML takes time with the square of the depth
    constexpr std::size_t size = std::size_t(64) << 20;
    const std::size_t few = stackUsed(size, [&] { read(shallow); });
    const std::size_t many = stackUsed(size, [&] { read(deep); });
    EXPECT_GT(many, few);
    return (many - few) / std::size_t(deep - shallow);
}

void readWithTinyXml(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
}

void readWithLibplist(const std::string& bytes)
{
    plist_t root = nullptr;
    plist_from_xml(bytes.data(), std::uint32_t(bytes.size()), &root);
    ASSERT_NE(root, nullptr);
    plist_free(root);
}

// Each reader, parsing and freeing, takes no more than half the stack per level it is given:
// should a new version of a library take more, this fails before a host does.
TEST(ReaderStack, ReadersTakeAtMostHalfTheirStackPerLevel)
{
    struct Case {
        const char* reader;
        std::size_t given;
        std::function<void(int)> read;
    };
    const Case cases[] = {
        {"TinyXML", tinyXmlStackPerLevel,
         [](int levels) { readWithTinyXml("<a x=\"1\" y='2'>" + testfiles::repeated("<a x=\"1\" y='2'>text", levels) + testfiles::repeated("</a>", levels + 1)); }},
        {"libplist, XML arrays", plistXmlStackPerLevel,
         [](int levels) { readWithLibplist("<plist version=\"1.0\">" + testfiles::repeated("<array>", levels) + testfiles::repeated("</array>", levels) + "</plist>"); }},
        {"libplist, XML dictionaries", plistXmlStackPerLevel,
         [](int levels) { readWithLibplist("<plist version=\"1.0\">" + testfiles::repeated("<dict><key>k</key>", levels) + "<true/>" + testfiles::repeated("</dict>", levels) + "</plist>"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        const std::size_t taken = stackPerLevel(c.read);
        EXPECT_GT(taken, 0u);
        EXPECT_LE(2 * taken, c.given) << taken << " bytes a level";
    }
}

TEST(ReaderStack, EveryLevelNeedsItsOwnOpeningBracket)
{
    EXPECT_EQ(xmlLevelBound(""), 0u);
    EXPECT_EQ(xmlLevelBound("plain text"), 0u);
    EXPECT_EQ(xmlLevelBound("<a><b/></a>"), 3u);
    EXPECT_EQ(xmlLevelBound(std::string("<a>\0<b>", 7)), 2u);
}

TEST(ReaderStack, WorkRunsOnAStackOfTheSizeAsked)
{
    // A thread's stack holds what it asked for: a frame of 3 MiB fits on the stack for 3 MiB of
    // levels, so the levels really are there to be used.
    int answer = 0;
    EXPECT_TRUE(runOnReaderStack(3 << 10, 1 << 10, [&] {
        volatile char frame[3 << 20];
        frame[0] = 1;
        frame[sizeof frame - 1] = 2;
        answer = frame[0] + frame[sizeof frame - 1];
    }));
    EXPECT_EQ(answer, 3);
}

TEST(ReaderStack, AnExceptionLeavesTheCall)
{
    try {
        runOnReaderStack(10, 100, [] { throw std::invalid_argument("from the reader"); });
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "from the reader");
    }
}

TEST(ReaderStack, AStackPastTheLimitIsRefusedUnrun)
{
    bool ran = false;
    const std::size_t levels = (readerStackLimit - readerStackMargin) / tinyXmlStackPerLevel;
    EXPECT_TRUE(readerStackHolds(levels, tinyXmlStackPerLevel));
    EXPECT_TRUE(runOnReaderStack(levels, tinyXmlStackPerLevel, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    ran = false;
    EXPECT_FALSE(readerStackHolds(levels + 1, tinyXmlStackPerLevel));
    EXPECT_FALSE(runOnReaderStack(levels + 1, tinyXmlStackPerLevel, [&] { ran = true; }));
    EXPECT_FALSE(runOnReaderStack(std::size_t(-1), 2, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace platform
