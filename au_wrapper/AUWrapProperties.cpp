// AUWrapComponent's Audio Unit properties: the table of what each property allows (scope,
// element, sizes, writability), reading and setting them, and announcing their changes to the
// property listeners or as Audio Unit events. Host threads; properties are set while the audio
// thread may render, and nothing is locked.

#include "AUWrapComponent.h"

#include "AUWrapCocoaView.h"
#include "AUWrapException.h"
#include "ClassRegistry.h"
#include "Collections.h"
#include "MacRoman.h"
#include "Notifications.h"
#include "String.h"
#include "UnitProperties.h"
#include "Url.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform::component;
namespace cf = platform::cf;

namespace {

// Selector of the plug-in's vendorSpecific call for turning a value into text. The float goes in
// at the start of a buffer, and the text comes back in the same buffer.
constexpr int32_t kValueToString = 0x73563253;  // 'sV2S'
// Selector of the reverse call: text goes in, and the float comes back in the first bytes of the
// buffer.
constexpr int32_t kStringToValue = 0x73533256;  // 'sS2V'

// Every property failure leaves as a MacOSException, and the entry answers the host with its
// status.
[[noreturn]] void fail(int32_t status)
{
    throw MacOSException(status);
}

template <class T>
T read(const void* data)
{
    T value;
    // memcpy reads the host's buffer whatever its alignment for T.
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <class T>
void write(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof value);
}

} // namespace

// ---- Listeners ----

void AUWrapComponent::addPropertyListener(uint32_t id, PropertyListenerProc proc, void* userData)
{
    // The listener list is bounded. A registration beyond kMaxListeners fails with kMemFullErr and
    // changes nothing.
    if (listeners_.size() >= kMaxListeners)
        fail(kMemFullErr);
    listeners_.push_back({id, proc, userData});
}

void AUWrapComponent::removePropertyListener(uint32_t id, PropertyListenerProc proc, void* userData)
{
    // Removes every entry matching all three values, so a listener added twice goes at once; no
    // match leaves the list as it is.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& l) { return l.id == id && l.proc == proc && l.userData == userData; }),
                     listeners_.end());
}

void AUWrapComponent::propertyChanged(uint32_t id, uint32_t scope, uint32_t element)
{
    // With no property listener registered, the change is announced as an Audio Unit
    // property-change event instead.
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
        // Only listeners registered for this property id are called; one with a null proc is
        // skipped.
        if (listener.id == id && listener.proc != nullptr)
            listener.proc(listener.userData, self_, id, scope, element);
    }
}

// ---- Properties ----

