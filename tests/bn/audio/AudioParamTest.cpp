/*
 * Pins down how each parameter kind turns a normalised value into data, an integer and display
 * text. Int parameters split the normalised range into equal shares, one per integer, and hold
 * out-of-range values to the limits. Select parameters pick one of their stops the same way and
 * carry an associated number per stop. Float parameters scale without clamping and choose display
 * decimals by magnitude. Not a number counts as 0 for Int and Float and picks the first stop for
 * Select; clone keeps kind and state, and every set moves a shared change count.
 */
#include "AudioParamFloat.h"
#include "AudioParamInt.h"
#include "AudioParamSelect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

using bn::audio::AudioParam;
using bn::audio::AudioParamFloat;
using bn::audio::AudioParamInt;
using bn::audio::AudioParamSelect;

// Two stops whose associated numbers equal their indices, used by most Select cases below.
const bn::audio::SelectStops passiveActive{{"Passive", 0}, {"Active", 1}};
const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

struct IntCase {
    int minimum, maximum;
    float normalised;
    int expected;
};

TEST(AudioParamInt, EachIntegerOwnsAnEqualShare) {
    // With 36 integers in 0..35, 0.5 lands on 17 and 0.999 still reaches 35; in -5..5, 0.05
    // already moves off -5 to -4.
    const IntCase cases[] = {
        {0, 35, 1.0f, 35},   {0, 35, 0.999f, 35}, {0, 35, 0.0f, 0},    {0, 35, 0.5f, 17},
        {20, 320, 0.0f, 20}, {20, 320, 1.0f, 320}, {0, 5, 0.4f, 2},    {0, 5, 0.2f, 1},
        {0, 1, 0.5f, 0},     {0, 1, 0.51f, 1},      {-5, 5, 0.0f, -5},  {-5, 5, 0.05f, -4},
        {-5, 5, 1.0f, 5},    {0, 127, 1.0f, 127},  {0, 7, 0.99f, 7},
        // Outside 0..1: held to the range, never converted out of the int range.
        {0, 35, -0.2f, 0},   {0, 35, 1.5f, 35},    {0, 35, 1e30f, 35}, {0, 35, -1e30f, 0},
        {-5, 5, -1e30f, -5},
        // Not a number or infinite: counts as 0.
        {0, 35, nan, 0},     {20, 320, inf, 20},   {20, 320, -inf, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " set to " << c.normalised);
        // The default is the minimum, so every case starts from the bottom before set.
        AudioParamInt p("Rhythm", "Variation", c.minimum, c.maximum, c.minimum);
        p.set(c.normalised);
        EXPECT_EQ(p.getDataInt(), c.expected);
        // The text is the plain decimal number with no sign, since the plus option is not passed
        // here.
        EXPECT_EQ(p.getDataStr(), std::to_string(c.expected));
    }
}

TEST(AudioParamInt, KeepsTheUnclampedNormalisedValueAndFractionalData) {
    AudioParamInt p("Rhythm", "Variation", 0, 35, 0);
    // get keeps the normalised value as given, and getData keeps the fraction before the integer
    // is taken: 0.5 in 0..35 gives about 17.999995 and getDataInt 17.
    p.set(0.5f);
    EXPECT_FLOAT_EQ(p.get(), 0.5f);
    EXPECT_NEAR(p.getData(), 17.999995f, 1e-4f);
    // get still returns 1.25 unclamped, yet the integer stops at the maximum 35.
    p.set(1.25f);
    EXPECT_FLOAT_EQ(p.get(), 1.25f);
    EXPECT_EQ(p.getDataInt(), 35);
    // Not a number is stored as 0 rather than carried along.
    p.set(nan);
    EXPECT_EQ(p.get(), 0.0f);
}

struct IntDefaultCase {
    int minimum, maximum, defaultValue;
    float normalised;
};

TEST(AudioParamInt, DefaultSetsTheNormalisedValue) {
    // The normalised value is (default - minimum) / (maximum - minimum): 120 in 20..320 gives 100
    // / 300 = 1/3, and the one-value range 7..7 gives 0.
    const IntDefaultCase cases[] = {
        {20, 320, 120, 1.0f / 3.0f}, {0, 23, 14, 14.0f / 23.0f}, {0, 127, 127, 1.0f},
        {0, 100, 47, 0.47f},         {0, 5, 0, 0.0f},            {7, 7, 7, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " default " << c.defaultValue);
        AudioParamInt p("Bpm", "Bpm", c.minimum, c.maximum, c.defaultValue);
        EXPECT_FLOAT_EQ(p.get(), c.normalised);
        EXPECT_EQ(p.getDataInt(), c.defaultValue);
    }
}

