#include "DataLoad.h"

#include "LoaderTestSupport.h"
#include "Thread.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace bn {
namespace {

const char* const kits[] = {"Natural", "Processed", "Broken", "Jazz"};
const double rates[] = {44100.0, 48000.0, 96000.0};

// One engine's life: requests from two threads, rate changes and listener changes while the fake
// audio thread plays and serves; then, sometimes with the audio thread already gone so that the
// loader may be waiting in the handshake, the engine's destruction. Run under TSan and ASan.
void liveOnce(const test::KitFolder& folder, unsigned seed)
{
    std::mt19937 random(seed);
    test::MemoryEvents events;
    const auto loader = boost::make_shared<DataLoad>(folder.xmlPath());
    loader->getSdlRef()->setEventListener(&events);
    test::FakeAudioThread audio(*loader, seed);
    audio.start();
    Thread thread;
    thread.createThread(&DataLoad::run, loader);

    std::thread requester([&loader, seed] {
        std::mt19937 own(seed * 31 + 7);
        for (int i = 0; i < 3; ++i) {
            loader->requestLoadKit(kits[own() % 3]);
            std::this_thread::sleep_for(std::chrono::microseconds(own() % 2000));
        }
    });
    const int steps = 2 + static_cast<int>(random() % 6);
    for (int step = 0; step < steps; ++step) {
        switch (random() % 4) {
        case 0:
            loader->setSampleRate(rates[random() % 3]);
            break;
        case 1:
            loader->getSdlRef()->setEventListener(random() % 2 ? &events : nullptr);
            break;
        default:
            loader->requestLoadKit(kits[random() % 4]);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    }
    requester.join();
    if (random() % 2)
        audio.stop();
    loader->setStopRequested(true);
    thread.join();
    audio.stop();
    test::expectConsistent(*loader);
    EXPECT_EQ(loader->loadingKey().load(), -1);
    EXPECT_EQ(loader.use_count(), 1);
}

TEST(DataLoadStress, RequestsRateChangesAndDestructionDuringLoads)
{
    const test::KitFolder folder;
    const test::AlertRecorder alerts;
    for (unsigned repetition = 0; repetition < 200; ++repetition) {
        SCOPED_TRACE(testing::Message() << "repetition " << repetition);
        liveOnce(folder, repetition + 1);
        if (HasFailure())
            break;
    }
}

} // namespace
} // namespace bn
