/*
 * Supplies the fixtures the effect tests share: a structure registry whose three entry points only
 * append to a process-wide log, and a host callback that hands that registry to the library. It
 * also supplies a test process whose controls come from a test-set function and whose render adds
 * a per-channel offset, plus a group and host wrapper that enter the library through
 * NewMachOPlugIn. EffectHost clears the log before entering; its destructor closes the plug-in,
 * resets host services and empties processDefinition, so the next test starts with no definition.
 */
#include "RtasEffectSupport.h"

#include "BundleRegistry.h"
#include "HostServices.h"
#include "ProcessGroupInterface.h"
#include "ProToolsFake.h"

#include <cstring>

namespace rtastest {

std::vector<RegistryEntry>& registryLog()
{
    // A function-local static exists before the first call and is shared by every test in the
    // process; only EffectHost's constructor clears it.
    static std::vector<RegistryEntry> log;
    return log;
}

namespace {

int16_t registerStructure(rtas::StructureRegistry*, void* structure, int32_t kind)
{
    registryLog().push_back({RegistryEntry::Register, structure, kind, {}});
    // Every registry call reports 0, so the library never sees a registry failure.
    return 0;
}

int16_t unregisterStructure(rtas::StructureRegistry*, void* structure)
{
    registryLog().push_back({RegistryEntry::Unregister, structure, 0, {}});
    return 0;
}

int16_t sendStructure(rtas::StructureRegistry*, void* structure, const void* words, int32_t bytes)
{
    // Only whole 32-bit words are copied: 6 bytes give one word, and fewer than 4 give none, so
    // memcpy is skipped. The entry still records the raw byte count.
    std::vector<int32_t> copy(size_t(bytes) / 4);
    if (!copy.empty())
        std::memcpy(copy.data(), words, copy.size() * 4);
    registryLog().push_back({RegistryEntry::Send, structure, bytes, copy});
    return 0;
}

// Kept at namespace scope so the pointer that registryCallback hands out stays valid for the whole
// run.
rtas::StructureRegistry registry{&registerStructure, &unregisterStructure, &sendStructure};

} // namespace

int16_t registryCallback(int16_t selector, ComponentRecord*, char** handle)
{
    // The handle is dereferenced once to reach the block; only the handle itself is checked for
    // null.
    if (selector == rtas::callbackStructureRegistry && handle != nullptr)
        *reinterpret_cast<rtas::HostRegistryBlock*>(*handle)->registry = &registry;
    return 0;
}

void* wordsToPointer(const std::vector<int32_t>& words, size_t at)
{
    // Each word is zero-extended through uint32_t so a negative low word cannot fill the high
    // half; words {0x10, 0x1} give 0x100000010. words.at throws std::out_of_range if fewer than
    // at+2 words exist.
    const uint64_t value = uint64_t(uint32_t(words.at(at))) | (uint64_t(uint32_t(words.at(at + 1))) << 32);
    return reinterpret_cast<void*>(uintptr_t(value));
}

std::function<void(TestEffectProcess&)>& processDefinition()
{
    // Empty by default, so DefineControls adds nothing unless a test has set it.
    static std::function<void(TestEffectProcess&)> definition;
    return definition;
}

void TestEffectProcess::DefineControls()
{
    if (processDefinition())
        processDefinition()(*this);
}

int32_t TestEffectProcess::Render(float** inputs, float** outputs, int32_t frames)
{
    // The count and frame number are stored before the throw, so a throwing render still shows
    // that it ran.
    ++renders;
    lastFrames = frames;
    if (throwInRender)
        throw CDAEError(-1);
    int16_t count = 0;
    GetNumOutputs(&count);
    // Main outputs plus stem channels; channel j gets input j plus j+1, so an input of 0.5 gives
    // 1.5 on channel 0 and 2.5 on channel 1.
    const int32_t all = count + GetStems().GetTotalChannels();
    for (int32_t j = 0; j < all; ++j)
        for (int32_t k = 0; k < frames; ++k)
            outputs[j][k] = inputs[j][k] + float(j + 1);
    return 0;
}

void TestEffectProcess::GetMeters(int32_t* values, uint8_t* clips)
{
    // One value per output, as a program's render leaves them.
    int16_t count = 0;
    GetNumOutputs(&count);
    for (int16_t j = 0; j < count; ++j) {
        values[j] = 1000 + j;
        clips[j] = 1;
    }
}

// The caller owns the returned process.
CProcess* createTestEffectProcess() { return new TestEffectProcess; }

TestEffectGroup::TestEffectGroup(std::function<void(CEffectTypeRTAS&)> adjust) : adjust_(std::move(adjust))
{
    // Each name holds a long and a short form separated by a newline; NameForLength picks one by
    // the length asked for.
    SetManufacturerNameAndID("Test Manufacturer Inc\nTest Mfr", effectManufacturer);
    SetPlugInName("Test Effect Plug-In\nTest FX", 1);
}

void TestEffectGroup::CreateEffectTypes()
{
    type = new CEffectTypeRTAS(effectTypeID, effectPlugInID, 2048);
    type->SetTypeNames("Test Effect Type\nTET");
    type->SetStemFormats(1, 1, -1);
    type->SetProcessCreator(&createTestEffectProcess);
    // The hook runs after the defaults and before AddEffectType, so it can replace the process
    // creator or add properties before the group holds the type.
    if (adjust_)
        adjust_(*type);
    AddEffectType(type);
}

EffectHost::EffectHost(TestEffectGroup* group) : group_(group)
{
    // Cleared first so the log shows only what this host's plug-in registers.
    registryLog().clear();
    // No control-surface message service: values set through the process apply at once.
    ProToolsFakeSetGestalt(FourCharCode("sdsh"), 0, -5551);
    // The factory returns the group passed in, so the entry below works on this test's group.
    setGroupFactory([group] { return group; });
    bundle_ = CfBundleCreate(RDX_RTAS_PROBE_BUNDLE_DIR);
    result = NewMachOPlugIn(bundle_);
    rtas::setHostCallback(&registryCallback);
}

EffectHost::~EffectHost()
{
    // The plug-in is closed before its bundle is released; host services and the definition are
    // reset last.
    CloseMachOPlugIn();
    CfBundleRelease(bundle_);
    rtas::ResetHostServices();
    processDefinition() = nullptr;
}

TestEffectProcess* EffectHost::open(int32_t* index)
{
    int32_t opened = 0;
    // On failure nullptr is returned and *index is left as it was.
    if (group_->OpenProcess(effectTypeID, &opened) != 0)
        return nullptr;
    if (index != nullptr)
        *index = opened;
    // dynamic_cast gives nullptr when the type's creator makes some other process class.
    return dynamic_cast<TestEffectProcess*>(group_->type->GetProcessByIndex(opened));
}

} // namespace rtastest
