#include "AUWrapComponent.h"

#include "AUWrapCocoaView.h"
#include "AUWrapException.h"
#include "AUWrapFiles.h"
#include "ClassRegistry.h"
#include "Message.h"
#include "BundleValue.h"
#include "Collections.h"
#include "MacRoman.h"
#include "Notifications.h"
#include "String.h"
#include "UnitProperties.h"
#include "Url.h"
#include "VstOpcodes.h"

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
constexpr int32_t kValueToString = 0x73563253;     // 'sV2S'
constexpr int32_t kStringToValue = 0x73533256;     // 'sS2V'
constexpr int32_t kMaxPins = 32;
constexpr const char* kParametersFileName = "AWParameters.txt";
constexpr const char* kVendorName = "Brennic Audio Wrap";

[[noreturn]] void fail(int32_t status)
{
    throw MacOSException(status);
}

template <class T>
T read(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <class T>
void write(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof value);
}

} // namespace

char gTraceIdentifierString[256] = {};

AUWrapComponent::AUWrapComponent(AudioUnitInstance self, cf::BundleValue* bundle, const AWConfig& config,
                                 const aupreset::ComponentIdentity& identity, const std::string& name, int32_t hostQuirk)
    : self_(self), identity_(identity), name_(name), config_(config), hostQuirk_(hostQuirk)
{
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
    format_.sampleRate = kDefaultSampleRate;
    format_.formatId = kFormatLinearPCM;
    format_.formatFlags = kFormatFlagIsFloat | kFormatFlagIsPacked | kFormatFlagIsNonInterleaved;
    format_.bytesPerPacket = 4;
    format_.framesPerPacket = 1;
    format_.bytesPerFrame = 4;
    format_.bitsPerChannel = 32;

    cf::Ref<cf::Url> resources(bundle != nullptr ? bundle->copyResourcesUrl() : nullptr);
    if (!resources)
        throw AUWrapException("Could not locate resources directory within bundle");
    bundleUrl_ = cf::Ref<cf::Url>(bundle->copyUrl());
    if (const cf::String* identifier = bundle->identifier())
        bundleIdentifier_ = identifier->utf8();
    cf::Ref<cf::Array> vstBundles(bundle->copyResourceUrlsOfType("vst"));
    cf::Ref<cf::BundleValue> vstBundle;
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

    plugIn_ = std::make_unique<VSTPlugIn>(*this, vstBundle.get(), float(format_.sampleRate), int32_t(maxFramesPerSlice_));
    plugIn_->open();
    if (plugIn_->getInputCount() > kMaxPins)
        throw AUWrapException("VST has too many inputs");
    if (plugIn_->getOutputCount() > kMaxPins)
        throw AUWrapException("VST has too many outputs");
    if (!plugIn_->canProcessReplacing())
        throw AUWrapException("VST does not support processReplacing()");

    vendorExtension_ = plugIn_->vendorSpecific(kVendorHello, 0, nullptr, 0.0f) != 0;
    reportsTail_ = plugIn_->getTailSize() != 0;
    softBypass_ = plugIn_->setBypass(false);

    const bool perBusWidth = getComponentType() == kMusicDeviceType && hostQuirk_ != 1;
    inputs_ = buses::fromPins(*plugIn_, true, perBusWidth);
    outputs_ = buses::fromPins(*plugIn_, false, perBusWidth);
    inputSources_.resize(std::size_t(inputs_.count()));
    configurations_ = buses::channelConfigurations(inputs_, outputs_, config_.canDoMonoIO);

    mapping_ = std::make_unique<ParameterMapping>(plugIn_->getParameterCount());
    reallocateIOBuffers(maxFramesPerSlice_);
    const std::size_t pins = std::size_t(std::max({inputs_.pinCount(), outputs_.pinCount(), 1}));
    inputPins_.assign(pins, nullptr);
    outputPins_.assign(pins, nullptr);
    for (int32_t bus = 0; bus < inputs_.count(); ++bus) {
        const std::size_t bytes = sizeof(BufferList) + sizeof(Buffer) * std::size_t(std::max(inputs_.width(bus), 2));
        inputLists_.emplace_back((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    }

    readOrCreateParameterMapping(resources->path());
    loadOrCreateFactoryPresets(resources->path());
    if (config_.autoConvertPresets)
        convertVSTPresets();

    latencySeconds_ = plugIn_->getInitialDelay() / format_.sampleRate;
    if (reportsTail_)
        tailSeconds_ = double(plugIn_->getTailSize()) / format_.sampleRate;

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
    const std::vector<uint8_t> text = auwrap::loadFromFile(resourcesFolder + "/" + kParametersFileName);
    mapping_->readParameterMapping(reinterpret_cast<const char*>(text.data()), text.size());
}

void AUWrapComponent::idleTimerUPP(void* component)
{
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
    if (scope != kScopeGlobal)
        fail(kInvalidScope);
    if (plugIn_->isResumed()) {
        plugIn_->suspend();
        plugIn_->resume();
        updateInitialDelayAndTailTimes();
    }
    lastRenderSampleTime_ = kNothingRendered;
}

void AUWrapComponent::addRenderNotify(void* proc, void* refCon)
{
    if (renderNotifications_.size() >= kMaxRenderNotifications)
        fail(kMemFullErr);
    renderNotifications_.push_back({proc, refCon});
}

void AUWrapComponent::removeRenderNotify(void* proc, void* refCon)
{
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
    return scope == kScopeInput ? inputs_ : outputs_;
}

void AUWrapComponent::reallocateIOBuffers(uint32_t frames)
{
    // The new block is made before the old one goes: a failure leaves everything as it was.
    const std::size_t pins = std::size_t(std::max(std::max(inputs_.pinCount(), outputs_.pinCount()), 0));
    const std::size_t floats = pins * std::size_t(frames);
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
    pinStorage_.reset(storage);
    pinBuffers_.swap(buffers);
}

void AUWrapComponent::updateFormat(uint32_t scope, uint32_t bus, const StreamDescription& format)
{
    BusSide& buses = side(scope == kScopeGlobal ? kScopeOutput : scope);
    if (bus >= uint32_t(buses.count()))
        fail(kInvalidElement);
    const int32_t channels = buses::acceptedChannels(format, buses.width(int32_t(bus)), config_.canDoMonoIO, hostQuirk_);
    buses.active[bus] = channels;
    updateSampleRate(format.sampleRate);
}

void AUWrapComponent::updateSampleRate(double rate)
{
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
    reallocateIOBuffers(frames);
    maxFramesPerSlice_ = frames;
    propertyChanged(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0);
    plugIn_->setBlockSize(int32_t(std::min<uint32_t>(frames, uint32_t(std::numeric_limits<int32_t>::max()))));
}

bool AUWrapComponent::updateInitialDelayTime()
{
    const double latency = plugIn_->getInitialDelay() / format_.sampleRate;
    if (latency == latencySeconds_)
        return false;
    latencySeconds_ = latency;
    return true;
}

bool AUWrapComponent::updateTailTime()
{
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

// ---- Listeners ----

void AUWrapComponent::addPropertyListener(uint32_t id, PropertyListenerProc proc, void* userData)
{
    if (listeners_.size() >= kMaxListeners)
        fail(kMemFullErr);
    listeners_.push_back({id, proc, userData});
}

void AUWrapComponent::removePropertyListener(uint32_t id, PropertyListenerProc proc, void* userData)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& l) { return l.id == id && l.proc == proc && l.userData == userData; }),
                     listeners_.end());
}

