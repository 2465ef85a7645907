/*
 * Prints and parses a continuous control's values, while the derived class converts between the
 * 32-bit control value and the real number. Prefixes come from a slice of a shared table that
 * ascends by factor. GetValueText picks a prefix, then drops decimals and suffix parts until the
 * text fits; ValueFromText takes one number and an optional word made of a prefix and the unit.
 */
#include "CPluginControl_Continuous.h"

#include "DAEError.h"
#include "LibHelpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const SMetricPrefix kPrefixes[kMetricPrefixRows] = {
    {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3}, {"", 1},
    {"k", 1e3},   {"M", 1e6},   {"G", 1e9},  {"T", 1e12}, {"P", 1e15}, {"E", 1e18},
};

// v in fixed notation; a text that reads as zero loses its minus sign.
std::string Fixed(double v, int32_t precision)
{
    char text[512];
    // 512 bytes hold any double in fixed notation with the at most 60 decimals GetValueText asks
    // for.
    std::snprintf(text, sizeof text, "%.*f", int(precision), v);
    // E.g. -0.04 at precision 1 prints "-0.0"; every character after the sign is 0 or '.', so the
    // sign goes.
    if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
        return text + 1;
    return text;
}

bool Fits(const std::string& text, int32_t length)
{
    return int64_t(text.size()) <= length;
}

} // namespace

const SMetricPrefix* MetricPrefixRow(int32_t row)
{
    return row >= 1 && row <= kMetricPrefixRows ? &kPrefixes[row - 1] : nullptr;
}

CPluginControl_Continuous::CPluginControl_Continuous(uint32_t id, const char* name, double minimum, double maximum,
                                                     double defaultValue, bool automatable, int32_t firstPrefixRow,
                                                     int32_t lastPrefixRow)
    : CPluginControl(id),
      name_(name ? name : ""),
      minimum_(minimum),
      maximum_(maximum),
      default_(defaultValue),
      automatable_(automatable ? 1 : 0)
{
    const SMetricPrefix* first = MetricPrefixRow(firstPrefixRow);
    const SMetricPrefix* last = MetricPrefixRow(lastPrefixRow);
    // A reversed or out-of-table range leaves both pointers null, so begin equals end and the
    // control prints and reads without prefixes.
    if (first && last && first <= last) {
        prefixBegin_ = first;
        prefixEnd_ = last + 1;
    }
}

int32_t CPluginControl_Continuous::GetDefaultValue()
{
    return ValueFromContinuous(default_);
}

void CPluginControl_Continuous::SetDefaultValue(int32_t value)
{
    default_ = ContinuousFromValue(value);
}

void CPluginControl_Continuous::GetName(char* buffer, int32_t length)
{
    FitLineToLength(buffer, name_.c_str(), length);
}

bool CPluginControl_Continuous::IsContinuous()
{
    return true;
}

bool CPluginControl_Continuous::IsAutomatable()
{
    return automatable_ != 0;
}

bool CPluginControl_Continuous::IsKeyAllowed(char key)
{
    if (std::isdigit(static_cast<unsigned char>(key)) || key == '.' || key == '+' || key == '-' || key == 28 ||
        key == 29 || key == 8)
        return true;
    // Key 0 would match the terminator through strchr, so it is refused before the prefix search.
    if (key == 0)
        return false;
    for (const SMetricPrefix* row = prefixBegin_; row != prefixEnd_; ++row)
        if (std::strchr(row->text, key))
            return true;
    return unit_.find(key) != std::string::npos;
}

void CPluginControl_Continuous::GetValueText(char* buffer, int32_t length, int32_t value)
{
    double v = ContinuousFromValue(value);

    const SMetricPrefix* chosen = nullptr;
    if (prefixBegin_ != prefixEnd_ && v != 0) {
        chosen = prefixBegin_;
        // The loop keeps the last row below |v|, or the first row if none is; e.g. 2500 with rows
        // "" to "M" picks "k", while exactly 1000 stays with "".
        for (const SMetricPrefix* row = prefixBegin_; row != prefixEnd_ && row->factor < std::fabs(v); ++row)
            chosen = row;
    }
    const std::string prefix = chosen ? chosen->text : "";
    const double factor = chosen ? chosen->factor : 1.0;

    if (v < 0 && v > -std::pow(10.0, -precision_))
        v = 0;

    int32_t precision = std::clamp(precision_, 0, 60);
    std::string text = Fixed(v / factor, precision);
    // Drops one decimal at a time until number and prefix fit, stopping at zero decimals even if
    // still too long.
    while (!Fits(text + prefix, length) && precision > 0)
        text = Fixed(v / factor, --precision);

    std::string composed;
    if (!unit_.empty() && Fits(text + " " + prefix + unit_, length))
        composed = text + " " + prefix + unit_;
    else if (Fits(text + prefix + unit_, length))
        composed = text + prefix + unit_;
    else if (Fits(text + prefix, length))
        composed = text + prefix;
    else {
        // The star, then the longest tail that fits; the spaced form only with a unit, as above.
        composed = "*";
        // E.g. length 3, prefix "k", unit "Hz": "* kHz" and "*kHz" are too long, so the text is
        // "*k"; if no tail fits, only "*" remains.
        for (const std::string& suffix : {unit_.empty() ? prefix : " " + prefix + unit_, prefix + unit_, prefix})
            if (Fits("*" + suffix, length)) {
                composed += suffix;
                break;
            }
    }
    CopyText(buffer, length, composed);
}

int32_t CPluginControl_Continuous::ValueFromText(const char* text)
{
    if (!text)
        throw CDAEError(DAEErr::UnknownException);
    char* end = nullptr;
    const double x = std::strtod(text, &end);
    if (end == text || !std::isfinite(x))
        throw CDAEError(DAEErr::UnknownException);

    auto skipSpace = [](const char* p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        return p;
    };
    const char* p = skipSpace(end);
    const char* wordEnd = p;
    while (*wordEnd && !std::isspace(static_cast<unsigned char>(*wordEnd)))
        ++wordEnd;
    std::string word(p, wordEnd);
    if (*skipSpace(wordEnd))
        throw CDAEError(DAEErr::UnknownException); // a second word

    // The unit is cut only at the word's end, so "kHz" leaves "k" and a bare "Hz" leaves the empty
    // prefix.
    if (!unit_.empty() && word.size() >= unit_.size() && word.compare(word.size() - unit_.size(), unit_.size(), unit_) == 0)
        word.erase(word.size() - unit_.size());

    double factor = 1.0;
    // Without prefixes any leftover word is refused; with them the rest must equal one row's text
    // exactly, the empty row included.
    if (prefixBegin_ == prefixEnd_) {
        if (!word.empty())
            throw CDAEError(DAEErr::UnknownException);
    } else {
        const SMetricPrefix* match = nullptr;
        for (const SMetricPrefix* row = prefixBegin_; row != prefixEnd_ && !match; ++row)
            if (word == row->text)
                match = row;
        if (!match)
            throw CDAEError(DAEErr::UnknownException);
        factor = match->factor;
    }
    // E.g. "2.5 kHz" with unit "Hz" and a slice holding "k" passes 2500 to the derived class's
    // conversion.
    return ValueFromContinuous(x * factor);
}
