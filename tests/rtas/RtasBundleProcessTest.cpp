// The instrument's process as the host reaches it through the bundle's routines: its controls,
// its settings chunk and the host's control-surface requests.

#include "RtasBundleInstrument.h"
#include "SFicPlugInChunk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t controlsChunk = 0x656C636Bu; // 'elck'
constexpr int32_t firstEngineControl = 2;
constexpr int32_t lastEngineControl = 78;

// A record in a heap block of exactly `blockSize` bytes, so that the sanitizers see any read
// past it; the bytes are copied from `bytes` as far as they go.
class ChunkBlock {
public:
    ChunkBlock(const std::vector<uint8_t>& bytes, size_t blockSize)
        : block_(static_cast<uint8_t*>(std::calloc(blockSize, 1)))
    {
        std::memcpy(block_, bytes.data(), std::min(bytes.size(), blockSize));
    }
    ~ChunkBlock() { std::free(block_); }
    ChunkBlock(const ChunkBlock&) = delete;
    ChunkBlock& operator=(const ChunkBlock&) = delete;
    SFicPlugInChunk* record() { return reinterpret_cast<SFicPlugInChunk*>(block_); }
    void setSizeWord(int32_t size) { std::memcpy(block_, &size, sizeof size); }

private:
    uint8_t* block_;
};

// Two instances: the first holds values A, the second values B (different from A and from every
// default) on every engine control.
class TwoInstruments {
public:
    TwoInstruments()
    {
        instrument.openSecond();
        for (int32_t control = firstEngineControl; control <= lastEngineControl; ++control) {
            a.push_back(int32_t(-2000000000LL + (control - 2) * 51234567LL + 12345));
            b.push_back(int32_t(1900000000LL - (control - 2) * 43210987LL - 777));
            EXPECT_EQ(instrument.set(control, valueA(control)), 0) << control;
        }
        resetSecond();
    }
    int32_t valueA(int32_t control) const { return a[size_t(control - firstEngineControl)]; }
    int32_t valueB(int32_t control) const { return b[size_t(control - firstEngineControl)]; }
    void resetSecond()
    {
        for (int32_t control = firstEngineControl; control <= lastEngineControl; ++control)
            EXPECT_EQ(instrument.set(control, valueB(control), 1), 0) << control;
    }
    // The first instance's controls chunk as the host gets it (selectors 65 and 66).
    std::vector<uint8_t> chunkOfFirst()
    {
        int32_t size = 0;
        EXPECT_EQ(instrument.host().call<rtas::Routine65>(65, typeId, instrument.index(), controlsChunk, &size), 0);
        std::vector<uint8_t> bytes(size_t(size), 0);
        EXPECT_EQ(instrument.host().call<rtas::Routine66>(66, typeId, instrument.index(), controlsChunk,
                                                          reinterpret_cast<SFicPlugInChunk*>(bytes.data())),
                  0);
        return bytes;
    }
    int32_t setChunkOfSecond(SFicPlugInChunk* record)
    {
        return instrument.host().call<rtas::Routine67>(67, typeId, instrument.secondIndex(), controlsChunk, record);
    }
    int32_t compareWithSecond(SFicPlugInChunk* record, uint8_t* equal)
    {
        return instrument.host().call<rtas::Routine128>(128, typeId, instrument.secondIndex(), record, equal);
    }

    Instrument instrument;

private:
    std::vector<int32_t> a;
    std::vector<int32_t> b;
};

// Every engine control has id 0, so each entry of the controls chunk is "d_", a NUL, a pad byte
// and a big-endian double: 12 bytes from byte 60 on.
constexpr size_t entrySize = 12;
size_t entryAt(int32_t entry) { return 60 + entrySize * size_t(entry); }

} // namespace

