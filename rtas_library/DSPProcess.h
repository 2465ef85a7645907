#pragma once
// The classes between the generic core (process, group, type) and the effect classes: the
// component interfaces through which the host's engine reaches processes, groups and types, the
// connection protocol with the DAE framework (talkers are a process's outputs, listeners its
// inputs) and the plug-in spec the engine needs for every process. A natively rendering
// plug-in has no DSP chip: the DSP references stay empty here. Main thread.

#include "DOAUnknown.h"
#include "DSPChips.h"
#include "ProcessGroup.h"
#include "ProcessType.h"

#include <vector>

class CDSPProcessType;

// The plug-in spec handed to the engine's FicCreatePlugInSpec (the identity is its fourth word).
struct SFicEngineSpec {
    uint32_t manufacturer;
    uint32_t product;
    uint32_t type;
    uint32_t identity;
};

// The host's connection record (IProcess2's connect): the input side and the output side.
struct SFicConnectionRecord {
    int32_t inputSide;
    int32_t outputSide;
};

// The DAE entries the connection protocol uses, one process-wide object.
struct SFicConnectionsAPI {
    virtual int16_t ReactivateTalker(SFicEngineSpec* spec, int32_t number);
    virtual int16_t DeactivateTalker(SFicEngineSpec* spec, int32_t number);
    virtual int16_t ReactivateListener(SFicEngineSpec* spec, int32_t number);
    virtual int16_t DeactivateListener(SFicEngineSpec* spec, int32_t number);
    virtual int16_t Gestalt(uint32_t selector, intptr_t* answer);
    virtual int16_t PrepareForConnections(int32_t open);
    virtual uint8_t PrepareForConnectionsStatus();
    virtual int16_t CreatePlugInSpec(SFicEngineSpec* spec);

protected:
    ~SFicConnectionsAPI() = default;
};
struct SPIFicConnectionsAPI final : SFicConnectionsAPI {
    static SPIFicConnectionsAPI& Instance();
};

// What the engine needs to switch a process's talkers and listeners, built on demand.
struct SConversantInfo {
    SFicEngineSpec spec{};
    int32_t listeners = 0;
    int32_t firstListener = 1;
    int32_t talkers = 0;
    int32_t firstTalker = 1;
    bool hasExtraListener = false;
    int32_t extraListener = 0;
    SFicConnectionsAPI* api = nullptr;
    virtual ~SConversantInfo() = default;
    virtual uint8_t Ask(int32_t value) = 0;
};

class CDSPProcess;
struct SConversantInfoFromCDSPProcess final : SConversantInfo {
    explicit SConversantInfoFromCDSPProcess(CDSPProcess& process);
    uint8_t Ask(int32_t value) override;

private:
    CDSPProcess& process_;
};

class IProcess2 : public DOA::IUnknown {
public:
    virtual CDSPProcessType* GetOwnerType() = 0;
    virtual void* GetDSPObject() = 0;
    virtual int32_t DisconnectProcess() = 0;
    virtual int32_t ConnectProcess(const SFicConnectionRecord* record) = 0;
    virtual uint8_t IsProcessConnected() = 0;
    virtual int32_t GetReservedAnswer() = 0;
    virtual int32_t AskTypeFirst(int32_t value) = 0;
    virtual int32_t AskTypeSecond(int32_t value) = 0;
    virtual void ClearHostValue() = 0;
    virtual int32_t SetHostValue(int32_t value) = 0;
    virtual int32_t GetDSPSlotValue() = 0;
    virtual int32_t GetHostValue() = 0;
    virtual int16_t GetHostPrecision() = 0;

protected:
    ~IProcess2() = default;
};

class IProcessGroup : public DOA::IUnknown {
public:
    virtual int32_t GetGroupPropertyList(int32_t* count, char** list) = 0;
    virtual int32_t GetGroupPropertyValue(int16_t property, int32_t* count, int32_t room, uint32_t* values) = 0;

protected:
    ~IProcessGroup() = default;
};

class IProcessType2 : public DOA::IUnknown {
public:
    virtual uint32_t GetTypeIdentifier() = 0;
    virtual int32_t CountProcesses(int16_t* count) = 0;
    virtual int32_t AddNewProcess(int32_t* number) = 0;
    virtual int32_t RemoveProcessByNumber(int32_t number) = 0;

protected:
    ~IProcessType2() = default;
};

