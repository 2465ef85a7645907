#pragma once

#include "CPluginControl.h"

#include <string>

// A control over the whole numbers minimum .. maximum (maximum > minimum).
class CPluginControl_Discrete : public CPluginControl {
public:
    CPluginControl_Discrete(uint32_t id, const char* name, int32_t minimum, int32_t maximum, int32_t defaultValue,
                            bool automatable);

    int32_t GetDefaultValue() override;
    void SetDefaultValue(int32_t value) override;
    int32_t GetNumSteps() override;
    int32_t ValueFromText(const char* text) override;
    bool IsKeyAllowed(char key) override;
    void GetName(char* buffer, int32_t length) override;
    bool IsContinuous() override;
    void GetValueText(char* buffer, int32_t length, int32_t value) override;
    bool IsAutomatable() override;

    int32_t GetDiscrete() const;
    // The 32-bit value of a whole number of the range.
    int32_t ValueFromDiscrete(int32_t number) const;

protected:
    std::string name_;
    int32_t minimum_;
    int32_t maximum_;
    int32_t default_;
    uint8_t automatable_;
};
