#pragma once
// The working plug-in group: it owns the process types the plug-in offers (in the host's order)
// and turns almost every selector into a call on one of them. It also holds the bundle's
// resource map while processes are open, the host's DAE server objects, the group's critical
// section and the host framework access objects. Main thread, under the group's lock.

#include "FrameworkStubs.h"
#include "ProcessGroupInterface.h"
#include "ProcessType.h"

#include <memory>
#include <vector>

class CProcessGroup : public CProcessGroupInterface {
public:
    CProcessGroup();
    ~CProcessGroup() noexcept(false) override;

    // Binds the DAE, probes the DSP library mode, creates the types, orders them and creates the
    // critical section (its result is the answer).
    int32_t Initialize() override;

#define RTAS_GROUP_FORWARD(sel, op, route, lock, def, n, types) int32_t op(RTAS_P##n types) override;
    RTAS_SELECTOR_TABLE(RTAS_GROUP_FORWARD)
#undef RTAS_GROUP_FORWARD

    int32_t GetTypeName(uint32_t typeID, int32_t index, char* text) override;
    int32_t SetSampleRate(int32_t sampleRate) override;
    int32_t HandleSelector16() override;
    int32_t HandleSelector18() override;
    int32_t OpenProcess(uint32_t typeID, int32_t* newIndex) override;
    int32_t CloseProcess(uint32_t typeID, int32_t index) override;
    int32_t GetNumEnabledTypes(int16_t* count) override;
    int32_t HandleSelector36(int32_t* a, int32_t* b, uint32_t typeID, int32_t index, int32_t c) override;
    int32_t HandleSelector37(int32_t* a, int32_t* b, uint32_t typeID, int32_t index, int32_t c) override;
    int32_t HandleSelector69(uint8_t value) override;
    int32_t HandleSelector72(uint8_t value) override;
    SFicTDMAutoElem* HandleSelector73(uint32_t typeID, int32_t index, int32_t value) override;
    void* HandleSelector74(uint32_t typeID, int32_t index, int32_t value) override;
    int32_t EnableTypesOfKind(int32_t kind) override;
    int32_t GetProperty(uint32_t typeID, int32_t property, int32_t* value) override;
    int32_t GetCodeName(uint32_t typeID, int32_t index, int32_t kind, uint8_t* text) override;
    int32_t SetTimeCode(SFicTimeCodeInfo* timeCode) override;
    int32_t SetBroadcastValue(int32_t a, int32_t b) override;
    int32_t SetHostSetting(int32_t setting) override;

    int32_t EnterLock() override;
    int32_t TryEnterLock() override;
    int32_t LeaveLock() override;

    // The plug-in's name for selector 5 with the type id '????': text, then its length.
    virtual int32_t GetPlugInName(char* text, int32_t length);

    // Opens the bundle's resource map on first use (nested by count) and makes it current;
    // answers the file that was current. Throws CDAEError(-7400) without a bundle or map.
    static int16_t UseResourceFile();
    // Drops one nesting level (closing the map at 0) and makes previous current.
    static void RestoreResourceFile(int16_t previous);
    // Bit 0 of the option flag, read by the process code; nothing sets it.
    static bool GetOptionFlag();

    // Appends a type after calling its Initialize. A null type is an error that is not a
    // CDAEError (answered -7401 at the entry).
    void AddProcessType(CProcessType* type);
    CProcessType* GetTypeByID(uint32_t typeID);    // throws CDAEError(-7125)
    CProcessType* FindTypeByID(uint32_t typeID);   // or null
    CProcessType* FindTypeByIndex(int16_t index);  // throws CDAEError(-7125)
    int32_t GetNumTypes() const { return types_ == nullptr ? 0 : int32_t(types_->size()); }
    uint32_t GetNumOpenProcesses() const { return openProcesses_; }
    FicObject GetCriticalSection() const { return criticalSection_; }

protected:
    virtual int32_t CreateCriticalSection();
    virtual void DeleteCriticalSection();
    virtual void DeleteTypes();
    virtual int32_t CreateDAEObjects();
    virtual void DeleteDAEObjects();
    // The program's types (empty here).
    virtual void CreateTypes();
    // Types that are neither enabled nor of kind 0 move to the end, in order; then renumber.
    virtual void ReorderTypes();
    virtual void RenumberTypes();
    virtual void DeleteAllTypes();

private:
    template <class Call>
    int32_t everyType(Call call);

    std::unique_ptr<std::vector<CProcessType*>> types_;
    uint32_t openProcesses_ = 0;
    FicObject criticalSection_ = nullptr;
    int32_t lockCount_ = 0;
};
