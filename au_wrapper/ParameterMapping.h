#pragma once

#include "AudioUnitRecords.h"
#include "Collections.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The bridge between VST 2 parameters (0..1) and Audio Unit parameters (ranges, units, value
// names), read from "AWParameters.txt". Only the parameters the file lists are published; each
// keeps its VST index as its Audio Unit id. Built on the main thread at construction; read from
// any thread afterwards (nothing changes it then).
//
// The file: a header line, then lines of seven tab-separated fields (index with an optional "+",
// name, minimum, maximum, display, unit, default); ";" starts a comment; CR, LF or CR LF end a
// line. Malformed lines are skipped without a word.
class ParameterMapping {
public:
    static constexpr std::size_t kMaxMappedParameters = 1024;
    static constexpr std::size_t kMaxLineLength = 2047;

    explicit ParameterMapping(int32_t parameterCount);
    ~ParameterMapping();
    ParameterMapping(const ParameterMapping&) = delete;
    ParameterMapping& operator=(const ParameterMapping&) = delete;

    // Reads and applies the file's text. Throws AUWrapException "Too many mapped parameters" on
    // the 1025th accepted line.
    void readParameterMapping(const char* text, std::size_t size);

    int32_t parameterCount() const { return static_cast<int32_t>(infos_.size()); }
    // The mapped VST indices in file order.
    const std::vector<int32_t>& mapped() const { return mapped_; }
    // The record of index (all zero when the file does not map it); index in 0 .. count - 1.
    const platform::component::ParameterInfo& info(int32_t index) const { return infos_[std::size_t(index)]; }
    // The value names of an indexed parameter (borrowed), else null.
    const platform::cf::Array* valueNames(int32_t index) const { return valueNames_[std::size_t(index)]; }

    // Audio Unit value to VST value, clamped to 0..1. An unmapped index (empty range) passes the
    // value through, clamped. NaN stays NaN: the caller refuses it.
    float scaleFromAUParameter(int32_t index, float value) const;
    // VST value to Audio Unit value, rounded to the nearest whole value for indexed and boolean
    // parameters. An unmapped index passes the value through.
    float scaleToAUParameter(int32_t index, float value) const;

private:
    void readLine(const char* line);
    void clear();

    std::vector<platform::component::ParameterInfo> infos_;
    std::vector<const platform::cf::Array*> valueNames_;  // one reference each, or null
    std::vector<int32_t> mapped_;
};
