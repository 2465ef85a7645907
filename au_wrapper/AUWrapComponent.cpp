/*
 * Implements the Audio Unit component that wraps one VST plug-in. Construction finds the plug-in
 * bundle in the resources, opens it, lays out buses and I/O buffers, reads the parameter mapping
 * and factory presets, and starts an idle timer. uninit undoes all of this, both at destruction
 * and after a failed construction. Host selectors such as initialize, reset, format, rate and
 * parameter calls forward to the VSTPlugIn. The VSTHost callbacks the plug-in makes become
 * parameter and property notifications back to the host. The rate held in format_ turns the
 * plug-in's latency and tail into seconds, which are recomputed and announced whenever they
 * change.
 */
#include "AUWrapComponent.h"

#include "AUWrapException.h"
#include "AUWrapFiles.h"
#include "Message.h"
#include "BundleValue.h"
#include "Notifications.h"
#include "String.h"
#include "Url.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace platform::component;
namespace cf = platform::cf;

namespace {

constexpr uint32_t kMusicDeviceType = 0x61756D75;  // 'aumu'
constexpr int32_t kVendorHello = 0x73486921;       // 'sHi!'
constexpr int32_t kMaxPins = 32;
constexpr const char* kParametersFileName = "AWParameters.txt";
constexpr const char* kVendorName = "Brennic Audio Wrap";

// Every host-facing failure here leaves as a MacOSException that carries the status.
[[noreturn]] void fail(int32_t status)
{
    throw MacOSException(status);
}

} // namespace

// Holds the component name, truncated to 255 bytes. Each component constructed overwrites it.
char gTraceIdentifierString[256] = {};

AUWrapComponent::AUWrapComponent(AudioUnitInstance self, cf::BundleValue* bundle, const AWConfig& config,
                                 const aupreset::ComponentIdentity& identity, const std::string& name, int32_t hostQuirk)
    : self_(self), identity_(identity), name_(name), config_(config), hostQuirk_(hostQuirk)
{
    // The destructor does not run when a constructor throws, so uninit releases whatever init had
    // built before the exception is rethrown.
    try {
        init(bundle);
    } catch (...) {
        uninit();
        throw;
    }
}

