// What other threads tell the editor: kept without locks until the GUI thread takes it, and the
// texts the labels show for it.
#include "EditorNews.h"
#include "EventTexts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

TEST(EventTexts, FiveCharactersOfTheValueThenTheUnit)
{
    struct Case {
        double value;
        bool memory;
        const char* text;
    };
    const Case cases[] = {
        {0, true, "0 MB"},           {10485760, true, "10 MB"},       {1572864, true, "1.5 MB"},
        {123456789, true, "117.7 MB"}, {100, true, "0.000 MB"},       // not "9.536 MB" (9.5367e-05)
        {120, false, "120 BPM"},     {93.3333, false, "93.33 BPM"},   {100.123456, false, "100.1 BPM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.memory ? memoryText((long long)c.value) : tempoText(c.value), c.text);
    }
}

TEST(EditorNews, KeepsTheLargestLevelSinceTheLastTake)
{
    EditorNews news;
    double level = 0;
    EXPECT_FALSE(news.takeMeter(0, level));
    news.recordMeter(0, 0.4);
    news.recordMeter(0, 0.7);
    news.recordMeter(0, 0.5);
    news.recordMeter(1, 0.2);
    ASSERT_TRUE(news.takeMeter(0, level));
    EXPECT_EQ(level, 0.7);
    EXPECT_FALSE(news.takeMeter(0, level));
    ASSERT_TRUE(news.takeMeter(1, level));
    EXPECT_EQ(level, 0.2);
    // Silence (minus infinity) and levels below 0 are news: the lowest level.
    for (const double below : {-std::numeric_limits<double>::infinity(), -0.5, -1.0}) {
        SCOPED_TRACE(below);
        news.recordMeter(1, below);
        ASSERT_TRUE(news.takeMeter(1, level));
        EXPECT_EQ(level, 0.0);
    }
    // Another side, or not a number: nothing.
    news.recordMeter(2, 0.9);
    news.recordMeter(0, std::nan(""));
    EXPECT_FALSE(news.takeMeter(0, level));
    EXPECT_FALSE(news.takeMeter(2, level));
}

TEST(EditorNews, TempoMemoryAndFillKeepTheLastNews)
{
    EditorNews news;
    double tempo = 0;
    long long bytes = -1;
    EXPECT_FALSE(news.takeTempo(tempo) || news.takeMemory(bytes) || news.takeFillEnded());
    news.recordTempo(90);
    news.recordTempo(120);
    news.recordMemory(0);  // an unloaded kit is news too
    news.recordFillEnded();
    ASSERT_TRUE(news.takeTempo(tempo));
    EXPECT_EQ(tempo, 120);
    ASSERT_TRUE(news.takeMemory(bytes));
    EXPECT_EQ(bytes, 0);
    EXPECT_TRUE(news.takeFillEnded());
    EXPECT_FALSE(news.takeTempo(tempo) || news.takeMemory(bytes) || news.takeFillEnded());
}

TEST(EditorNews, ParametersKeepTheirLastValueUntilTakenOrDropped)
{
    EditorNews news;
    float value = 0;
    news.recordParameter(4, 0.25f);
    news.recordParameter(4, 0.5f);
    news.recordParameter(10, 1.0f);
    news.recordParameter(77, 1.0f);  // no such parameter
    news.recordParameter(-1, 1.0f);
    ASSERT_TRUE(news.takeParameter(4, value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(news.takeParameter(4, value));
    news.dropParameter(10);
    EXPECT_FALSE(news.takeParameter(10, value));
    news.recordParameter(5, 1.0f);
    news.recordParameter(6, 0.5f);
    news.dropParameters();
    EXPECT_FALSE(news.takeParameter(5, value) || news.takeParameter(6, value) || news.takeParameter(77, value));
}

// A render thread records rising and falling levels while the GUI thread takes them: the loudest
// level is always among those taken.
TEST(EditorNews, APeakBetweenTwoTakesIsNeverLost)
{
    EditorNews news;
    constexpr int sends = 100000;
    constexpr double peak = 0.999;
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int k = 0; k < sends; ++k)
            news.recordMeter(0, k == sends / 2 ? peak : (k % 100) / 200.0);
        done.store(true);
    });
    double largest = -1, level = 0;
    while (!done.load())
        if (news.takeMeter(0, level) && level > largest)
            largest = level;
    render.join();
    if (news.takeMeter(0, level) && level > largest)
        largest = level;
    EXPECT_EQ(largest, peak);
}

} // namespace