class CDSPProcess : public virtual CProcess, public DOA::CUnknown, public IProcess2 {
public:
    CDSPProcess();
    ~CDSPProcess() override;

    int32_t QueryInterface(const DOA::GUID& identifier, void** out) override;
    uint32_t AddRef() override { return CUnknown::AddRef(); }
    uint32_t Release() override { return CUnknown::Release(); }

    CDSPProcessType* GetOwnerType() override { return ownerType_; }
    void* GetDSPObject() override { return dsp_; }
    int32_t DisconnectProcess() override { return Disconnect(); }
    int32_t ConnectProcess(const SFicConnectionRecord* record) override;
    uint8_t IsProcessConnected() override { return connected_ ? 1 : 0; }
    int32_t GetReservedAnswer() override { return 0; }
    int32_t AskTypeFirst(int32_t value) override;
    int32_t AskTypeSecond(int32_t value) override;
    void ClearHostValue() override { hostValue_ = 0; }
    int32_t SetHostValue(int32_t value) override
    {
        hostValue_ = value;
        return 0;
    }
    int32_t GetDSPSlotValue() override { return dspSlotValue_; }
    int32_t GetHostValue() override { return hostValue_; }
    // The DAE's 'prec' answer is a function; its 16-bit result, or 0 without it.
    int16_t GetHostPrecision() override;

    void SetOwnerType(CDSPProcessType* type) { ownerType_ = type; }
    // The chip object the process runs on: a chip gets one more use, null takes one use from
    // the current chip. A native process has none.
    void SetDSP(CDSP* dsp, int32_t slotValue);
    CDSP* GetDSP() const { return dsp_; }
    // The share of its DSP the process uses, in percent.
    virtual double GetDSPLoadPercent() { return GetCoreLoad(); }
    void SetDSPNumber(int16_t number) { dspNumber_ = number; }
    int16_t GetDSPNumber() const { return dspNumber_; }
    int32_t GetCoreLoad() const { return 100; }

    // Fills the engine's plug-in spec: codes from the process's group and type. For 'Digi'
    // 'Mixr' the engine is called with the identity 0x87654321; afterwards the identity is
    // GetSpecIdentity's.
    int16_t CreatePlugInSpec(SFicEngineSpec* spec);
    // Words 8, 9 and 10 of the host's spec: manufacturer, product and type.
    void FillPlugInSpec(SFicPlugInSpec* spec);
    virtual uint32_t GetManufacturerCode();
    virtual uint32_t GetProductCode();
    virtual uint32_t GetTypeCode();
    virtual uint32_t GetSpecIdentity() { return 0; }
    virtual int32_t GetFirstListener() { return 1; }
    virtual int32_t GetFirstTalker() { return 1; }
    // The conversant information's yes/no question.
    virtual uint8_t AnswerConversantQuestion(int32_t) { return 0; }

    // Connects and disconnects with the engine; a CDAEError answers its code, anything else -7401.
    int32_t Connect(const SFicConnectionRecord* record);
    int32_t Disconnect();
    bool IsConnected() const { return connected_; }
    int32_t GetInputSide() const { return inputSide_; }
    int32_t GetOutputSide() const { return outputSide_; }

    // Switches every talker (listener) on or off; -7103 counts as success; the first other error
    // switches the ones already done back and is answered.
    int32_t SwitchTalkers(bool on);
    int32_t SwitchListeners(bool on);

    // Runs one of the process's operations with any exception turned into -7401.
    template <class Call>
    int32_t Guarded(Call call) noexcept
    {
        try {
            return call();
        } catch (...) {
            return DAEErr::UnknownException;
        }
    }

protected:
    // The core's view of the connections changed.
    virtual void RefreshConnections() {}

private:
    void SetConnections(int32_t inputSide, int32_t outputSide);
    // Inside a catch block of Connect or Disconnect: the talkers back on when the engine moves
    // connections, an opened preparation closed; answers the exception's code.
    int32_t Unwind(bool movable, bool opened);

