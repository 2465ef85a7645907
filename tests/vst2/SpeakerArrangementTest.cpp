/*
 * Tests the plug-in base's helpers for VstSpeakerArrangement records: allocating one with a given
 * channel count, freeing it, copying one speaker and matching one arrangement to another. An
 * arrangement is a block whose speakers run past the declared array, so the tests write to the
 * last speaker so that a memory checker catches a block that is too small. The speaker() helper
 * gives every field a distinct value, so a copy that skips a field fails.
 */
#include "ProbePlugin.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testing_vst2;

namespace {

// Elevation is half the azimuth, so speaker("Left", 1, 0.5f) gives 0.25. future is filled with a
// non-zero pattern, so a copy that skips it shows up in the memcmp.
VstSpeakerProperties speaker(const char* name, int32_t type, float azimuth)
{
    VstSpeakerProperties s{};
    // strncpy leaves the last byte of the zero-initialised name untouched, so the name always ends
    // in a zero.
    std::strncpy(s.name, name, sizeof s.name - 1);
    s.type = type;
    s.azimuth = azimuth;
    s.elevation = azimuth / 2;
    s.radius = 1.5f;
    s.reserved = 0.25f;
    std::memset(s.future, 0x5a, sizeof s.future);
    return s;
}

class SpeakerArrangementTest : public ::testing::Test {
protected:
    ProbePlugin plugin{nullptr};
};

TEST_F(SpeakerArrangementTest, AllocateMakesAZeroedArrangementAndReplacesTheOld)
{
    VstSpeakerArrangement* arrangement = nullptr;
    ASSERT_TRUE(plugin.allocateArrangement(&arrangement, 2));
    ASSERT_NE(arrangement, nullptr);
    EXPECT_EQ(arrangement->numChannels, 2);
    EXPECT_EQ(arrangement->type, 0);
    EXPECT_EQ(arrangement->speakers[1].name[0], '\0');
    // A non-zero type lets the next allocation be seen to reset it to 0.
    arrangement->type = 5;
    // The first block is freed (the leak checker would see it otherwise); all 12 speakers are usable.
    ASSERT_TRUE(plugin.allocateArrangement(&arrangement, 12));
    EXPECT_EQ(arrangement->numChannels, 12);
    EXPECT_EQ(arrangement->type, 0);
    VstSpeakerProperties* last = arrangement->speakers + 11;
    last->type = 3;
    EXPECT_TRUE(plugin.deallocateArrangement(&arrangement));
    EXPECT_EQ(arrangement, nullptr);
}

// A refused allocation must leave the target pointer as it was, null here.
TEST_F(SpeakerArrangementTest, AllocateRefusesANegativeCountOrNoTarget)
{
    VstSpeakerArrangement* arrangement = nullptr;
    EXPECT_FALSE(plugin.allocateArrangement(&arrangement, -1));
    EXPECT_EQ(arrangement, nullptr);
    EXPECT_FALSE(plugin.allocateArrangement(nullptr, 2));
    EXPECT_FALSE(plugin.deallocateArrangement(nullptr));
}

// The name field is 64 bytes; with no terminator in the source, the copy keeps 63 characters and
// ends them with a zero.
TEST_F(SpeakerArrangementTest, CopySpeakerCopiesEveryFieldAndCutsTheNameTo63)
{
    VstSpeakerProperties from = speaker("Left", 1, 0.5f);
    std::memset(from.name, 'n', sizeof from.name);  // no terminating zero at all
    VstSpeakerProperties to{};
    ASSERT_TRUE(plugin.copySpeaker(&to, &from));
    EXPECT_EQ(std::strlen(to.name), 63u);
    EXPECT_EQ(to.type, 1);
    EXPECT_EQ(to.azimuth, 0.5f);
    EXPECT_EQ(to.elevation, 0.25f);
    EXPECT_EQ(to.radius, 1.5f);
    EXPECT_EQ(to.reserved, 0.25f);
    EXPECT_EQ(std::memcmp(to.future, from.future, sizeof to.future), 0);
    EXPECT_FALSE(plugin.copySpeaker(nullptr, &from));
    EXPECT_FALSE(plugin.copySpeaker(&to, nullptr));
}

// The target starts with one speaker and the source has ten, so the target has to grow. The check
// to != from shows it gets its own block rather than the source's pointer.
TEST_F(SpeakerArrangementTest, MatchCopiesTypeAndEverySpeaker)
{
    VstSpeakerArrangement* from = nullptr;
    ASSERT_TRUE(plugin.allocateArrangement(&from, 10));
    from->type = 7;
    for (int32_t i = 0; i < 10; ++i)
        from->speakers[0 + i] = speaker(i % 2 ? "R" : "L", i, 0.1f * static_cast<float>(i));
    VstSpeakerArrangement* to = nullptr;
    ASSERT_TRUE(plugin.allocateArrangement(&to, 1));
    ASSERT_TRUE(plugin.matchArrangement(&to, from));
    ASSERT_NE(to, from);
    EXPECT_EQ(to->type, 7);
    EXPECT_EQ(to->numChannels, 10);
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(to->speakers[0 + i].name, i % 2 ? "R" : "L");
        EXPECT_EQ(to->speakers[0 + i].type, i);
    }
    plugin.deallocateArrangement(&from);
    plugin.deallocateArrangement(&to);
}

// Passing the same arrangement as both source and target must leave its type and channel count as
// they were.
TEST_F(SpeakerArrangementTest, MatchRefusesMissingArgumentsAndKeepsAnArrangementMatchedWithItself)
{
    VstSpeakerArrangement* to = nullptr;
    EXPECT_FALSE(plugin.matchArrangement(&to, nullptr));
    ASSERT_TRUE(plugin.allocateArrangement(&to, 2));
    EXPECT_FALSE(plugin.matchArrangement(nullptr, to));
    to->type = 4;
    EXPECT_TRUE(plugin.matchArrangement(&to, to));
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->type, 4);
    EXPECT_EQ(to->numChannels, 2);
    plugin.deallocateArrangement(&to);
}

} // namespace
