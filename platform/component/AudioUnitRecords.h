#pragma once

#include <cstddef>
#include <cstdint>

// The records and constants that an Audio Unit host and the wrapper exchange, laid out as the
// published interface lays them out on 64-bit systems (pinned below), and the statuses, scopes,
// property ids and flags both sides name. Plain data: no behaviour.
namespace platform {
namespace component {

using AudioUnitInstance = void*;  // what the Component Manager hands out for an open unit

// Statuses.
constexpr int32_t kNoErr = 0;
constexpr int32_t kParamErr = -50;
constexpr int32_t kMemFullErr = -108;
constexpr int32_t kFileNotFoundErr = -43;
constexpr int32_t kUninitialized = -10867;
constexpr int32_t kInvalidPropertyValue = -10851;
constexpr int32_t kInvalidScope = -10866;
constexpr int32_t kFormatNotSupported = -10868;
constexpr int32_t kInvalidElement = -10877;
constexpr int32_t kInvalidParameter = -10878;
constexpr int32_t kInvalidProperty = -10879;
constexpr int32_t kBadComponentSelector = static_cast<int32_t>(0x80008002u);

// Scopes.
constexpr uint32_t kScopeGlobal = 0;
constexpr uint32_t kScopeInput = 1;
constexpr uint32_t kScopeOutput = 2;

// Stream formats.
constexpr uint32_t kFormatLinearPCM = 0x6C70636D;  // 'lpcm'
constexpr uint32_t kFormatFlagIsFloat = 0x1;
constexpr uint32_t kFormatFlagIsPacked = 0x8;
constexpr uint32_t kFormatFlagIsNonInterleaved = 0x20;

// Parameter units and flags.
constexpr uint32_t kParameterUnitGeneric = 0;
constexpr uint32_t kParameterUnitIndexed = 1;
constexpr uint32_t kParameterUnitBoolean = 2;
constexpr uint32_t kParameterUnitCustom = 26;
constexpr uint32_t kParameterFlagValuesHaveStrings = 0x00200000;
constexpr uint32_t kParameterFlagHasName = 0x08000000;
constexpr uint32_t kParameterFlagIsGlobalMeta = 0x10000000;
constexpr uint32_t kParameterFlagIsReadable = 0x40000000;
constexpr uint32_t kParameterFlagIsWritable = 0x80000000;

// Properties.
constexpr uint32_t kPropertyClassInfo = 0;
constexpr uint32_t kPropertyMakeConnection = 1;
constexpr uint32_t kPropertySampleRate = 2;
constexpr uint32_t kPropertyParameterList = 3;
constexpr uint32_t kPropertyParameterInfo = 4;
constexpr uint32_t kPropertyStreamFormat = 8;
constexpr uint32_t kPropertyElementCount = 11;
constexpr uint32_t kPropertyLatency = 12;
constexpr uint32_t kPropertySupportedNumChannels = 13;
constexpr uint32_t kPropertyMaximumFramesPerSlice = 14;
constexpr uint32_t kPropertyParameterValueStrings = 16;
constexpr uint32_t kPropertyTailTime = 20;
constexpr uint32_t kPropertyBypassEffect = 21;
constexpr uint32_t kPropertyLastRenderError = 22;
constexpr uint32_t kPropertySetRenderCallback = 23;
constexpr uint32_t kPropertyFactoryPresets = 24;
constexpr uint32_t kPropertyHostCallbacks = 27;
constexpr uint32_t kPropertyCurrentPreset = 28;
constexpr uint32_t kPropertyElementName = 30;
constexpr uint32_t kPropertyCocoaUI = 31;
constexpr uint32_t kPropertyParameterStringFromValue = 33;
constexpr uint32_t kPropertyPresentPreset = 36;
constexpr uint32_t kPropertyParameterValueFromString = 38;
constexpr uint32_t kPropertyInstrumentCount = 1000;

// Audio Unit event types.
constexpr uint32_t kEventParameterValueChange = 0;
constexpr uint32_t kEventBeginParameterChangeGesture = 1;
constexpr uint32_t kEventEndParameterChangeGesture = 2;
constexpr uint32_t kEventPropertyChange = 3;

// Parameter events.
constexpr uint32_t kParameterEventRamped = 2;
constexpr uint32_t kParameterEventImmediate = 1;

struct StreamDescription {
    double sampleRate;
    uint32_t formatId;
    uint32_t formatFlags;
    uint32_t bytesPerPacket;
    uint32_t framesPerPacket;
    uint32_t bytesPerFrame;
    uint32_t channelsPerFrame;
    uint32_t bitsPerChannel;
    uint32_t reserved;
};

// unitName and nameString are string values (platform::cf::String) that the unit keeps: the
// flags carry no name-release bit, so the reader borrows them.
struct ParameterInfo {
    char name[52];
    const void* unitName;
    uint32_t clumpId;
    const void* nameString;
    uint32_t unit;
    float minValue;
    float maxValue;
    float defaultValue;
    uint32_t flags;
};

struct ParameterEvent {
    uint32_t scope;
    uint32_t element;
    uint32_t parameter;
    uint32_t eventType;
    union {
        struct {
            int32_t startBufferOffset;
            uint32_t durationInFrames;
            float startValue;
            float endValue;
        } ramp;
        struct {
            uint32_t bufferOffset;
            float value;
        } immediate;
    } values;
};

struct Connection {
    AudioUnitInstance sourceUnit;
    uint32_t sourceOutputNumber;
    uint32_t destInputNumber;
};

struct RenderCallback {
    void* inputProc;
    void* inputProcRefCon;
};

struct HostCallbacks {
    void* hostUserData;
    void* beatAndTempoProc;
    void* musicalTimeLocationProc;
    void* transportStateProc;
};

struct ParameterStringFromValue {
    uint32_t parameter;
    const float* value;
    const void* string;  // a new string value for the caller
};

struct ParameterValueFromString {
    uint32_t parameter;
    const void* string;
    float value;
};

struct Event {
    uint32_t eventType;
    struct {
        AudioUnitInstance unit;
        uint32_t id;  // the parameter or the property
        uint32_t scope;
        uint32_t element;
    } argument;
};

// Render action flags.
constexpr uint32_t kRenderPreRender = 0x4;
constexpr uint32_t kRenderPostRender = 0x8;
constexpr uint32_t kRenderOutputIsSilence = 0x10;

// A render's time stamp; the wrapper reads sampleTime.
struct TimeStamp {
    double sampleTime;
    uint64_t hostTime;
    double rateScalar;
    uint64_t wordClockTime;
    uint8_t smpteTime[24];
    uint32_t flags;
    uint32_t reserved;
};

// One buffer of a buffer list: non-interleaved, one channel, dataByteSize bytes at data (null:
// the unit points it at its own memory).
struct Buffer {
    uint32_t numberChannels;
    uint32_t dataByteSize;
    void* data;
};

// numberBuffers buffers; `buffers` is longer than declared, as the host lays it out.
struct BufferList {
    uint32_t numberBuffers;
    Buffer buffers[1];
};

// A render: the input callbacks, the render notifications and AudioUnitRender have this form.
using RenderProc = int32_t (*)(void* refCon, uint32_t* actionFlags, const TimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                               BufferList* data);
// The host callbacks (HostCallbacks' procedures). A null out pointer is not asked for.
using BeatAndTempoProc = int32_t (*)(void* userData, double* currentBeat, double* currentTempo);
using MusicalTimeLocationProc = int32_t (*)(void* userData, uint32_t* deltaSampleOffsetToNextBeat, float* timeSigNumerator,
                                            uint32_t* timeSigDenominator, double* currentMeasureDownBeat);
using TransportStateProc = int32_t (*)(void* userData, uint8_t* isPlaying, uint8_t* transportStateChanged, double* currentSampleInTimeLine,
                                       uint8_t* isCycling, double* cycleStartBeat, double* cycleEndBeat);

// A preset as the CurrentPreset, PresentPreset and FactoryPresets properties carry it: its
// number (-1 for one that is no factory preset) and its name, a string value.
struct Preset {
    int32_t presetNumber;
    const void* presetName;
};

// The CocoaUI property's answer: the location of the bundle holding the view factory class (a
// URL value, the caller's) and the class's name (a string value, the caller's).
struct CocoaViewInfo {
    const void* bundleLocation;
    const void* className;
};

// The size a host offers a view factory for the view it asks for, in points.
struct ViewSize {
    double width;
    double height;
};

// A property listener: called with its user data, the unit, the property id, scope and element.
using PropertyListenerProc = void (*)(void* userData, AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element);

static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit systems");
static_assert(sizeof(StreamDescription) == 40 && offsetof(StreamDescription, formatId) == 8
                  && offsetof(StreamDescription, channelsPerFrame) == 28 && offsetof(StreamDescription, bitsPerChannel) == 32,
              "StreamDescription layout");
static_assert(sizeof(ParameterInfo) == 104 && offsetof(ParameterInfo, unitName) == 56 && offsetof(ParameterInfo, clumpId) == 64
                  && offsetof(ParameterInfo, nameString) == 72 && offsetof(ParameterInfo, unit) == 80
                  && offsetof(ParameterInfo, minValue) == 84 && offsetof(ParameterInfo, maxValue) == 88
                  && offsetof(ParameterInfo, defaultValue) == 92 && offsetof(ParameterInfo, flags) == 96,
              "ParameterInfo layout");
static_assert(sizeof(ParameterEvent) == 32 && offsetof(ParameterEvent, values) == 16, "ParameterEvent layout");
static_assert(sizeof(Connection) == 16 && offsetof(Connection, sourceOutputNumber) == 8 && offsetof(Connection, destInputNumber) == 12,
              "Connection layout");
static_assert(sizeof(RenderCallback) == 16, "RenderCallback layout");
static_assert(sizeof(CocoaViewInfo) == 16 && offsetof(CocoaViewInfo, className) == 8, "CocoaViewInfo layout");
static_assert(sizeof(HostCallbacks) == 32, "HostCallbacks layout");
static_assert(sizeof(ParameterStringFromValue) == 24 && offsetof(ParameterStringFromValue, value) == 8
                  && offsetof(ParameterStringFromValue, string) == 16,
              "ParameterStringFromValue layout");
static_assert(sizeof(ParameterValueFromString) == 24 && offsetof(ParameterValueFromString, string) == 8
                  && offsetof(ParameterValueFromString, value) == 16,
              "ParameterValueFromString layout");
static_assert(sizeof(TimeStamp) == 64 && offsetof(TimeStamp, flags) == 56, "TimeStamp layout");
static_assert(sizeof(Buffer) == 16 && offsetof(Buffer, data) == 8, "Buffer layout");
static_assert(sizeof(BufferList) == 24 && offsetof(BufferList, buffers) == 8, "BufferList layout");
static_assert(sizeof(Preset) == 16 && offsetof(Preset, presetName) == 8, "Preset layout");
static_assert(sizeof(Event) == 32 && offsetof(Event, argument) == 8 && offsetof(Event, argument.id) == 16
                  && offsetof(Event, argument.scope) == 20 && offsetof(Event, argument.element) == 24,
              "Event layout");

} // namespace component
} // namespace platform
