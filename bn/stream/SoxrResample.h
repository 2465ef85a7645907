#pragma once
#include "Int24.h"

// Loader thread. Resamples `channels` planar channels of 24-bit samples with libsoxr.
// input: one pointer per channel, each `inputFrames` long. output: planar, channel c written from
// c x outputCapacity, each channel at most outputCapacity frames. Values are clipped to the
// 24-bit range. quality 1..5 selects the quick, low, medium, high (20-bit) or very high (28-bit)
// recipe; any other value the high one.
// Returns 0 when finished (*outputFrames = frames produced per channel), 1 when the resampler
// failed or the rates are unusable, -1 when the output would exceed outputCapacity; on 1 and -1
// *outputFrames is what was written before the failure.
int SoxrResample(const bn::Int24* const input[], bn::Int24* output, unsigned long inputFrames,
                 unsigned long outputCapacity, unsigned long* outputFrames, double inputRate, double outputRate,
                 unsigned long channels, unsigned long quality);
