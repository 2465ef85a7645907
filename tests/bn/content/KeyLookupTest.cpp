/*
 * Checks that the KeyLookup record built for one key of a map gives the same answers as the
 * SetupData lookups getType and getChannels, and that KeyLookupTable keeps one such record per key
 * slot. The fixture fills a kit and the map "Kit", and the tests copy slots into "active" and
 * rebuild them key by key. Further tests check that install swaps in a record built elsewhere,
 * that keys out of range read as an empty record, that reading allocates nothing, and that a
 * voice's shared_ptr keeps its channel.
 */
#include "KeyLookup.h"

#include "AudioStreamInt24.h"
#include "ContentTestSupport.h"
#include "CountingNew.h"
#include "SetupDataParseXml.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include <climits>

namespace bn {
namespace {

// The model of the lookup cases (broken invariants included), written as a description: map
// "Kit" with the keys, the map "active" that the loader adds, empty.
struct KeyLookupTest : testing::Test {
    KeyLookupTest()
    {
        KitData& kit = *setup.kitData;
        // Split covers 0..127 in two halves, Overlap has ranges that overlap and a range spanning
        // every int, High covers only the upper half, and Empty has no ranges at all.
        test::addGroup(kit, "Split", {{0, 63}, {64, 127}});
        test::addGroup(kit, "Overlap", {{0, 100}, {50, 127}, {INT_MIN, INT_MAX}});
        test::addGroup(kit, "High", {{64, 127}});
        test::addGroup(kit, "Empty", {});
        test::addLayer(kit, "soft", {{"soft.wav", "soft-room.wav"}});
        // The layer hard holds two samples, while soft holds one sample with two channels. The
        // layer none has no samples, and twice names the same file twice.
        test::addLayer(kit, "hard", {{"hard.wav"}, {"hard-2.wav"}});
        test::addLayer(kit, "none", {});
        test::addLayer(kit, "twice", {{"soft.wav", "soft.wav"}});
        test::addPart(kit, "Snare", "Split", {"soft", "hard"});
        test::addPart(kit, "Over", "Overlap", {"soft", "hard", "twice"});
        test::addPart(kit, "Upper", "High", {"hard"});
        test::addPart(kit, "Short", "Split", {"soft"});
        test::addPart(kit, "Hollow", "Split", {"none", "hard"});
        test::addPart(kit, "Bare", "Empty", {"soft"});
        test::addPart(kit, "NoLayers", "Split", {});
        // B (type 2) is added before A (type 1). RecordsTheCasesTheLookupsDefine still expects the
        // types in the order 1, 2.
        kit.addInstrument("B", "B", 2);
        kit.bindPart("B", "Snare");
        kit.addInstrument("A", "A", 1);
        kit.bindPart("A", "Snare");
        kit.bindPart("A", "Over");
        kit.addInstrument("C", "C", 6);
        kit.bindPart("C", "Upper");

        // Entry i fills key 36 + i: 36 Snare, 37 Over, 38 Upper, 39 Short, 40 Hollow, 41 Bare, 42
        // NoLayers, 43 Snare and Upper, and 44, which has a key but no parts.
        const std::vector<std::vector<std::string>> parts = {
            {"Snare"}, {"Over"}, {"Upper"}, {"Short"}, {"Hollow"}, {"Bare"}, {"NoLayers"}, {"Snare", "Upper"}, {},
        };
        setup.mapData->addMap("Kit");
        setup.mapData->addMap("active");
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const int key = 36 + static_cast<int>(i);
            setup.mapData->addKey("Kit", key);
            for (const auto& part : parts[i])
                setup.mapData->addKeyPart("Kit", key, part, 0, 127);
        }
        // Keys 0 and 199 lie apart from the run 36..44, so that the slot range can be tested at
        // both ends.
        setup.mapData->addKey("Kit", 0);
        setup.mapData->addKeyPart("Kit", 0, "Snare", 0, 127);
        setup.mapData->addKey("Kit", 199);
        setup.mapData->addKeyPart("Kit", 199, "Over", 0, 127);
    }

