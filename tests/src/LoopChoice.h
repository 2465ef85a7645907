#pragma once
// The inner loops a test renders with, for the voice mix and the limiters alike: the widest
// vector loops this CPU has, the 256-bit ones (what a CPU without 512-bit vectors takes) or the
// portable ones (a CPU without the vector unit). A CPU with 512-bit vectors would otherwise test
// only its own.
#include "LimiterPairs.h"
#include "VoiceMix.h"

#include <gtest/gtest.h>

#include <string>

enum class Loops { widest, vector256, portable };

// Main thread, between renders.
inline void useLoops(Loops loops)
{
    voicemix::useVectorUnit(loops != Loops::portable);
    voicemix::useWideVectors(loops == Loops::widest);
    bn::dsp::useLimiterVectorUnit(loops != Loops::portable);
    bn::dsp::useWideLimiterVectors(loops == Loops::widest);
}

inline std::string loopsName(Loops loops)
{
    switch (loops) {
    case Loops::widest:
        return "Vector";
    case Loops::vector256:
        return "Vector256";
    case Loops::portable:
        break;
    }
    return "Portable";
}

inline std::string loopsParamName(const testing::TestParamInfo<Loops>& info)
{
    return loopsName(info.param);
}

inline auto everyLoopChoice()
{
    return testing::Values(Loops::widest, Loops::vector256, Loops::portable);
}

// A suite whose parameter is the loops: each test renders with them, and the widest are back
// afterwards.
class LoopsTest : public testing::TestWithParam<Loops> {
protected:
    void SetUp() override { useLoops(GetParam()); }
    void TearDown() override { useLoops(Loops::widest); }
};
