#include "DataLoad.h"

#include "AudioStreamInt24.h"
#include "HeldAlerts.h"
#include "LoaderTestSupport.h"
#include "Thread.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <chrono>
#include <numeric>
#include <thread>

namespace bn {
namespace {

using test::bytesOf;
using test::concat;

const char* const reinstallText = "Unable to find some samples. Please re-install Brennic Ritmova Drum.";

std::vector<std::pair<std::string, std::string>> concatPairs(std::vector<std::pair<std::string, std::string>> a,
                                                             const std::vector<std::pair<std::string, std::string>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Running totals of loaded bytes after each step, from a start value.
std::vector<int64_t> totals(int64_t start, const std::vector<int64_t>& steps)
{
    std::vector<int64_t> values;
    for (const int64_t step : steps)
        values.push_back(start += step);
    return values;
}

const int64_t kick = bytesOf("kick.wav");
const int64_t soft = bytesOf("snare-soft.wav");
const int64_t room = bytesOf("snare-room.wav");
const int64_t hard = bytesOf("snare-hard.wav");
const int64_t snareP = bytesOf("snare-p.wav");
const int64_t hat = bytesOf("hat.wav");
const int64_t tom = bytesOf("tom.wav");
const int64_t naturalBytes = kick + soft + room + hard + hat;

// Natural from nothing, key by key: 36 kick; 38 the snare's three files; 40 the same three,
// only counted; 42 hat.
const std::vector<int64_t> naturalFromNothing = totals(0, {kick, soft, room, hard, 0, 0, 0, hat});

struct DataLoadTest : testing::Test {
    DataLoadTest() { loader->getSdlRef()->setEventListener(&events); }
    ~DataLoadTest() override
    {
        events.release();
        audio.stop();
        loader->setStopRequested(true);
        thread.join();
    }

    void startLoader() { thread.createThread(&DataLoad::run, loader); }
    void start()
    {
        startLoader();
        audio.start();
    }
    // Requests `kit` and waits until the audio thread has served `serves` handshakes in all.
    void load(const std::string& kit, std::size_t serves)
    {
        loader->requestLoadKit(kit);
        test::waitForLoad(audio, *loader, serves);
    }
    void waitForAlerts(std::size_t count)
    {
        test::waitUntil([&] { return alerts.count() >= count && !loader->isLoading() && !loader->isReporting(); },
                        "the alerts");
    }
    const Channel& channel(const std::string& fileName) const
    {
        return *loader->getSdlRef()->kitData->channels.at(fileName);
    }
    // Every slot of "active" holds the key of `kit`.
    void expectActiveIs(const std::string& kit)
    {
        const Map& active = *loader->getSdlRef()->mapData->maps.at("active");
        const Map& wanted = *loader->getSdlRef()->mapData->maps.at(kit);
        for (int key = 0; key < keySlotCount; ++key)
            EXPECT_EQ(active.keys[key], wanted.keys[key]) << kit << ", key " << key;
    }
    std::pair<int, bool> handshakePair()
    {
        std::pair<int, bool>* pair = nullptr;
        boost::mutex* mutex = nullptr;
        WakeSignal* signal = nullptr;
        loader->getSdlRef()->getLoadingKey(&pair, &mutex, &signal);
        const boost::lock_guard<boost::mutex> lock(*mutex);
        return *pair;
    }

    test::KitFolder folder;
    test::AlertRecorder alerts;
    test::MemoryEvents events;
    boost::shared_ptr<DataLoad> loader = boost::make_shared<DataLoad>(folder.xmlPath());
    test::FakeAudioThread audio{*loader};
    Thread thread;
};

TEST_F(DataLoadTest, SwapsAKitInOneHandshakeLoadingAndReleasingOnlyTheChannelsThatDiffer)
{
    start();
    load("Natural", 1);
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36, 38, 40, 42}})) << "only the keys that change";
    EXPECT_EQ(events.values(), naturalFromNothing);
    test::expectConsistent(*loader);
    const auto* stream = dynamic_cast<const AudioStreamInt24*>(channel("snare-room.wav").stream.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSample()[699].toInt(), test::writtenSample("snare-room.wav", 699));

    // Processed keeps the kick (36) and the Natural snare (40); they must not be read again.
    const boost::shared_ptr<AudioStream> kickStream = channel("kick.wav").stream;
    const boost::shared_ptr<AudioStream> snareStream = channel("snare-soft.wav").stream;
    for (const char* file : {"kick.wav", "snare-soft.wav", "snare-room.wav", "snare-hard.wav"})
        folder.removeSample(file);
    events.clear();
    load("Processed", 2);

    // 36 and 40 have the same channels and records in both kits: they are not named.
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36, 38, 40, 42}, {38, 42, 45}}));
    // First what the new contents use, while Natural plays on: snare-p for 38, tom for 45. Then,
    // once swapped, what only the old ones used: the snare's three files only counted down for 38
    // (40 keeps them), the hat released for 42.
    EXPECT_EQ(events.values(), totals(naturalBytes, {snareP, tom, 0, 0, 0, -hat}));
    EXPECT_EQ(channel("kick.wav").stream, kickStream);
    EXPECT_EQ(channel("snare-soft.wav").stream, snareStream);
    EXPECT_EQ(channel("snare-soft.wav").useCount.getCount(), 1);
    EXPECT_FALSE(channel("hat.wav").stream);
    test::expectConsistent(*loader);
    EXPECT_EQ(loader->keyLookup()[45].instrumentType(), 3);
    EXPECT_EQ(loader->keyLookup()[42].instrumentType(), 0);
    EXPECT_TRUE(alerts.alerts().empty());
}