void AUWrapComponent::propertyChanged(uint32_t id, uint32_t scope, uint32_t element)
{
    if (listeners_.empty()) {
        Event event{};
        event.eventType = kEventPropertyChange;
        event.argument.unit = self_;
        event.argument.id = id;
        event.argument.scope = scope;
        event.argument.element = element;
        notifyEventListeners(event);
        return;
    }
    // A copy: a listener may add or remove listeners.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) {
        if (listener.id == id && listener.proc != nullptr)
            listener.proc(listener.userData, self_, id, scope, element);
    }
}

// ---- Properties ----

AUWrapComponent::PropertyInfo AUWrapComponent::getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element)
{
    const uint32_t parameters = uint32_t(std::max(plugIn_->getParameterCount(), 0));
    const auto global = [&] {
        if (scope != kScopeGlobal)
            fail(kInvalidScope);
    };
    const auto parameterElement = [&] {
        global();
        if (element >= parameters)
            fail(kInvalidElement);
    };
    const auto info = [](bool readable, bool writable, uint32_t minimum, uint32_t normal) {
        PropertyInfo result;
        result.readable = readable;
        result.writable = writable;
        result.minimumSize = minimum;
        result.normalSize = normal;
        return result;
    };
    switch (id) {
    case kPropertyClassInfo:
        global();
        return info(true, true, 8, 8);
    case kPropertyFactoryPresets:
        if (factoryPresets_.empty())
            fail(kInvalidProperty);
        global();
        return info(true, false, 8, 8);
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset:
        global();
        return info(true, true, 4, 16);
    case kPropertyMakeConnection:
    case kPropertySetRenderCallback:
        if (scope != kScopeInput)
            fail(kInvalidScope);
        if (element >= uint32_t(inputs_.count()))
            fail(kInvalidElement);
        return info(false, true, 16, 16);
    case kPropertySampleRate:
    case kPropertyStreamFormat: {
        if (scope != kScopeGlobal && scope != kScopeInput && scope != kScopeOutput)
            fail(kInvalidScope);
        const BusSide& buses = side(scope == kScopeGlobal ? kScopeOutput : scope);
        if (element >= uint32_t(buses.count()))
            fail(kInvalidElement);
        const InputSource* source = scope == kScopeInput ? &inputSources_[element] : nullptr;
        const bool connected = source != nullptr && source->connection.sourceUnit != nullptr;
        const uint32_t size = id == kPropertySampleRate ? 8 : 40;
        return info(true, !connected, size, size);
    }
    case kPropertyParameterList: {
        const uint32_t size = scope == kScopeGlobal ? uint32_t(4 * mapping_->mapped().size()) : 0;
        return info(true, false, size, size);
    }
    case kPropertyParameterInfo:
        parameterElement();
        return info(true, false, 104, 104);
    case kPropertyElementCount:
        return info(true, false, 4, 4);
    case kPropertyLatency:
        global();
        return info(true, false, 8, 8);
    case kPropertySupportedNumChannels: {
        if (configurations_.empty())
            fail(kInvalidProperty);
        global();
        const uint32_t size = uint32_t(4 * configurations_.size());
        return info(true, false, size, size);
    }
    case kPropertyMaximumFramesPerSlice:
        global();
        return info(true, true, 4, 4);
    case kPropertyParameterValueStrings:
        parameterElement();
        if (mapping_->valueNames(int32_t(element)) == nullptr)
            fail(kInvalidParameter);
        return info(true, false, 8, 8);
    case kPropertyTailTime:
        if (!reportsTail_)
            fail(kInvalidProperty);
        global();
        return info(true, false, 8, 8);
    case kPropertyBypassEffect:
        if (!softBypass_)
            fail(kInvalidProperty);
        global();
        return info(true, true, 4, 4);
    case kPropertyLastRenderError:
        global();
        return info(true, false, 4, 4);
    case kPropertyHostCallbacks:
        global();
        return info(true, true, 0, 32);
    case kPropertyElementName: {
        const bool named = (inputs_.count() > 0 && inputs_.names[0]) || (outputs_.count() > 0 && outputs_.names[0]);
        if (!named)
            fail(kInvalidProperty);
        if (scope != kScopeInput && scope != kScopeOutput)
            fail(kInvalidScope);
        const BusSide& buses = side(scope);
        if (element >= uint32_t(buses.count()) || !buses.names[element])
            fail(kInvalidElement);
        return info(true, false, 8, 8);
    }
    case kPropertyParameterStringFromValue:
    case kPropertyParameterValueFromString:
        if (!vendorExtension_)
            fail(kInvalidProperty);
        parameterElement();
        return info(true, false, 24, 24);
    case kPropertyInstrumentCount:
        global();
        return info(true, false, 4, 4);
    case kPropertyCocoaUI:
        if (!plugIn_->hasEditor())
            fail(kInvalidProperty);
        global();
        return info(true, false, sizeof(CocoaViewInfo), sizeof(CocoaViewInfo));
    default:
        fail(kInvalidProperty);
    }
}

