#pragma once

#include "CPluginControl_Continuous.h"

// A continuous control whose units follow the host value in a straight line: the extremes of
// the host range are the minimum and the maximum.
class CPluginControl_Linear : public virtual CPluginControl_Continuous {
public:
    // Steps: (maximum - minimum) / step + 1, truncated. The current value starts at the default.
    CPluginControl_Linear(uint32_t id, const char* name, double minimum, double maximum, double step,
                          double defaultValue, bool automatable, int32_t firstPrefixRow, int32_t lastPrefixRow);

    int32_t GetNumSteps() override;
    int32_t ValueFromContinuous(double x) override;
    double ContinuousFromValue(int32_t value) override;

protected:
    int32_t numSteps_;
};
