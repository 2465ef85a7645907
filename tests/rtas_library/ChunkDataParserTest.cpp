/*
 * Tests ChunkDataParser, which keeps a list of typed, keyed entries and writes or reads them as
 * one chunk record: a size word, a header word at byte 4, the rest of a 56-byte header that the
 * parser leaves alone, then a payload that opens with the marker bytes 01 01 01 01. Each record
 * lives in a heap block of exactly its size so AddressSanitizer catches stray reads. GoldenBuilder
 * lays the expected bytes out by hand, and the tests compare against it. They cover payload
 * layout, lookups that continue round from the last hit, entries handed out once, the key-length
 * limit, and damaged, truncated and random records.
 */
#include "ChunkDataParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A chunk record in a heap block of exactly its size word (at least the word itself), so that
// AddressSanitizer sees any read past it.
class Record {
public:
    // The block holds at least four bytes so the size word fits, and the rest is filled with 0xAA.
    // The word written is the size requested, not the clamped one, so sizes below 4 reach the
    // parser as given.
    explicit Record(int32_t size) : size_(std::max(size, 4)), bytes_(static_cast<unsigned char*>(std::malloc(size_t(size_))))
    {
        std::memset(bytes_, 0xAA, size_t(size_));
        std::memcpy(bytes_, &size, 4);
    }
    Record(const std::vector<unsigned char>& bytes, int32_t size) : Record(size)
    {
        // Copies the bytes after the size word up to the end of the block, so a shorter size cuts
        // the source off while the size word stays the one requested.
        std::memcpy(bytes_ + 4, bytes.data() + 4, std::min<size_t>(bytes.size(), size_t(size_)) - 4);
    }
    ~Record() { std::free(bytes_); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    SFicPlugInChunk* chunk() { return reinterpret_cast<SFicPlugInChunk*>(bytes_); }
    std::vector<unsigned char> bytes() const { return {bytes_, bytes_ + size_}; }
    std::vector<unsigned char> payload() const { return {bytes_ + std::min(56, size_), bytes_ + size_}; }

private:
    int32_t size_;
    unsigned char* bytes_;
};

std::vector<unsigned char> written(const ChunkDataParser& parser)
{
    // The record is sized by GetChunkSize, and Write must return 0. The bytes returned include the
    // header, whose untouched 0xAA bytes show what the parser did not write.
    Record record(parser.GetChunkSize());
    EXPECT_EQ(parser.Write(record.chunk()), 0);
    return record.bytes();
}

// Byte by byte, as the format lays an entry out: letter, '_', key, NUL, zeros to a multiple of 4
// counted from the payload start, then the big-endian value.
struct GoldenBuilder {
    std::vector<unsigned char> bytes;
    // The header word goes at byte 4, the size word is set in finish, and the payload starts with
    // the 01 01 01 01 marker.
    GoldenBuilder(int32_t headerWord)
    {
        bytes.resize(56, 0);
        std::memcpy(bytes.data() + 4, &headerWord, 4);
        push({0x01, 0x01, 0x01, 0x01});
    }
    void push(std::vector<unsigned char> more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    void key(char letter, const std::string& key)
    {
        bytes.push_back(uint8_t(letter));
        bytes.push_back('_');
        bytes.insert(bytes.end(), key.begin(), key.end());
        bytes.push_back(0);
        // Padding is counted from byte 56: "" takes 3 bytes and pads to 4, "ab" takes 5 and pads
        // to 8, "abcdef" takes 9 and pads to 12.
        while ((bytes.size() - 56) % 4)
            bytes.push_back(0);
    }
    std::vector<unsigned char> finish()
    {
        const int32_t size = int32_t(bytes.size());
        std::memcpy(bytes.data(), &size, 4);
        return bytes;
    }
};

TEST(RtasChunkWrite, EmptyParserWritesSixtyBytes)
{
    ChunkDataParser parser;
    // The payload is just the four marker bytes, so the chunk is 56 + 4 = 60 bytes.
    EXPECT_EQ(parser.GetPayloadSize(), 4);
    ASSERT_EQ(parser.GetChunkSize(), 60);
    const auto bytes = written(parser);
    int32_t size;
    std::memcpy(&size, bytes.data(), 4);
    EXPECT_EQ(size, 60);
    for (int i = 4; i < 56; ++i)
        EXPECT_EQ(bytes[size_t(i)], 0xAA) << "header byte " << i << " is the group's, not the parser's";
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 56, bytes.end()), (std::vector<unsigned char>{1, 1, 1, 1}));
}

