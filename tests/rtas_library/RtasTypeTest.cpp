/*
 * Tests an RTAS plug-in type through its public calls: process creation and deletion by index, a
 * table cache evicted by least recent use, count and element lookups in keyed tables, picking a
 * table resource by its exact name, broadcasting the sample rate to every process, and the display
 * name and stem formats. CountingType serves tables from an in-memory map and logs every read, so
 * the tests tell cache hits from misses by the length of that log. HostEnvironment and
 * ScopedFakeClock set up the host and the tick count that each test relies on.
 */
#include "BundleRegistry.h"
#include "Clock.h"
#include "MacCore.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The table code used by most tests; the other codes stand for tables added later or never
// present.
constexpr uint32_t codeA = FourCharCode("PgTL");

// Builds a table's 16-bit words from a brace list, so the tests can write table layouts inline.
std::vector<int16_t> words(std::initializer_list<int16_t> list)
{
    return std::vector<int16_t>(list);
}

// A type that counts its resource reads and serves tables from memory.
class CountingType : public rtastest::TestType {
public:
    // Each call is logged in reads before the lookup, including calls for codes with no table, so
    // reads.size() counts every cache miss. A code with no table answers null. A found table is
    // copied into a byte buffer two bytes longer than its words, and make_unique's vector leaves
    // those bytes zeroed. For example, a 17-word table comes back as 36 bytes.
    std::unique_ptr<std::vector<uint8_t>> ReadTableResource(uint32_t code) override
    {
        reads.push_back(code);
        auto table = std::make_unique<std::vector<uint8_t>>();
        auto found = tables.find(code);
        if (found == tables.end())
            return nullptr;
        // The two extra zero bytes match the resource read in ReadsTheTableNamedExactly, whose
        // table is also sizeof right + 2 bytes.
        table->resize(found->second.size() * 2 + 2);
        std::memcpy(table->data(), found->second.data(), found->second.size() * 2);
        return table;
    }
    std::vector<uint32_t> reads;
    // In-memory tables by code, held as 16-bit words in the layout the lookups expect.
    std::map<uint32_t, std::vector<int16_t>> tables;
};

// Index 0 never names a process: calls on it answer -7126, while the index that
// CreateProcessInstance returns reaches the process and deletes it.
TEST(RtasType, ProcessIndexZeroIsAbsent)
{
    rtastest::HostEnvironment host;
    CountingType type;
    int32_t index = 0;
    ASSERT_EQ(type.CreateProcessInstance(&index), 0);
    int32_t value = 0;
    EXPECT_EQ(type.GetControlValue(0, 1, &value), -7126);
    EXPECT_EQ(type.GetNumProcesses(), 1);
    EXPECT_EQ(type.GetTableCount(0, codeA, 1), 0);  // the table operations answer 0
    EXPECT_EQ(type.DeleteProcess(0), -7126);
    EXPECT_EQ(type.DeleteProcess(index), 0);
    EXPECT_EQ(type.GetNumProcesses(), 0);
}

// Ten codes fill the cache. An eleventh evicts the entry whose last use has the oldest tick, and
// each advance of 20 keeps the uses on distinct ticks.
TEST(RtasType, CacheEvictsTheEntryUsedLongestAgo)
{
    platform::runloop::ScopedFakeClock clock;
    CountingType type;
    // Ten distinct codes, each read once, so reads ends at 10.
    for (uint32_t i = 0; i < 10; ++i) {
        clock.advance(20);  // past a tick
        type.GetTable(0x41414100 + i);
    }
    clock.advance(20);
    type.GetTable(0x41414100);  // refreshed: not read again
    EXPECT_EQ(type.reads.size(), 10u);
    clock.advance(20);
    type.GetTable(0x41414199);  // the eleventh: replaces 0x41414101, used longest ago
    clock.advance(20);
    // 0x41414100 was used again at the refresh above, so it stays cached and reads does not grow.
    type.GetTable(0x41414100);
    EXPECT_EQ(type.reads.size(), 11u);
    // 0x41414101 was evicted, so it is read again and becomes the twelfth read.
    type.GetTable(0x41414101);
    EXPECT_EQ(type.reads.size(), 12u);
    EXPECT_EQ(type.reads.back(), 0x41414101u);
}