// A slow load hands over what it has in several steps. With thresholds of one byte and no time,
// every key that read something goes over at once, together with the keys before it that read
// nothing; what only the old contents used goes right after each step.
TEST_F(DataLoadTest, SlowLoadHandsOverInStepsInRisingKeyOrder)
{
    loader->getSdlRef()->setHandOver(1, 0.0);
    start();
    load("Natural", 3);
    // 40 only counts the snare's files again: it waits for the hat of 42.
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36}, {38}, {40, 42}}));
    EXPECT_EQ(events.values(), naturalFromNothing);
    test::expectConsistent(*loader);

    events.clear();
    load("Processed", 5);
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36}, {38}, {40, 42}, {38}, {42, 45}}));
    // 38's old snare is counted down before the tom of 45 is read; the hat goes with 42's step.
    EXPECT_EQ(events.values(), totals(naturalBytes, {snareP, 0, 0, 0, tom, -hat}));
    test::expectConsistent(*loader);
    EXPECT_EQ(loader->keyLookup()[45].instrumentType(), 3);
    EXPECT_EQ(loader->keyLookup()[42].instrumentType(), 0);
    EXPECT_TRUE(alerts.alerts().empty());
}

// However much it has read, a load hands nothing over before the time has passed: a kit read in
// less goes over in one step.
TEST_F(DataLoadTest, LoadFasterThanTheHandOverTimeGoesOverInOneStep)
{
    loader->getSdlRef()->setHandOver(1, 3600.0);
    start();
    load("Natural", 1);
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36, 38, 40, 42}}));
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, RequestForTheLoadedKitReadsAndFreesNothing)
{
    start();
    load("Processed", 1);
    const auto before = test::loadedRates(*loader);
    const boost::shared_ptr<AudioStream> tomStream = channel("tom.wav").stream;
    for (const auto& file : test::sampleFrames())
        folder.removeSample(file.first);
    events.clear();

    load("Processed", 1);
    EXPECT_EQ(audio.served(), (std::vector<int>{36, 38, 40, 45})) << "no key changes: no handshake";
    EXPECT_TRUE(events.values().empty());
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(test::loadedRates(*loader), before);
    EXPECT_EQ(channel("tom.wav").stream, tomStream);
    test::expectConsistent(*loader);
}

// A host that automates "Instrument" sends the kit's name again before every block, on its main
// or its audio thread: neither the load under way nor the kit in place starts again, and a kit
// that a rate change takes up again is not loaded twice.
TEST_F(DataLoadTest, RequestsForTheKitLoadingOrInPlaceChangeNothing)
{
    audio.setServeBudget(0);
    start();
    loader->requestLoadKit("Natural");
    test::waitUntil([&] { return loader->loadingKey().load() == 36; }, "the loader to wait on Natural's keys");
    for (int block = 0; block < 20; ++block) {
        loader->requestLoadKit("Natural");
        EXPECT_TRUE(loader->tryRequestLoadKit("Natural"));
        std::this_thread::sleep_for(std::chrono::microseconds(500));   // time for a stop to act
    }
    audio.setServeBudget(~std::size_t{0});
    test::waitForLoad(audio, *loader, 1);
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36, 38, 40, 42}}));
    EXPECT_EQ(events.values(), naturalFromNothing) << "nothing let go, nothing read twice";
    EXPECT_EQ(loader->loadsBegun(), 1u);

    loader->requestLoadKit("Natural");
    EXPECT_TRUE(loader->tryRequestLoadKit("Natural"));
    EXPECT_FALSE(loader->isLoading());

    loader->setSampleRate(48000.0);
    loader->requestLoadKit("Natural");
    test::waitForLoad(audio, *loader, 3);
    EXPECT_EQ(loader->loadsBegun(), 1u) << "the reload brought the kit to the new rate";
    for (const auto& rate : test::loadedRates(*loader))
        EXPECT_EQ(rate.second, 48000.0) << rate.first;
    loader->requestLoadKit("Natural");
    EXPECT_FALSE(loader->isLoading());

    load("Processed", 4);
    EXPECT_EQ(loader->loadsBegun(), 2u);
    test::expectConsistent(*loader);
}