TEST(RtasChunkWrite, KeyFieldsArePaddedToFour)
{
    struct Case {
        const char* key;
        int32_t field;
    };
    const Case cases[] = {{"", 4}, {"a", 4}, {"ab", 8}, {"abcd", 8}, {"abcde", 8}, {"abcdef", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ChunkDataParser parser;
        parser.AddLong(c.key, -2);
        // The payload is the 4-byte marker, then the key field, then the 4-byte big-endian long,
        // whose value -2 is FF FF FF FE.
        EXPECT_EQ(parser.GetPayloadSize(), 4 + c.field + 4);
        GoldenBuilder golden(0);
        golden.key('l', c.key);
        golden.push({0xFF, 0xFF, 0xFF, 0xFE});
        const auto expected = golden.finish();
        const auto bytes = written(parser);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 56, bytes.end()),
                  std::vector<unsigned char>(expected.begin() + 56, expected.end()));
    }
    ChunkDataParser controls;
    controls.AddDouble("gain", 0.5);
    controls.AddLong("mode", 3);
    // "gain" is 'd', '_', four letters and NUL, 7 bytes padded to 8, plus an 8-byte double, making
    // 16; "mode" gives 8 + 4 = 12, so the payload is 4 + 16 + 12.
    EXPECT_EQ(controls.GetPayloadSize(), 4 + 16 + 12);
}

// Every kind, an empty key and a key of five characters, from the format's tables.
std::vector<unsigned char> goldenChunk()
{
    GoldenBuilder g(7);
    g.key('d', "gain");
    g.push({0x3F, 0xE8, 0, 0, 0, 0, 0, 0}); // 0.75
    g.key('f', "level");
    g.push({0x3F, 0xC0, 0, 0}); // 1.5f
    g.key('l', "cnt");
    g.push({0xFF, 0xFF, 0xFF, 0xFE}); // -2
    g.key('s', "sh");
    // The 's' value takes four bytes here: two bytes of value and two zeros.
    g.push({0x12, 0x34, 0, 0});
    g.key('d', "");
    g.push({0xBF, 0xF4, 0, 0, 0, 0, 0, 0}); // -1.25
    return g.finish();
}

TEST(RtasChunkRead, GoldenChunkReadsBackAndWritesTheSameBytes)
{
    const auto golden = goldenChunk();
    Record record(golden, int32_t(golden.size()));
    ChunkDataParser parser;
    // Reading the golden record must give five entries and header word 7. Lookups match both the
    // key and the kind, and writing the entries again must reproduce the same payload.
    parser.Read(record.chunk());
    EXPECT_EQ(parser.GetEntryCount(), 5);
    EXPECT_EQ(parser.GetHeaderWord(), 7);
    double d = 0;
    int32_t l = 0;
    EXPECT_TRUE(parser.GetDouble("gain", &d));
    EXPECT_EQ(d, 0.75);
    EXPECT_TRUE(parser.GetLong("cnt", &l));
    EXPECT_EQ(l, -2);
    EXPECT_TRUE(parser.GetDouble("", &d));
    EXPECT_EQ(d, -1.25);
    EXPECT_EQ(parser.FindKey("level"), 1);
    EXPECT_EQ(parser.FindKey("sh"), 3);
    EXPECT_EQ(parser.FindKey("missing"), -1);
    // 99 is set first so the failed lookups below can be seen to leave the output untouched.
    l = 99;
    EXPECT_FALSE(parser.GetLong("gain", &l)); // another kind
    EXPECT_FALSE(parser.GetLong("level", &l));
    EXPECT_FALSE(parser.GetLong("nothing", &l));
    EXPECT_EQ(l, 99);

    ASSERT_EQ(parser.GetChunkSize(), int32_t(golden.size()));
    const auto again = written(parser);
    EXPECT_EQ(std::vector<unsigned char>(again.begin() + 56, again.end()),
              std::vector<unsigned char>(golden.begin() + 56, golden.end()));

    parser.Clear();
    EXPECT_EQ(parser.GetEntryCount(), 0);
    // Clear empties the entries and resets the header word to -1, the value used when none was
    // read.
    EXPECT_EQ(parser.GetHeaderWord(), -1);
}