void AUWrapComponent::getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t& size)
{
    const PropertyInfo info = getPropertyInfo(id, scope, element);
    if (!info.readable)
        fail(kInvalidProperty);
    const uint32_t room = size;
    size = info.minimumSize;
    if (data == nullptr)
        return;
    if (room < info.minimumSize)
        fail(kInvalidPropertyValue);
    switch (id) {
    case kPropertyClassInfo:
        write(data, static_cast<const void*>(createClassInfo()));  // the caller's
        return;
    case kPropertyCocoaUI: {
        const auwrap::ViewClasses& classes = auwrap::viewClasses(bundleIdentifier_);
        if (classes.factory == nullptr || !bundleUrl_)
            fail(kInvalidProperty);
        bundleUrl_->retain();  // for the caller
        const CocoaViewInfo answer{bundleUrl_.get(), cf::String::create(classes.factory->name().c_str(), cf::Encoding::Utf8)};
        write(data, answer);
        return;
    }
    case kPropertyFactoryPresets: {
        cf::Ref<cf::Array> list(cf::Array::create());
        for (const Preset& record : factoryRecords_) {
            cf::Ref<cf::Data> entry(cf::Data::create(&record, sizeof record));
            list->append(entry.get());
        }
        write(data, static_cast<const void*>(list.take()));  // the caller's
        return;
    }
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset: {
        updateCurrentAUPreset();
        if (room < sizeof(Preset)) {
            write(data, currentPresetNumber_);
            size = sizeof currentPresetNumber_;
            return;
        }
        Preset preset{currentPresetNumber_, currentPresetName_.get()};
        if (id == kPropertyPresentPreset)
            currentPresetName_->retain();  // for the caller
        write(data, preset);
        size = sizeof preset;
        return;
    }
    case kPropertySampleRate:
        write(data, format_.sampleRate);
        return;
    case kPropertyStreamFormat: {
        StreamDescription format = format_;
        format.channelsPerFrame = uint32_t(side(scope == kScopeGlobal ? kScopeOutput : scope).active[element]);
        write(data, format);
        return;
    }
    case kPropertyParameterList: {
        auto* ids = static_cast<uint32_t*>(data);
        if (scope == kScopeGlobal) {
            for (std::size_t i = 0; i < mapping_->mapped().size(); ++i)
                ids[i] = uint32_t(mapping_->mapped()[i]);
        }
        return;
    }
    case kPropertyParameterInfo:
        write(data, mapping_->info(int32_t(element)));
        return;
    case kPropertyElementCount:
        write(data, uint32_t(scope == kScopeInput ? inputs_.count() : scope == kScopeOutput ? outputs_.count() : 0));
        return;
    case kPropertyLatency:
        updateInitialDelayTime();
        write(data, latencySeconds_);
        return;
    case kPropertySupportedNumChannels: {
        auto* pairs = static_cast<int16_t*>(data);
        for (std::size_t i = 0; i < configurations_.size(); ++i) {
            pairs[2 * i] = configurations_[i].first;
            pairs[2 * i + 1] = configurations_[i].second;
        }
        return;
    }
    case kPropertyMaximumFramesPerSlice:
        write(data, maxFramesPerSlice_);
        return;
    case kPropertyParameterValueStrings: {
        const cf::Array* names = mapping_->valueNames(int32_t(element));
        names->retain();  // for the caller
        write(data, static_cast<const void*>(names));
        return;
    }
    case kPropertyTailTime:
        updateTailTime();
        write(data, tailSeconds_);
        return;
    case kPropertyBypassEffect:
        write(data, uint32_t(bypass_ ? 1 : 0));
        return;
    case kPropertyLastRenderError:
        write(data, int32_t(0));
        return;
    case kPropertyHostCallbacks:
        size = std::min<uint32_t>(room, sizeof hostCallbacks_);
        std::memcpy(data, &hostCallbacks_, size);
        return;
    case kPropertyElementName: {
        const cf::String* name = side(scope).names[element].get();
        name->retain();  // for the caller
        write(data, static_cast<const void*>(name));
        return;
    }
    case kPropertyParameterStringFromValue: {
        auto request = read<ParameterStringFromValue>(data);
        if (request.parameter >= uint32_t(plugIn_->getParameterCount()))
            fail(kInvalidParameter);
        std::string text;
        if (request.value == nullptr) {
            text = plugIn_->getParameterDisplay(int32_t(request.parameter));
        } else {
            const float vstValue = mapping_->scaleFromAUParameter(int32_t(request.parameter), *request.value);
            if (std::isnan(vstValue))
                fail(kInvalidPropertyValue);
            char buffer[25] = {};
            write(buffer, vstValue);
            if (plugIn_->vendorSpecific(kValueToString, intptr_t(request.parameter), buffer, 0.0f) == 0)
                fail(kInvalidProperty);
            buffer[24] = 0;  // the plug-in writes at most 24 characters; the end is ours
            const char* start = buffer;
            while (*start == ' ')
                ++start;
            text = start;
        }
        request.string = cf::String::create(text.c_str(), cf::Encoding::MacRoman);
        write(data, request);
        return;
    }
    case kPropertyParameterValueFromString: {
        auto request = read<ParameterValueFromString>(data);
        if (request.parameter >= uint32_t(plugIn_->getParameterCount()))
            fail(kInvalidParameter);
        char buffer[2048] = {};
        const cf::String* string = cf::as<cf::String>(static_cast<const cf::Value*>(request.string));
        if (string != nullptr) {
            // At most 2047 characters; one without a Mac Roman byte becomes "?".
            std::size_t length = 0;
            for (char16_t unit : string->units()) {
                if (length == sizeof buffer - 1)
                    break;
                unsigned char byte = '?';
                cf::unitToMacRoman(unit, &byte);
                buffer[length++] = char(byte);
            }
        }
        if (plugIn_->vendorSpecific(kStringToValue, intptr_t(request.parameter), buffer, 0.0f) == 0)
            fail(kInvalidProperty);
        request.value = mapping_->scaleToAUParameter(int32_t(request.parameter), read<float>(buffer));
        write(data, request);
        return;
    }
    case kPropertyInstrumentCount:
        write(data, uint32_t(0));
        return;
    default:
        fail(kInvalidProperty);
    }
}