// A load stopped midway leaves "active" mixed, which is not the kit: asked for again, even
// before the loader has taken up the newer request that stopped it, the kit loads whole.
TEST_F(DataLoadTest, KitStoppedMidwayLoadsWholeWhenAskedForAgain)
{
    loader->getSdlRef()->setHandOver(1, 0.0);   // Natural in three steps: {36}, {38}, {40, 42}
    audio.setServeBudget(1);
    start();
    loader->requestLoadKit("Natural");
    test::waitUntil([&] { return audio.servedCount() == 1 && loader->loadingKey().load() == 38; },
                    "Natural's second step");
    loader->requestLoadKit("Processed");
    loader->requestLoadKit("Natural");
    audio.setServeBudget(~std::size_t{0});
    test::waitUntil([&] { return !loader->isLoading(); }, "the loads to end");

    expectActiveIs("Natural");
    test::expectConsistent(*loader);
}

// A host that flips "Instrument" to another kit and back within a block asks again for the kit
// being loaded while the other one waits: the waiting request is withdrawn and the load goes on,
// nothing read twice. Only a load that has already obeyed the stop is begun again, and then it
// loads whole.
TEST_F(DataLoadTest, ReturningToTheKitBeingLoadedWithdrawsTheWaitingRequest)
{
    {
        SCOPED_TRACE("Natural goes on: held as it reads the kick, the first sample it loads");
        events.holdNext();
        start();
        loader->requestLoadKit("Natural");
        events.waitUntilHeld();
        loader->requestLoadKit("Processed");
        EXPECT_TRUE(loader->tryRequestLoadKit("Natural"));
        events.release();
        test::waitForLoad(audio, *loader, 1);
        EXPECT_EQ(loader->loadsBegun(), 1u) << "Natural was begun again or Processed was taken up";
        EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36, 38, 40, 42}}));
        EXPECT_EQ(events.values(), naturalFromNothing) << "nothing let go, nothing read twice";
        expectActiveIs("Natural");
        test::expectConsistent(*loader);
    }
    {
        SCOPED_TRACE("Processed stopped: held as it lets go of what it read, waiting on its keys");
        const unsigned begun = loader->loadsBegun();
        events.clear();
        audio.setServeBudget(audio.servedCount());
        loader->requestLoadKit("Processed");
        test::waitUntil([&] { return loader->loadingKey().load() == 38; }, "the loader to wait on Processed's keys");
        events.holdNext();
        loader->requestLoadKit("Natural");
        events.waitUntilHeld();
        loader->requestLoadKit("Processed");
        events.release();
        audio.setServeBudget(~std::size_t{0});
        test::waitForLoad(audio, *loader, 2);
        EXPECT_EQ(loader->loadsBegun(), begun + 2) << "Processed begun again, Natural not taken up";
        // Read while the wait lasted, let go, then read again and swapped in.
        EXPECT_EQ(events.values(), totals(naturalBytes, {snareP, tom, -snareP, -tom, snareP, tom, 0, 0, 0, -hat}));
        expectActiveIs("Processed");
        test::expectConsistent(*loader);
    }
}

