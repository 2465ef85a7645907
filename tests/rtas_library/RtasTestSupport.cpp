/*
 * Shared scaffolding for the RTAS tests. CreateProcessGroup calls a settable factory.
 * HostEnvironment resets the fakes, registers each framework folder entry and opens a host
 * resource map, and its destructor tears all of that down. A callback records host requests in a
 * static list and returns a settable answer. TestGroup hands its pending types to the base in
 * CreateTypes.
 */
#include "RtasTestSupport.h"

#include "BundleRegistry.h"
#include "DigiLibAccess.h"
#include "MacCore.h"
#include "ProToolsFake.h"

#include <dirent.h>

namespace rtastest {

namespace {
// Empty until setGroupFactory gets a callable, so CreateProcessGroup returns null by default.
std::function<CProcessGroupInterface*()> groupFactory;
}

void setGroupFactory(std::function<CProcessGroupInterface*()> factory)
{
    groupFactory = std::move(factory);
}

HostEnvironment::HostEnvironment(const std::string& frameworks)
{
    ProToolsFakeReset();
    // Entries whose names start with a dot, such as . and .., are skipped; a folder that cannot be
    // opened registers nothing.
    if (DIR* dir = opendir(frameworks.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                CfBundleRegister((frameworks + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    hostResourceFile_ = MacCoreNewResourceMap();
    requests().clear();
    callbackAnswer() = 0;
}

HostEnvironment::~HostEnvironment()
{
    CloseMachOPlugIn();
    CDAELibAccess::DestroyInstance();
    CDSILibAccess::DestroyInstance();
    CDSPMgrLibAccess::DestroyInstance();
    CloseResFile(hostResourceFile_);
    // Closes maps the test left open, stopping once no maps remain or the current file is 0.
    while (MacCoreOpenMapCount() > 0 && CurResFile() != 0)
        CloseResFile(CurResFile());
    CfSetMainBundleFolder(nullptr);
    CfSetMacPathRoot(nullptr);
    CfBundleUnregisterAll();
    rtas::setLockFlag(99);
    setGroupFactory(nullptr);
    ProToolsFakeReset();
}

std::vector<Request>& requests()
{
    static std::vector<Request> list;
    return list;
}

int16_t& callbackAnswer()
{
    static int16_t answer = 0;
    return answer;
}

int16_t recordingCallback(int16_t selector, ComponentRecord*, char** handle)
{
    Request request{selector, {}};
    // Copies GetHandleSize bytes from the block the handle points to; a null handle leaves the
    // block empty.
    if (handle != nullptr)
        request.block.assign(reinterpret_cast<uint8_t*>(*handle), reinterpret_cast<uint8_t*>(*handle) + GetHandleSize(handle));
    requests().push_back(request);
    return callbackAnswer();
}

TestGroup::~TestGroup() noexcept(false)
{
    // Types still pending never reached AddProcessType, so the group deletes them itself.
    for (CProcessType* type : pending_)
        delete type;
}

int32_t TestGroup::GetTypeIDs(int32_t index, uint32_t* manufacturer, uint32_t* plugIn, uint32_t* typeID)
{
    *typeID = FindTypeByIndex(int16_t(index))->GetTypeID();
    *manufacturer = 0;
    *plugIn = 0;
    return 0;
}

int32_t TestGroup::LockCount()
{
    EnterLock();
    return LeaveLock();
}

void TestGroup::CreateTypes()
{
    for (CProcessType* type : pending_)
        AddProcessType(type);
    // Cleared so the destructor does not delete types already passed to AddProcessType.
    pending_.clear();
}

} // namespace rtastest

CProcessGroupInterface* CreateProcessGroup()
{
    return rtastest::groupFactory ? rtastest::groupFactory() : nullptr;
}
