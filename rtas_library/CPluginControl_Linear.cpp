#include "CPluginControl_Linear.h"

#include "LibHelpers.h"

#include <cmath>

CPluginControl_Linear::CPluginControl_Linear(uint32_t id, const char* name, double minimum, double maximum,
                                             double step, double defaultValue, bool automatable,
                                             int32_t firstPrefixRow, int32_t lastPrefixRow)
    : CPluginControl_Continuous(id, name, minimum, maximum, defaultValue, automatable, firstPrefixRow, lastPrefixRow)
{
    const double steps = (maximum - minimum) / step + 1;
    numSteps_ = std::isfinite(steps) && steps >= 1 && steps < 2147483647.0 ? int32_t(steps) : 1;
    value_ = GetDefaultValue();
}

int32_t CPluginControl_Linear::GetNumSteps()
{
    return numSteps_;
}

int32_t CPluginControl_Linear::ValueFromContinuous(double x)
{
    return DoubleToControlValue(x, minimum_, maximum_);
}

double CPluginControl_Linear::ContinuousFromValue(int32_t value)
{
    return ControlValueToDouble(value, minimum_, maximum_);
}
