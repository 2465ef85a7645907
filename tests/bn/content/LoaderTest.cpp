/*
 * Checks that Loader reads each channel's file into a planar AudioStreamInt24, counts one use per
 * list entry, and frees the stream when the count drops to zero. It also checks that a load which
 * fails partway undoes every count the call made. Each step of load and unload sends the listener
 * the running total of loaded file bytes. The fixture reads from a test kit folder, and its
 * channels are made directly rather than through a KitData.
 */
#include "Loader.h"

#include "AudioStreamInt24.h"
#include "ContentTestSupport.h"
#include "LoaderTestSupport.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace bn {
namespace {

using test::bytesOf;

struct LoaderTest : testing::Test {
    LoaderTest() { loader.setEventListener(&events); }

    static boost::shared_ptr<Channel> channel(const std::string& fileName)
    {
        return boost::make_shared<Channel>("Dry", fileName);
    }

    test::KitFolder folder;
    test::MemoryEvents events;
    Loader loader{folder.root()};
    boost::shared_ptr<Channel> kick = channel("kick.wav");
    boost::shared_ptr<Channel> hat = channel("hat.wav");
};

TEST_F(LoaderTest, ReadsAChannelOnceAndCountsEveryPlaceItHas)
{
    // kick appears twice, so its count reaches 2 while its file is read only once.
    Loader::Channels list = {kick, kick, hat};
    loader.load(list);
    EXPECT_EQ(kick->useCount.getCount(), 2);
    const auto* stream = dynamic_cast<const AudioStreamInt24*>(kick->stream.get());
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->getFrames(), 1000u);
    for (const int frame : {0, 1, 999}) {
        EXPECT_EQ(stream->getSample()[frame].toInt(), test::writtenSample("kick.wav", frame));
        // The right sample of frame n sits at index 1000 + n, and it is the negative of the left
        // sample.
        EXPECT_EQ(stream->getSample()[1000 + frame].toInt(), -test::writtenSample("kick.wav", frame));
    }

    const boost::shared_ptr<AudioStream> kept = kick->stream;
    Loader::Channels once = {kick};
    loader.unload(once);
    EXPECT_EQ(kick->stream, kept) << "still counted once";
    Loader::Channels rest = {kick, hat};
    loader.unload(rest);
    EXPECT_FALSE(kick->stream);
    EXPECT_FALSE(hat->stream);

    const int64_t k = bytesOf("kick.wav");
    const int64_t h = bytesOf("hat.wav");
    // One value is sent per list entry. Load gives k, k, k+h, the unload of kick alone gives k+h
    // because kick is still loaded, and the last unload gives h and then 0.
    EXPECT_EQ(events.values(), (std::vector<int64_t>{k, k, k + h, k + h, h, 0}));
}

TEST_F(LoaderTest, AFailedFileTakesBackWhatTheCallCounted)
{
    Loader::Channels first = {kick};
    loader.load(first);
    const boost::shared_ptr<AudioStream> kept = kick->stream;
    const auto fresh = channel("fresh.wav");
    const auto missing = channel("missing.wav");

    Loader::Channels list = {kick, fresh, missing};
    // The message names the sample path with "-L" appended.
    EXPECT_EQ(test::errorOf<std::runtime_error>([&] { loader.load(list); }),
              "Error : Unable to open file \"" + folder.samplePath("missing.wav") + "-L\" for reading.");

    EXPECT_EQ(kick->useCount.getCount(), 1);
    EXPECT_EQ(kick->stream, kept);
    EXPECT_EQ(fresh->useCount.getCount(), 0);
    EXPECT_FALSE(fresh->stream) << "released again";
    EXPECT_EQ(missing->useCount.getCount(), 0);
    EXPECT_FALSE(missing->stream) << "a stream is attached only once read";
    const int64_t k = bytesOf("kick.wav");
    const int64_t f = bytesOf("fresh.wav");
    // The first load gives k, and the second gives k and then k+f before the failure. The last
    // value, k, shows that only kick's bytes are still counted after the undo.
    EXPECT_EQ(events.values(), (std::vector<int64_t>{k, k, k + f, k + f, k}));
}

TEST_F(LoaderTest, LoadsAtTheRateSetAndIgnoresRatesThatAreNoRate)
{
    loader.setSampleRate(48000.0);
    // NaN and infinity are ignored just as zero and negative rates are, and the rate set last
    // stays in use.
    for (const double bad : {0.0, -44100.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        loader.setSampleRate(bad);
        EXPECT_EQ(loader.getStreamRate(), 48000.0);
    }
    Loader::Channels list = {kick};
    loader.load(list);
    const auto* stream = dynamic_cast<const AudioStreamInt24*>(kick->stream.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getRate(), 48000.0);
    // At 48000 the 1000 frames written at 44100 become about 1088.4, and the check allows a
    // difference of 2.
    EXPECT_NEAR(static_cast<double>(stream->getFrames()), 1000 * 48000.0 / 44100.0, 2.0);
}

TEST_F(LoaderTest, NoEventReachesAListenerOnceItIsCleared)
{
    // Passing null clears the listener, so neither the load nor the unload sends anything to
    // events.
    loader.setEventListener(nullptr);
    Loader::Channels list = {kick};
    loader.load(list);
    loader.unload(list);
    EXPECT_TRUE(events.values().empty());
}

} // namespace
} // namespace bn
