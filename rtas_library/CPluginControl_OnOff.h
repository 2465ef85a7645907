#pragma once

#include "CPluginControl_Discrete.h"

// A switch: the discrete range 0 (off) .. 1 (on) with a text for each state.
class CPluginControl_OnOff : public CPluginControl_Discrete {
public:
    // With either text null the texts are "On" and "Off"; each is kept to 255 characters.
    CPluginControl_OnOff(uint32_t id, const char* name, int32_t defaultValue, bool automatable, const char* onText,
                         const char* offText);

    int32_t ValueFromText(const char* text) override;
    bool IsKeyAllowed(char key) override;
    void GetValueText(char* buffer, int32_t length, int32_t value) override;

protected:
    std::string onText_;
    std::string offText_;
};