// A load that cannot read a sample is over once it has failed: isLoading turns false while its
// boxes are still up. The same kit asked for meanwhile changes nothing (it would only fail again
// behind them), also after a flip to another kit and back that the loader has not taken up;
// asked for once they are gone, after another kit, it is tried again.
TEST_F(DataLoadTest, FailedLoadIsOverWhileItsBoxesAreUpAndIsTriedAgainAfterAnotherKit)
{
    start();
    load("Natural", 1);
    testfixtures::HeldAlerts boxes;
    boxes.hold();
    loader->requestLoadKit("Broken");
    ASSERT_TRUE(boxes.waitUntilShown(1));
    test::waitUntil([&] { return !loader->isLoading(); }, "the failed load to be over");
    EXPECT_TRUE(loader->isReporting());
    EXPECT_EQ(boxes.shown(), 1u) << "the first box is up";
    loader->requestLoadKit("Broken");
    EXPECT_TRUE(loader->tryRequestLoadKit("Broken"));
    EXPECT_FALSE(loader->isLoading());
    loader->requestLoadKit("Processed");
    EXPECT_TRUE(loader->isLoading());
    EXPECT_TRUE(loader->tryRequestLoadKit("Broken"));
    EXPECT_FALSE(loader->isLoading()) << "a render would wait for the box";

    boxes.release();
    test::waitUntil([&] { return !loader->isReporting(); }, "the boxes to go");
    EXPECT_EQ(boxes.shown(), 2u);
    EXPECT_EQ(loader->loadsBegun(), 2u);
    EXPECT_FALSE(loader->isLoading());

    // The same kit asked again, as a host re-sending its parameter asks, brings no boxes back.
    loader->requestLoadKit("Broken");
    EXPECT_TRUE(loader->tryRequestLoadKit("Broken"));
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(loader->loadsBegun(), 2u);

    load("Processed", audio.servedCount() + 1);
    EXPECT_EQ(loader->loadsBegun(), 3u);
    loader->requestLoadKit("Broken");
    test::waitUntil([&] { return boxes.shown() == 4 && !loader->isLoading() && !loader->isReporting(); },
                    "the boxes of the second try");
    EXPECT_EQ(loader->loadsBegun(), 4u);
    EXPECT_EQ(boxes.shown(), 4u);
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, NewerRequestDuringTheHandshakeWaitAbandonsTheLoad)
{
    audio.setServeBudget(0);
    start();
    loader->requestLoadKit("Natural");
    test::waitUntil([&] { return loader->loadingKey().load() == 36; }, "the loader to wait on Natural's keys");
    EXPECT_EQ(handshakePair(), std::make_pair(36, true));
    for (const int key : {36, 38, 40, 42})
        EXPECT_TRUE(loader->refusals().refuses(key)) << key;
    EXPECT_FALSE(loader->refusals().refuses(45));

    loader->requestLoadKit("Processed");
    test::waitUntil([&] { return loader->refusals().refuses(45); }, "the loader to wait on Processed's keys");
    audio.setServeBudget(~std::size_t{0});
    test::waitForLoad(audio, *loader, 1);

    // Natural was read while the wait lasted, then let go, key by key, without a swap; Processed
    // then loads from nothing in one handshake.
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36, 38, 40, 45}}));
    EXPECT_EQ(events.values(), totals(0, {kick, soft, room, hard, 0, 0, 0, hat,               // Natural read
                                          -kick, 0, 0, 0, -soft, -room, -hard, -hat,          // let go
                                          kick, snareP, soft, room, hard, tom}));             // Processed
    for (const int key : {36, 38, 40, 42})
        EXPECT_FALSE(loader->refusals().refuses(key)) << key;
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, KeySameInBothKitsPlaysOnThroughTheChange)
{
    start();
    load("Natural", 1);
    const KeyLookup* kickRecord = &loader->keyLookup()[36];
    const KeyChannels kickBefore = loader->keyLookup()[36].channels(100);
    audio.setServeBudget(1);
    loader->requestLoadKit("Processed");
    test::waitUntil([&] { return loader->loadingKey().load() == 38; }, "the loader to wait on Processed's keys");

    // While the loader waits for the render, the keys it swaps are refused and the others,
    // the kick and the shared snare among them, are not: a hit on them now sounds.
    for (const int key : {38, 42, 45})
        EXPECT_TRUE(loader->refusals().refuses(key)) << key;
    for (const int key : {36, 40, 41})
        EXPECT_FALSE(loader->refusals().refuses(key)) << key;
    audio.setServeBudget(~std::size_t{0});
    test::waitForLoad(audio, *loader, 2);
    EXPECT_EQ(&loader->keyLookup()[36], kickRecord);
    const KeyChannels kickAfter = loader->keyLookup()[36].channels(100);
    EXPECT_EQ(kickAfter.first, kickBefore.first) << "the kick's record was not rebuilt";
    test::expectConsistent(*loader);
}