    // Copies slot `key` of the kit's map into "active", as the loader does.
    void activate(int key)
    {
        // The slot is shared, not copied, so resetting keys[key] in "active" leaves the "Kit" slot
        // as it is.
        setup.mapData->maps.at("active")->keys[key] = setup.mapData->maps.at("Kit")->keys[key];
    }

    // Compares a record with the lookups of the map it mirrors, over every velocity that matters.
    void expectSameAnswers(const KeyLookup& record, const std::string& mapName, int key)
    {
        std::vector<int> types;
        setup.getType(mapName, key, types);
        EXPECT_EQ(record.types(), types);
        EXPECT_EQ(record.instrumentType(), types.empty() ? 0 : types.front());
        // The extreme values are checked together with every velocity from -2 to 129. This covers
        // each range edge, the values just outside 0..127, and the int limits.
        std::vector<int> velocities = {INT_MIN, INT_MIN + 1, -1000, INT_MAX};
        for (int velocity = -2; velocity <= 129; ++velocity)
            velocities.push_back(velocity);
        for (const int velocity : velocities) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", velocity " << velocity);
            std::vector<boost::shared_ptr<Channel>> channels;
            int velStart = 0;
            int velEnd = 0;
            setup.getChannels(mapName, key, velocity, channels, velStart, velEnd);
            const KeyChannels fast = record.channels(velocity);
            // Only the pointers are compared, so fast and the reference must hold the very same
            // Channel objects in the same order.
            EXPECT_EQ(std::vector<boost::shared_ptr<Channel>>(fast.begin(), fast.end()), channels);
            EXPECT_EQ(fast.size(), channels.size());
            EXPECT_EQ(fast.velStart, velStart);
            EXPECT_EQ(fast.velEnd, velEnd);
        }
    }

    SetupData setup;
};

TEST_F(KeyLookupTest, RecordAnswersAsTheLookupsForEveryKeyAndVelocity)
{
    // The loop runs from two below the first slot to two past the last one, so out-of-range keys
    // must match the reference too.
    for (int key = -2; key <= keySlotCount + 1; ++key)
        expectSameAnswers(KeyLookup::build(setup, "Kit", key), "Kit", key);
}

TEST_F(KeyLookupTest, RecordsTheCasesTheLookupsDefine)
{
    const KeyLookup snare = KeyLookup::build(setup, "Kit", 36);
    EXPECT_EQ(snare.instrumentType(), 1);
    EXPECT_EQ(snare.types(), (std::vector<int>{1, 2}));
    const KeyChannels at63 = snare.channels(63);
    ASSERT_EQ(at63.size(), 2u);
    EXPECT_EQ(at63[0]->fileName, "soft.wav");
    EXPECT_EQ(at63[1]->fileName, "soft-room.wav");
    // Velocity 63 is the last value of the first Split range, so it gives the soft layer with both
    // of its channels.
    EXPECT_EQ(at63.velEnd, 63);
    const KeyChannels at64 = snare.channels(64);
    ASSERT_EQ(at64.size(), 1u);
    // Only hard.wav is expected here, not hard-2.wav, which belongs to the second sample of the
    // layer.
    EXPECT_EQ(at64[0]->fileName, "hard.wav");
    EXPECT_EQ(at64.velStart, 64);
    EXPECT_EQ(at64.velEnd, 127);
    const KeyChannels outside = snare.channels(128);
    // Velocity 128 is in no range, so velStart is -1, yet the channels of the first layer are
    // still expected.
    EXPECT_EQ(outside.velStart, -1);
    EXPECT_EQ(outside[0]->fileName, "soft.wav");

    // Velocity 60 lies in 0..100 and in 50..127, and velEnd 100 shows that the first matching
    // range wins.
    EXPECT_EQ(KeyLookup::build(setup, "Kit", 37).channels(60).velEnd, 100);   // overlapping: the first
    // Short has only one layer, so velocity 100, which falls in the second Split range, finds no
    // layer and gets no channels.
    EXPECT_TRUE(KeyLookup::build(setup, "Kit", 39).channels(100).empty());    // fewer layers than ranges
    EXPECT_TRUE(KeyLookup::build(setup, "Kit", 44).channels(100).empty());    // slot without map parts
    EXPECT_EQ(KeyLookup::build(setup, "Kit", 44).instrumentType(), 0);
    // Key 38 maps to Upper, which is bound only to instrument C with type 6.
    EXPECT_EQ(KeyLookup::build(setup, "Kit", 38).instrumentType(), 6);
}

