#include "EventSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<bn::AutoMidiEvent> eventsAt(const std::vector<double>& positions)
{
    std::vector<bn::AutoMidiEvent> events;
    for (double p : positions)
        events.push_back({p, 36, 100});
    return events;
}

} // namespace

TEST(EventSearch, FirstEventNotBelowTheBeat)
{
    const auto events = eventsAt({0.0, 0.5, 0.5, 1.0, 3.75});
    EXPECT_EQ(firstEventFrom(events, -1.0), 0u);
    EXPECT_EQ(firstEventFrom(events, 0.0), 0u);
    EXPECT_EQ(firstEventFrom(events, 0.25), 1u);
    EXPECT_EQ(firstEventFrom(events, 0.5), 1u);
    EXPECT_EQ(firstEventFrom(events, 0.75), 3u);
    EXPECT_EQ(firstEventFrom(events, 4.0), 5u);
}

// One search through beats that creep forward (as blocks do), leap past many events, stand
// still, go back, are not numbers, and through two patterns in turn (one empty): the reference's
// index every time.
TEST(EventSearch, GivesTheReferenceIndex)
{
    std::vector<double> dense;
    for (int i = 0; i < 512; ++i)
        dense.push_back(i / 8 * 0.25);
    const std::vector<std::vector<bn::AutoMidiEvent>> patterns = {
        eventsAt(dense), eventsAt({}), eventsAt({2.0}), eventsAt({0.0, 0.0, 0.0, 1.0, 1.0, 7.5})};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> leap(0.0, 20.0);
    std::vector<double> beats;
    for (double b = -0.3; b < 17.0; b += 0.0145)
        beats.push_back(b);
    for (int i = 0; i < 200; ++i)
        beats.push_back(leap(rng) - 2.0);
    beats.push_back(std::numeric_limits<double>::quiet_NaN());
    beats.push_back(5.0);
    beats.push_back(5.0);
    beats.push_back(-std::numeric_limits<double>::infinity());
    beats.push_back(std::numeric_limits<double>::infinity());

    for (std::size_t first = 0; first < patterns.size(); ++first) {
        EventSearch search;
        for (std::size_t n = 0; n < beats.size(); ++n) {
            // Mostly the same pattern, now and then another one in between.
            const auto& events = patterns[n % 97 == 0 ? (first + 1) % patterns.size() : first];
            ASSERT_EQ(search.firstFrom(events, beats[n]), firstEventFrom(events, beats[n]))
                << "pattern " << first << ", beat " << beats[n] << " (ask " << n << ")";
        }
    }
}
