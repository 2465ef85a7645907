/*
 * Keeps a discrete control as an index range minimum .. maximum while giving the host 32-bit
 * control values. Every conversion goes through IndexToControlValue or ControlValueToIndex with
 * the same bounds. The default is stored as an index and converted on each read, and the current
 * value starts from it. Text entry and display use the same index mapping.
 */
#include "CPluginControl_Discrete.h"

#include "LibHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CPluginControl_Discrete::CPluginControl_Discrete(uint32_t id, const char* name, int32_t minimum, int32_t maximum,
                                                 int32_t defaultValue, bool automatable)
    : CPluginControl(id),
      name_(name ? name : ""),
      minimum_(minimum),
      maximum_(maximum),
      default_(defaultValue),
      automatable_(automatable ? 1 : 0)
{
    // Runs after the member initialisers, so the bounds and the stored default index are already
    // set when it is converted.
    value_ = GetDefaultValue();
}

int32_t CPluginControl_Discrete::GetDefaultValue()
{
    return IndexToControlValue(default_, minimum_, maximum_);
}

void CPluginControl_Discrete::SetDefaultValue(int32_t value)
{
    default_ = ControlValueToIndex(value, minimum_, maximum_);
}

int32_t CPluginControl_Discrete::GetNumSteps()
{
    // Widened to 64 bits so that a full 32-bit range cannot overflow; e.g. minimum -5 and maximum
    // 5 give 11.
    return int32_t(int64_t(maximum_) + 1 - minimum_);
}

int32_t CPluginControl_Discrete::ValueFromText(const char* text)
{
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    // Null text parses as index 0. Numbers outside int32 are clamped before mapping, so
    // "99999999999" becomes INT32_MAX and is then mapped with the bounds.
    return IndexToControlValue(int32_t(std::clamp<long>(n, INT32_MIN, INT32_MAX)), minimum_, maximum_);
}

bool CPluginControl_Discrete::IsKeyAllowed(char key)
{
    return std::isdigit(static_cast<unsigned char>(key)) || (key && std::strchr("+-.:|", key)) || key == 28 ||
           key == 29 || key == 8;
}

void CPluginControl_Discrete::GetName(char* buffer, int32_t length)
{
    FitLineToLength(buffer, name_.c_str(), length);
}

bool CPluginControl_Discrete::IsContinuous()
{
    return false;
}

void CPluginControl_Discrete::GetValueText(char* buffer, int32_t length, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(ControlValueToIndex(value, minimum_, maximum_)));
    // The 16-byte buffer holds any int32 with its sign. When the digits are longer than length,
    // "*" is shown instead.
    CopyText(buffer, length, int64_t(std::strlen(text)) > length ? "*" : text);
}

bool CPluginControl_Discrete::IsAutomatable()
{
    return automatable_ != 0;
}

int32_t CPluginControl_Discrete::GetDiscrete() const
{
    return ControlValueToIndex(value_, minimum_, maximum_);
}

int32_t CPluginControl_Discrete::ValueFromDiscrete(int32_t number) const
{
    return IndexToControlValue(number, minimum_, maximum_);
}