TEST_F(KeyLookupTest, TableFollowsTheActiveMapKeyByKey)
{
    KeyLookupTable table;
    for (const int key : {36, 37, 43, 0, 199})
        activate(key);
    for (int key = 0; key < keySlotCount; ++key)
        table.rebuild(setup, "active", key);
    for (int key = 0; key < keySlotCount; ++key)
        expectSameAnswers(table[key], "active", key);

    // The loader empties slot 36 and fills 38; the other records stay as they were.
    const KeyChannels before = table[37].channels(10);
    // Resetting the slot empties key 36 in "active" only, because the "Kit" map keeps its own
    // pointer.
    setup.mapData->maps.at("active")->keys[36].reset();
    table.rebuild(setup, "active", 36);
    activate(38);
    table.rebuild(setup, "active", 38);
    EXPECT_EQ(table[36].instrumentType(), 0);
    EXPECT_TRUE(table[36].channels(64).empty());
    EXPECT_EQ(table[38].instrumentType(), 6);
    // The same begin pointer shows that record 37 kept its channel array through the other
    // rebuilds.
    EXPECT_EQ(table[37].channels(10).begin(), before.begin());
    for (const int key : {36, 37, 38, 43})
        expectSameAnswers(table[key], "active", key);
}

TEST_F(KeyLookupTest, InstallPutsAPreparedRecordInPlaceAndHandsTheOldOneBack)
{
    KeyLookupTable table;
    activate(36);
    table.rebuild(setup, "active", 36);
    const KeyChannels oldChannels = table[36].channels(64);

    // Built from the kit while the old record is in use, then swapped in: the channel arrays
    // move, nothing is copied.
    KeyLookup prepared = KeyLookup::build(setup, "Kit", 38);
    const KeyChannels newChannels = prepared.channels(64);
    table.install(36, prepared);
    EXPECT_EQ(table[36].channels(64).begin(), newChannels.begin());
    // The swap hands the old array back through prepared, so its begin pointer is now the one the
    // table had before.
    EXPECT_EQ(prepared.channels(64).begin(), oldChannels.begin());
    expectSameAnswers(table[36], "Kit", 38);

    for (const int key : {-1, keySlotCount}) {
        KeyLookup outside = KeyLookup::build(setup, "Kit", 38);
        // For an out-of-range key, install changes nothing: the table still reads empty and
        // outside keeps its channels.
        table.install(key, outside);
        EXPECT_TRUE(table[key].channels(64).empty()) << key;
        EXPECT_FALSE(outside.channels(64).empty()) << key;
    }
}

