#pragma once
// Run-time binding of the host's frameworks (DAE, DSI, DSP manager) by bundle identifier: an
// access object per framework holds the loaded bundle and one resolved entry pointer per entry
// index of its name table. The globals are made during the group's start-up on the host's main
// thread and destroyed with the group; the entry stubs (FrameworkStubs.h) only read them.

#include "BundleRegistry.h"
#include "LibHelpers.h"

#include <cstdint>
#include <memory>

class UDigiLibAccess {
public:
    UDigiLibAccess(ConstPString identifier, int32_t entryCount);
    // Unloads and releases the bundle when one is held.
    virtual ~UDigiLibAccess();
    UDigiLibAccess(const UDigiLibAccess&) = delete;
    UDigiLibAccess& operator=(const UDigiLibAccess&) = delete;

    // Writes the length-prefixed name of the entry with this index: 0, or -1 for an index
    // without a row.
    virtual int32_t GetFunctionName(int32_t index, PString name) = 0;

    // Loads the bundle (by identifier; the DAE also by file name) and resolves every entry. An
    // entry missing from the bundle stays empty; that is no error. 0, -9064 or -9065.
    int16_t Load();
    // 0, or -9007 when the name is unknown or the bundle lacks the entry.
    int32_t ResolveFunction(int32_t index);
    // The resolved entry, or null. Callers use indices of the table (no range check).
    void* GetFunction(int32_t index) const { return functions_[index]; }
    int32_t GetEntryCount() const { return entryCount_; }
    CfBundleRef GetBundle() const { return bundle_; }

private:
    unsigned char identifier_[256];
    int32_t entryCount_;
    CfBundleRef bundle_ = nullptr;
    std::unique_ptr<void*[]> functions_;
};

// Each access class has one global object: CreateInstance makes and loads it unless it exists
// (then 0), and empties it again when the load fails (answering the load's code);
// DestroyInstance deletes it (always 0).
template <class Access>
class TDigiLibAccessGlobal : public UDigiLibAccess {
public:
    using UDigiLibAccess::UDigiLibAccess;

    static int16_t CreateInstance()
    {
        if (instance_ != nullptr)
            return 0;
        instance_ = new Access;
        int16_t code = instance_->Load();
        if (code != 0) {
            delete instance_;
            instance_ = nullptr;
        }
        return code;
    }
    static int16_t DestroyInstance()
    {
        delete instance_;
        instance_ = nullptr;
        return 0;
    }
    static Access* Instance() { return instance_; }

private:
    inline static Access* instance_ = nullptr;
};

class CDAELibAccess : public TDigiLibAccessGlobal<CDAELibAccess> {
public:
    static constexpr int32_t entryCount = 532;
    CDAELibAccess();
    int32_t GetFunctionName(int32_t index, PString name) override;
};

class CDSILibAccess : public TDigiLibAccessGlobal<CDSILibAccess> {
public:
    static constexpr int32_t entryCount = 225;
    CDSILibAccess();
    int32_t GetFunctionName(int32_t index, PString name) override;
};

class CDSPMgrLibAccess : public TDigiLibAccessGlobal<CDSPMgrLibAccess> {
public:
    static constexpr int32_t entryCount = 1;
    CDSPMgrLibAccess();
    int32_t GetFunctionName(int32_t index, PString name) override;
};

// Bundle loading. Each leaves *bundle alone and answers 0 when it already holds a bundle.
int16_t LoadBundleByIdentifier(ConstPString identifier, CfBundleRef* bundle);
int16_t LoadBundleInFolder(const char* folder, ConstPString fileName, CfBundleRef* bundle);
// Beside the host application's bundle, then in "/Library/Frameworks/".
int16_t FindAndLoadFrameworkBundle(ConstPString fileName, CfBundleRef* bundle);
bool IsStreamManagerIdentifier(ConstPString identifier);
bool IsDAEIdentifier(ConstPString identifier);

// The name-table rows the entry stubs use, for tests and the fake frameworks.
struct SDigiFunctionRow {
    int32_t index;
    const char* name;
};
struct SDigiFunctionTable {
    const SDigiFunctionRow* rows;
    int32_t count;
};
SDigiFunctionTable DAEFunctionTable();
SDigiFunctionTable DSIFunctionTable();
SDigiFunctionTable DSPMgrFunctionTable();
