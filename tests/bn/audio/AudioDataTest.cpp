/*
 * Checks a container of presets that each hold the same number of parameter slots. Construction
 * names the presets from zero and leaves every slot empty. setGlobalParam takes a heap parameter
 * and puts that one object into the slot of every preset, and replacing it drops the earlier
 * object. An index outside the slots throws std::out_of_range and leaves the slots empty.
 */
#include "AudioData.h"
#include "AudioParamInt.h"
#include "AudioParamSelect.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using bn::audio::AudioData;
using bn::audio::AudioParamInt;

TEST(AudioData, PresetsAreNamedFromZeroWithEmptySlots) {
    AudioData data(3, 4);
    ASSERT_EQ(data.getNumPresets(), 3);
    EXPECT_EQ(data.getNumParams(), 4);
    EXPECT_EQ(data.getCurrentPresetIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(data.getPreset(i).getName(), "Preset " + std::to_string(i));
        ASSERT_EQ(data.getPreset(i).getNumParams(), 4);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(data.getPreset(i).getParam(j), nullptr);
    }
}

TEST(AudioData, GlobalParamIsOneObjectInEveryPreset) {
    AudioData data(2, 3);
    // The test never deletes this pointer: the slot takes it over, as the expiring weak pointer in
    // the next test shows.
    data.setGlobalParam(1, new AudioParamInt("Bpm", "Bpm", 20, 320, 120));
    ASSERT_NE(data.getPreset(0).getParam(1), nullptr);
    EXPECT_EQ(data.getPreset(0).getParam(1), data.getPreset(1).getParam(1));

    // Setting 1.0 through preset 0 reads as the maximum, 320, through preset 1 and through
    // getParam, so all three reach the same object.
    data.getPreset(0).getParam(1)->set(1.0f);
    EXPECT_EQ(data.getPreset(1).getParam(1)->getDataInt(), 320);
    EXPECT_EQ(data.getParam(1)->getDataInt(), 320);
    EXPECT_EQ(data.getPreset(0).getParam(0), nullptr);
}

TEST(AudioData, ReplacingAGlobalParamReleasesTheOldOne) {
    AudioData data(2, 1);
    data.setGlobalParam(0, new AudioParamInt("Old", "", 0, 1, 0));
    // A weak pointer holds no share of ownership, so it expires once the data lets go of the
    // replaced parameter.
    std::weak_ptr<bn::audio::AudioParam> old = data.getPreset(0).getParamShared(0);
    data.setGlobalParam(0, new AudioParamInt("New", "", 0, 1, 0));
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(data.getParam(0)->getName(), "New");
}

TEST(AudioData, IndexOutOfRangeIsRefusedAndTheParamFreed) {
    AudioData data(1, 2);
    EXPECT_THROW(data.setGlobalParam(2, new AudioParamInt("Bpm", "Bpm", 20, 320, 120)), std::out_of_range);
    EXPECT_THROW(data.setGlobalParam(-1, new AudioParamInt("Bpm", "Bpm", 20, 320, 120)), std::out_of_range);
    EXPECT_EQ(data.getParam(0), nullptr);
    EXPECT_EQ(data.getParam(1), nullptr);
}

}  // namespace
