#pragma once

#include "CPluginControl.h"

#include <string>

// A metric prefix a continuous control may print and read.
struct SMetricPrefix {
    const char* text;
    double factor;
};

// The 12 rows, "f" (1e-15) to "E" (1e18); row 6 is the empty prefix. Rows are 1-based.
constexpr int32_t kMetricPrefixRows = 12;
const SMetricPrefix* MetricPrefixRow(int32_t row);

// A control over a range of real numbers in its own units, printed with a metric prefix from
// the rows it was given and an optional unit text.
class CPluginControl_Continuous : public CPluginControl {
public:
    // Rows firstPrefixRow .. lastPrefixRow of the prefix table; 0 for either gives no prefixes.
    CPluginControl_Continuous(uint32_t id, const char* name, double minimum, double maximum, double defaultValue,
                              bool automatable, int32_t firstPrefixRow, int32_t lastPrefixRow);

    int32_t GetDefaultValue() override;
    void SetDefaultValue(int32_t value) override;
    int32_t ValueFromText(const char* text) override;
    bool IsKeyAllowed(char key) override;
    void GetName(char* buffer, int32_t length) override;
    bool IsContinuous() override;
    void GetValueText(char* buffer, int32_t length, int32_t value) override;
    bool IsAutomatable() override;

    virtual int32_t ValueFromContinuous(double x) = 0;
    virtual double ContinuousFromValue(int32_t value) = 0;

    double GetContinuous() { return ContinuousFromValue(value_); }
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }

protected:
    std::string name_;
    double minimum_;
    double maximum_;
    double default_;
    uint8_t automatable_;
    int32_t precision_ = 1;
    std::string unit_;
    const SMetricPrefix* prefixBegin_ = nullptr;
    const SMetricPrefix* prefixEnd_ = nullptr;
};