// Every change frees what only the old kit used and reads the new samples into the memory the
// loader kept: the data is the files' to the last frame each time, and the memory stops growing.
TEST_F(DataLoadTest, KitChangesBackAndForthReadEverySampleExactlyIntoTheMemoryTheLoaderKeeps)
{
    start();
    const char* const kits[] = {"Natural", "Processed", "Natural", "Processed", "Natural"};
    std::size_t mappedAfterTwo = 0;
    for (std::size_t n = 0; n < std::size(kits); ++n) {
        load(kits[n], n + 1);
        test::waitUntil([&] { return !loader->isLoading(); }, "the loader to go idle");
        SCOPED_TRACE(std::string("after ") + kits[n] + " #" + std::to_string(n));
        int64_t loaded = 0;
        for (const auto& entry : loader->getSdlRef()->kitData->channels) {
            const auto* stream = dynamic_cast<const AudioStreamInt24*>(entry.second->stream.get());
            if (!stream)
                continue;
            const std::string& file = entry.first;
            ASSERT_EQ(stream->getFrames(), static_cast<uint64_t>(bytesOf(file) / 6)) << file;
            const int frames = static_cast<int>(stream->getFrames());
            int wrong = 0;
            for (int frame = 0; frame < frames; ++frame)
                wrong += stream->getSample()[frame].toInt() != test::writtenSample(file, frame) ||
                         stream->getSample()[frames + frame].toInt() != -test::writtenSample(file, frame);
            EXPECT_EQ(wrong, 0) << file;
            loaded += bytesOf(file);
        }
        EXPECT_EQ(loader->getSdlRef()->sampleMemory(), loaded);
        const std::size_t mapped = loader->getSdlRef()->sampleMemoryMapped();
        EXPECT_GE(mapped, static_cast<std::size_t>(loaded));
        if (n == 1)
            mappedAfterTwo = mapped;
        if (n > 1) {
            EXPECT_EQ(mapped, mappedAfterTwo);
        }
    }
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, TwoRequestsBeforeTheThreadWakesLoadOnlyTheSecond)
{
    EXPECT_FALSE(loader->isLoading());
    loader->requestLoadKit("Natural");
    EXPECT_TRUE(loader->isLoading());
    EXPECT_TRUE(loader->tryRequestLoadKit("Processed")) << "nobody holds the request mutex";
    start();
    test::waitForLoad(audio, *loader, 1);
    EXPECT_EQ(events.values(), totals(0, {kick, snareP, soft, room, hard, tom}));
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, RateChangeReloadsTheKitAtTheNewRate)
{
    start();
    load("Natural", 1);
    const boost::shared_ptr<AudioStream> old = channel("snare-soft.wav").stream;
    events.clear();

    loader->setSampleRate(48000.0);
    // First the keys holding 44100 Hz streams are emptied, in one handshake (the snare's files
    // are shared by 38 and 40: both must let go before they can be replaced), then the kit loads
    // again in another.
    test::waitForLoad(audio, *loader, 3);
    EXPECT_EQ(audio.served(), concat(concat({36, 38, 40, 42}, {36, 38, 40, 42}), {36, 38, 40, 42}));
    EXPECT_EQ(audio.servedCount(), 3u);
    const std::vector<int64_t> values = events.values();
    ASSERT_EQ(values.size(), 16u);
    EXPECT_EQ(std::vector<int64_t>(values.begin(), values.begin() + 8),
              totals(naturalBytes, {-kick, 0, 0, 0, -soft, -room, -hard, -hat}));
    int64_t loaded = 0;
    for (const auto& rate : test::loadedRates(*loader)) {
        SCOPED_TRACE(rate.first);
        EXPECT_EQ(rate.second, 48000.0);
        const auto& stream = dynamic_cast<const AudioStreamInt24&>(*channel(rate.first).stream);
        EXPECT_NEAR(static_cast<double>(stream.getFrames()),
                    test::sampleFrames().at(rate.first) * 48000.0 / test::fileRate, 2.0);
        loaded += static_cast<int64_t>(stream.getByteCount());
    }
    EXPECT_EQ(test::loadedRates(*loader).size(), 5u);
    EXPECT_EQ(values.back(), loaded);
    EXPECT_NE(channel("snare-soft.wav").stream, old);
    test::expectConsistent(*loader);

    // The same rate again changes nothing: a plain request then reads nothing.
    events.clear();
    loader->setSampleRate(48000.0);
    load("Natural", 3);
    EXPECT_TRUE(events.values().empty());

    loader->setSampleRate(44100.0);
    test::waitForLoad(audio, *loader, 3 + 2);
    EXPECT_EQ(events.values().back(), naturalBytes);
    for (const auto& rate : test::loadedRates(*loader))
        EXPECT_EQ(rate.second, 44100.0) << rate.first;
}

TEST_F(DataLoadTest, RateChangeAfterAFailedRequestReloadsTheKitInUse)
{
    start();
    load("Natural", 1);
    loader->requestLoadKit("Jazz");
    waitForAlerts(2);

    loader->setSampleRate(48000.0);
    test::waitForLoad(audio, *loader, 3);
    EXPECT_EQ(alerts.count(), 2u) << "the failed name is not asked again";
    EXPECT_EQ(test::loadedRates(*loader).size(), 5u);
    for (const auto& rate : test::loadedRates(*loader))
        EXPECT_EQ(rate.second, 48000.0) << rate.first;
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, RateChangeBeforeAnyRequestOnlySetsTheRate)
{
    loader->setSampleRate(96000.0);
    start();
    load("Processed", 1);
    EXPECT_EQ(test::loadedRates(*loader).at("tom.wav"), 96000.0);
}