// When the tick count is at its largest value, GetTable makes no entry and does not even call
// ReadTableResource.
TEST(RtasType, NoEntryWhenEveryTickIsTheLargest)
{
    platform::runloop::ScopedFakeClock clock;
    // TickCount() == 0xFFFFFFFF: 4294967295 / 60 s.
    clock.fake().advanceNanoseconds(platform::runloop::Nanoseconds(4294967295LL) * 1000000000LL / 60 + 1);
    // The nanosecond advance lands on exactly the all-ones tick; one nanosecond more keeps
    // rounding from falling a tick short.
    ASSERT_EQ(TickCount(), 0xFFFFFFFFu);
    CountingType type;
    EXPECT_EQ(type.GetTable(codeA), nullptr);
    EXPECT_TRUE(type.reads.empty());
}

// Records are a key, a count, a number of values and the values themselves, and a 0 word ends the
// table. A missing key falls back to the record keyed 1. Key 2 holds six values in three pages of
// two, so page 2, index 1 is the sixth value, 15. The fallback record's four values read in pages
// of the requested key: key 4, page 0, index 3 is 23.
TEST(RtasType, TableLookups)
{
    rtastest::HostEnvironment host;
    auto* type = new CountingType;
    // Key 2: count 3, six values; key 1 (fallback): count 4, four values.
    type->tables[codeA] = words({2, 3, 6, 10, 11, 12, 13, 14, 15, 1, 4, 4, 20, 21, 22, 23, 0});
    rtastest::TestGroup group({type});
    group.Initialize();
    int32_t index = 0;
    ASSERT_EQ(type->CreateProcessInstance(&index), 0);
    // The process under test is looked up by the index that CreateProcessInstance returned.
    CProcess* process = type->GetProcessByIndex(index);

    struct Case {
        const char* what;
        int32_t got;
        int32_t expected;
    };
    const Case cases[] = {
        {"count, key -1: the first record's", process->GetTableCount(codeA, -1), 3},
        {"count, key 2", process->GetTableCount(codeA, 2), 3},
        {"count, key 4 falls back: four per page", process->GetTableCount(codeA, 4), 1},
        {"count, key 3 falls back to key 1", process->GetTableCount(codeA, 3), 2},
        {"count, missing table", process->GetTableCount(FourCharCode("None"), 2), -1},
        {"element 0xFFFF rows", process->GetTableElement(codeA, -1, 1, 1), 13},
        {"element 0xFFFF page past count", process->GetTableElement(codeA, -1, 3, 0), 0},
        {"element key 2", process->GetTableElement(codeA, 2, 2, 1), 15},
        {"element key 4 page 0", process->GetTableElement(codeA, 4, 0, 3), 23},
        {"element key 4 past the page", process->GetTableElement(codeA, 4, 0, 4), 0},
        {"element key 4 page 1: nothing left", process->GetTableElement(codeA, 4, 1, 0), 0},
        {"element fallback", process->GetTableElement(codeA, 3, 0, 2), 22},
        {"element missing table", process->GetTableElement(FourCharCode("None"), 2, 0, 0), -1},
        {"has key 2", process->HasTableKey(codeA, 2), 1},
        {"has key 0xFFFF", process->HasTableKey(codeA, -1), 1},
        {"has key 5", process->HasTableKey(codeA, 5), 0},
    };
    // SCOPED_TRACE labels each failure with its case's text, since every case goes through the
    // same EXPECT_EQ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }

    // Key 0 falls back to key 1 with a divisor of 0: count -1, element 0.
    type->tables[FourCharCode("MkTL")] = words({1, 3, 3, 7, 8, 9, 0});
    EXPECT_EQ(process->GetTableCount(FourCharCode("MkTL"), 0), -1);
    EXPECT_EQ(process->GetTableElement(FourCharCode("MkTL"), 0, 0, 0), 0);
    // A record claiming more values than the table holds reads only what is there.
    type->tables[FourCharCode("PcTL")] = words({2, 9, 200, 1, 2});
    EXPECT_EQ(process->GetTableElement(FourCharCode("PcTL"), 2, 0, 1), 2);
    EXPECT_EQ(process->GetTableElement(FourCharCode("PcTL"), 2, 3, 1), 0);
}

