#include "VDrumsFilter.h"

#include <cstdint>

namespace bn {
namespace audio {

const char* const vDrumsPedalOn = "PedalOn";
const char* const vDrumsPedalOff = "PedalOff";

namespace {

constexpr std::uint8_t noteOnStatus = 0x90;
constexpr std::uint8_t controlChangeStatus = 0xB0;
constexpr std::uint8_t pedalController = 4;
constexpr int pedalDownFrom = 64;

struct NoteRule {
    std::uint8_t incoming;
    const char* condition; // nullptr: always
    std::uint8_t played;
};

// In the order the rules are added; notes without a rule pass unchanged.
const NoteRule noteRules[] = {
    {22, vDrumsPedalOff, 46}, {22, vDrumsPedalOn, 42},
    {26, vDrumsPedalOff, 46}, {26, vDrumsPedalOn, 42},
    {27, nullptr, 41},        {28, nullptr, 41},
    {33, nullptr, 56},        {34, nullptr, 56},
    {39, nullptr, 41},        {40, nullptr, 38},
    {42, vDrumsPedalOff, 46}, {42, vDrumsPedalOn, 42},
    {46, vDrumsPedalOff, 46}, {46, vDrumsPedalOn, 42},
    {57, nullptr, 52},        {58, nullptr, 41},
};

} // namespace

void addVDrumsRules(MidiFilter& filter)
{
    for (const auto& rule : noteRules) {
        FilterIn in;
        in.message.count = 2;
        in.message.status = noteOnStatus;
        in.message.data1 = rule.incoming;
        FilterOut out;
        if (rule.condition)
            out.conditionNames.push_back(rule.condition);
        // Count 2: the mapped note keeps the incoming velocity.
        out.message.count = 2;
        out.message.status = noteOnStatus;
        out.message.data1 = rule.played;
        filter.addFilter(in, out);
    }

    // One rule per pedal position; they only move the state and produce nothing.
    for (int value = 0; value < 128; ++value) {
        const bool down = value >= pedalDownFrom;
        FilterIn in;
        in.setNames.push_back(down ? vDrumsPedalOn : vDrumsPedalOff);
        in.clearNames.push_back(down ? vDrumsPedalOff : vDrumsPedalOn);
        in.message.count = 3;
        in.message.status = controlChangeStatus;
        in.message.data1 = pedalController;
        in.message.data2 = static_cast<std::uint8_t>(value);
        FilterOut out;
        out.message.skip = 1;
        filter.addFilter(in, out);
    }
}

} // namespace audio
} // namespace bn
