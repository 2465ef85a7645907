#pragma once

#include <cstdint>
#include <string>

// One automatable parameter of a process as the host sees it: a four-character id, a name, and
// a current value and a default as 32-bit values spanning -2147483648 .. 2147483647 whatever the
// parameter's own range. The virtual operations keep the host library's order. Main thread
// only, except GetValue, which the render path reads.
class CPluginControl {
public:
    explicit CPluginControl(uint32_t id);

    virtual uint32_t GetID();
    virtual int32_t GetDefaultValue() = 0;
    virtual void SetDefaultValue(int32_t value) = 0;
    virtual int32_t GetNumSteps() = 0;
    // Throws CDAEError(-7401) for text the control cannot read.
    virtual int32_t ValueFromText(const char* text) = 0;
    virtual bool IsKeyAllowed(char key) = 0;
    // The name's first line that fits in length characters; buffer holds length + 1.
    virtual void GetName(char* buffer, int32_t length) = 0;
    virtual int32_t GetReserved1();
    virtual int32_t GetReserved2();
    virtual bool IsContinuous() = 0;
    // The value's text in at most length characters; buffer holds length + 1.
    virtual void GetValueText(char* buffer, int32_t length, int32_t value) = 0;
    virtual bool IsAutomatable() = 0;
    virtual ~CPluginControl();

    int32_t GetValue() const { return value_; }
    // Stored as given: no clamping, no notification.
    void SetValue(int32_t value) { value_ = value; }

protected:
    // At most length characters of text and a terminating NUL (none for a negative length).
    static void CopyText(char* buffer, int32_t length, const std::string& text);

    int32_t value_ = INT32_MIN;
    uint32_t id_;
};