AUWrapComponent::PropertyInfo AUWrapComponent::getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element)
{
    // A negative parameter count is clamped to 0. Otherwise -1 would wrap to 4294967295 and accept
    // any element.
    const uint32_t parameters = uint32_t(std::max(plugIn_->getParameterCount(), 0));
    const auto global = [&] {
        if (scope != kScopeGlobal)
            fail(kInvalidScope);
    };
    // Global scope with an element below the parameter count. For example, 10 parameters accept
    // elements 0 to 9.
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
        // An empty factory preset list makes the property absent in every scope. This check comes
        // before the scope check, so kInvalidProperty wins over kInvalidScope.
        if (factoryPresets_.empty())
            fail(kInvalidProperty);
        global();
        return info(true, false, 8, 8);
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset:
        global();
        // The smallest size, 4, is the preset number alone; the normal size, 16, is the whole
        // Preset record. getProperty and setProperty accept either.
        return info(true, true, 4, 16);
    case kPropertyMakeConnection:
    case kPropertySetRenderCallback:
        // Connections and render callbacks exist only on input scope, for an existing input bus.
        // Both are write-only.
        if (scope != kScopeInput)
            fail(kInvalidScope);
        if (element >= uint32_t(inputs_.count()))
            fail(kInvalidElement);
        return info(false, true, 16, 16);
    case kPropertySampleRate:
    case kPropertyStreamFormat: {
        if (scope != kScopeGlobal && scope != kScopeInput && scope != kScopeOutput)
            fail(kInvalidScope);
        // Global scope is answered from the output buses.
        const BusSide& buses = side(scope == kScopeGlobal ? kScopeOutput : scope);
        if (element >= uint32_t(buses.count()))
            fail(kInvalidElement);
        const InputSource* source = scope == kScopeInput ? &inputSources_[element] : nullptr;
        // An input fed by another unit's connection takes its format from that unit, so its rate
        // and format are read-only while connected.
        const bool connected = source != nullptr && source->connection.sourceUnit != nullptr;
        const uint32_t size = id == kPropertySampleRate ? 8 : 40;
        return info(true, !connected, size, size);
    }
    case kPropertyParameterList: {
        // Four bytes per mapped parameter in global scope, and nothing in any other scope. For
        // example, 12 mapped parameters give 48 bytes.
        const uint32_t size = scope == kScopeGlobal ? uint32_t(4 * mapping_->mapped().size()) : 0;
        return info(true, false, size, size);
    }
    case kPropertyParameterInfo:
        parameterElement();
        return info(true, false, 104, 104);
    case kPropertyElementCount:
        // No scope or element check is made here. For scopes other than input and output,
        // getProperty answers 0.
        return info(true, false, 4, 4);
    case kPropertyLatency:
        global();
        return info(true, false, 8, 8);
    case kPropertySupportedNumChannels: {
        if (configurations_.empty())
            fail(kInvalidProperty);
        global();
        // Four bytes per channel configuration, written as two 16-bit counts. For example, 3
        // configurations give 12 bytes.
        const uint32_t size = uint32_t(4 * configurations_.size());
        return info(true, false, size, size);
    }
    case kPropertyMaximumFramesPerSlice:
        global();
        return info(true, true, 4, 4);
    case kPropertyParameterValueStrings:
        parameterElement();
        // Only parameters that the mapping gives value names to have this property.
        if (mapping_->valueNames(int32_t(element)) == nullptr)
            fail(kInvalidParameter);
        return info(true, false, 8, 8);
    case kPropertyTailTime:
        // Tail time and bypass exist only when their flags were set, so a host sees them as absent
        // otherwise.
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
        // The smallest size is 0 because reads and writes copy only as many bytes as the caller
        // offers, up to the structure's size.
        return info(true, true, 0, 32);
    case kPropertyElementName: {
        // Element names exist only when the first input or first output bus has a name. After
        // that, each asked element must itself have one.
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
        // The string and value conversions need the plug-in's vendor extension, and a parameter
        // element in global scope.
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
    // Scope, element and existence are validated first, so those failures come before any size
    // check.
    const PropertyInfo info = getPropertyInfo(id, scope, element);
    if (!info.readable)
        fail(kInvalidProperty);
    const uint32_t room = size;
    // size is in and out. On a query with null data, only the smallest size is reported: 4 for
    // CurrentPreset, even though 16 is accepted.
    size = info.minimumSize;
    if (data == nullptr)
        return;
    // A buffer smaller than the smallest size fails with kInvalidPropertyValue.
    if (room < info.minimumSize)
        fail(kInvalidPropertyValue);
    switch (id) {
    case kPropertyClassInfo:
        // The host's buffer receives a pointer to a freshly created dictionary, which the caller
        // takes over.
        write(data, static_cast<const void*>(createClassInfo()));  // the caller's
        return;
    case kPropertyCocoaUI: {
        const auwrap::ViewClasses& classes = auwrap::viewClasses(bundleIdentifier_);
        if (classes.factory == nullptr || !bundleUrl_)
            fail(kInvalidProperty);
        // The bundle URL is retained once more, and the class name string is newly created, so the
        // caller owns both pointers in the answer.
        bundleUrl_->retain();  // for the caller
        const CocoaViewInfo answer{bundleUrl_.get(), cf::String::create(classes.factory->name().c_str(), cf::Encoding::Utf8)};
        write(data, answer);
        return;
    }
    case kPropertyFactoryPresets: {
        cf::Ref<cf::Array> list(cf::Array::create());
        for (const Preset& record : factoryRecords_) {
            // Each factory record is copied byte for byte into a Data value, and the array is
            // handed to the caller.
            cf::Ref<cf::Data> entry(cf::Data::create(&record, sizeof record));
            list->append(entry.get());
        }
        write(data, static_cast<const void*>(list.take()));  // the caller's
        return;
    }
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset: {
        // The name is first refreshed from the plug-in's current program. A program renamed in the
        // plug-in therefore reads back with number -1.
        updateCurrentAUPreset();
        // A buffer too small for a Preset gets only the number, and size says 4.
        if (room < sizeof(Preset)) {
            write(data, currentPresetNumber_);
            size = sizeof currentPresetNumber_;
            return;
        }
        Preset preset{currentPresetNumber_, currentPresetName_.get()};
        // Only PresentPreset hands the caller its own reference to the name; CurrentPreset returns
        // it without a retain.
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
        // Everything but the channel count comes from the shared format. The count is the active
        // channels of the asked bus, with global read as output.
        format.channelsPerFrame = uint32_t(side(scope == kScopeGlobal ? kScopeOutput : scope).active[element]);
        write(data, format);
        return;
    }
    case kPropertyParameterList: {
        auto* ids = static_cast<uint32_t*>(data);
        if (scope == kScopeGlobal) {
            // The caller's buffer is at least the size getPropertyInfo reported: 4 bytes per
            // mapped id in global scope. Outside global scope nothing is written.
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
        // Latency and tail time are recomputed from the plug-in at each read, not cached between
        // reads.
        updateInitialDelayTime();
        write(data, latencySeconds_);
        return;
    case kPropertySupportedNumChannels: {
        auto* pairs = static_cast<int16_t*>(data);
        for (std::size_t i = 0; i < configurations_.size(); ++i) {
            // Configurations go out as alternating 16-bit values: input count, then output count.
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
        // The names array stays owned by the mapping; the extra retain is the reference the caller
        // releases.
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
        // This property is always answered with 0.
        write(data, int32_t(0));
        return;
    case kPropertyHostCallbacks:
        // At most room bytes are copied, and size tells the caller how many.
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
        // The request is in and out: the caller's parameter and value are read from the buffer,
        // and the same structure is written back with the string filled in.
        auto request = read<ParameterStringFromValue>(data);
        // The index is checked against the plug-in's own parameter count, not the mapped list.
        if (request.parameter >= uint32_t(plugIn_->getParameterCount()))
            fail(kInvalidParameter);
        std::string text;
        if (request.value == nullptr) {
            // With no value given, the text is the plug-in's display of the parameter's present
            // value.
            text = plugIn_->getParameterDisplay(int32_t(request.parameter));
        } else {
            const float vstValue = mapping_->scaleFromAUParameter(int32_t(request.parameter), *request.value);
            // NaN from the scaling means the value cannot be expressed for this parameter.
            if (std::isnan(vstValue))
                fail(kInvalidPropertyValue);
            char buffer[25] = {};
            // The float fills the first bytes of a zeroed buffer. The plug-in overwrites the
            // buffer with its text, and a 0 answer means it declined.
            write(buffer, vstValue);
            if (plugIn_->vendorSpecific(kValueToString, intptr_t(request.parameter), buffer, 0.0f) == 0)
                fail(kInvalidProperty);
            buffer[24] = 0;  // the plug-in writes at most 24 characters; the end is ours
            const char* start = buffer;
            // Leading spaces of the plug-in's text are dropped; trailing ones are kept.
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
        // A null string, or a value that is not a string, leaves the buffer empty and still asks
        // the plug-in.
        const cf::String* string = cf::as<cf::String>(static_cast<const cf::Value*>(request.string));
        if (string != nullptr) {
            // At most 2047 characters; one without a Mac Roman byte becomes "?".
            std::size_t length = 0;
            for (char16_t unit : string->units()) {
                // The loop stops one byte short of the buffer, so the zeroed last byte always ends
                // the text.
                if (length == sizeof buffer - 1)
                    break;
                unsigned char byte = '?';
                cf::unitToMacRoman(unit, &byte);
                buffer[length++] = char(byte);
            }
        }
        if (plugIn_->vendorSpecific(kStringToValue, intptr_t(request.parameter), buffer, 0.0f) == 0)
            fail(kInvalidProperty);
        // The plug-in writes its float into the first bytes of the buffer. That float is scaled
        // into the AU parameter's range before it goes back.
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
    // Setting uses the same table as getting, so scope, element and writability fail exactly as
    // they would on a read.
    const PropertyInfo info = getPropertyInfo(id, scope, element);
    if (!info.writable)
        fail(kInvalidProperty);
    // Only the smallest size is enforced. A 4-byte CurrentPreset write is accepted and carries no
    // name.
    if (size < info.minimumSize)
        fail(kInvalidPropertyValue);
    switch (id) {
    case kPropertyClassInfo:
        // The buffer holds a pointer to the value; setClassInfo checks it completely before the
        // plug-in sees any of it.
        setClassInfo(static_cast<const cf::Value*>(read<const void*>(data)));
        return;
    case kPropertyCurrentPreset:
    case kPropertyPresentPreset: {
        // The name only when the host gave the whole record.
        const cf::Value* name = size >= sizeof(Preset) ? static_cast<const cf::Value*>(read<Preset>(data).presetName) : nullptr;
        // The number is always read from the first 4 bytes. A negative number keeps the plug-in's
        // program and may rename it.
        setCurrentPreset(read<int32_t>(data), cf::as<cf::String>(name));
        return;
    }
    case kPropertyMakeConnection: {
        const auto connection = read<Connection>(data);
        // The connection must name the input element it is set on.
        if (connection.destInputNumber != element)
            fail(kInvalidPropertyValue);
        // The source's output format is fetched and applied to this input first. If that fails,
        // the stored connection and callback stay unchanged.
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
        // Changes are found by comparing raw bytes, so only a real difference is announced.
        const bool changed = std::memcmp(&source.connection, &connection, sizeof connection) != 0;
        const bool hadCallback = source.callback.inputProc != nullptr;
        source.connection = connection;
        // A connection and a render callback exclude each other. Making a connection drops any
        // callback, and both changes are announced.
        source.callback = RenderCallback{};
        if (changed)
            propertyChanged(kPropertyMakeConnection, kScopeInput, element);
        if (hadCallback)
            propertyChanged(kPropertySetRenderCallback, kScopeInput, element);
        return;
    }
    case kPropertySampleRate: {
        const double rate = read<double>(data);
        // A rate that buses::acceptedSampleRate refuses changes nothing.
        if (!buses::acceptedSampleRate(rate))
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
        // Any nonzero value turns bypass on. The plug-in is told at once, with no lock against
        // rendering.
        bypass_ = read<uint32_t>(data) != 0;
        plugIn_->setBypass(bypass_);
        return;
    case kPropertySetRenderCallback: {
        const auto callback = read<RenderCallback>(data);
        InputSource& source = inputSources_[element];
        const bool changed = std::memcmp(&source.callback, &callback, sizeof callback) != 0;
        source.callback = callback;
        // Setting a render callback removes any connection on the same input, announcing that
        // change before the callback's own.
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
        // Starting from a zeroed structure, a host that gives fewer bytes than the structure
        // leaves the rest zero. For example, half the bytes sets only the first half of the
        // callbacks.
        std::memcpy(&callbacks, data, std::min<uint32_t>(size, sizeof callbacks));
        // Listeners hear of host callbacks only when the bytes actually differ from the stored
        // ones.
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
