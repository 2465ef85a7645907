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

#include <memory>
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

class IProcessGroup;
class IProcessType2;

// The DSP manager's service interface (asked of the host's DSP manager, rtas::
// GetDSPManagerInterface): after the three operations of the root interface, what the library
// tells it. Each answers the manager's code.
class IDSPManagerService : public DOA::IUnknown {
public:
    // A process of the type was added (added 1) or removed (0); number is its 1-based number.
    virtual int32_t ProcessChanged(IProcessType2* type, int32_t number, uint8_t added) = 0;
    // A request of the group, which names itself by its group interface.
    virtual int32_t GroupRequest(IProcessGroup* group, int32_t request, intptr_t value) = 0;

protected:
    ~IDSPManagerService() = default;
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

// The type's primary interface. Every operation but the first two answers 0 or an error code:
// a CDAEError inside gives its code, any other exception -7401.
class IProcessType2 : public DOA::IUnknown {
public:
    virtual uint32_t GetTypeIdentifier() = 0;
    // 'swDS'.
    virtual uint32_t GetDSPCode() = 0;
    virtual int32_t CountProcesses(int16_t* count) = 0;
    virtual int32_t AddNewProcess(int32_t* number) = 0;
    virtual int32_t RemoveProcessByNumber(int32_t number) = 0;
    // Gives every process its number within its run (NumberProcessesInRuns).
    virtual int32_t NumberProcesses() = 0;
    // 1 when the DSP allocator has room for one more process (no allocator: -7027).
    virtual int32_t HasRoomForProcess(uint8_t* answer) = 0;
    // Tells the DSP manager that process number was added (1) or removed (0); -7080 without it.
    virtual int32_t AnnounceProcess(int32_t number, uint8_t added) = 0;
    // A DSP-side instance for the process of that number (AllocateInstanceFor).
    virtual int32_t AllocateDSPInstance(int32_t number, void** instance, int32_t* second) = 0;
    // The host's answer about the driver type of the DSP (AskDriverType).
    virtual int32_t RequestDriverType(DSPPtr dsp, int32_t* answer) = 0;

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

    // The stem operations, on the process's chip with its type index and its number on the chip
    // and the two values; 0 without a chip. The checked forms throw a failing code (CDAEError).
    int32_t ConnectInputStem(int32_t a, int32_t b) { return StemOperation(CDSP::kConnectInputStem, a, b); }
    int32_t ConnectOutputStem(int32_t a, int32_t b) { return StemOperation(CDSP::kConnectOutputStem, a, b); }
    int32_t DisconnectInputStem(int32_t a, int32_t b) { return StemOperation(CDSP::kDisconnectInputStem, a, b); }
    int32_t DisconnectOutputStem(int32_t a, int32_t b) { return StemOperation(CDSP::kDisconnectOutputStem, a, b); }
    void ConnectInputStemChecked(int32_t a, int32_t b) { StemOperationChecked(CDSP::kConnectInputStem, a, b); }
    void ConnectOutputStemChecked(int32_t a, int32_t b) { StemOperationChecked(CDSP::kConnectOutputStem, a, b); }
    void DisconnectInputStemChecked(int32_t a, int32_t b) { StemOperationChecked(CDSP::kDisconnectInputStem, a, b); }
    void DisconnectOutputStemChecked(int32_t a, int32_t b) { StemOperationChecked(CDSP::kDisconnectOutputStem, a, b); }

    // Processes of one run (consecutive in their type's list with equal grouping values) are
    // numbered 1, 2, ... on their DSP; the grouping value is the chip the process runs on.
    virtual intptr_t GetGroupingValue() { return reinterpret_cast<intptr_t>(dsp_); }
    // The DSP-side instance the type's allocator made for the process, and its second value.
    virtual void SetDSPInstance(void* instance, int32_t second)
    {
        dspInstance_ = instance;
        dspInstanceValue_ = second;
    }
    void* GetDSPInstance() const { return dspInstance_; }
    int32_t GetDSPInstanceValue() const { return dspInstanceValue_; }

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
    int32_t StemOperation(CDSP::StemOperation which, int32_t a, int32_t b);
    void StemOperationChecked(CDSP::StemOperation which, int32_t a, int32_t b);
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
    void* dspInstance_ = nullptr;
    int32_t dspInstanceValue_ = 0;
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