TEST_F(DataLoadTest, UnusableKitNamesAreReportedAndChangeNothing)
{
    struct Case {
        const char* kit;
        std::string text;
    };
    const Case cases[] = {
        {"Jazz", "SetupDataLocal::loadKit: The kit name does not exist : Jazz"},
        {"Orphan", "SetupDataLocal::loadKit: The map name does not exist : Orphan"},
    };
    start();
    load("Natural", 1);
    events.clear();
    std::size_t alertCount = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kit);
        loader->requestLoadKit(c.kit);
        waitForAlerts(alertCount += 2);
        const auto shown = alerts.alerts();
        ASSERT_EQ(shown.size(), alertCount);
        EXPECT_EQ(shown[alertCount - 2], std::make_pair(std::string("ERROR"), c.text));
        EXPECT_EQ(shown[alertCount - 1], std::make_pair(std::string("ERROR"), std::string(reinstallText)));
        EXPECT_EQ(audio.servedCount(), 1u) << "no key was touched";
        EXPECT_TRUE(events.values().empty());
        test::expectConsistent(*loader);
    }
    load("Processed", 2);
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, SampleThatCannotBeReadLeavesOnlyItsKeysEmptyAndIsReportedOncePerLoad)
{
    start();
    load("Natural", 1);
    events.clear();

    // missing.wav is on keys 38 and 39: both stay empty, the rest of the kit loads, and the
    // file is reported once.
    const std::vector<std::pair<std::string, std::string>> report = {
        {"ERROR", "Error : Unable to open file \"" + folder.samplePath("missing.wav") + "-L\" for reading."},
        {"ERROR", reinstallText}};
    testing::internal::CaptureStdout();
    loader->requestLoadKit("Broken");
    waitForAlerts(2);
    EXPECT_EQ(alerts.alerts(), report);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), report[0].second + "\n") << "the whole list";
    // 36 and 40 keep their channels; 38 and 42 become empty; 39, empty before, stays empty.
    EXPECT_EQ(audio.handshakes(), (std::vector<std::vector<int>>{{36, 38, 40, 42}, {38, 42}}));
    // 38: fresh read, then taken back when missing.wav failed. 39: the soft files counted and
    // fresh read, all taken back. After the swap 38's Natural files are counted down (40 keeps
    // them) and the hat of 42 is released.
    const int64_t fresh = bytesOf("fresh.wav");
    EXPECT_EQ(events.values(), totals(naturalBytes, {fresh, -fresh, 0, 0, fresh, 0, 0, -fresh, 0, 0, 0, -hat}));
    const Map& active = *loader->getSdlRef()->mapData->maps.at("active");
    const Map& broken = *loader->getSdlRef()->mapData->maps.at("Broken");
    for (const int key : {38, 39}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(active.keys[key]);
        EXPECT_EQ(loader->keyLookup()[key].instrumentType(), 0);
        EXPECT_TRUE(loader->keyLookup()[key].channels(100).empty());
    }
    for (const int key : {36, 40, 42})
        EXPECT_EQ(active.keys[key], broken.keys[key]) << key;
    EXPECT_FALSE(channel("fresh.wav").stream);
    EXPECT_FALSE(channel("missing.wav").stream);
    EXPECT_EQ(handshakePair(), std::make_pair(-1, false));
    EXPECT_EQ(loader->loadingKey().load(), -1);
    test::expectConsistent(*loader);

    // Asked again at once, as a host re-sending its parameter asks, the kit that failed is not
    // loaded again: its boxes do not come back.
    loader->requestLoadKit("Broken");
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(alerts.count(), 2u);

    // Natural then fills 38 and 42.
    EXPECT_EQ(audio.servedCount(), 2u);
    load("Natural", 3);
    EXPECT_EQ(audio.handshakes().back(), (std::vector<int>{38, 42}));
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_EQ(events.values().back(), naturalBytes);
    test::expectConsistent(*loader);

    // Asked for after another kit, it is loaded anew: the file is tried again and reported
    // again, once.
    loader->requestLoadKit("Broken");
    waitForAlerts(4);
    EXPECT_EQ(alerts.alerts(), concatPairs(report, report));
    test::expectConsistent(*loader);
}

