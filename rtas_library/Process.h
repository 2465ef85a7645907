#pragma once
// The root of every process class: one instance of a plug-in on a host track. Host requests
// reach it through the group and its process type, which finds it by its 1-based process index.
// This root holds the identity, the values the type broadcasts, and one operation per forwarded
// selector answering the library's default (GroupDefaults.h); the derived process classes give
// them meaning. Main thread, except where a derived class says otherwise.

#include "GroupDefaults.h"
#include "PlugInHostTypes.h"
#include "SelectorTable.h"

class CProcessType;

class CProcess {
public:
    CProcess();
    virtual ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    virtual int32_t EffectInit();
    virtual int32_t FreeResources();
    virtual void SetType(CProcessType* type);
    CProcessType* GetType() const { return type_; }

#define RTAS_PROCESS_OP_FWD(op, def, n, types) \
    virtual int32_t op(RTAS_Q##n types) { return RtasDefault::def(RTAS_AQ##n); }
#define RTAS_PROCESS_OP_TYP(op, def, n, types)
#define RTAS_PROCESS_OP_TYPH(op, def, n, types)
#define RTAS_PROCESS_OPERATION(sel, op, route, lock, def, n, types) RTAS_PROCESS_OP_##route(op, def, n, types)
    RTAS_SELECTOR_TABLE(RTAS_PROCESS_OPERATION)
#undef RTAS_PROCESS_OPERATION

    // Broadcasts from the type.
    virtual int32_t SetSampleRate(int32_t sampleRate);
    virtual int32_t SetHostSetting(int32_t setting);
    virtual int32_t SetTimeCode(SFicTimeCodeInfo* timeCode);
    virtual int32_t SetBroadcastValue(int32_t a, int32_t b);
    virtual int32_t HandleSelector69(uint8_t value);
    virtual int32_t HandleSelector72(uint8_t value);
    int32_t GetTimeCodeCode() const { return timeCodeCode_; }
    int32_t GetTimeCodeValue() const { return timeCodeValue_; }
    int32_t GetSampleRate() const { return sampleRate_; }

    virtual void SetTypeIndex(int16_t index) { typeIndex_ = index; }
    virtual int16_t GetTypeIndex() const { return typeIndex_; }
    virtual void SetProcessIndex(int16_t index) { processIndex_ = index; }
    virtual int16_t GetProcessIndex() const { return processIndex_; }
    virtual void SetAuxValue1(int32_t value) { auxValue1_ = value; }
    virtual int32_t GetAuxValue1(int32_t* value);
    virtual void SetAuxValue2(int32_t value) { auxValue2_ = value; }
    virtual int32_t GetAuxValue2(int32_t* value);

    // Channel counts of the process.
    virtual int32_t GetNumInputs(int16_t* count) = 0;
    virtual int32_t GetNumOutputs(int16_t* count) = 0;

    virtual int32_t GetCodeName(int32_t kind, uint8_t* name);
    virtual SFicTDMAutoElem* HandleSelector73(int32_t value);
    virtual void* HandleSelector74(int32_t value);

private:
    CProcessType* type_ = nullptr;
    int16_t typeIndex_ = -1;
    int16_t processIndex_ = -1;
    int32_t auxValue1_ = 0;
    int32_t auxValue2_ = 0;
    int32_t sampleRate_;
    int32_t broadcastValue_ = 0;
    int8_t timeCodeCode_;
    int32_t timeCodeValue_;
};