void AUWrapComponent::setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size)
{
    // Every value is read through data, even one whose smallest size is 0 (HostCallbacks).
    if (data == nullptr)
        fail(kParamErr);
    const PropertyInfo info = getPropertyInfo(id, scope, element);
    if (!info.writable)
        fail(kInvalidProperty);
    if (size < info.minimumSize)
        fail(kInvalidPropertyValue);
    switch (id) {
    case kPropertyClassInfo:
        setClassInfo(static_cast<const cf::Value*>(read<const void*>(data)));
        return;
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset: {
        // The name only when the host gave the whole record.
        const cf::Value* name = size >= sizeof(Preset) ? static_cast<const cf::Value*>(read<Preset>(data).presetName) : nullptr;
        setCurrentPreset(read<int32_t>(data), cf::as<cf::String>(name));
        return;
    }
    case kPropertyMakeConnection: {
        const auto connection = read<Connection>(data);
        if (connection.destInputNumber != element)
            fail(kInvalidPropertyValue);
        if (connection.sourceUnit != nullptr) {
            StreamDescription format{};
            uint32_t formatSize = sizeof format;
            const int32_t status =
                audioUnitGetProperty(connection.sourceUnit, kPropertyStreamFormat, kScopeOutput, connection.sourceOutputNumber, &format, &formatSize);
            if (status != kNoErr)
                fail(status);
            updateFormat(kScopeInput, element, format);
        }
        InputSource& source = inputSources_[element];
        const bool changed = std::memcmp(&source.connection, &connection, sizeof connection) != 0;
        const bool hadCallback = source.callback.inputProc != nullptr;
        source.connection = connection;
        source.callback = RenderCallback{};
        if (changed)
            propertyChanged(kPropertyMakeConnection, kScopeInput, element);
        if (hadCallback)
            propertyChanged(kPropertySetRenderCallback, kScopeInput, element);
        return;
    }
    case kPropertySampleRate: {
        const double rate = read<double>(data);
        // Latency, tail and the engine divide by it.
        if (!std::isfinite(rate) || rate <= 0.0)
            fail(kInvalidPropertyValue);
        updateSampleRate(rate);
        return;
    }
    case kPropertyStreamFormat:
        updateFormat(scope, element, read<StreamDescription>(data));
        return;
    case kPropertyMaximumFramesPerSlice:
        updateMaxFramesPerSlice(read<uint32_t>(data));
        return;
    case kPropertyBypassEffect:
        bypass_ = read<uint32_t>(data) != 0;
        plugIn_->setBypass(bypass_);
        return;
    case kPropertySetRenderCallback: {
        const auto callback = read<RenderCallback>(data);
        InputSource& source = inputSources_[element];
        const bool changed = std::memcmp(&source.callback, &callback, sizeof callback) != 0;
        source.callback = callback;
        if (source.connection.sourceUnit != nullptr) {
            source.connection = Connection{};
            propertyChanged(kPropertyMakeConnection, kScopeInput, element);
        }
        if (changed)
            propertyChanged(kPropertySetRenderCallback, kScopeInput, element);
        return;
    }
    case kPropertyHostCallbacks: {
        HostCallbacks callbacks{};
        std::memcpy(&callbacks, data, std::min<uint32_t>(size, sizeof callbacks));
        if (std::memcmp(&callbacks, &hostCallbacks_, sizeof callbacks) != 0) {
            hostCallbacks_ = callbacks;
            propertyChanged(kPropertyHostCallbacks, kScopeGlobal, 0);
        }
        return;
    }
    default:
        fail(kInvalidProperty);
    }
}