TEST_F(KeyLookupTest, KeysOutsideTheMapHaveNothing)
{
    KeyLookupTable table;
    for (const int key : {-1, keySlotCount, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(key);
        // table[key] returns an empty record for any key outside the slots, including INT_MIN and
        // INT_MAX, and this read does not throw.
        EXPECT_EQ(table[key].instrumentType(), 0);
        EXPECT_TRUE(table[key].types().empty());
        const KeyChannels none = table[key].channels(64);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(none.velStart, -1);
        // Unlike reading, rebuild throws for an out-of-range key, and the message ends with the
        // key.
        EXPECT_EQ(test::errorOf([&] { table.rebuild(setup, "Kit", key); }),
                  "KeyLookupTable::rebuild: The key number is out of range : " + std::to_string(key));
    }
    // For a missing map, the error comes from SetupData::getKey, so the key range check passes and
    // the map lookup fails.
    EXPECT_EQ(test::errorOf([&] { table.rebuild(setup, "missing", 36); }),
              "SetupData::getKey: The map name does not exist : missing");
}

TEST_F(KeyLookupTest, ReadingAllocatesNothing)
{
    KeyLookupTable table;
    for (int key = 0; key < keySlotCount; ++key) {
        activate(key);
        table.rebuild(setup, "active", key);
    }
    // channelsSeen gives the reads a result that the final check uses.
    long channelsSeen = 0;
    const long allocationsBefore = allocationCount();
    for (int key = -1; key <= keySlotCount; ++key) {
        const KeyLookup& record = table[key];
        channelsSeen += record.instrumentType() + static_cast<long>(record.types().size());
        for (int velocity = 0; velocity < 128; ++velocity) {
            for (const auto& channel : record.channels(velocity)) {
                // Copying a shared_ptr only raises its share count, so the allocation count must
                // stay the same.
                boost::shared_ptr<Channel> held = channel;   // a voice's share
                channelsSeen += held->useCount.getCount() + 1;
            }
        }
    }
    EXPECT_EQ(allocationCount() - allocationsBefore, 0);
    EXPECT_GT(channelsSeen, 0);
}

TEST_F(KeyLookupTest, VoiceShareOutlivesTheRecordWithoutFreeingTheChannel)
{
    KeyLookupTable table;
    activate(36);
    table.rebuild(setup, "active", 36);
    boost::shared_ptr<Channel> held = table[36].channels(64)[0];
    const boost::weak_ptr<Channel> watch = held;

    // Only the slot in "active" is emptied, while the channel stays in kitData->channels.
    setup.mapData->maps.at("active")->keys[36].reset();
    table.rebuild(setup, "active", 36);
    EXPECT_TRUE(table[36].channels(64).empty());
    EXPECT_EQ(held->fileName, "hard.wav");
    held.reset();
    // The weak_ptr stays alive after the voice's share and the record are both gone, because the
    // kit registry still holds the channel.
    EXPECT_FALSE(watch.expired()) << "the registry keeps every channel";
}

// A loaded stream made in memory: frame n holds n + 1 on the left and -(n + 1) on the right.
class MemoryStream : public AudioStreamInt24 {
public:
    // The data is planar, with all left samples first and then all right ones. For 5 frames, index
    // 2 holds 3 and index 7 holds -3.
    explicit MemoryStream(uint64_t frames) : AudioStreamInt24("memory", 44100.0f)
    {
        frames_ = frames;
        channels_ = 2;
        data_.reset(new Int24[frames * 2]);
        for (uint64_t n = 0; n < frames; ++n) {
            data_[n] = Int24::fromInt(static_cast<int32_t>(n + 1));
            data_[frames + n] = Int24::fromInt(-static_cast<int32_t>(n + 1));
        }
    }
};

TEST_F(KeyLookupTest, VoiceReadsThePlanarDataOfItsChannel)
{
    const auto& channels = setup.kitData->channels;
    // The three files give three cases for loadedStream: hard.wav gets 5 frames, soft.wav a stream
    // that is not an AudioStreamInt24, and soft-room.wav a stream with zero frames.
    channels.at("hard.wav")->stream = boost::make_shared<MemoryStream>(5);
    channels.at("soft.wav")->stream = boost::make_shared<AudioStream>("not planar");
    channels.at("soft-room.wav")->stream = boost::make_shared<MemoryStream>(0);
    KeyLookupTable table;
    activate(36);
    table.rebuild(setup, "active", 36);

    // Velocity 100 falls in the range 64..127 of Snare, whose layer is hard with channel hard.wav.
    const boost::shared_ptr<Channel> held = table[36].channels(100)[0];
    const AudioStreamInt24* stream = held->loadedStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->getFrames(), 5u);
    EXPECT_EQ(stream->getSample()[2].toInt(), 3);
    // getFrames() + 2 indexes frame 2 of the right half of the planar data.
    EXPECT_EQ(stream->getSample()[stream->getFrames() + 2].toInt(), -3);

    const KeyChannels soft = table[36].channels(10);
    ASSERT_EQ(soft.size(), 2u);
    EXPECT_EQ(soft[0]->loadedStream(), nullptr) << "a stream without planar data";
    EXPECT_EQ(soft[1]->loadedStream(), nullptr) << "a stream without frames";
    // hard-2.wav is never given a stream, so loadedStream gives null for it too.
    EXPECT_EQ(channels.at("hard-2.wav")->loadedStream(), nullptr) << "no stream";
}