    CDSP* dsp_ = nullptr;
    CDSPProcessType* ownerType_ = nullptr;
    int32_t dspSlotValue_ = 0;
    int32_t hostValue_ = 0;
    int16_t dspNumber_ = -1;
    bool connected_ = false;
    int32_t inputSide_ = 0;
    int32_t outputSide_ = 0;
};

// The group's component part lives beside it (a group's destructor may throw, a component's may
// not): its queries, references and the two property operations.
class CDSPProcessGroup;
class CDSPGroupComponent final : public DOA::CUnknown, public IProcessGroup {
public:
    explicit CDSPGroupComponent(CDSPProcessGroup& group) : group_(group) {}
    int32_t QueryInterface(const DOA::GUID& identifier, void** out) override;
    uint32_t AddRef() override { return CUnknown::AddRef(); }
    uint32_t Release() override { return CUnknown::Release(); }
    int32_t GetGroupPropertyList(int32_t* count, char** list) override;
    int32_t GetGroupPropertyValue(int16_t property, int32_t* count, int32_t room, uint32_t* values) override;

private:
    CDSPProcessGroup& group_;
};

class CDSPProcessGroup : public CProcessGroup {
public:
    using DSPList = std::vector<void*>;

    CDSPProcessGroup();
    ~CDSPProcessGroup() noexcept(false) override;

    // The group's component (owned by the group; the host's references do not end it).
    CDSPGroupComponent& Component() { return component_; }

    // Creates the three DSP lists, starts the DSP driver, runs the core group's initialisation
    // and hands every DSP type the lists and the group. Throws; the lists are gone afterwards.
    int32_t Initialize() override;
    DSPList* GetDSPList(int which) { return lists_[which]; }

    // TDM hosts: puts the process on the DSP. The DSP's chip object is made on first use
    // (GetNewCProcessDSP), initialised, given the process and loaded with the bundle's 'SACD'
    // shellCode; it is kept in the first DSP list. A failure releases and drops it and throws.
    void PlaceProcessOnDSP(CDSPProcess& process, DSPPtr dsp, int32_t slotValue, int16_t shellCode);
    // The chip object of the DSP in the first list, or null.
    CDSP* FindChip(DSPPtr dsp) const;
    // Percent of the DSP used by the processes of every type on it: capped at 100, rounded.
    int16_t GetDSPLoad(DSPPtr dsp);
    // Closes as the core group does, then releases the chips no process uses any more; a chip
    // whose use count went negative makes the close answer -7150.
    int32_t CloseProcess(uint32_t typeID, int32_t index) override;

private:
    void FreeLists();
    // Releases and deletes a chip; what its release throws is dropped (it is going anyway).
    static void DropChip(CDSP* chip);

    DSPList* lists_[3] = {nullptr, nullptr, nullptr};
    CDSPGroupComponent component_{*this};
};

class CDSPProcessType : public virtual CProcessType, public DOA::CUnknown, public IProcessType2 {
public:
    CDSPProcessType();
    ~CDSPProcessType() override;

    int32_t QueryInterface(const DOA::GUID& identifier, void** out) override;
    uint32_t AddRef() override { return CUnknown::AddRef(); }
    uint32_t Release() override { return CUnknown::Release(); }
    uint32_t GetTypeIdentifier() override;
    int32_t CountProcesses(int16_t* count) override;
    int32_t AddNewProcess(int32_t* number) override;
    int32_t RemoveProcessByNumber(int32_t number) override;

    uint32_t GetDSPCode() const;
    void SetDSPLists(CDSPProcessGroup::DSPList* lists[3], CDSPProcessGroup* group);
    CDSPProcessGroup::DSPList* GetDSPList(int which) const { return lists_[which]; }
    CDSPProcessGroup* GetDSPGroup() const { return dspGroup_; }

    // The process creator's product; null when the type makes none.
    virtual CProcess* CreateProcess() { return nullptr; }
    // Creates a process (-7053 when none comes), gives it the lowest free number and the type.
    int32_t CreateProcessInstance(int32_t* newIndex) override;
    // The type's answers to a process's two questions (0 here).
    virtual int32_t AnswerProcessQuestion(int32_t which, int32_t value);

protected:
    int16_t NextProcessIndex() override;

private:
    CDSPProcessGroup::DSPList* lists_[3] = {nullptr, nullptr, nullptr};
    CDSPProcessGroup* dspGroup_ = nullptr;
};
