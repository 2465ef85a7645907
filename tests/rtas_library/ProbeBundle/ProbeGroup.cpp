// The test bundle's group: one type ('Prb1') whose processes have two inputs and two outputs.
// It holds nothing of the plug-in; the RTAS tests and rtas_host drive it as Pro Tools would.

#include "FourCharCode.h"
#include "PlugInEntry.h"
#include "ProcessGroup.h"

#include <cstring>

namespace {

class ProbeProcess : public CProcess {
public:
    int32_t GetNumInputs(int16_t* count) override
    {
        *count = 2;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* count) override
    {
        *count = 2;
        return 0;
    }
};

class ProbeType : public CProcessType {
public:
    uint32_t GetTypeID() override { return FourCharCode("Prb1"); }
    int32_t GetNumInputs(int32_t, int16_t* count) override
    {
        *count = 2;
        return 0;
    }
    int32_t GetNumOutputs(int32_t, int16_t* count) override
    {
        *count = 2;
        return 0;
    }
    int32_t CreateProcessInstance(int32_t* newIndex) override
    {
        ThrowIfNull(newIndex);
        *newIndex = AddProcess(new ProbeProcess);
        return 0;
    }
};

class ProbeGroup : public CProcessGroup {
public:
    int32_t GetTypeIDs(int32_t index, uint32_t* manufacturer, uint32_t* plugIn, uint32_t* typeID) override
    {
        CProcessType* type = FindTypeByIndex(int16_t(index));
        *typeID = type->GetTypeID();
        *manufacturer = 0;
        *plugIn = 0;
        return 0;
    }
    int32_t GetPlugInName(char* text, int32_t length) override
    {
        const char name[] = "RtasProbe";
        size_t count = std::min<size_t>(sizeof name - 1, size_t(length < 0 ? 0 : length));
        std::memcpy(text, name, count);
        text[count] = 0;
        return 0;
    }

protected:
    void CreateTypes() override { AddProcessType(new ProbeType); }
};

} // namespace

CProcessGroupInterface* CreateProcessGroup()
{
    return new ProbeGroup;
}