void AUWrapComponent::init(cf::BundleValue* bundle)
{
    midi_ = std::make_unique<MidiQueue>();
    currentPresetName_ = cf::Ref<cf::String>(cf::String::create("Untitled", cf::Encoding::Utf8));
    std::snprintf(gTraceIdentifierString, sizeof gTraceIdentifierString, "%s", getComponentName().c_str());
    // The default format is 32-bit float, non-interleaved, one frame per packet, which is also the
    // shape acceptedChannels requires.
    format_.sampleRate = kDefaultSampleRate;
    format_.formatId = kFormatLinearPCM;
    format_.formatFlags = kFormatFlagIsFloat | kFormatFlagIsPacked | kFormatFlagIsNonInterleaved;
    format_.bytesPerPacket = 4;
    format_.framesPerPacket = 1;
    format_.bytesPerFrame = 4;
    format_.bitsPerChannel = 32;

    // A null bundle throws here, so the later uses of bundle only run when it is non-null.
    cf::Ref<cf::Url> resources(bundle != nullptr ? bundle->copyResourcesUrl() : nullptr);
    if (!resources)
        throw AUWrapException("Could not locate resources directory within bundle");
    bundleUrl_ = cf::Ref<cf::Url>(bundle->copyUrl());
    if (const cf::String* identifier = bundle->identifier())
        bundleIdentifier_ = identifier->utf8();
    cf::Ref<cf::Array> vstBundles(bundle->copyResourceUrlsOfType("vst"));
    cf::Ref<cf::BundleValue> vstBundle;
    // With no ".vst" resource, the wrapper's own bundle is the plug-in. With exactly one, that
    // bundle is opened. With more than one, construction is refused.
    if (vstBundles->size() == 0) {
        vstBundle = cf::Ref<cf::BundleValue>::retaining(bundle);
    } else if (vstBundles->size() == 1) {
        // A symbolic link (our alias) is followed by the file system.
        vstBundle = cf::Ref<cf::BundleValue>(cf::BundleValue::create(cf::as<cf::Url>(vstBundles->at(0))));
        if (!vstBundle)
            throw AUWrapException("Could not locate VST bundle");
    } else {
        throw AUWrapException("Found more than one VST bundle or alias in resources");
    }

    // The plug-in starts at the default sample rate, with the current maxFramesPerSlice_ as its
    // block size.
    plugIn_ = std::make_unique<VSTPlugIn>(*this, vstBundle.get(), float(format_.sampleRate), int32_t(maxFramesPerSlice_));
    plugIn_->open();
    // At most 32 pins per side, so fromPins never needs more than its 32 buses.
    if (plugIn_->getInputCount() > kMaxPins)
        throw AUWrapException("VST has too many inputs");
    if (plugIn_->getOutputCount() > kMaxPins)
        throw AUWrapException("VST has too many outputs");
    if (!plugIn_->canProcessReplacing())
        throw AUWrapException("VST does not support processReplacing()");

    vendorExtension_ = plugIn_->vendorSpecific(kVendorHello, 0, nullptr, 0.0f) != 0;
    reportsTail_ = plugIn_->getTailSize() != 0;
    softBypass_ = plugIn_->setBypass(false);

    // Buses get their own widths only for music devices and not under host quirk 1. Otherwise
    // every bus copies the first bus's width.
    const bool perBusWidth = getComponentType() == kMusicDeviceType && hostQuirk_ != 1;
    inputs_ = buses::fromPins(*plugIn_, true, perBusWidth);
    outputs_ = buses::fromPins(*plugIn_, false, perBusWidth);
    inputSources_.resize(std::size_t(inputs_.count()));
    configurations_ = buses::channelConfigurations(inputs_, outputs_, config_.canDoMonoIO);

    mapping_ = std::make_unique<ParameterMapping>(plugIn_->getParameterCount());
    reallocateIOBuffers(maxFramesPerSlice_);
    // At least one entry, so the pin pointer arrays are never empty, even for a plug-in without
    // pins.
    const std::size_t pins = std::size_t(std::max({inputs_.pinCount(), outputs_.pinCount(), 1}));
    inputPins_.assign(pins, nullptr);
    outputPins_.assign(pins, nullptr);
    for (int32_t bus = 0; bus < inputs_.count(); ++bus) {
        // Room for the header plus max(width, 2) buffers, because acceptedChannels can give a mono
        // bus 2 channels. The size is rounded up to whole uint64_t words for alignment, so 37
        // bytes become 5 words.
        const std::size_t bytes = sizeof(BufferList) + sizeof(Buffer) * std::size_t(std::max(inputs_.width(bus), 2));
        inputLists_.emplace_back((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    }

    // The mapping is read before the presets, and the presets are converted only when the
    // configuration asks for it.
    readOrCreateParameterMapping(resources->path());
    loadOrCreateFactoryPresets(resources->path());
    if (config_.autoConvertPresets)
        convertVSTPresets();

    // Delay in samples divided by the rate: 441 samples at 44100 Hz give 0.01 seconds.
    latencySeconds_ = plugIn_->getInitialDelay() / format_.sampleRate;
    if (reportsTail_)
        tailSeconds_ = double(plugIn_->getTailSize()) / format_.sampleRate;

    // The timer starts last, so it cannot fire into a half-built component. If it fails to start,
    // construction fails with kParamErr.
    updateCurrentAUPreset();
    if (!idleTimer_.start(kIdleIntervalSeconds, kIdleIntervalSeconds, idleTimerUPP, this))
        fail(kParamErr);
}

AUWrapComponent::~AUWrapComponent()
{
    uninit();
}

// Also what a failed construction runs: the timer goes first so that it never fires into a
// component being taken apart; what is left the members give back in reverse order.
void AUWrapComponent::uninit()
{
    idleTimer_.stop();
    // A view the host still holds no longer reaches this component; the plug-in's editor closes
    // with the plug-in.
    if (view_ != nullptr) {
        platform::objc::send<void()>(view_, "detach");
        view_ = nullptr;
    }
    factoryRecords_.clear();
    factoryPresets_.clear();
    mapping_.reset();
    plugIn_.reset();
}

void AUWrapComponent::readOrCreateParameterMapping(const std::string& resourcesFolder)
{
    // loadFromFile throws when the file cannot be read, and that ends construction.
    const std::vector<uint8_t> text = auwrap::loadFromFile(resourcesFolder + "/" + kParametersFileName);
    mapping_->readParameterMapping(reinterpret_cast<const char*>(text.data()), text.size());
}

void AUWrapComponent::idleTimerUPP(void* component)
{
    // The timer passes back the pointer given at start, which is this component.
    static_cast<AUWrapComponent*>(component)->idleTimerAction();
}

void AUWrapComponent::idleTimerAction()
{
    // effIdle, and effEditIdle while the editor is open; VSTPlugIn swallows what the plug-in
    // throws.
    plugIn_->idle();
}

// ---- Lifecycle selectors ----

void AUWrapComponent::initialize()
{
    // Calling initialize again while the plug-in is resumed does nothing.
    if (plugIn_->isResumed())
        return;
    plugIn_->resume();
    updateInitialDelayAndTailTimes();
}

void AUWrapComponent::uninitialize()
{
    if (plugIn_->isResumed())
        plugIn_->suspend();
}

void AUWrapComponent::reset(uint32_t scope, uint32_t)
{
    // Only global scope is accepted, and the element is ignored.
    if (scope != kScopeGlobal)
        fail(kInvalidScope);
    if (plugIn_->isResumed()) {
        // Suspending and resuming restarts the plug-in. Latency and tail are read again afterwards
        // and announced only if they changed.
        plugIn_->suspend();
        plugIn_->resume();
        updateInitialDelayAndTailTimes();
    }
    // Marks that nothing has been rendered since the reset.
    lastRenderSampleTime_ = kNothingRendered;
}

void AUWrapComponent::addRenderNotify(void* proc, void* refCon)
{
    // An add beyond kMaxRenderNotifications fails with kMemFullErr, and the list is left
    // unchanged.
    if (renderNotifications_.size() >= kMaxRenderNotifications)
        fail(kMemFullErr);
    renderNotifications_.push_back({proc, refCon});
}

void AUWrapComponent::removeRenderNotify(void* proc, void* refCon)
{
    // Removes every entry with the same proc and refCon, duplicates included. No match is not an
    // error.
    renderNotifications_.erase(std::remove_if(renderNotifications_.begin(), renderNotifications_.end(),
                                              [&](const RenderNotification& n) { return n.proc == proc && n.refCon == refCon; }),
                               renderNotifications_.end());
}

void AUWrapComponent::FreeBlock::operator()(float* block) const
{
    std::free(block);
}

// ---- Buses, formats, rate and slice size ----

BusSide& AUWrapComponent::side(uint32_t scope)
{
    // Any scope other than input, global included, selects the output side.
    return scope == kScopeInput ? inputs_ : outputs_;
}

void AUWrapComponent::reallocateIOBuffers(uint32_t frames)
{
    // The new block is made before the old one goes: a failure leaves everything as it was.
    const std::size_t pins = std::size_t(std::max(std::max(inputs_.pinCount(), outputs_.pinCount()), 0));
    const std::size_t floats = pins * std::size_t(frames);
    // Catches a multiplication that wrapped: if floats divided by pins does not give back frames,
    // the product overflowed.
    if (pins > 0 && floats / pins != frames)
        fail(kMemFullErr);
    float* storage = nullptr;
    if (floats > 0) {
        storage = static_cast<float*>(std::calloc(floats, sizeof(float)));
        if (storage == nullptr)
            fail(kMemFullErr);
    }
    std::vector<float*> buffers(pins);
    for (std::size_t pin = 0; pin < pins; ++pin)
        buffers[pin] = storage + pin * frames;
    // The old block and pointers are replaced only after every allocation has succeeded.
    pinStorage_.reset(storage);
    pinBuffers_.swap(buffers);
}

void AUWrapComponent::updateFormat(uint32_t scope, uint32_t bus, const StreamDescription& format)
{
    // Formats set on global scope apply to the output buses.
    BusSide& buses = side(scope == kScopeGlobal ? kScopeOutput : scope);
    if (bus >= uint32_t(buses.count()))
        fail(kInvalidElement);
    const int32_t channels = buses::acceptedChannels(format, buses.width(int32_t(bus)), config_.canDoMonoIO, hostQuirk_);
    // The active count changes only after acceptedChannels has accepted the format, and only then
    // does the rate follow.
    buses.active[bus] = channels;
    updateSampleRate(format.sampleRate);
}

void AUWrapComponent::updateSampleRate(double rate)
{
    // An unchanged rate costs no plug-in call and no notifications.
    if (rate == format_.sampleRate)
        return;
    format_.sampleRate = rate;
    plugIn_->setSampleRate(float(rate));
    for (int32_t bus = 0; bus < inputs_.count(); ++bus)
        propertyChanged(kPropertySampleRate, kScopeInput, uint32_t(bus));
    for (int32_t bus = 0; bus < outputs_.count(); ++bus)
        propertyChanged(kPropertySampleRate, kScopeOutput, uint32_t(bus));
    updateInitialDelayAndTailTimes();
}

void AUWrapComponent::updateMaxFramesPerSlice(uint32_t frames)
{
    if (frames == maxFramesPerSlice_)
        return;
    // The buffers are reallocated first, so if that fails maxFramesPerSlice_ keeps its old value.
    reallocateIOBuffers(frames);
    maxFramesPerSlice_ = frames;
    propertyChanged(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0);
    // The frame count is clamped to the largest int32_t, because the plug-in takes a signed block
    // size.
    plugIn_->setBlockSize(int32_t(std::min<uint32_t>(frames, uint32_t(std::numeric_limits<int32_t>::max()))));
}

bool AUWrapComponent::updateInitialDelayTime()
{
    const double latency = plugIn_->getInitialDelay() / format_.sampleRate;
    // Compared exactly, so a change is announced only when the value differs.
    if (latency == latencySeconds_)
        return false;
    latencySeconds_ = latency;
    return true;
}

bool AUWrapComponent::updateTailTime()
{
    // A plug-in that reported no tail at construction never gets a tail time.
    if (!reportsTail_)
        return false;
    const double tail = double(plugIn_->getTailSize()) / format_.sampleRate;
    if (tail == tailSeconds_)
        return false;
    tailSeconds_ = tail;
    return true;
}

void AUWrapComponent::updateInitialDelayAndTailTimes()
{
    if (updateInitialDelayTime())
        propertyChanged(kPropertyLatency, kScopeGlobal, 0);
    if (updateTailTime())
        propertyChanged(kPropertyTailTime, kScopeGlobal, 0);
}

// ---- Parameters ----

void AUWrapComponent::checkParameter(uint32_t id, uint32_t scope) const
{
    if (scope != kScopeGlobal)
        fail(kInvalidScope);
    // A negative parameter count is treated as 0, which makes every id invalid.
    if (id >= uint32_t(std::max(plugIn_->getParameterCount(), 0)))
        fail(kInvalidParameter);
}

float AUWrapComponent::getParameter(uint32_t id, uint32_t scope)
{
    checkParameter(id, scope);
    return mapping_->scaleToAUParameter(int32_t(id), plugIn_->getParameter(int32_t(id)));
}

void AUWrapComponent::setParameter(uint32_t id, uint32_t scope, float value)
{
    checkParameter(id, scope);
    const float vstValue = mapping_->scaleFromAUParameter(int32_t(id), value);
    // A NaN from the mapping rejects the value and leaves the plug-in untouched.
    if (std::isnan(vstValue))
        fail(kInvalidPropertyValue);
    plugIn_->setParameter(int32_t(id), vstValue);
}

void AUWrapComponent::scheduleParameters(const ParameterEvent* events, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const ParameterEvent& event = events[i];
        // Events are checked and applied one at a time, so a bad event throws after the earlier
        // ones have taken effect. Events of any type other than immediate are only checked.
        checkParameter(event.parameter, event.scope);
        if (event.eventType == kParameterEventImmediate)
            setParameter(event.parameter, event.scope, event.values.immediate.value);
    }
}

// ---- VSTHost ----

void AUWrapComponent::getVendor(VSTPlugIn&, char* text)
{
    // Writes at most 64 bytes into the plug-in's buffer, terminator included.
    std::snprintf(text, 64, "%s", kVendorName);
}

void AUWrapComponent::getProduct(VSTPlugIn&, char* text)
{
    std::snprintf(text, 64, "AUWrap");
}

int32_t AUWrapComponent::getVersion(VSTPlugIn&)
{
    return 0x10000;
}

bool AUWrapComponent::canDo(VSTPlugIn&, const char* text)
{
    // Only exact matches with these names answer true.
    static const char* const answers[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "reportConnectionChanges", "sizeWindow", "supplyIdle"};
    for (const char* answer : answers) {
        if (std::strcmp(text, answer) == 0)
            return true;
    }
    return false;
}

VstTimeInfo* AUWrapComponent::getTimeInfo(VSTPlugIn&, int32_t)
{
    // The record belongs to the component and lives as long as it does.
    return &timeInfo_;
}

void AUWrapComponent::notifyParameterEvent(uint32_t type, int32_t index)
{
    // Zero-filled, then aimed at the parameter index on global scope, element 0.
    Event event{};
    event.eventType = type;
    event.argument.unit = self_;
    event.argument.id = uint32_t(index);
    event.argument.scope = kScopeGlobal;
    event.argument.element = 0;
    notifyEventListeners(event);
}

void AUWrapComponent::beginEdit(VSTPlugIn&, int32_t index)
{
    notifyParameterEvent(kEventBeginParameterChangeGesture, index);
}

void AUWrapComponent::automate(VSTPlugIn&, int32_t index, float)
{
    // Listeners read the value back through GetParameter.
    const int32_t status = notifyParameterListeners(self_, uint32_t(index), kScopeGlobal, 0);
    // A listener failure is thrown, and the value-change event is then not sent.
    if (status != kNoErr)
        fail(status);
    notifyParameterEvent(kEventParameterValueChange, index);
}

void AUWrapComponent::endEdit(VSTPlugIn&, int32_t index)
{
    notifyParameterEvent(kEventEndParameterChangeGesture, index);
}

bool AUWrapComponent::isIOPinConnected(VSTPlugIn&, bool, int32_t)
{
    // Every pin is reported as connected.
    return true;
}

void AUWrapComponent::idle(VSTPlugIn&) {}

void AUWrapComponent::updateDisplay(VSTPlugIn&)
{
    cf::Ref<cf::String> name(cf::String::create(plugIn_->getCurrentProgramName().c_str(), cf::Encoding::MacRoman));
    // Compares the plug-in's program name, read as Mac Roman text, with the stored preset name.
    // Only a difference announces a change, and the stored name is not updated here.
    if (!cf::equal(name.get(), currentPresetName_.get()))
        presetChanged();
}

void AUWrapComponent::presetChanged()
{
    // Both the current-preset and present-preset properties are announced, so listeners of either
    // one see the change.
    propertyChanged(kPropertyCurrentPreset, kScopeGlobal, 0);
    propertyChanged(kPropertyPresentPreset, kScopeGlobal, 0);
}