TEST(RtasChunkFind, SharedKeysAreFoundInTurn)
{
    ChunkDataParser parser;
    parser.AddLong("k", 1);
    parser.AddDouble("x", 9);
    parser.AddLong("k", 2);
    parser.AddLong("k", 3);
    parser.AddLong("y", 8);
    // Each lookup starts after the previous hit and wraps round: "k" sits at indices 0, 2 and 3,
    // so the values come 1, 2, 3, then 1 and 2 again.
    const int32_t expected[] = {1, 2, 3, 1, 2};
    for (int32_t value : expected) {
        int32_t got = 0;
        EXPECT_TRUE(parser.GetLong("k", &got));
        EXPECT_EQ(got, value);
    }
    EXPECT_EQ(parser.FindKey("y"), 4);
    // The last hit was "y" at index 4, so the search for "k" wraps round to index 0.
    EXPECT_EQ(parser.FindKey("k"), 0); // the search wraps round past the last hit
}

TEST(RtasChunkFind, SeventySevenControlsUnderTheEmptyKeyReadBackInOrder)
{
    // Every engine control has id 0, so its key is four zero bytes: the empty C string.
    const char id[5] = {0, 0, 0, 0, 0};
    ChunkDataParser writer;
    for (int i = 0; i < 77; ++i)
        writer.AddDouble(id, i * 0.25);
    Record record(writer.GetChunkSize());
    writer.Write(record.chunk());
    // Each entry is 'd', '_' and NUL, padded to 4, plus an 8-byte double, so the payload is 4 + 77
    // * 12 = 928 bytes.
    EXPECT_EQ(writer.GetPayloadSize(), 4 + 77 * 12);

    ChunkDataParser reader;
    reader.Read(record.chunk());
    ASSERT_EQ(reader.GetEntryCount(), 77);
    // Because lookups continue from the last hit, 77 lookups under one key walk every entry in
    // stored order, and the second round starts again from the first.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 77; ++i) {
            double value = -1;
            ASSERT_TRUE(reader.GetDouble(id, &value));
            EXPECT_EQ(value, i * 0.25) << "control " << i << " round " << round;
        }
}

