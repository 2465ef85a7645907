#pragma once
// What the in-process RTAS tests share: the group factory the library's entry calls, the fake
// host frameworks registered by identifier, the host's own resource map, and small groups,
// types and processes.

#include "FourCharCode.h"
#include "PlugInEntry.h"
#include "ProcessGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rtastest {

// The routine the library's lookup answers for the selector, as the host fetches it.
template <class Routine>
Routine routine(uint32_t selector)
{
    void* found = nullptr;
    EXPECT_EQ(GetRoutineForSelector(selector, &found), 0) << selector;
    return reinterpret_cast<Routine>(found);
}

// What CreateProcessGroup makes next (null by default).
void setGroupFactory(std::function<CProcessGroupInterface*()> factory);

// Registers the frameworks in folder by identifier, resets the fakes and opens the host's
// resource map; the destructor closes whatever the test left open and forgets the frameworks.
class HostEnvironment {
public:
    explicit HostEnvironment(const std::string& frameworks = RDX_RTAS_FRAMEWORKS_DIR);
    ~HostEnvironment();
    int16_t hostResourceFile() const { return hostResourceFile_; }

private:
    int16_t hostResourceFile_;
};

// Every host request the callback receives.
struct Request {
    int16_t selector;
    std::vector<uint8_t> block;
};
std::vector<Request>& requests();
// Records the request and answers callbackAnswer() (0 by default).
int16_t recordingCallback(int16_t selector, ComponentRecord*, char** handle);
int16_t& callbackAnswer();

class TestProcess : public CProcess {
public:
    TestProcess(int16_t inputs = 2, int16_t outputs = 2) : inputs_(inputs), outputs_(outputs) {}
    int32_t GetNumInputs(int16_t* count) override
    {
        *count = inputs_;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* count) override
    {
        *count = outputs_;
        return 0;
    }

private:
    int16_t inputs_;
    int16_t outputs_;
};

class TestType : public CProcessType {
public:
    explicit TestType(uint32_t id = FourCharCode("Test"), int32_t kind = 0) : id_(id) { SetKind(kind); }
    uint32_t GetTypeID() override { return id_; }
    int32_t GetNumInputs(int32_t index, int16_t* count) override
    {
        CProcess* process = GetProcessByIndex(index);
        return process == nullptr ? DAEErr::NoProcessAtIndex : process->GetNumInputs(count);
    }
    int32_t GetNumOutputs(int32_t index, int16_t* count) override
    {
        CProcess* process = GetProcessByIndex(index);
        return process == nullptr ? DAEErr::NoProcessAtIndex : process->GetNumOutputs(count);
    }
    int32_t CreateProcessInstance(int32_t* newIndex) override
    {
        if (refuseOpen)
            return DAEErr::NoSuchProcess;
        *newIndex = AddProcess(new TestProcess);
        return 0;
    }
    bool refuseOpen = false;

private:
    uint32_t id_;
};

// A working group whose types the test hands in before Initialize.
class TestGroup : public CProcessGroup {
public:
    explicit TestGroup(std::vector<CProcessType*> types = {new TestType}) : pending_(std::move(types)) {}
    ~TestGroup() noexcept(false) override;
    int32_t GetTypeIDs(int32_t index, uint32_t* manufacturer, uint32_t* plugIn, uint32_t* typeID) override;
    int32_t LockCount();

protected:
    void CreateTypes() override;

private:
    std::vector<CProcessType*> pending_;
};

// Just the interface, with its defaults.
class PlainGroup : public CProcessGroupInterface {
public:
    int32_t GetTypeIDs(int32_t, uint32_t*, uint32_t*, uint32_t*) override { return 0; }
};

} // namespace rtastest