// ---- Parameters ----

void AUWrapComponent::checkParameter(uint32_t id, uint32_t scope) const
{
    if (scope != kScopeGlobal)
        fail(kInvalidScope);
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
    if (std::isnan(vstValue))
        fail(kInvalidPropertyValue);
    plugIn_->setParameter(int32_t(id), vstValue);
}

void AUWrapComponent::scheduleParameters(const ParameterEvent* events, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const ParameterEvent& event = events[i];
        checkParameter(event.parameter, event.scope);
        if (event.eventType == kParameterEventImmediate)
            setParameter(event.parameter, event.scope, event.values.immediate.value);
    }
}

// ---- VSTHost ----

void AUWrapComponent::getVendor(VSTPlugIn&, char* text)
{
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
    static const char* const answers[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "reportConnectionChanges", "sizeWindow", "supplyIdle"};
    for (const char* answer : answers) {
        if (std::strcmp(text, answer) == 0)
            return true;
    }
    return false;
}

VstTimeInfo* AUWrapComponent::getTimeInfo(VSTPlugIn&, int32_t)
{
    return &timeInfo_;
}

void AUWrapComponent::notifyParameterEvent(uint32_t type, int32_t index)
{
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
    return true;
}

void AUWrapComponent::idle(VSTPlugIn&) {}

void AUWrapComponent::updateDisplay(VSTPlugIn&)
{
    cf::Ref<cf::String> name(cf::String::create(plugIn_->getCurrentProgramName().c_str(), cf::Encoding::MacRoman));
    if (!cf::equal(name.get(), currentPresetName_.get()))
        presetChanged();
}

void AUWrapComponent::presetChanged()
{
    propertyChanged(kPropertyCurrentPreset, kScopeGlobal, 0);
    propertyChanged(kPropertyPresentPreset, kScopeGlobal, 0);
}