TEST(RtasBundleProcess, ControlsPastTheEntriesOfAShortOrDamagedChunkKeepTheirValues)
{
    TwoInstruments two;
    const std::vector<uint8_t> full = two.chunkOfFirst();
    ASSERT_EQ(full.size(), entryAt(77));
    struct Case {
        const char* what;
        size_t blockSize;
        int32_t sizeWord;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::function<bool(int32_t)> fromChunk; // which controls take the chunk's value
    };
    const auto firstForty = [](int32_t control) { return control <= 41; };
    const Case cases[] = {
        // A session saved by a build with fewer parameters.
        {"40 entries", entryAt(40), int32_t(entryAt(40)), nullptr, firstForty},
        {"cut inside the 41st entry's value", entryAt(40) + 6, int32_t(entryAt(40) + 6), nullptr, firstForty},
        {"unknown type letter in the 41st entry", full.size(), int32_t(full.size()),
         [](std::vector<uint8_t>& bytes) { bytes[entryAt(40)] = 'x'; }, firstForty},
        {"size word of 100", full.size(), 100, nullptr, [](int32_t control) { return control <= 4; }},
        // A NaN has no value in the range: its control keeps what it has.
        {"NaN in the 11th entry", full.size(), int32_t(full.size()),
         [](std::vector<uint8_t>& bytes) {
             const uint8_t nan[8] = {0x7F, 0xF8, 0, 0, 0, 0, 0, 0};
             std::memcpy(bytes.data() + entryAt(10) + 4, nan, sizeof nan);
         },
         [](int32_t control) { return control != 12; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        two.resetSecond();
        std::vector<uint8_t> bytes = full;
        if (c.damage)
            c.damage(bytes);
        ChunkBlock block(bytes, c.blockSize);
        block.setSizeWord(c.sizeWord);
        ASSERT_EQ(two.setChunkOfSecond(block.record()), 0);
        for (int32_t control = firstEngineControl; control <= lastEngineControl; ++control)
            ASSERT_EQ(two.instrument.get(control, 1), c.fromChunk(control) ? two.valueA(control) : two.valueB(control))
                << "control " << control;
    }
}

TEST(RtasBundleProcess, ComparingAShortChunkLooksOnlyAtTheControlsItHolds)
{
    TwoInstruments two;
    std::vector<uint8_t> forty = two.chunkOfFirst();
    forty.resize(entryAt(40));
    ChunkBlock block(forty, forty.size());
    block.setSizeWord(int32_t(forty.size()));
    // The second instance agrees with the chunk on controls 2 to 41 and differs on the rest.
    for (int32_t control = firstEngineControl; control <= 41; ++control)
        ASSERT_EQ(two.instrument.set(control, two.valueA(control), 1), 0);
    uint8_t equal = 9;
    ASSERT_EQ(two.compareWithSecond(block.record(), &equal), 0);
    EXPECT_EQ(equal, 1);
    // One control that the chunk holds differs.
    ASSERT_EQ(two.instrument.set(30, two.valueB(30), 1), 0);
    ASSERT_EQ(two.compareWithSecond(block.record(), &equal), 0);
    EXPECT_EQ(equal, 0);
}

TEST(RtasBundleProcess, ARecordShorterThanItsHeaderIsRefusedBeforeItsHeaderIsRead)
{
    TwoInstruments two;
    const std::vector<uint8_t> full = two.chunkOfFirst();
    // A complete header behind a size word that says the record ends inside it, and a block of
    // only the size word itself.
    for (const size_t blockSize : {full.size(), size_t(4)}) {
        for (const int32_t sizeWord : {4, 20, 55}) {
            SCOPED_TRACE(testing::Message() << "block " << blockSize << ", size word " << sizeWord);
            if (blockSize == 4 && sizeWord != 4)
                continue;
            ChunkBlock block(full, blockSize);
            block.setSizeWord(sizeWord);
            EXPECT_EQ(two.setChunkOfSecond(block.record()), -7157);
            uint8_t equal = 9;
            EXPECT_EQ(two.compareWithSecond(block.record(), &equal), -7157);
        }
    }
    for (int32_t control = firstEngineControl; control <= lastEngineControl; ++control)
        ASSERT_EQ(two.instrument.get(control, 1), two.valueB(control)) << control;
}

TEST(RtasBundleProcess, StepCountsOfTheBypassAndTheFullRangeEngineControls)
{
    Instrument instrument;
    for (int32_t control = 1; control <= lastEngineControl; ++control) {
        int32_t steps = 0;
        ASSERT_EQ(instrument.host().call<rtas::Routine42>(42, typeId, instrument.index(), control, &steps), 0);
        // The engine's controls span the whole 32-bit range in steps of 0.1: more than a long
        // counts, so the count saturates.
        EXPECT_EQ(steps, control == 1 ? 2 : 2147483647) << control;
    }
    int32_t steps = 9;
    ASSERT_EQ(instrument.host().call<rtas::Routine42>(42, typeId, instrument.index(), 79, &steps), 0);
    EXPECT_EQ(steps, 0);
}

TEST(RtasBundleProcess, SpecialControlIndexIsTheBypassForTheTypesFlags)
{
    Instrument instrument;
    struct Case {
        uint32_t bits;
        uint32_t index;
    };
    // The type's flags (property 21) are 2048.
    for (const Case c : {Case{2048, 1}, Case{0xFFFFFFFF, 1}, Case{1, 0}, Case{0, 0}}) {
        uint32_t index = 0xDEADBEEF;
        ASSERT_EQ(instrument.host().call<rtas::Routine135>(135, typeId, instrument.index(), c.bits, &index), 0);
        EXPECT_EQ(index, c.index) << c.bits;
    }
}

TEST(RtasBundleProcess, TheDspQueryOfSelectors36And37AsksTheProcess)
{
    Instrument instrument;
    for (const uint32_t selector : {36u, 37u}) {
        SCOPED_TRACE(selector);
        // The query value asks the process for its load on the core.
        int32_t a = 0x1234;
        int32_t b = 0x47892354;
        ASSERT_EQ(instrument.host().call<rtas::Routine36>(selector, &a, &b, typeId, instrument.index(), 0), 0);
        EXPECT_EQ(b, 100);
        EXPECT_EQ(a, 0x1234);
        // No process at the index: nothing answers.
        b = 0x47892354;
        ASSERT_EQ(instrument.host().call<rtas::Routine36>(selector, &a, &b, typeId, 99, 0), 0);
        EXPECT_EQ(b, 0x47892354);
        // Any other value: the process's two values, 0 here.
        a = b = 5;
        ASSERT_EQ(instrument.host().call<rtas::Routine36>(selector, &a, &b, typeId, instrument.index(), 0), 0);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
    }
}

TEST(RtasBundleProcess, NameIdsReachTheHostAsReserved)
{
    Instrument instrument(true);
    void* processId = nullptr;
    ASSERT_EQ(instrument.host().call<rtas::Routine85>(85, typeId, instrument.index(), &processId), 0);
    EXPECT_NE(processId, nullptr);
    std::set<void*> ids{processId};
    for (int32_t control = 1; control <= lastEngineControl; ++control) {
        void* id = nullptr;
        ASSERT_EQ(instrument.host().call<rtas::Routine86>(86, typeId, instrument.index(), control, &id), 0);
        EXPECT_NE(id, nullptr) << control;
        EXPECT_TRUE(ids.insert(id).second) << "control " << control << " shares its name id";
    }
    for (const int32_t bad : {0, lastEngineControl + 1}) {
        void* id = &ids;
        ASSERT_EQ(instrument.host().call<rtas::Routine86>(86, typeId, instrument.index(), bad, &id), 0);
        EXPECT_EQ(id, nullptr) << bad;
    }
}

TEST(RtasBundleProcess, RegistersAsMidiClientWithItsConnectionRecordAndItsSpec)
{
    Instrument instrument;
    ASSERT_GE(ProToolsFakeMIDIRegistrationCount(), 1);
    ProToolsFakeMIDIRegistration registration{};
    ASSERT_EQ(ProToolsFakeGetMIDIRegistration(ProToolsFakeMIDIRegistrationCount() - 1, &registration), 0);
    EXPECT_EQ(registration.version, 7);
    ASSERT_NE(registration.connection, nullptr);
    EXPECT_EQ(registration.client, registration.connection);
    EXPECT_EQ(registration.spec[8], 0x424E5244u);  // 'BNRD'
    EXPECT_EQ(registration.spec[9], 0x31667730u);  // '1fw0'
    EXPECT_EQ(registration.spec[10], typeId);
    EXPECT_EQ(registration.spec[12], 0x58585858u); // 'XXXX'
}
