#pragma once

#include <cstdint>

// The wrapper's failures. Every failure inside the wrapper is one of these four; the component
// entry turns each into the OS status the host receives (statusForCurrentException). They do
// not derive from std::exception: whatever else is thrown counts as "anything else".

// A fixed text of at most 255 characters (a longer one is cut), always terminated.
class AUWrapException {
public:
    explicit AUWrapException(const char* text);
    virtual ~AUWrapException();
    virtual const char* what() const;

private:
    char text_[256];
};

// Data of the wrong form: "Invalid format of FXP / FXB data", "Invalid AUPreset format", ...
class FormatException : public AUWrapException {
public:
    using AUWrapException::AUWrapException;
    ~FormatException() override;
};

// Data that ends too early: "End of file error", ...
class EOFException : public AUWrapException {
public:
    using AUWrapException::AUWrapException;
    ~EOFException() override;
};

// An OS or Audio Unit status. what() writes "Mac OS error code %d" on its first call.
class MacOSException {
public:
    explicit MacOSException(int32_t status) : status_(status) {}
    virtual ~MacOSException();
    virtual const char* what() const;
    int32_t status() const { return status_; }

private:
    int32_t status_;
    mutable char text_[64] = {};
};

// Statuses the entry answers for exceptions that carry none.
constexpr int32_t kEOFStatus = -39;             // eofErr
constexpr int32_t kMemoryFullStatus = -108;     // memFullErr
constexpr int32_t kUnknownFailureStatus = -32767;

// The status of the exception being handled; call it inside a catch (...) block only.
// MacOSException: its status; EOFException: -39; memory exhaustion: -108; anything else -32767.
int32_t statusForCurrentException();
