#pragma once

#include <cstdint>

// The library's one vocabulary of host error codes. 0 is success; every failure is negative.
// Inside the library a failure travels as CDAEError; each host entry turns it back into a code.
namespace DAEErr {
constexpr int32_t NotEffectType = -77;
constexpr int32_t Unsupported = -7000;
constexpr int32_t NoGroupCreated = -7003;
constexpr int32_t NoGroup = -7026;
constexpr int32_t DSPTypeCannotServe = -7027;
constexpr int32_t NullOrZero = -7053;
constexpr int32_t NoSuchProcess = -7055;
constexpr int32_t CriticalSectionTooOld = -7060;
constexpr int32_t DSPResourceMissing = -7061;
constexpr int32_t NoCriticalSection = -7075;
constexpr int32_t NoDSPRecord = -7077;
constexpr int32_t NoHostObject = -7080;
constexpr int32_t NoMIDIChunkKey = -7082;
constexpr int32_t InputSlotTaken = -7100;
constexpr int32_t OutputSlotTaken = -7101;
constexpr int32_t GroupOperationMissing = -7102;
constexpr int32_t ChannelNotInLayout = -7103;
constexpr int32_t BadStreamFormat = -7104;
constexpr int32_t SlotOutOfRange = -7106;
constexpr int32_t SlotEmpty = -7107;
constexpr int32_t NoStemFormats = -7110;
constexpr int32_t NoSuchType = -7125;
constexpr int32_t NoProcessAtIndex = -7126;
constexpr int32_t CloseFailed = -7150;
constexpr int32_t SettingRefused1 = -7152;
constexpr int32_t SettingRefused2 = -7153;
constexpr int32_t WrongRequestType = -7157;
constexpr int32_t NoHostCallback = -7175;
constexpr int32_t RequestBlockFailed = -7176;
constexpr int32_t NoDSPForWait = -7201;
constexpr int32_t HostBitTimeout = -7218;
constexpr int32_t BadControlIndex = -7300;
constexpr int32_t NotImplemented = -7304;
constexpr int32_t CheckFailed = -7400;
constexpr int32_t UnknownException = -7401;
constexpr int32_t NoDSPAssigned = -7433;
constexpr int32_t OutOfMemory = -9006;
constexpr int32_t SelectorUnsupported = -9007;
constexpr int32_t PortNotCreated = -9013;
constexpr int32_t NoHostRecord = -9060;
constexpr int32_t FrameworkNotFound = -9064;
constexpr int32_t FrameworkNotLoaded = -9065;
constexpr int32_t MIDINodeRefused = -9145;
constexpr int32_t EntryMissing = -2802;
constexpr int32_t LibraryNotLoaded = -2812;
} // namespace DAEErr

// The library's exception: one error code, no text. Thrown by value, caught by reference.
class CDAEError {
public:
    explicit CDAEError(int32_t errorCode) : code(errorCode) {}
    virtual ~CDAEError() {}

    int32_t code;
};

void ThrowIfFalse(bool condition);       // CDAEError(-7400)
void ThrowIfNull(const void* pointer);   // CDAEError(-7053)
void ThrowIfZero(int32_t value);         // CDAEError(-7053)
void ThrowIfError(int16_t code);         // CDAEError(code) unless 0

// Anything that runs as host work and answers a 32-bit status.
struct SGenFuncRetLong {
    virtual ~SGenFuncRetLong() = default;
    virtual int32_t operator()() = 0;
};

// Runs the work and maps what escapes it as a routine entry does: CDAEError gives its code (all
// 32 bits), the standard out-of-memory exception -9006, anything else -7401. Nothing escapes.
int32_t RunGroupFunctor(SGenFuncRetLong& functor) noexcept;

// The mapping at bundle entry, for use inside a catch block: CDAEError gives the low 16 bits of
// its code with their sign, anything else (out of memory included) -7401.
int16_t BundleEntryErrorCode() noexcept;
