/*
 * Sends requests to the host callback by copying a caller's block into a locked handle and back.
 * It also caches two host services fetched on first use: the structure registry, obtained through
 * callback selector 18, and the DSP manager's service interface. Registry calls go through
 * fetchRegistry, which asks the host once and then keeps either the answer or a failure mark. Both
 * caches live in file-scope variables and are cleared together by ResetHostServices, so a later
 * bundle load asks again.
 */
#include "HostServices.h"

#include "DAEError.h"
#include "DOAUnknown.h"
#include "FrameworkStubs.h"
#include "ProcessGroupInterface.h"

#include <cstring>

namespace rtas {

namespace {

StructureRegistry* registry = nullptr;
bool registryFailed = false;
IACFUnknown* dspManagerInterface = nullptr;
bool dspManagerFetched = false;

// A null callback does not set the failure mark, so the registry is asked for again once a
// callback is stored. A cached non-null registry is answered even after the callback is gone.
StructureRegistry* fetchRegistry()
{
    if (registry != nullptr)
        return registry;
    PlugInHostCallback callback = hostCallback();
    if (callback == nullptr || registryFailed)
        return nullptr;
    StructureRegistry* answer = nullptr;
    HostRegistryBlock block{&answer};
    int32_t code = CallHostWithBlock(callback, callbackStructureRegistry, &block, sizeof block);
    if (code != 0 || answer == nullptr) {
        // The host has no registry: every later registry call is a silent no-op.
        registryFailed = true;
        return nullptr;
    }
    registry = answer;
    return registry;
}

} // namespace

int32_t CallHostWithBlock(PlugInHostCallback callback, int16_t selector, void* block, size_t size)
{
    if (callback == nullptr)
        return DAEErr::NoHostCallback;
    Handle handle = NewHandle(Size(size));
    if (handle == nullptr)
        return DAEErr::RequestBlockFailed;
    // Locking keeps *handle fixed while the host reads and writes through it.
    HLock(handle);
    std::memcpy(*handle, block, size);
    // The host's 16-bit answer is returned widened, and the copy back below happens whatever the
    // code.
    int16_t answer = callback(selector, nullptr, handle);
    // The host may have written its answer into the block (pointers inside it stay valid).
    std::memcpy(block, *handle, size);
    HUnlock(handle);
    DisposeHandle(handle);
    return answer;
}

int32_t SendHostRequest19(PlugInHostCallback callback, int32_t a, int32_t b, int32_t c)
{
    HostFourValueBlock block{a, b, c, 0};
    return CallHostWithBlock(callback, callbackFourValues19, &block, sizeof block);
}

int32_t SendHostRequest20(PlugInHostCallback callback, int32_t a, int32_t b)
{
    HostFourValueBlock block{a, b, 0, 0};
    return CallHostWithBlock(callback, callbackFourValues20, &block, sizeof block);
}

int32_t SendHostRequest15(PlugInHostCallback callback, int32_t a, int32_t b)
{
    HostTwoValueBlock block{a, b};
    return CallHostWithBlock(callback, callbackTwoValues, &block, sizeof block);
}

int32_t RequestDriverType(PlugInHostCallback callback, int32_t driverType, int32_t* answer)
{
    // b starts at 0, so answer is 0 when the host writes nothing, or when the call fails before
    // reaching the host (no callback, or no handle).
    HostTwoValueBlock block{driverType, 0};
    const int32_t code = CallHostWithBlock(callback, callbackTwoValues, &block, sizeof block);
    *answer = block.b;
    return code;
}

int32_t SendHostRequest13(PlugInHostCallback callback, int32_t a, int32_t b, int32_t c)
{
    HostThreeValueBlock block{a, b, c};
    return CallHostWithBlock(callback, callbackThreeValues, &block, sizeof block);
}

int16_t RegisterStructure(void* structure, int32_t kind)
{
    StructureRegistry* r = fetchRegistry();
    return r == nullptr ? 0 : r->registerStructure(r, structure, kind);
}

int16_t UnregisterStructure(void* structure)
{
    StructureRegistry* r = fetchRegistry();
    return r == nullptr ? 0 : r->unregisterStructure(r, structure);
}

int16_t SendStructureDescription(void* structure, const void* words, int32_t byteCount)
{
    StructureRegistry* r = fetchRegistry();
    return r == nullptr ? 0 : r->send(r, structure, words, byteCount);
}

void ResetHostServices()
{
    registry = nullptr;
    registryFailed = false;
    dspManagerInterface = nullptr;
    dspManagerFetched = false;
}

IACFUnknown* GetDSPManagerInterface()
{
    if (dspManagerFetched)
        return dspManagerInterface;
    auto* manager = reinterpret_cast<DOA::IUnknown*>(GetDSPManager());
    // A missing manager is not remembered, so the next call tries again. Once a manager exists,
    // the outcome, null included, is kept until ResetHostServices.
    if (manager == nullptr)
        return dspManagerInterface;
    dspManagerFetched = true;
    void* found = nullptr;
    if (manager->QueryInterface(DOA::IID_DSPManagerService, &found) < 0) {
        dspManagerInterface = nullptr;
    } else {
        dspManagerInterface = static_cast<IACFUnknown*>(found);
        // The cache holds the interface without a reference of its own.
        static_cast<DOA::IUnknown*>(found)->Release();
    }
    manager->Release();
    return dspManagerInterface;
}

} // namespace rtas
