/*
 * Checks the rules that addVDrumsRules installs in a MidiFilter for a drum kit. Some pads map to
 * one fixed note and others pass as they come. The pads 22, 26, 42 and 46 follow controller 4:
 * from 64 up it sets vDrumsPedalOn and answers 42, below 64 it sets vDrumsPedalOff and answers 46.
 * Each test feeds messages through the fixture's filter in order, since the states one query sets
 * hold for the next.
 */
#include "VDrumsFilter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bn::audio;

namespace {

// Every message is a full three-byte query, so it reaches the deepest node the rules provide.
FilterMidiData message(int status, int data1, int data2)
{
    FilterMidiData m;
    m.count = 3;
    m.status = static_cast<std::uint8_t>(status);
    m.data1 = static_cast<std::uint8_t>(data1);
    m.data2 = static_cast<std::uint8_t>(data2);
    return m;
}

FilterMidiData noteOn(int note, int velocity) { return message(0x90, note, velocity); }
FilterMidiData controller(int number, int value) { return message(0xB0, number, value); }

class VDrumsFilter : public testing::Test {
protected:
    VDrumsFilter()
    {
        addVDrumsRules(filter);
        // Reserving maxOutputCount once here lets every later query write its outputs without
        // growing the vector.
        outputs.reserve(filter.maxOutputCount());
    }

    // The mapped notes a pad produces; empty when the pad plays as it comes.
    std::vector<int> mapped(int note)
    {
        std::vector<int> notes;
        filter.query(noteOn(note, 80), outputs);
        // Each output must be a plain note with no skip; any other form fails the test here.
        for (const auto& o : outputs) {
            EXPECT_EQ(o.count, 2); // the mapped note keeps the incoming velocity
            EXPECT_EQ(o.skip, 0);
            EXPECT_EQ(o.status, 0x90);
            notes.push_back(o.data1);
        }
        return notes;
    }

    MidiFilter filter;
    std::vector<FilterMidiData> outputs;
};

} // namespace

TEST_F(VDrumsFilter, MapsPadsThatDoNotDependOnThePedal)
{
    struct Case {
        int pad;
        std::vector<int> played;
    };
    const Case cases[] = {
        {27, {41}}, {28, {41}}, {33, {56}}, {34, {56}}, {39, {41}}, {40, {38}}, {57, {52}}, {58, {41}},
        {36, {}}, {38, {}}, {41, {}}, // no rule: as they come
    };
    // A pedal of -1 sends no controller message at all; 10 and 100 land on either side of the
    // threshold, and the fixed pads must not care.
    for (int pedal : {-1, 10, 100}) {
        if (pedal >= 0)
            filter.query(controller(4, pedal), outputs);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "pedal " << pedal << ", pad " << c.pad);
            EXPECT_EQ(mapped(c.pad), c.played);
        }
    }
}

TEST_F(VDrumsFilter, HiHatPadsFollowThePedal)
{
    struct Step {
        int pedal; // controller 4 value sent before the pads; -1: none yet
        bool pedalOn, pedalOff;
        std::vector<int> played; // for each of the pads 22, 26, 42, 46
    };
    // 64 is the first value that turns the pedal on and 63 already turns it off; before any
    // controller 4 message neither state is set, so the four pads map to nothing.
    const Step steps[] = {
        {-1, false, false, {}}, // before any pedal message: as they come
        {100, true, false, {42}},
        {10, false, true, {46}},
        {63, false, true, {46}},
        {64, true, false, {42}},
        {127, true, false, {42}},
        {0, false, true, {46}},
    };
    for (const auto& s : steps) {
        if (s.pedal >= 0) {
            filter.query(controller(4, s.pedal), outputs);
            ASSERT_EQ(outputs.size(), 1u);
            EXPECT_NE(outputs[0].skip, 0); // a pedal message plays nothing
        }
        EXPECT_EQ(filter.hasState(vDrumsPedalOn), s.pedalOn);
        EXPECT_EQ(filter.hasState(vDrumsPedalOff), s.pedalOff);
        for (int pad : {22, 26, 42, 46}) {
            SCOPED_TRACE(testing::Message() << "pedal " << s.pedal << ", pad " << pad);
            EXPECT_EQ(mapped(pad), s.played);
        }
    }
}

TEST_F(VDrumsFilter, OtherControllersLeaveThePedalAlone)
{
    // Controllers 64 and 7 arrive after the pedal is on; the state survives them, and pad 22 still
    // maps to 42.
    filter.query(controller(4, 100), outputs);
    filter.query(controller(64, 10), outputs);
    filter.query(controller(7, 0), outputs);
    EXPECT_TRUE(filter.hasState(vDrumsPedalOn));
    EXPECT_EQ(mapped(22), std::vector<int>{42});
}
