/*
 * Implements the Host: one instance per process, reachable from `current`, because the bundle
 * calls the host's callback and registry functions as plain function pointers with no context. The
 * order of use is to construct it (which registers the frameworks and makes the resource map),
 * `open` a bundle (which loads it and resolves its three entries), call `newPlugIn`, then `call`
 * routines found through the descriptor. `giveCallback` hands the bundle the recording callback.
 * Callback requests and registry calls are appended to two vectors, which `lastPublished` and
 * `liveStructures` read back. `RenderBlock` builds channel buffers behind two levels of pointers,
 * which a render callback receives as its connections.
 */
#include "RtasHost.h"

#include "MacCore.h"

#include <cstring>
#include <dirent.h>

namespace rdx::rtashost {

namespace {
// The one live Host; the static callbacks read it. It is set at the end of the constructor and
// cleared in the destructor.
Host* current = nullptr;
}

std::string frameworksFolder() { return RDX_RTAS_FRAMEWORKS_DIR; }
std::string partialFrameworksFolder() { return RDX_RTAS_FRAMEWORKS_PARTIAL_DIR; }
std::string probeBundlePath() { return RDX_RTAS_PROBE_BUNDLE_DIR; }

Host::Host(const std::string& frameworks)
{
    // Checked before anything is registered, so a second Host throws without disturbing the first
    // one's frameworks.
    if (current != nullptr)
        throw std::runtime_error("rtashost: one host at a time");
    if (!frameworks.empty())
        if (DIR* dir = opendir(frameworks.c_str())) {
            // Entries whose names start with '.' are skipped, which covers "." and ".."; every
            // other entry is registered by its full path. A folder that cannot be opened registers
            // nothing and raises no error.
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    CfBundleRegister((frameworks + "/" + entry->d_name).c_str());
            closedir(dir);
        }
    hostResourceFile_ = MacCoreNewResourceMap();
    // The callback hands out the address of this registry when the bundle asks for the structure
    // registry.
    registry_ = {&Host::registerStructure, &Host::unregisterStructure, &Host::sendStructure};
    current = this;
}

Host::~Host()
{
    // The bundle is closed first, so CloseMachOPlugIn runs while the frameworks are still
    // registered.
    close();
    CloseResFile(hostResourceFile_);
    CfBundleUnregisterAll();
    current = nullptr;
}

void Host::open(const std::string& bundlePath)
{
    // Any open bundle goes first, so a failed open leaves no bundle open.
    close();
    CfBundleRef bundle = CfBundleCreate(bundlePath.c_str());
    if (bundle == nullptr)
        throw std::runtime_error("no bundle at " + bundlePath);
    // Each failure path releases what it took before throwing, so `bundle_` stays null.
    if (!CfBundleLoadExecutable(bundle)) {
        CfBundleRelease(bundle);
        throw std::runtime_error("cannot load the executable of " + bundlePath);
    }
    newMachOPlugIn_ = reinterpret_cast<NewMachOPlugInProc>(CfBundleFunction(bundle, "NewMachOPlugIn"));
    closeMachOPlugIn_ = reinterpret_cast<CloseMachOPlugInProc>(CfBundleFunction(bundle, "CloseMachOPlugIn"));
    descriptor_ = static_cast<const rtas::RoutineDescriptor*>(CfBundleFunction(bundle, "_PI_GetRoutineDescriptor"));
    if (newMachOPlugIn_ == nullptr || closeMachOPlugIn_ == nullptr || descriptor_ == nullptr) {
        CfBundleUnloadExecutable(bundle);
        CfBundleRelease(bundle);
        throw std::runtime_error(bundlePath + " lacks an RTAS entry point");
    }
    bundle_ = bundle;
}

int16_t Host::newPlugIn()
{
    if (bundle_ == nullptr)
        throw std::runtime_error("rtashost: no bundle open");
    // The flag is set before the call, so `close` still calls CloseMachOPlugIn when NewMachOPlugIn
    // answers an error.
    pluginEntered_ = true;
    return newMachOPlugIn_(reinterpret_cast<PlugInBundleRef>(bundle_));
}

void Host::close()
{
    if (bundle_ == nullptr)
        return;
    // CloseMachOPlugIn runs only if NewMachOPlugIn was called. All entries are then reset, so
    // `lookup` and `newPlugIn` throw until the next `open`.
    if (pluginEntered_)
        closeMachOPlugIn_();
    pluginEntered_ = false;
    CfBundleUnloadExecutable(bundle_);
    CfBundleRelease(bundle_);
    bundle_ = nullptr;
    newMachOPlugIn_ = nullptr;
    closeMachOPlugIn_ = nullptr;
    descriptor_ = nullptr;
}

int32_t Host::lookup(uint32_t selector, void** routine) const
{
    if (descriptor_ == nullptr)
        throw std::runtime_error("rtashost: no bundle open");
    return descriptor_->lookup(selector, routine);
}

int32_t Host::giveCallback()
{
    return call<rtas::Routine14>(14, &Host::callback);
}

void Host::clearRecords()
{
    callbacks_.clear();
    registryCalls_.clear();
}

void* Host::exported(const char* name) const
{
    return bundle_ == nullptr ? nullptr : CfBundleFunction(bundle_, name);
}

int16_t Host::callback(int16_t selector, ComponentRecord*, char** handle)
{
    // A request that arrives after the Host is gone answers -1 and is not recorded.
    if (current == nullptr)
        return -1;
    // The handle's bytes are copied as they are at the time of the call, GetHandleSize of them; a
    // null handle records an empty block.
    CallbackRecord record{selector, {}};
    if (handle != nullptr && *handle != nullptr) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*handle);
        record.block.assign(bytes, bytes + GetHandleSize(handle));
    }
    current->callbacks_.push_back(record);
    // The request is recorded either way. With the offer off it answers -1; otherwise the handle's
    // block is read as a HostRegistryBlock, and its registry slot receives the address of
    // `registry_`.
    if (selector == rtas::callbackStructureRegistry) {
        if (!current->offerRegistry_)
            return -1;
        auto* block = reinterpret_cast<rtas::HostRegistryBlock*>(*handle);
        *block->registry = &current->registry_;
    }
    return 0;
}