TEST(KeyLookup, AgreesWithTheLookupsOnAParsedDescription)
{
    SetupData setup;
    // Group Three splits 1..127 into three ranges, and each range has one layer. Velocity 5 gives
    // L1 with the two channels of S1, and velocity 100 gives L3 with t3.wav. Velocity 0 lies
    // before every range.
    test::parseDescription(setup, R"(<SetupData>
  <VelocityGroup><Name>Three</Name>
    <Velocity><start>1</start><end>40</end></Velocity><Velocity><start>41</start><end>90</end></Velocity>
    <Velocity><start>91</start><end>127</end></Velocity></VelocityGroup>
  <Sample><Name>S1</Name><Channel><Name>Dry</Name><Filename>t1.wav</Filename></Channel>
    <Channel><Name>Reverb</Name><Filename>t1r.wav</Filename></Channel></Sample>
  <Sample><Name>S2</Name><Channel><Name>Dry</Name><Filename>t2.wav</Filename></Channel></Sample>
  <Sample><Name>S3</Name><Channel><Name>Dry</Name><Filename>t3.wav</Filename></Channel></Sample>
  <Layer><Name>L1</Name><Sample>S1</Sample></Layer>
  <Layer><Name>L2</Name><Sample>S2</Sample></Layer>
  <Layer><Name>L3</Name><Sample>S3</Sample></Layer>
  <Part><Name>Tom</Name><Showname>Tom</Showname><VelocityGroup>Three</VelocityGroup>
    <Layer>L1</Layer><Layer>L2</Layer><Layer>L3</Layer></Part>
  <Instrument><Name>Toms</Name><Showname>Toms</Showname><Type>3</Type><Part>Tom</Part></Instrument>
  <Kit><Name>K</Name><Instrument>Toms</Instrument></Kit>
  <Map><Name>K</Name><Key><Number>45</Number><Number>47</Number>
    <Part><Name>Tom</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key></Map>
</SetupData>)");
    // Keys 45 and 47 share one Key entry and must answer alike, while every other key must answer
    // empty, as the reference does.
    for (int key = 0; key < keySlotCount; ++key) {
        const KeyLookup record = KeyLookup::build(setup, "K", key);
        std::vector<int> types;
        setup.getType("K", key, types);
        ASSERT_EQ(record.types(), types);
        for (int velocity = 0; velocity <= 128; ++velocity) {
            std::vector<boost::shared_ptr<Channel>> channels;
            int velStart = 0;
            int velEnd = 0;
            setup.getChannels("K", key, velocity, channels, velStart, velEnd);
            const KeyChannels fast = record.channels(velocity);
            ASSERT_EQ(std::vector<boost::shared_ptr<Channel>>(fast.begin(), fast.end()), channels) << key << " " << velocity;
            ASSERT_EQ(fast.velEnd, velEnd);
        }
    }
    EXPECT_EQ(KeyLookup::build(setup, "K", 47).channels(100)[0]->fileName, "t3.wav");
    EXPECT_EQ(KeyLookup::build(setup, "K", 45).channels(5).size(), 2u);
}

} // namespace
} // namespace bn