// The resource map holds two tables of type codeA: id 100 named "TEST" and id 200 named "Test".
// The type, named "Test", must read id 200's bytes even though the other differs only in case and
// has the lower id.
TEST(RtasType, ReadsTheTableNamedExactly)
{
    rtastest::HostEnvironment host;
    auto* type = new rtastest::TestType;  // 'Test'
    rtastest::TestGroup group({type});
    group.Initialize();
    CfBundleRef bundle = CfBundleCreate(RDX_RTAS_PROBE_BUNDLE_DIR);
    rtas::setBundleRef(bundle);
    // The bundle map is opened by the type; its resources come from a map we add them to.
    int16_t previous = CProcessGroup::UseResourceFile();
    const int16_t map = CurResFile();
    const int16_t wrong[] = {9, 9, 0};
    const int16_t right[] = {1, 1, 1, 5, 0};
    ASSERT_TRUE(MacCoreAddResource(map, codeA, 200, "Test", right, sizeof right));
    ASSERT_TRUE(MacCoreAddResource(map, codeA, 100, "TEST", wrong, sizeof wrong));
    const std::vector<uint8_t>* table = type->GetTable(codeA);
    ASSERT_NE(table, nullptr);
    // The table is the resource's bytes plus two, the same shape CountingType serves.
    ASSERT_EQ(table->size(), sizeof right + 2);
    EXPECT_EQ(std::memcmp(table->data(), right, sizeof right), 0);
    EXPECT_EQ(CurResFile(), map);
    CProcessGroup::RestoreResourceFile(previous);
    EXPECT_EQ(CurResFile(), host.hostResourceFile());
    rtas::setBundleRef(nullptr);
    CfBundleRelease(bundle);
}

// SetSampleRate reaches every process even after one refuses. The type's answer is the first
// nonzero one, -3 and not the later -4.
TEST(RtasType, BroadcastCallsEveryProcess)
{
    class Refusing : public rtastest::TestProcess {
    public:
        explicit Refusing(int32_t answer) : answer_(answer) {}
        int32_t SetSampleRate(int32_t rate) override
        {
            // Calling the base class records the rate, so GetSampleRate can show that even the
            // refusing processes got it.
            CProcess::SetSampleRate(rate);
            return answer_;
        }
        int32_t answer_;
    };
    rtastest::HostEnvironment host;
    rtastest::TestType type;
    type.AddProcess(new Refusing(0));
    type.AddProcess(new Refusing(-3));
    type.AddProcess(new Refusing(-4));
    EXPECT_EQ(type.SetSampleRate(88200), -3);
    for (int32_t index = 1; index <= 3; ++index)
        EXPECT_EQ(type.GetProcessByIndex(index)->GetSampleRate(), 88200);
}

// The display name is a Pascal string: a length byte of 4, then "Test".
TEST(RtasType, DisplayNameAndStemFormats)
{
    rtastest::TestType type;
    unsigned char name[8];
    type.GetDisplayName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 5), "\x04Test");
    // The fields start at 1, 2 and 3, so the -100 values show that GetStemFormats overwrote them.
    SFicPlugInStemFormats formats{1, 2, 3};
    EXPECT_EQ(type.GetStemFormats(1, &formats), 0);
    EXPECT_EQ(formats.inputFormat, -100);
    EXPECT_EQ(formats.sideChainFormat, -100);
}

} // namespace