TEST(AudioParamInt, ShowPlusMarksZeroAndAbove) {
    // The sixth argument true turns the sign on: with -12..12 and default 0, set(1.0) reads +12
    // and set(0.0) reads -12.
    AudioParamInt p("Transpose", "", -12, 12, 0, true);
    EXPECT_EQ(p.getDataStr(), "+0");
    p.set(1.0f);
    EXPECT_EQ(p.getDataStr(), "+12");
    p.set(0.0f);
    EXPECT_EQ(p.getDataStr(), "-12");
}

struct SelectCase {
    float normalised;
    const char* text;
    int index;
};

TEST(AudioParamSelect, NormalisedValuePicksTheStop) {
    // With two stops the split falls at 0.5: 0.4999 stays on the first stop and 0.5 moves to the
    // second. Values outside 0..1 are held to the ends, while not a number and infinity both fall
    // back to the first stop.
    const SelectCase cases[] = {
        {0.4999f, "Passive", 0}, {0.5f, "Active", 1}, {1.0f, "Active", 1},  {-0.2f, "Passive", 0},
        {0.0f, "Passive", 0},    {7.0f, "Active", 1}, {1e30f, "Active", 1}, {-1e30f, "Passive", 0},
        {nan, "Passive", 0},     {inf, "Passive", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set to " << c.normalised);
        AudioParamSelect p("Play", "", passiveActive, 0);
        p.set(1.0f);  // start from the other stop where it matters
        p.set(c.normalised);
        EXPECT_EQ(p.getDataStr(), c.text);
        EXPECT_EQ(p.getDataInt(), c.index);
        // getData is the stop index as a float; the associated number equals the index only
        // because passiveActive was built that way.
        EXPECT_EQ(p.getData(), static_cast<float>(c.index));
        EXPECT_EQ(p.getAssociatedData(), c.index);
    }
}

TEST(AudioParamSelect, ThreeStopsSplitTheRangeInThirds) {
    // Each of three stops owns a third: 0.33 is still A, 0.34 already B, 0.67 C. The associated
    // numbers 10, 20 and 30 differ from the indices, so the last check shows getAssociatedData
    // returns the stop's own number.
    AudioParamSelect p("Mode", "", {{"A", 10}, {"B", 20}, {"C", 30}}, 0);
    const float values[] = {0.0f, 0.33f, 0.34f, 0.66f, 0.67f, 1.0f};
    const char* texts[] = {"A", "A", "B", "B", "C", "C"};
    for (int i = 0; i < 6; ++i) {
        p.set(values[i]);
        EXPECT_EQ(p.getDataStr(), texts[i]) << values[i];
    }
    EXPECT_EQ(p.getAssociatedData(), 30);
}

TEST(AudioParamSelect, StartsAtTheGivenIndexWithNormalisedZero) {
    // The constructor's index picks the stop directly; the normalised value is not derived from it
    // and stays 0.
    AudioParamSelect p("Limiter On/Off", "", passiveActive, 1);
    EXPECT_EQ(p.getDataStr(), "Active");
    EXPECT_EQ(p.get(), 0.0f);
}

TEST(AudioParamSelect, IndexNamingNoStopRaisesOutOfRange) {
    // The constructor accepts index 5 with only two stops; the failure shows only when the text or
    // the associated number is read.
    AudioParamSelect p("Broken", "", passiveActive, 5);
    EXPECT_THROW(p.getDataStr(), std::out_of_range);
    EXPECT_THROW(p.getAssociatedData(), std::out_of_range);
    // With no stops at all, a set still leaves an index that names no stop.
    AudioParamSelect empty("Empty", "", {}, 0);
    empty.set(0.5f);
    EXPECT_THROW(empty.getDataStr(), std::out_of_range);
}

TEST(AudioParamSelect, AssociatesOnlyForExistingStops) {
    AudioParamSelect p("Play", "", passiveActive, 0);
    // Index 1 exists and takes 99; 2 and -1 name no stop and are ignored without throwing, so stop
    // 0 keeps its number 0.
    p.setAssociates(1, 99);
    p.setAssociates(2, 7);
    p.setAssociates(-1, 7);
    p.set(1.0f);
    EXPECT_EQ(p.getAssociatedData(), 99);
    p.set(0.0f);
    EXPECT_EQ(p.getAssociatedData(), 0);
}

TEST(AudioParamSelect, SetStopsKeepsTheIndex) {
    AudioParamSelect p("Play", "", passiveActive, 0);
    p.set(1.0f);
    // Replacing the stops keeps index 1, which now names On; the next set(1.0) spreads over three
    // stops and reaches Auto.
    p.setStops({{"Off", 0}, {"On", 1}, {"Auto", 2}});
    EXPECT_EQ(p.getDataStr(), "On");
    p.set(1.0f);
    EXPECT_EQ(p.getDataStr(), "Auto");
}

struct FloatCase {
    float minimum, maximum, normalised;
    float data;
    const char* text;
    int rounded;
};

TEST(AudioParamFloat, DisplayDecimalsFollowTheMagnitude) {
    // In these cases -2500 shows no decimals, 100 one, 47 two, and 9.95 and 0.5 three. getDataInt
    // rounds the data, so 9.95 gives 10 and 0.5 gives 1.
    const FloatCase cases[] = {
        {-10000.0f, 0.0f, 0.75f, -2500.0f, "-2500", -2500},
        {0.0f, 100.0f, 1.0f, 100.0f, "100.0", 100},
        {0.0f, 1.0f, 0.5f, 0.5f, "0.500", 1},
        {0.0f, 100.0f, 0.47f, 47.0f, "47.00", 47},
        {0.0f, 100.0f, 0.0995f, 9.95f, "9.950", 10},
        {0.0f, 2000000.0f, 0.5f, 1000000.0f, "1000000.000000", 1000000},
        {0.0f, 1000000.0f, 0.9999f, 999900.0f, "999900", 999900},
        {-10000.0f, 0.0f, 1.0f, 0.0f, "0.000", 0},
        {0.0f, 10.0f, -0.25f, -2.5f, "-2.500", -2},  // not clamped
        {0.0f, 100.0f, 1.5f, 150.0f, "150.0", 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " set to " << c.normalised);
        // The initial normalised value is 0, and every case overwrites it with set.
        AudioParamFloat p("Kick Volume", "db", c.minimum, c.maximum, 0.0f);
        p.set(c.normalised);
        EXPECT_FLOAT_EQ(p.get(), c.normalised);
        EXPECT_FLOAT_EQ(p.getData(), c.data);
        EXPECT_EQ(p.getDataStr(), c.text);
        EXPECT_EQ(p.getDataInt(), c.rounded);
    }
}

TEST(AudioParamFloat, RoundsHalfUp) {
    // With the range 0..1, set writes the data directly, so the array below holds data values.
    // Halves round toward plus infinity: 2.5 gives 3 and -2.5 gives -2.
    AudioParamFloat p("Gain", "db", 0.0f, 1.0f, 0.0f);
    const float data[] = {-2500.4f, 2.5f, -2.5f, 2.4999f};
    const int rounded[] = {-2500, 3, -2, 2};
    for (int i = 0; i < 4; ++i) {
        p.set(data[i]);
        EXPECT_EQ(p.getDataInt(), rounded[i]) << data[i];
    }
}

TEST(AudioParamFloat, HugeDataStaysInTheIntRange) {
    // Data beyond the int range saturates getDataInt to INT_MAX or INT_MIN. Then 1e30 normalised
    // times the 1e30 range exceeds float and becomes infinity, which still reads INT_MAX and
    // prints as inf.
    AudioParamFloat p("Gain", "db", 0.0f, 1e30f, 0.0f);
    p.set(1.0f);
    EXPECT_EQ(p.getDataInt(), INT_MAX);
    p.set(-1.0f);
    EXPECT_EQ(p.getDataInt(), INT_MIN);
    p.set(1e30f);  // data overflows to infinity
    EXPECT_EQ(p.getDataInt(), INT_MAX);
    EXPECT_EQ(p.getDataStr(), "inf");
    // Not a number resets both the normalised value and the data to 0.
    p.set(nan);
    EXPECT_EQ(p.get(), 0.0f);
    EXPECT_EQ(p.getData(), 0.0f);
}

TEST(AudioParamFloat, InitialValueSetsTheData) {
    // The last argument is a normalised value, not data: 1.0 in 0..100 gives data 100.
    AudioParamFloat p("Master Volume", "db", 0.0f, 100.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.get(), 1.0f);
    EXPECT_FLOAT_EQ(p.getData(), 100.0f);
    EXPECT_EQ(p.getName(), "Master Volume");
    EXPECT_EQ(p.getLabel(), "db");
}

TEST(AudioParam, BaseStoresTheValueAsData) {
    // The base class keeps the normalised value as its data without scaling. With the third
    // argument true its text carries a sign and three decimals, and its id starts at 0.
    AudioParam p("Raw", "", true);
    EXPECT_EQ(p.getDataStr(), "+0.000");
    p.set(0.25f);
    EXPECT_FLOAT_EQ(p.getData(), 0.25f);
    EXPECT_EQ(p.getDataStr(), "+0.250");
    p.set(-0.25f);
    EXPECT_EQ(p.getDataStr(), "-0.250");
    EXPECT_EQ(p.getId(), 0);
}

// A clone carries the state and lives on its own afterwards.
TEST(AudioParam, CloneIsAnIndependentCopyOfTheSameKind) {
    AudioParamInt i("Bpm", "Bpm", 20, 320, 120);
    AudioParamSelect s("Play", "", passiveActive, 0);
    s.set(1.0f);
    s.setAssociates(1, 42);
    AudioParamFloat f("Kick Volume", "db", -10000.0f, 0.0f, 0.75f);

    const AudioParam* originals[] = {&i, &s, &f};
    const char* texts[] = {"120", "Active", "-2500"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(originals[k]->getName());
        // clone returns a new heap object owned by the unique_ptr; typeid on the dereferenced
        // reference gives the dynamic type, so the check confirms the same derived class.
        std::unique_ptr<AudioParam> copy(originals[k]->clone());
        const AudioParam& copied = *copy;
        EXPECT_EQ(typeid(copied), typeid(*originals[k]));
        EXPECT_EQ(copy->getName(), originals[k]->getName());
        EXPECT_EQ(copy->getLabel(), originals[k]->getLabel());
        EXPECT_EQ(copy->get(), originals[k]->get());
        EXPECT_EQ(copy->getData(), originals[k]->getData());
        EXPECT_EQ(copy->getDataInt(), originals[k]->getDataInt());
        EXPECT_EQ(copy->getDataStr(), texts[k]);

        // Same limits or stops: the same set gives the same reading.
        copy->set(0.0f);
        // Set to 0, the copies read 20, Passive and -10000 while the originals keep their texts,
        // so the two hold separate state.
        EXPECT_NE(copy->getDataStr(), texts[k]);
        EXPECT_EQ(originals[k]->getDataStr(), texts[k]);
        copy->set(1.0f);
        // A fresh clone set to 1.0 must read like the first copy set to 1.0, which holds only if
        // limits and stops were copied too.
        std::unique_ptr<AudioParam> again(originals[k]->clone());
        again->set(1.0f);
        EXPECT_EQ(copy->getDataStr(), again->getDataStr());
    }
    std::unique_ptr<AudioParam> sc(s.clone());
    // The associated number 42 given to stop 1 survives cloning.
    EXPECT_EQ(static_cast<AudioParamSelect&>(*sc).getAssociatedData(), 42);
}

// The engine keeps settings worked out from parameters and reads them again only when the
// change count moved: a set of any kind that did not move it would never reach the sound.
TEST(AudioParam, EverySetOfEveryKindMovesTheChangeCount) {
    AudioParam plain("Plain", "");
    AudioParamFloat gain("Gain", "dB", -12.0f, 12.0f, 0.5f);
    AudioParamInt bpm("BPM", "", 20, 320, 120);
    AudioParamSelect play("Play", "", passiveActive, 0);
    for (AudioParam* p : {&plain, static_cast<AudioParam*>(&gain), static_cast<AudioParam*>(&bpm),
                          static_cast<AudioParam*>(&play)}) {
        SCOPED_TRACE(p->getName());
        // changeCount is static and shared by every parameter, so the test compares values before
        // and after each set instead of expecting a given number.
        const std::uint32_t before = AudioParam::changeCount();
        p->set(0.75f);
        EXPECT_NE(AudioParam::changeCount(), before);
        const std::uint32_t again = AudioParam::changeCount();
        p->set(0.75f); // the same value: a reader cannot tell, so it counts too
        EXPECT_NE(AudioParam::changeCount(), again);
    }
}

}  // namespace
