#include "CPluginControl_Linear.h"

#include "LibHelpers.h"

#include <cmath>
#include <cstdint>

CPluginControl_Linear::CPluginControl_Linear(uint32_t id, const char* name, double minimum, double maximum,
                                             double step, double defaultValue, bool automatable,
                                             int32_t firstPrefixRow, int32_t lastPrefixRow)
    : CPluginControl_Continuous(id, name, minimum, maximum, defaultValue, automatable, firstPrefixRow, lastPrefixRow)
{
    // A range as wide as the 32-bit values themselves has more steps than a long holds: the
    // count saturates. A step that gives no count at all (NaN, below 1) leaves one position.
    const double steps = (maximum - minimum) / step + 1;
    if (std::isnan(steps) || steps < 1)
        numSteps_ = 1;
    else
        numSteps_ = steps >= double(INT32_MAX) ? INT32_MAX : int32_t(steps);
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
