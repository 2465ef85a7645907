#pragma once
// The RTAS process as its custom UI and the editor see it (CTemplateNoUIProcess implements it).
// Main thread, except SetControlValue, which also runs where the library reports control
// changes.

#include <cstdint>
#include <memory>

class ITemplateCustomUI;
class PluginProcess;

class ITemplateProcess {
public:
    virtual ~ITemplateProcess() = default;
    // Control index 1 (the master bypass) .. 78; values over the full 32-bit range.
    virtual int32_t SetControlValue(int32_t index, int32_t value) = 0;
    virtual int32_t GetControlValue(int32_t index, int32_t* value) = 0;
    virtual int32_t GetControlDefaultValue(int32_t index, int32_t* value) = 0;
    // Stores the custom UI (not taking ownership).
    virtual void SetCustomUI(ITemplateCustomUI* customUI) = 0;
    // The host's automation gesture around a change of the control.
    virtual int32_t TouchControl(int32_t index) = 0;
    virtual int32_t ReleaseControl(int32_t index) = 0;
    virtual int32_t DoIdleStuff() = 0;
    virtual int32_t GetContextValue() = 0;
    virtual int16_t UseResourceFile() = 0;
    virtual void RestoreResourceFile(int16_t file) = 0;
    // The process's engine, which the editor shares.
    virtual std::shared_ptr<PluginProcess> GetEngine() const = 0;
};