    // A group property asked by kind: kind 4 answers the property's first value as 16 bits,
    // kind 1 its first four values as 16 bytes; any other kind -1. Otherwise the property
    // query's code.
    int32_t GetPropertyOfKind(int16_t kind, int16_t property, void* answer);
    // A request to the DSP manager's service interface naming this group; 0 without it.
    int32_t RequestDSPManager(int32_t request, intptr_t value);
    // The group's request to the host with three values (callback selector 13): the callback's
    // code, -7175 without a callback, -7176 when no block could be made.
    int32_t RequestHost13(int32_t a, int32_t b, int32_t c);
    // Whether a process of any type of the group runs on the DSP.
    bool IsDSPUsed(DSPPtr dsp);
    // The DSP types' process counts and counts of processes on a DSP, summed over the types.
    int32_t GetTotalProcessCount();
    int32_t GetTotalDSPProcessCount();

private:
    int32_t SumOverDSPTypes(bool onDSPsOnly);
    void FreeLists();
    // Releases and deletes a chip; what its release throws is dropped (it is going anyway).
    static void DropChip(CDSP* chip);

    DSPList* lists_[3] = {nullptr, nullptr, nullptr};
    CDSPGroupComponent component_{*this};
};

// Where a type's processes go on its DSPs (TDM hosts; a native type has none): a capacity,
// four usage counts, and DSP-side instances made and freed for a process.
class CDSPAllocator {
public:
    virtual ~CDSPAllocator() = default;
    virtual int32_t GetCapacity() = 0;
    // which: 0 .. 3.
    virtual int32_t GetUsageCount(int which) = 0;
    // 0 with the instance (null when none could be made) and its second value, or an error.
    virtual int32_t AllocateInstance(CDSPProcess& process, void** instance, int32_t* second) = 0;
    virtual void FreeInstance(void* instance) = 0;
};

class CDSPProcessType : public virtual CProcessType, public DOA::CUnknown, public IProcessType2 {
public:
    CDSPProcessType();
    ~CDSPProcessType() override;

    int32_t QueryInterface(const DOA::GUID& identifier, void** out) override;
    uint32_t AddRef() override { return CUnknown::AddRef(); }
    uint32_t Release() override { return CUnknown::Release(); }
    uint32_t GetTypeIdentifier() override;
    uint32_t GetDSPCode() override;
    int32_t CountProcesses(int16_t* count) override;
    int32_t AddNewProcess(int32_t* number) override;
    int32_t RemoveProcessByNumber(int32_t number) override;
    int32_t NumberProcesses() override;
    int32_t HasRoomForProcess(uint8_t* answer) override;
    int32_t AnnounceProcess(int32_t number, uint8_t added) override;
    int32_t AllocateDSPInstance(int32_t number, void** instance, int32_t* second) override;
    int32_t RequestDriverType(DSPPtr dsp, int32_t* answer) override;

    // Walks the process list: a DSP process whose grouping value equals the previous process's
    // gets the previous number + 1 as its DSP number, any other 1.
    void NumberProcessesInRuns();
    // The allocator's four usage counts, summed, are below its capacity. Throws -7027 without an
    // allocator.
    bool HasRoomForOneMore();
    // Tells the DSP manager's service interface; throws -7080 without it, else its code.
    int32_t Announce(int32_t number, bool added);
    // A DSP-side instance for the process through the allocator (-7027 without one): its error
    // is answered as is, no instance is -7077; an exception once the instance exists frees it
    // and passes on.
    int32_t AllocateInstanceFor(CDSPProcess& process, void** instance, int32_t* second);
    // Asks the host (callback selector 15) about the DSP's driver type; every error, no callback
    // and no block included, is thrown as CDAEError.
    int32_t AskDriverType(DSPPtr dsp);
    // The processes of the type that run on a DSP.
    int16_t CountProcessesOnDSPs();

    // The allocator (owned; null: none).
    void SetDSPAllocator(std::unique_ptr<CDSPAllocator> allocator) { allocator_ = std::move(allocator); }
    CDSPAllocator* GetDSPAllocator() const { return allocator_.get(); }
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
    std::unique_ptr<CDSPAllocator> allocator_;
};