// A kit description of `files` instruments, one sample file each, on keys from 36 up, as kit
// and map "Many".
std::string manyFileKit(int files)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SetupData>\n"
                      "<VelocityGroup><Name>Full</Name><Velocity><start>1</start><end>127</end></Velocity></VelocityGroup>\n";
    std::string kit = "<Kit><Name>Many</Name>";
    std::string map = "<Map><Name>Many</Name>";
    for (int n = 0; n < files; ++n) {
        const std::string i = std::to_string(n);
        xml += "<Sample><Name>S" + i + "</Name><Channel><Name>Dry</Name><Filename>s" + i +
               ".wav</Filename></Channel></Sample>\n<Layer><Name>L" + i + "</Name><Sample>S" + i +
               "</Sample></Layer>\n<Part><Name>P" + i +
               "</Name><Showname>Perc</Showname><VelocityGroup>Full</VelocityGroup><Layer>L" + i +
               "</Layer></Part>\n<Instrument><Name>I" + i + "</Name><Showname>Perc</Showname><Type>" +
               std::to_string(n % 8 + 1) + "</Type><Part>P" + i + "</Part></Instrument>\n";
        kit += "<Instrument>I" + i + "</Instrument>";
        map += "<Key><Number>" + std::to_string(36 + n) + "</Number><Part><Name>P" + i +
               "</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>";
    }
    return xml + kit + "</Kit>\n" + map + "</Map>\n</SetupData>\n";
}

// With its sample folder gone, a kit load shows two boxes whatever the number of files: the
// files it could not read (ten of them, then how many more) and the advice; standard output
// has every file.
TEST(DataLoadErrors, AKitWithoutItsSampleFolderShowsTwoBoxesAndListsEveryFileOnStandardOutput)
{
    struct Case {
        int files;
        const char* more;   // the first box's last line, after the first ten files
    };
    const Case cases[] = {{1, nullptr}, {5, nullptr}, {10, nullptr}, {11, "and 1 more"}, {18, "and 8 more"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files");
        test::KitFolder folder;
        testfiles::writeText(folder.xmlPath(), manyFileKit(c.files));
        std::filesystem::remove_all(folder.root() + "/samples");
        test::AlertRecorder alerts;
        auto loader = boost::make_shared<DataLoad>(folder.xmlPath());
        test::FakeAudioThread audio(*loader);
        Thread thread;
        thread.createThread(&DataLoad::run, loader);
        audio.start();

        std::string listed;
        std::string everyFile;
        for (int n = 0; n < c.files; ++n) {
            const std::string text = "Error : Unable to open file \"" + folder.root() + "/samples/s" + std::to_string(n) +
                                     ".wav-L\" for reading.";
            if (n < 10)
                listed += (n == 0 ? "" : "\n") + text;
            everyFile += text + "\n";
        }
        if (c.more)
            listed += std::string("\n") + c.more;
        testing::internal::CaptureStdout();
        loader->requestLoadKit("Many");
        test::waitUntil([&] { return alerts.count() >= 2 && !loader->isLoading(); }, "the alerts");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), everyFile);
        EXPECT_EQ(alerts.alerts(), (std::vector<std::pair<std::string, std::string>>{{"ERROR", listed},
                                                                                      {"ERROR", reinstallText}}));
        audio.stop();
        loader->setStopRequested(true);
        thread.join();
    }
}

