/*
 * Turns the mapping file's lines into one ParameterInfo record per VST index, an optional array of
 * value names, and the list of mapped indices in file order. It also converts values between a
 * record's Audio Unit range and the VST range 0..1. readParameterMapping skips the first line and
 * hands each later line to readLine, which parses seven fields and drops the line when any check
 * fails. The record is written only after every check passes. Records and value-name arrays own
 * their references, which clear releases.
 */
#include "ParameterMapping.h"

#include "AUWrapException.h"
#include "CNumericLocale.h"
#include "String.h"
#include "TextLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace platform::component;
namespace cf = platform::cf;

namespace {

const cf::String* macRomanString(const char* text)
{
    return cf::String::create(text, cf::Encoding::MacRoman);
}

bool hasRange(const ParameterInfo& info)
{
    return info.maxValue > info.minValue;
}

} // namespace

// A negative count gives an empty mapping, so every later index lookup is out of range.
ParameterMapping::ParameterMapping(int32_t parameterCount)
    : infos_(std::size_t(std::max(parameterCount, 0)), ParameterInfo{}), valueNames_(infos_.size(), nullptr)
{
}

ParameterMapping::~ParameterMapping()
{
    clear();
}

// Releases the name, unit and value-name references held by each record, then zeroes every record
// so that none reads as mapped.
void ParameterMapping::clear()
{
    for (auto& info : infos_) {
        if (info.unitName != nullptr)
            static_cast<const cf::Value*>(info.unitName)->release();
        if (info.nameString != nullptr)
            static_cast<const cf::Value*>(info.nameString)->release();
        info = ParameterInfo{};
    }
    for (auto& names : valueNames_) {
        if (names != nullptr)
            names->release();
        names = nullptr;
    }
    mapped_.clear();
}

void ParameterMapping::readParameterMapping(const char* text, std::size_t size)
{
    // numbers stays alive for the whole loop, so every sscanf in readLine runs while it exists.
    cf::CNumericLocale numbers;
    bool header = true;
    forEachTextLine(text, size, kMaxLineLength, [&](const std::string& line) {
        if (!header)
            readLine(line.c_str());
        // The first line is dropped as the header even when it is blank or a comment.
        header = false;
        return true;
    });
}

void ParameterMapping::readLine(const char* line)
{
    while (*line == ' ')
        ++line;
    if (*line == 0 || *line == ';')
        return;
    char index[33] = {};
    char name[256] = {};
    char display[1024] = {};
    char unit[256] = {};
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    // Each field is taken up to its length and fields are separated by tabs. For example,
    // "3+\tCutoff\t20\t20000\t=\tHz\t1000" fills all seven fields, with index "3+", minimum 20,
    // maximum 20000, display "=", unit "Hz" and default 1000.
    const int fields = std::sscanf(line, "%32s%*[\t]%255[^\t]%*[\t]%f%*[\t]%f%*[\t]%1023[^\t]%*[\t]%255[^\t]%*[\t]%f", index, name,
                                   &minimum, &maximum, display, unit, &defaultValue);
    if (fields != 7)
        return;
    const char* shown = display;
    while (*shown == ' ')
        ++shown;
    bool globalMeta = false;
    const std::size_t indexLength = std::strlen(index);
    if (indexLength > 0 && index[indexLength - 1] == '+') {
        index[indexLength - 1] = 0;
        globalMeta = true;
    }
    // Only "+" alone reads as 0; a field whose digits end before it does is no index.
    char* end = nullptr;
    const long number = std::strtol(index, &end, 10);
    if (*end != 0)
        return;
    // A range must be finite and its width too ("1e39" reads as infinity): the scaling would
    // hand NaN to the plug-in or to the host.
    if (number < 0 || number >= long(infos_.size()) || !(maximum > minimum) || !std::isfinite(maximum - minimum)
        || !(minimum <= defaultValue && defaultValue <= maximum) || *shown == 0)
        return;
    ParameterInfo& info = infos_[std::size_t(number)];
    // Accepted records always have nonzero flags, so a repeated index leaves the first record in
    // place. A repeat also does not count toward the limit.
    if (info.flags != 0)
        return;  // the first line for an index wins
    if (mapped_.size() >= kMaxMappedParameters)
        throw AUWrapException("Too many mapped parameters");

    ParameterInfo record{};
    std::snprintf(record.name, sizeof record.name, "%s", name);
    record.nameString = macRomanString(name);
    record.flags = kParameterFlagIsReadable | kParameterFlagIsWritable | kParameterFlagHasName;
    record.unit = kParameterUnitGeneric;
    // A unit of "-" keeps the generic unit and creates no unit-name string.
    if (std::strcmp(unit, "-") != 0) {
        record.unitName = macRomanString(unit);
        record.unit = kParameterUnitCustom;
    }
    const cf::Array* names = nullptr;
    // The display field "=" means plain values, "?" means the plug-in supplies value strings and
    // "b" means a boolean. Any other text is split on '|' into value names for an indexed
    // parameter, so "Off|On" gives two names.
    if (std::strcmp(shown, "=") == 0) {
    } else if (std::strcmp(shown, "?") == 0) {
        record.flags |= kParameterFlagValuesHaveStrings;
    } else if (std::strcmp(shown, "b") == 0) {
        record.unit = kParameterUnitBoolean;
    } else {
        cf::Ref<cf::String> list(cf::String::create(shown, cf::Encoding::MacRoman));
        names = list->createSplit(u'|');
        record.unit = kParameterUnitIndexed;
    }
    if (globalMeta)
        record.flags |= kParameterFlagIsGlobalMeta;
    record.minValue = minimum;
    record.maxValue = maximum;
    record.defaultValue = defaultValue;
    info = record;
    // The split array's reference passes to valueNames_ and is released in clear.
    valueNames_[std::size_t(number)] = names;
    mapped_.push_back(int32_t(number));
}

float ParameterMapping::scaleFromAUParameter(int32_t index, float value) const
{
    const ParameterInfo& info = infos_[std::size_t(index)];
    // For the range 20..20000, an Audio Unit value of 1000 gives (1000 - 20) / 19980, about 0.049.
    // An unmapped record has range 0..0, so the value passes through.
    const float vstValue = hasRange(info) ? (value - info.minValue) / (info.maxValue - info.minValue) : value;
    if (std::isnan(vstValue))
        return vstValue;
    return std::clamp(vstValue, 0.0f, 1.0f);
}

float ParameterMapping::scaleToAUParameter(int32_t index, float value) const
{
    const ParameterInfo& info = infos_[std::size_t(index)];
    if (!hasRange(info))
        return value;
    const float auValue = info.minValue + (info.maxValue - info.minValue) * value;
    // For an indexed range 0..3, a VST value of 0.5 gives 1.5, which rounds to 2. A value of 0.4
    // gives 1.2, which rounds to 1.
    if (info.unit == kParameterUnitIndexed || info.unit == kParameterUnitBoolean)
        return std::floor(auValue + 0.5f);
    return auValue;
}