TEST(RtasChunkFind, TakesHandEachEntryOutOnceUntilTheNextRead)
{
    ChunkDataParser parser;
    parser.AddLong("k", 1);
    parser.AddDouble("k", 9.5);
    parser.AddLong("k", 3);
    parser.AddLong("y", 8);
    Record record(parser.GetChunkSize());
    parser.Write(record.chunk());
    // The record is written and read back so that the take state comes from a read. "k" sits at 0
    // as long 1, at 1 as double 9.5 and at 2 as long 3; "y" sits at 3.
    parser.Read(record.chunk());
    // In the stored order; an entry of the other kind is handed out all the same.
    int32_t got = 0;
    EXPECT_TRUE(parser.TakeLong("k", &got));
    EXPECT_EQ(got, 1);
    // This take reaches the double at index 1 and uses it up while returning false.
    EXPECT_FALSE(parser.TakeLong("k", &got));
    EXPECT_TRUE(parser.TakeLong("y", &got));
    EXPECT_TRUE(parser.TakeLong("k", &got)); // found before "y", after wrapping round
    EXPECT_EQ(got, 3);
    got = -5;
    EXPECT_FALSE(parser.TakeLong("k", &got));
    EXPECT_EQ(got, -5);
    double value = 0;
    // All three "k" entries have now been taken, the double included.
    EXPECT_FALSE(parser.TakeDouble("k", &value));
    // The plain lookup still sees the entries taken, and a new read hands them out again.
    EXPECT_TRUE(parser.GetLong("k", &got));
    EXPECT_EQ(got, 1);
    got = 0;
    parser.Read(record.chunk());
    EXPECT_TRUE(parser.TakeLong("k", &got));
    EXPECT_EQ(got, 1);
}

TEST(RtasChunkRead, TheLongestKeyReadsBackAndALongerOneIsRefused)
{
    for (const size_t length : {size_t(252), size_t(253)}) {
        SCOPED_TRACE(length);
        const std::string key(length, 'K');
        ChunkDataParser writer;
        // 252- and 253-character keys both fit in a 256-byte key field: letter, '_', key and NUL
        // pad to 256. A 254-character key would need 260 bytes and is refused below.
        ASSERT_TRUE(writer.AddDouble(key.c_str(), 2.5));
        ASSERT_TRUE(writer.AddLong("after", 7));
        Record record(writer.GetChunkSize());
        writer.Write(record.chunk());
        ChunkDataParser reader;
        reader.Read(record.chunk());
        ASSERT_EQ(reader.GetEntryCount(), 2);
        double value = 0;
        EXPECT_TRUE(reader.GetDouble(key.c_str(), &value));
        EXPECT_EQ(value, 2.5);
        int32_t after = 0;
        EXPECT_TRUE(reader.GetLong("after", &after));
        EXPECT_EQ(after, 7);
    }
    ChunkDataParser parser;
    const std::string tooLong(254, 'K');
    EXPECT_FALSE(parser.AddDouble(tooLong.c_str(), 1.0));
    EXPECT_FALSE(parser.AddLong(tooLong.c_str(), 1));
    // A refused key adds nothing, so the chunk stays at its empty size of 60.
    EXPECT_EQ(parser.GetEntryCount(), 0);
    EXPECT_EQ(parser.GetChunkSize(), 60);
}

