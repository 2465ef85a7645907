#pragma once
// The root of the plug-in group: one object per loaded bundle, addressed by the host's routine
// selectors. Every operation behind a selector has a harmless default (GroupDefaults.h);
// CProcessGroup forwards most of them to its process types. All operations run on the host's
// main thread under the group's lock (see PlugInEntry.cpp), except the lock-exempt selectors.

#include "GroupDefaults.h"
#include "PlugInHostTypes.h"
#include "SelectorTable.h"

class CProcessGroupInterface {
public:
    struct SProcessSpecifier {
        uint32_t typeID;
        int32_t index;
    };
    struct SControlSpecifier {
        uint32_t typeID;
        int32_t index;
        int32_t control;
    };
    struct SParamSpecifier {
        uint32_t typeID;
        int32_t index;
        int16_t a;
        int16_t b;
        int16_t c;
    };
    struct SStemSpecifier {
        int32_t first;
        int32_t second;
    };

    CProcessGroupInterface();
    // May throw (a program's group may): CloseMachOPlugIn swallows it.
    virtual ~CProcessGroupInterface() noexcept(false);
    CProcessGroupInterface(const CProcessGroupInterface&) = delete;
    CProcessGroupInterface& operator=(const CProcessGroupInterface&) = delete;

    virtual int32_t Initialize();
    // Whether a selector (taken unsigned) is one the library knows: below 176 or above 65529.
    virtual bool SupportsSelector(int16_t selector);
    virtual int32_t GetPlugInNumber();
    virtual int32_t HandleZeroQuery();

#define RTAS_GROUP_OPERATION(sel, op, route, lock, def, n, types) \
    virtual int32_t op(RTAS_P##n types) { return RtasDefault::def(RTAS_AP##n); }
    RTAS_SELECTOR_TABLE(RTAS_GROUP_OPERATION)
#undef RTAS_GROUP_OPERATION

    // The group's own selectors.
    virtual int32_t GetTypeName(uint32_t typeID, int32_t index, char* text);          // 5
    // The manufacturer, plug-in and type ids of the type with that index.
    virtual int32_t GetTypeIDs(int32_t index, uint32_t* manufacturer, uint32_t* plugIn, uint32_t* typeID) = 0;  // 6
    virtual int32_t SetSampleRate(int32_t sampleRate);                                 // 7
    virtual int32_t GetManufacturerName(int32_t length, char* text);                  // 12
    virtual int32_t SetHostCallback(PlugInHostCallback callback);                     // 14
    virtual int32_t HandleSelector16();
    virtual int32_t HandleSelector18();
    virtual int32_t OpenProcess(uint32_t typeID, int32_t* newIndex);                   // 19
    virtual int32_t CloseProcess(uint32_t typeID, int32_t index);                      // 20
    virtual int32_t GetNumEnabledTypes(int16_t* count);                               // 22
    virtual int32_t GetPropertyList(int32_t* count, char** list);                     // 35
    virtual int32_t GetGroupProperty(int16_t property, int32_t* count, int32_t room, uint32_t* values);  // 136
    virtual int32_t HandleSelector36(int32_t* a, int32_t* b, uint32_t typeID, int32_t index, int32_t c);
    virtual int32_t HandleSelector37(int32_t* a, int32_t* b, uint32_t typeID, int32_t index, int32_t c);
    virtual int32_t SetHostContext(void* context);                                     // 38
    virtual int32_t FindTypeForFormats(SFicPlugInSpec* spec, int32_t a, int32_t b);    // 68
    virtual int32_t HandleSelector69(uint8_t value);
    virtual int32_t HandleSelector70(uint8_t value);
    virtual int32_t HandleSelector72(uint8_t value);
    virtual SFicTDMAutoElem* HandleSelector73(uint32_t typeID, int32_t index, int32_t value);
    virtual void* HandleSelector74(uint32_t typeID, int32_t index, int32_t value);
    virtual int32_t HandleSelector75();
    virtual int32_t EnableTypesOfKind(int32_t kind);                                  // 91
    virtual int32_t GetProperty(uint32_t typeID, int32_t property, int32_t* value);   // 93
    virtual int32_t GetCodeName(uint32_t typeID, int32_t index, int32_t kind, uint8_t* text);  // 108
    virtual int32_t SetTimeCode(SFicTimeCodeInfo* timeCode);                           // 111
    virtual int32_t SetBroadcastValue(int32_t a, int32_t b);                           // 122
    virtual int32_t HandleSelector123(uint32_t typeID, int32_t index, int32_t value, SASPRegion* region);
    virtual int32_t HandleSelector124(uint32_t typeID, int32_t index, int32_t value, SASPRegion* region);
    virtual int32_t SetHostSetting(int32_t setting);                                   // 125
    virtual int32_t MatchType(SFicPlugInSpec* spec, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);  // 138
    // The request DSP code sends through ForwardDSPRequest.
    virtual int32_t HandleDSPRequest(int32_t a, int16_t b, int32_t c);

    // Host requests through the stored callback. Each answers -7175 without a callback, -7176
    // when its block cannot be allocated, else the callback's answer.
    int32_t RequestHostAction(int32_t* a, int32_t* b, int16_t w, int16_t x, int16_t y, int16_t z);
    int32_t NotifyHost(int32_t a, int32_t b);
    int32_t NotifyHost4(int32_t a, int32_t b, int32_t c, int32_t d);
    int32_t NotifyHostPair(int32_t a, int32_t b);
    int32_t RequestHost19(int32_t a, int32_t b, int32_t c);
    int32_t RequestHost20(int32_t a, int32_t b);
    int32_t RequestHost15(int32_t a, int32_t b);

    // The group's lock: re-entrant by count. The defaults do nothing and answer 0.
    virtual int32_t EnterLock();      // the new nesting count
    virtual int32_t TryEnterLock();   // 1 when taken
    virtual int32_t LeaveLock();      // the count after leaving
    // Gives the system one turn with every level of the caller's lock released, then takes them
    // again. Answers EventAvail's result.
    virtual int32_t IdlePump();
    virtual void SetLockFlag(int32_t value);

    int32_t GetTimeCodeCode() const { return timeCodeCode_; }
    int32_t GetTimeCodeValue() const { return timeCodeValue_; }
    int32_t GetSampleRate() const { return sampleRate_; }
    int32_t GetBroadcastValue() const { return broadcastValue_; }
    void* GetHostContext() const { return hostContext_; }

    // Specifier unpacking for the routines that pack the host's arguments.
    int32_t Unpack73(uint32_t typeID, int32_t index, int32_t value, SFicTDMAutoElem** result);
    int32_t Unpack74(uint32_t typeID, int32_t index, int32_t value, void** result);
    int32_t Unpack90(SControlSpecifier spec, int32_t value, char* text, int32_t length);
    int32_t Unpack96(SParamSpecifier spec, int16_t* out);
    int32_t Unpack97(SParamSpecifier spec, int16_t value, char* text);
    int32_t Unpack121(SProcessSpecifier spec, uint32_t code, int16_t key, int16_t page, int16_t item);
    int32_t Unpack131(SControlSpecifier spec, char* text, int32_t length, uint32_t kind, int16_t* out);
    int32_t Unpack138(SFicPlugInSpec* spec, int32_t a, SStemSpecifier first, SStemSpecifier second);
    int32_t Unpack175(SControlSpecifier spec, char* text, int32_t* value);
    int32_t StoreHostCallback(PlugInHostCallback callback);
    int32_t StoreHostContext(void* context);

    // DSP code's request to the group singleton: -7026 without a group; the answer is cut to its
    // low 16 bits.
    static int32_t ForwardDSPRequest(int32_t a, int16_t b, int32_t c);

private:
    int32_t broadcastValue_ = 0;
    int32_t sampleRate_ = 44100;
    int8_t timeCodeCode_ = 5;
    int32_t timeCodeValue_ = 0;
    void* hostContext_ = nullptr;
};

namespace rtas {

// Process-wide state of the loaded bundle.
// The group singleton: set by NewMachOPlugIn, cleared by CloseMachOPlugIn.
CProcessGroupInterface* groupSingleton();
void setGroupSingleton(CProcessGroupInterface* group);
// The host callback stored by selector 14; null until then and again after the group is gone.
PlugInHostCallback hostCallback();
void setHostCallback(PlugInHostCallback callback);
// Whether routines take the group's lock: 99 at load (see PlugInEntry.cpp).
int32_t lockFlag();
void setLockFlag(int32_t value);
// The bundle reference the host passed to NewMachOPlugIn (retained while loaded).
PlugInBundleRef bundleRef();
void setBundleRef(PlugInBundleRef bundle);
// Bit 0: DSP records are read through the DSI framework.
uint32_t libraryModeWord();
void setLibraryModeWord(uint32_t word);

} // namespace rtas
