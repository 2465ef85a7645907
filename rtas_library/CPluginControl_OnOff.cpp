/*
 * Narrows the discrete control to the range 0 .. 1 and replaces its numeric text with the on and
 * off texts. Text input matches only the on text, and output shows a state text or, in a buffer
 * too small for it, a digit.
 */
#include "CPluginControl_OnOff.h"

#include "LibHelpers.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kMaxStateText = 255;

} // namespace

CPluginControl_OnOff::CPluginControl_OnOff(uint32_t id, const char* name, int32_t defaultValue, bool automatable,
                                           const char* onText, const char* offText)
    : CPluginControl_Discrete(id, name, 0, 1, defaultValue, automatable),
      onText_(onText && offText ? std::string(onText).substr(0, kMaxStateText) : "On"),
      offText_(onText && offText ? std::string(offText).substr(0, kMaxStateText) : "Off")
{
}

int32_t CPluginControl_OnOff::ValueFromText(const char* text)
{
    // The match ignores case. Anything else, including null and the off text, gives the smallest
    // 32-bit value.
    return text && strcasecmp(text, onText_.c_str()) == 0 ? INT32_MAX : INT32_MIN;
}

bool CPluginControl_OnOff::IsKeyAllowed(char key)
{
    return CPluginControl_Discrete::IsKeyAllowed(key) || key == 'n' || key == 'o' || key == 'O';
}

void CPluginControl_OnOff::GetValueText(char* buffer, int32_t length, int32_t value)
{
    const bool on = ControlValueToIndex(value, minimum_, maximum_) == 1;
    if (length < 2) {
        // A length below 2 gets "1" or "0" instead of the state text.
        CopyText(buffer, length, on ? "1" : "0");
        return;
    }
    CopyText(buffer, length, on ? onText_ : offText_);
}