int16_t Host::registerStructure(rtas::StructureRegistry*, void* structure, int32_t kind)
{
    current->registryCalls_.push_back({RegistryRecord::Register, structure, kind, {}});
    return 0;
}

int16_t Host::unregisterStructure(rtas::StructureRegistry*, void* structure)
{
    current->registryCalls_.push_back({RegistryRecord::Unregister, structure, 0, {}});
    return 0;
}

int16_t Host::sendStructure(rtas::StructureRegistry*, void* structure, const void* words, int32_t bytes)
{
    // Whole 32-bit words only, and a negative count copies none; for example, 22 bytes give 5
    // words and drop 2 bytes. The raw byte count is still stored in `value`.
    std::vector<int32_t> copy(size_t(bytes > 0 ? bytes : 0) / 4);
    if (!copy.empty())
        std::memcpy(copy.data(), words, copy.size() * 4);
    current->registryCalls_.push_back({RegistryRecord::Send, structure, bytes, copy});
    return 0;
}

namespace {

// Joins two 32-bit words, low then high, into one pointer; for example, words 0x1000 and 0x1 give
// 0x100001000. A word pair that runs past the end gives null.
void* pointerAt(const std::vector<int32_t>& words, size_t at)
{
    if (at + 1 >= words.size())
        return nullptr;
    const uint64_t value = uint64_t(uint32_t(words[at])) | (uint64_t(uint32_t(words[at + 1])) << 32);
    return reinterpret_cast<void*>(uintptr_t(value));
}

} // namespace

bool Host::lastPublished(PublishedPlugIn* plugIn) const
{
    // Worker: 6, callback (2 words), 4, then its input ports (count, 2 words each), its output
    // ports, a third list and its data blocks. Data block: 1, kind 8, size, its bytes (2 words).
    for (auto record = registryCalls_.rbegin(); record != registryCalls_.rend(); ++record) {
        const std::vector<int32_t>& words = record->words;
        if (record->kind != RegistryRecord::Send || words.size() < 5 || words[0] != rtas::description::worker)
            continue;
        PublishedPlugIn found;
        found.callback = reinterpret_cast<RtasRenderCallback>(pointerAt(words, 1));
        found.inputs = words[4];
        const size_t outputsAt = 5 + 2 * size_t(found.inputs);
        if (outputsAt >= words.size())
            return false;
        found.outputs = words[outputsAt];
        // Searches every record for the newest 5-word Send that starts with 1 and 8, wherever it
        // sits relative to the worker, and takes its pointer from words 3 and 4.
        for (auto data = registryCalls_.rbegin(); data != registryCalls_.rend(); ++data)
            if (data->kind == RegistryRecord::Send && data->words.size() == 5 && data->words[0] == 1 &&
                data->words[1] == 8) {
                found.customData = pointerAt(data->words, 3);
                break;
            }
        *plugIn = found;
        return found.callback != nullptr && found.customData != nullptr;
    }
    return false;
}

int32_t Host::liveStructures() const
{
    int32_t live = 0;
    for (const RegistryRecord& record : registryCalls_)
        live += record.kind == RegistryRecord::Register ? 1 : record.kind == RegistryRecord::Unregister ? -1 : 0;
    return live;
}

// Each of the inputs+outputs buffers holds frames samples. `pointers_[k]` points at buffer k,
// `locations_[k]` points at `pointers_[k]`, and the connections are `locations_`, so a callback
// can redirect a channel by rewriting its pointer. The size of the fallback buffer sets the upper
// limit for `setFrames`.
RenderBlock::RenderBlock(int32_t inputs, int32_t outputs, int32_t frames, float value)
    : inputs_(inputs), buffers_(size_t(inputs + outputs), std::vector<float>(size_t(frames), value)),
      pointers_(size_t(inputs + outputs)), locations_(size_t(inputs + outputs)), fallback_(size_t(frames), 0.0f)
{
    for (size_t k = 0; k < buffers_.size(); ++k) {
        pointers_[k] = buffers_[k].data();
        locations_[k] = &pointers_[k];
    }
    instance_.connections = locations_.data();
    context_.fallbackBuffer = fallback_.data();
    context_.frameCount = frames;
}

void RenderBlock::setFrames(int32_t frames)
{
    // For example, a block made with 512 frames accepts 0..512, and 600 throws with the count left
    // as it was.
    if (frames < 0 || size_t(frames) > fallback_.size())
        throw std::out_of_range("rtashost: a block of " + std::to_string(frames) + " frames in buffers of " +
                                std::to_string(fallback_.size()));
    context_.frameCount = frames;
}

void RenderBlock::run(RtasRenderCallback callback, void* customData)
{
    // Every connection is reset to its own buffer before each run, which undoes any redirection
    // left by the previous block.
    for (size_t k = 0; k < buffers_.size(); ++k)
        pointers_[k] = buffers_[k].data();
    instance_.customData = customData;
    callback(&instance_, &context_);
}

} // namespace rdx::rtashost
