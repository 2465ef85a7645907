#include "Process.h"

#include "ProcessGroupInterface.h"

CProcess::CProcess()
{
    CProcessGroupInterface* group = rtas::groupSingleton();
    sampleRate_ = group != nullptr ? group->GetSampleRate() : 44100;
    timeCodeCode_ = int8_t(group != nullptr ? group->GetTimeCodeCode() : 5);
    timeCodeValue_ = group != nullptr ? group->GetTimeCodeValue() : 0;
}

CProcess::~CProcess() = default;

int32_t CProcess::EffectInit() { return 0; }
int32_t CProcess::FreeResources() { return 0; }
void CProcess::SetType(CProcessType* type) { type_ = type; }

int32_t CProcess::SetSampleRate(int32_t sampleRate)
{
    sampleRate_ = sampleRate;
    return 0;
}

int32_t CProcess::SetHostSetting(int32_t) { return 0; }

int32_t CProcess::SetTimeCode(SFicTimeCodeInfo* timeCode)
{
    if (timeCode != nullptr) {
        timeCodeCode_ = timeCode->code;
        timeCodeValue_ = timeCode->value;
    }
    return 0;
}

int32_t CProcess::SetBroadcastValue(int32_t, int32_t b)
{
    broadcastValue_ = b;
    return 0;
}

int32_t CProcess::HandleSelector69(uint8_t) { return 0; }
int32_t CProcess::HandleSelector72(uint8_t) { return 0; }

int32_t CProcess::GetAuxValue1(int32_t* value)
{
    if (value != nullptr)
        *value = auxValue1_;
    return 0;
}

int32_t CProcess::GetAuxValue2(int32_t* value)
{
    if (value != nullptr)
        *value = auxValue2_;
    return 0;
}

int32_t CProcess::GetCodeName(int32_t, uint8_t*) { return DAEErr::Unsupported; }
SFicTDMAutoElem* CProcess::HandleSelector73(int32_t) { return nullptr; }
void* CProcess::HandleSelector74(int32_t) { return nullptr; }
