#pragma once
// The root of the plug-in type classes: one processing configuration that the group offers the
// host. It owns its live processes, forwards per-process requests to the process with the
// given 1-based index (-7126 when there is none) and broadcasts settings to all of them.
// Main thread.

#include "DAEError.h"
#include "GroupDefaults.h"
#include "PlugInHostTypes.h"
#include "Process.h"
#include "SelectorTable.h"

#include <array>
#include <memory>
#include <vector>

class CProcessGroup;

class CProcessType {
public:
    CProcessType();
    virtual ~CProcessType();
    CProcessType(const CProcessType&) = delete;
    CProcessType& operator=(const CProcessType&) = delete;

    virtual int32_t Initialize();
    // Destroys every process in list order; the list is empty afterwards.
    virtual void DeleteProcessList();
    virtual void SetGroup(CProcessGroup* group);
    CProcessGroup* GetGroup() const { return group_; }
    virtual int16_t GetNumProcesses();
    // Stores the index and hands it to every process.
    virtual void SetTypeIndex(int16_t index);
    virtual int16_t GetTypeIndex() { return typeIndex_; }

#define RTAS_TYPE_OP_FWD(op, def, n, types) \
    virtual int32_t op(RTAS_T##n types) \
    { \
        CProcess* process = GetProcessByIndex(a1); \
        return process == nullptr ? DAEErr::NoProcessAtIndex : process->op(RTAS_AQ##n); \
    }
#define RTAS_TYPE_OP_FWDH(op, def, n, types) RTAS_TYPE_OP_FWD(op, def, n, types)
#define RTAS_TYPE_OP_TYP(op, def, n, types) \
    virtual int32_t op(RTAS_T##n types) { return RtasDefault::def(RTAS_AT##n); }
#define RTAS_TYPE_OP_TYPH(op, def, n, types)
#define RTAS_TYPE_OPERATION(sel, op, route, lock, def, n, types) RTAS_TYPE_OP_##route(op, def, n, types)
    RTAS_SELECTOR_TABLE(RTAS_TYPE_OPERATION)
#undef RTAS_TYPE_OPERATION

    // Channel counts of a process index; -1 asks for the type's own.
    virtual int32_t GetNumInputs(int32_t index, int16_t* count) = 0;
    virtual int32_t GetNumOutputs(int32_t index, int16_t* count) = 0;
    virtual int32_t GetTypeKind(int32_t* kind);
    virtual int32_t HandleSelector133(int32_t index, uint32_t a, uint32_t b, int32_t* out);
    // The three formats set to -100; -7110 when property 29 is set.
    virtual int32_t GetStemFormats(int32_t index, SFicPlugInStemFormats* formats);
    virtual int32_t HandleSelector166(int32_t index, char* flag, int32_t* value);
    virtual int32_t HandleSelector167(int32_t index, int32_t* value);

    // Table operations and the extra values: for an absent process they answer 0, not -7126.
    virtual int32_t SetExtraValue1(int32_t index, int32_t value);
    virtual int32_t SetExtraValue2(int32_t index, int32_t value);
    virtual int32_t GetTableCount(int32_t index, uint32_t code, int16_t key);
    virtual int32_t GetTableElement(int32_t index, uint32_t code, int16_t key, int16_t page, int16_t item);
    virtual int32_t HasTableKey(int32_t index, uint32_t code, int16_t key);
    // Reads the ten tables of the plug-in ('PgTL' ... 'BkSF') through the cache.
    virtual void LoadTables();
    // The resource of that type named by GetDisplayName, copied with two zero bytes after it;
    // null when there is none. The previous resource file is current again afterwards.
    virtual std::unique_ptr<std::vector<uint8_t>> ReadTableResource(uint32_t code);
    // The table of a code through the 10-entry cache (the entry used longest ago is replaced);
    // null when the resource does not exist or every entry's tick is the largest.
    virtual const std::vector<uint8_t>* GetTable(uint32_t code);
    // The type id as a length-prefixed string of 4 characters.
    virtual void GetDisplayName(unsigned char* name);

    virtual int32_t GetTypeName(int32_t index, char* text);   // "Unnamed"
    virtual uint32_t GetTypeID();                              // 'swCl'
    virtual int32_t GetProperty(int32_t property, int32_t* value);
    // Property 21.
    virtual int32_t GetTypeFlags(int32_t* flags);
    virtual int32_t GetCodeName(int32_t index, int32_t kind, uint8_t* name);
    virtual int32_t GetAuxValue1(int32_t index, int32_t* value);
    virtual int32_t GetAuxValue2(int32_t index, int32_t* value);
    virtual SFicTDMAutoElem* HandleSelector73(int32_t index, int32_t value);
    virtual void* HandleSelector74(int32_t index, int32_t value);

    // Broadcasts: each stores its value, calls every process in list order and answers the first
    // non-zero result.
    virtual int32_t SetSampleRate(int32_t sampleRate);
    virtual int32_t SetHostSetting(int32_t setting);
    virtual int32_t SetTimeCode(SFicTimeCodeInfo* timeCode);
    virtual int32_t SetBroadcastValue(int32_t a, int32_t b);
    virtual int32_t HandleSelector69(uint8_t value);
    virtual int32_t HandleSelector72(uint8_t value);
    virtual int32_t HandleSelector16();
    virtual int32_t HandleSelector18();

    // Open process (selector 19): the new process's index through newIndex.
    virtual int32_t CreateHostInstance(int32_t* newIndex);
    virtual int32_t CreateProcessInstance(int32_t* newIndex);
    // Close process (selector 20): -7126 when absent.
    virtual int32_t DeleteProcess(int32_t index);

    CProcess* GetProcessByIndex(int32_t index);
    // The process at position 0 .. GetNumProcesses() - 1 of the list, or null.
    CProcess* GetProcessAt(int32_t position);
    // Appends a process made by CreateProcessInstance, hands it the type and the next free
    // process index and answers that index.
    int16_t AddProcess(CProcess* process);
    // Takes the process out of the list and destroys it.
    int32_t RemoveProcess(CProcess* process);

    int32_t GetEnabledFlag() const { return enabledFlag_; }
    void SetEnabledFlag(int32_t flag) { enabledFlag_ = flag; }
    int32_t GetKind() const { return kind_; }

protected:
    void SetKind(int32_t kind) { kind_ = kind; }
    // The index AddProcess gives: one above the highest in use.
    virtual int16_t NextProcessIndex();
    int32_t GetTypeSampleRate() const { return sampleRate_; }

private:
    int32_t DestroyProcess(CProcess* process);

    int32_t enabledFlag_ = 0;
    int32_t kind_ = 0;
    CProcessGroup* group_ = nullptr;
    int16_t typeIndex_ = -1;
    int32_t sampleRate_;
    int32_t broadcastValue_ = 0;
    int32_t hostSetting_ = 0;
    SFicTimeCodeInfo timeCode_{};
    std::vector<CProcess*> processes_;

    struct TableEntry {
        std::unique_ptr<std::vector<uint8_t>> table;
        uint32_t code;
        uint32_t tick;
    };
    static constexpr size_t tableCacheSize = 10;
    std::array<TableEntry, tableCacheSize> tables_;
};