TEST(RtasChunkRead, DamagedChunksKeepTheEntriesBeforeTheDamage)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> tail; // after one good 'l' entry "a" = 5
        int entries;
    };
    // Each tail follows one good 'l' entry "a" = 5. Reading stops at the damaged entry but keeps
    // the entries before it, so only the last case, a second good entry, counts two.
    const Case cases[] = {
        {"unknown letter", {'x', '_', 'b', 0, 0, 0, 0, 1}, 1},
        {"one-character key field", {'d', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"empty key field", {0, 0, 0, 0}, 1},
        {"value past the payload", {'d', '_', 'b', 0, 0x3F, 0xF0, 0, 0}, 1},
        {"key past the payload", {'d', '_', 'b', 'c'}, 1},
        {"second good entry", {'l', '_', 'b', 0, 0, 0, 0, 6}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoldenBuilder g(0);
        g.key('l', "a");
        g.push({0, 0, 0, 5});
        g.push(c.tail);
        const auto bytes = g.finish();
        Record record(bytes, int32_t(bytes.size()));
        ChunkDataParser parser;
        parser.Read(record.chunk());
        EXPECT_EQ(parser.GetEntryCount(), c.entries);
        int32_t a = 0;
        EXPECT_TRUE(parser.GetLong("a", &a));
        EXPECT_EQ(a, 5);
    }

    const auto golden = goldenChunk();
    std::vector<unsigned char> badMarker = golden;
    // Byte 59 is the last marker byte. With it changed no entries are read, but the header word 7
    // still is.
    badMarker[59] = 2;
    Record wrong(badMarker, int32_t(badMarker.size()));
    ChunkDataParser parser;
    parser.Read(wrong.chunk());
    EXPECT_EQ(parser.GetEntryCount(), 0);
    EXPECT_EQ(parser.GetHeaderWord(), 7);
}

TEST(RtasChunkRead, EveryTruncationReadsOnlyItsOwnBytes)
{
    ChunkDataParser writer;
    writer.AddDouble("gain", 0.5); // payload bytes 4 .. 20
    writer.AddLong("cnt", 12);     // 20 .. 32
    writer.AddDouble("pan", -1);   // 32 .. 48
    const auto full = written(writer);
    // These are payload offsets: "gain" takes 8 + 8 and ends at 20, "cnt" takes 8 + 4 and ends at
    // 32, "pan" takes 8 + 8 and ends at 48.
    const int32_t entryEnds[] = {20, 32, 48};
    for (int32_t size = 0; size <= int32_t(full.size()); ++size) {
        SCOPED_TRACE(size);
        Record record(full, size);
        ChunkDataParser parser;
        parser.Read(record.chunk());
        int expected = 0;
        for (int32_t end : entryEnds)
            expected += end <= size - 56;
        ASSERT_EQ(parser.GetEntryCount(), expected);
        // The header bytes come from written, which leaves them as 0xAA, so any record long enough
        // to hold byte 4..7 reads back 0xAAAAAAAA; a shorter one gives the default -1.
        EXPECT_EQ(parser.GetHeaderWord(), size >= 8 ? int32_t(0xAAAAAAAA) : -1);
        // What was read is the whole of the first entries: written again, the same bytes.
        const auto again = written(parser);
        // The comparison starts at byte 60, after the marker, and runs for the length of the new
        // record only.
        EXPECT_EQ(std::vector<unsigned char>(again.begin() + 60, again.end()),
                  std::vector<unsigned char>(full.begin() + 60, full.begin() + (again.end() - again.begin())));
    }
}

TEST(RtasChunkRead, SeededGarbageStaysInsideTheRecord)
{
    constexpr int kRounds = 10000;
    // The fixed seed makes every round repeat exactly, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261210);
    const unsigned char alphabet[] = {0, 0, 0, 'd', 'f', 'l', 's', '_', 'a', 'x', 0x01, 0xFF};
    int entriesSeen = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Every 50th round takes a size from 0 to 69, covering records with no payload and records
        // shorter than the size word.
        const int32_t size = round % 50 == 0 ? int32_t(random() % 70) : 56 + int32_t(random() % 200);
        std::vector<unsigned char> bytes(size_t(std::max(size, 4)));
        for (auto& b : bytes)
            b = random() % 4 == 0 ? uint8_t(random()) : alphabet[random() % sizeof alphabet];
        // Nine in ten rounds with room for the marker get a valid one, so the parser reads entries
        // often enough to exercise its entry path.
        if (size >= 60 && random() % 10 != 0)
            std::fill(bytes.begin() + 56, bytes.begin() + 60, 0x01);
        Record record(bytes, size);
        ChunkDataParser parser;
        parser.Read(record.chunk());
        entriesSeen += parser.GetEntryCount();
        // The lists stayed parallel: written and read again, the same entries and bytes.
        const auto first = written(parser);
        Record copy(first, int32_t(first.size()));
        ChunkDataParser second;
        second.Read(copy.chunk());
        ASSERT_EQ(second.GetEntryCount(), parser.GetEntryCount()) << "round " << round;
        ASSERT_EQ(written(second), first) << "round " << round;
    }
    EXPECT_GT(entriesSeen, kRounds / 10); // the garbage held readable entries often enough
}

} // namespace