// A host sets a default rate at creation and the session's at activation, sometimes right
// after one another; or the rate changes again while the reload of the previous change runs.
// However the rate changes interrupt the loads, the kit ends complete at the last rate.
TEST(DataLoadRates, KitIsCompleteAtTheLastRateWhateverTheChangesInterrupt)
{
    test::KitFolder folder;
    test::AlertRecorder alerts;
    struct Case {
        int pauseMs;            // between the request at 44100 Hz and the change to 48000 Hz
        bool thirdChange;       // 96000 Hz once the 48000 Hz reload has emptied its stale keys
    };
    const Case cases[] = {{0, false}, {1, false}, {10, false}, {50, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pauseMs << " ms" << (c.thirdChange ? ", third change" : ""));
        auto loader = boost::make_shared<DataLoad>(folder.xmlPath());
        test::FakeAudioThread audio(*loader);
        Thread thread;
        thread.createThread(&DataLoad::run, loader);
        audio.start();

        double lastRate = 48000.0;
        loader->setSampleRate(44100.0);
        loader->requestLoadKit("Natural");
        if (c.thirdChange) {
            test::waitForLoad(audio, *loader, 1);
            // The reload empties 36, 38, 40 and 42, reads them again and waits to hand them over.
            audio.setServeBudget(1 + 1);
            loader->setSampleRate(48000.0);
            test::waitUntil([&] { return audio.servedCount() == 2 && loader->loadingKey().load() == 36; },
                            "the reload's hand-over");
            loader->setSampleRate(lastRate = 96000.0);
            audio.setServeBudget(~std::size_t{0});
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
            loader->setSampleRate(48000.0);
        }
        test::waitUntil([&] { return !loader->isLoading(); }, "the loads to end");

        const Map& active = *loader->getSdlRef()->mapData->maps.at("active");
        const Map& natural = *loader->getSdlRef()->mapData->maps.at("Natural");
        int differing = 0;
        for (int key = 0; key < keySlotCount; ++key)
            differing += active.keys[key] != natural.keys[key];
        EXPECT_EQ(differing, 0) << "key slots of \"active\" that differ from the kit's";
        const auto rates = test::loadedRates(*loader);
        EXPECT_EQ(rates.size(), 5u);
        for (const auto& rate : rates)
            EXPECT_EQ(rate.second, lastRate) << rate.first;
        test::expectConsistent(*loader);

        audio.stop();
        loader->setStopRequested(true);
        thread.join();
    }
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(DataLoadTest, ServeTakesTheHandshakeOnlyWhenTheLockIsFree)
{
    startLoader();   // the test thread is the audio thread
    loader->requestLoadKit("Natural");
    test::waitUntil([&] { return loader->loadingKey().load() == 36; }, "the loader to wait on Natural's keys");
    std::pair<int, bool>* pair = nullptr;
    boost::mutex* mutex = nullptr;
    WakeSignal* signal = nullptr;
    loader->getSdlRef()->getLoadingKey(&pair, &mutex, &signal);

    std::vector<int> removed;
    const auto removeVoices = [&removed](const KeySet& keys) { keys.forEach([&removed](int key) { removed.push_back(key); }); };
    mutex->lock();
    EXPECT_FALSE(loader->serveHandshake(removeVoices));
    mutex->unlock();
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(loader->serveHandshake(removeVoices));
    EXPECT_EQ(removed, (std::vector<int>{36, 38, 40, 42})) << "every changing key in one serve";
    test::waitUntil([&] { return !loader->isLoading(); }, "the load to end");
    EXPECT_FALSE(loader->serveHandshake(removeVoices));
    EXPECT_EQ(loader->loadingKey().load(), -1);
    test::expectConsistent(*loader);
}

TEST_F(DataLoadTest, StopEndsTheThreadWhileItWaitsInTheHandshake)
{
    struct Case {
        const char* name;
        std::function<void(DataLoad&)> stop;
    };
    const Case cases[] = {
        {"stop request alone", [](DataLoad& loader) { loader.setStopRequested(true); }},
        {"flag cleared by hand first",
         [](DataLoad& loader) {
             std::pair<int, bool>* pair = nullptr;
             boost::mutex* mutex = nullptr;
             WakeSignal* signal = nullptr;
             loader.getSdlRef()->getLoadingKey(&pair, &mutex, &signal);
             {
                 const boost::lock_guard<boost::mutex> lock(*mutex);
                 if (pair->first != -1)
                     pair->second = false;
             }
             loader.setStopRequested(true);
             signal->wake();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryEvents quiet;
        const auto other = boost::make_shared<DataLoad>(folder.xmlPath());
        other->getSdlRef()->setEventListener(&quiet);
        Thread otherThread;
        otherThread.createThread(&DataLoad::run, other);
        other->requestLoadKit("Natural");
        test::waitUntil([&] { return other->loadingKey().load() == 36; }, "the loader to wait on Natural's keys");
        c.stop(*other);
        otherThread.join();
        EXPECT_EQ(other->loadingKey().load(), -1);
        for (const int key : {36, 38, 40, 42})
            EXPECT_FALSE(other->refusals().refuses(key)) << key;
        // What the load read while it waited is let go; nothing was swapped.
        ASSERT_FALSE(quiet.values().empty());
        EXPECT_EQ(quiet.values().back(), 0);
        const Map& active = *other->getSdlRef()->mapData->maps.at("active");
        for (int key = 0; key < keySlotCount; ++key)
            EXPECT_FALSE(active.keys[key]) << key;
        test::expectConsistent(*other);
        EXPECT_EQ(other.use_count(), 1) << "the thread let go of the loader";
    }
}

TEST_F(DataLoadTest, NoEventAfterTheListenerIsCleared)
{
    start();
    load("Natural", 1);
    loader->getSdlRef()->setEventListener(nullptr);
    events.clear();
    load("Processed", 2);
    EXPECT_TRUE(events.values().empty());
}

} // namespace
} // namespace bn
