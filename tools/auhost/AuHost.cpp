/*
 * Hosts an Audio Unit from a bundle on disk: the constructor loads the bundle and registers its
 * components, open() instantiates the first of them, and the other methods pass Audio Unit
 * selectors through callComponent with every argument widened to intptr_t. Properties that answer
 * with an object pointer (element names, factory presets, class info) are wrapped in a cf::Ref
 * before being read. The destructor closes any instance before unregistering the components,
 * unloading the executable and releasing the bundle.
 */
#include "AuHost.h"

#include "BundleComponents.h"
#include "BundleValue.h"
#include "Collections.h"
#include "Data.h"
#include "PropertyList.h"
#include "String.h"
#include "Url.h"

#include <cstring>
#include <stdexcept>

using namespace platform::component;
namespace cf = platform::cf;

namespace rdx {
namespace auhost {

namespace {

// Turns a pointer into the intptr_t slot that callComponent takes for each argument.
template <class T>
intptr_t address(T* pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}

} // namespace

// Returns "0" for success and otherwise the number followed by a reason, for example "-39 (end of
// data)". A status missing from the table gets "no reason known", and if a status appeared twice,
// the later row's words would win.
std::string statusText(int32_t status)
{
    struct Reason {
        int32_t status;
        const char* words;
    };
    // The wrapper's entry answers -39 and -32767 for a failure that carries no status of its own.
    static const Reason reasons[] = {
        {kParamErr, "parameter error"},
        {kMemFullErr, "out of memory"},
        {kFileNotFoundErr, "file not found"},
        {-39, "end of data"},
        {-32767, "the unit failed"},
        {kUninitialized, "unit not initialised"},
        {kInvalidPropertyValue, "invalid property value"},
        {kInvalidScope, "invalid scope"},
        {kFormatNotSupported, "format not supported"},
        {kInvalidElement, "invalid element"},
        {kInvalidParameter, "invalid parameter"},
        {kInvalidProperty, "invalid property"},
        {kBadComponentSelector, "call not implemented"},
    };
    if (status == kNoErr)
        return "0";
    const char* words = "no reason known";
    for (const Reason& reason : reasons)
        if (reason.status == status)
            words = reason.words;
    return std::to_string(status) + " (" + words + ")";
}

HostedUnit::HostedUnit(const std::string& bundlePath)
{
    // Once the bundle exists, it is released before the throw for an empty component list, because
    // no destructor runs for an object whose constructor throws.
    cf::Ref<cf::Url> url(cf::Url::createWithPath(bundlePath, true));
    bundle_ = url ? cf::BundleValue::create(url.get()) : nullptr;
    if (bundle_ == nullptr)
        throw std::runtime_error("no bundle at " + bundlePath);
    std::vector<std::string> errors;
    // The registration errors only add detail to the exception text.
    components_ = registerBundleComponents(*bundle_, &errors);
    if (components_.empty()) {
        std::string text = "no Audio Unit in " + bundlePath;
        for (const std::string& error : errors)
            text += "; " + error;
        bundle_->release();
        throw std::runtime_error(text);
    }
    // Only the first registered component is named, and it is the one open() instantiates.
    name_ = platform::component::componentName(components_[0]);
}

HostedUnit::~HostedUnit()
{
    // Closing comes first, so the instance is gone before its component is unregistered and its
    // code unloaded.
    close();
    for (Component component : components_)
        unregisterComponent(component);
    bundle_->unloadExecutable();
    bundle_->release();
}

int32_t HostedUnit::open()
{
    // Opening again while an instance exists answers kNoErr without making a second instance.
    if (instance_ != nullptr)
        return kNoErr;
    int32_t status = kNoErr;
    instance_ = openComponent(components_[0], &status);
    return status;
}

int32_t HostedUnit::close()
{
    if (instance_ == nullptr)
        return kNoErr;
    const int32_t status = closeComponent(instance_);
    // instance_ is cleared even when closing fails, so a later close() or the destructor does not
    // close it a second time.
    instance_ = nullptr;
    return status;
}

int32_t HostedUnit::canDo(int16_t selector)
{
    return callComponent(instance_, kComponentCanDoSelect, {intptr_t(selector)});
}

int32_t HostedUnit::version()
{
    return callComponent(instance_, kComponentVersionSelect, {});
}

int32_t HostedUnit::initialize()
{
    return callComponent(instance_, kAudioUnitInitializeSelect, {});
}

int32_t HostedUnit::uninitialize()
{
    return callComponent(instance_, kAudioUnitUninitializeSelect, {});
}

int32_t HostedUnit::getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable)
{
    // The writable answer comes back as a byte and is turned into a bool here.
    uint8_t flag = 0;
    const int32_t status = callComponent(instance_, kAudioUnitGetPropertyInfoSelect, {intptr_t(id), intptr_t(scope), intptr_t(element), address(&size), address(&flag)});
    writable = flag != 0;
    return status;
}

int32_t HostedUnit::getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t& size)
{
    return callComponent(instance_, kAudioUnitGetPropertySelect, {intptr_t(id), intptr_t(scope), intptr_t(element), address(data), address(&size)});
}

int32_t HostedUnit::setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size)
{
    return callComponent(instance_, kAudioUnitSetPropertySelect, {intptr_t(id), intptr_t(scope), intptr_t(element), address(data), intptr_t(size)});
}

int32_t HostedUnit::getParameter(uint32_t id, float& value)
{
    return callComponent(instance_, kAudioUnitGetParameterSelect, {intptr_t(id), intptr_t(kScopeGlobal), 0, address(&value)});
}

int32_t HostedUnit::setParameter(uint32_t id, float value)
{
    // Parameters are always addressed in the global scope at element 0, and floatArgument fits the
    // float into an argument slot.
    return callComponent(instance_, kAudioUnitSetParameterSelect, {intptr_t(id), intptr_t(kScopeGlobal), 0, floatArgument(value), 0});
}

uint32_t HostedUnit::elementCount(uint32_t scope)
{
    uint32_t count = 0;
    uint32_t size = sizeof count;
    // A failed query reads as zero elements.
    return getProperty(kPropertyElementCount, scope, 0, &count, size) == kNoErr ? count : 0;
}

std::string HostedUnit::elementName(uint32_t scope, uint32_t element)
{
    // The property answers with a single object pointer, so the size offered is one pointer.
    const void* value = nullptr;
    uint32_t size = sizeof value;
    if (getProperty(kPropertyElementName, scope, element, &value, size) != kNoErr)
        return std::string();
    // A value that is not a string yields an empty name.
    cf::Ref<cf::Value> held(const_cast<cf::Value*>(static_cast<const cf::Value*>(value)));
    const cf::String* name = cf::as<cf::String>(held.get());
    return name != nullptr ? name->utf8() : std::string();
}

std::vector<uint32_t> HostedUnit::parameterList()
{
    uint32_t size = 0;
    bool writable = false;
    if (getPropertyInfo(kPropertyParameterList, kScopeGlobal, 0, size, writable) != kNoErr)
        return {};
    // The size from the info call sets the id count; for example, 12 bytes gives three ids. An
    // empty list returns before getProperty is called.
    std::vector<uint32_t> ids(size / sizeof(uint32_t));
    if (ids.empty() || getProperty(kPropertyParameterList, kScopeGlobal, 0, ids.data(), size) != kNoErr)
        return {};
    // getProperty can report fewer bytes than the info call did, so the vector is cut to what was
    // actually written.
    ids.resize(size / sizeof(uint32_t));
    return ids;
}

std::vector<std::pair<int32_t, std::string>> HostedUnit::factoryPresets()
{
    std::vector<std::pair<int32_t, std::string>> presets;
    const void* value = nullptr;
    uint32_t size = sizeof value;
    if (getProperty(kPropertyFactoryPresets, kScopeGlobal, 0, &value, size) != kNoErr)
        return presets;
    cf::Ref<cf::Value> held(const_cast<cf::Value*>(static_cast<const cf::Value*>(value)));
    const cf::Array* list = cf::as<cf::Array>(held.get());
    for (std::size_t i = 0; list != nullptr && i < list->size(); ++i) {
        const cf::Data* entry = cf::as<cf::Data>(list->at(i));
        Preset record{};
        // An entry that is not data of exactly one Preset record is skipped, so a malformed entry
        // loses only itself.
        if (entry == nullptr || entry->size() != sizeof record)
            continue;
        std::memcpy(&record, entry->bytes(), sizeof record);
        // presetName is read from the copied bytes, and a name that is not a string gives empty
        // text.
        const cf::String* name = cf::as<cf::String>(static_cast<const cf::Value*>(record.presetName));
        presets.emplace_back(record.presetNumber, name != nullptr ? name->utf8() : std::string());
    }
    return presets;
}

int32_t HostedUnit::classInfoXml(std::vector<uint8_t>& xml)
{
    const void* value = nullptr;
    uint32_t size = sizeof value;
    const int32_t status = getProperty(kPropertyClassInfo, kScopeGlobal, 0, &value, size);
    if (status != kNoErr)
        return status;
    cf::Ref<cf::Value> held(const_cast<cf::Value*>(static_cast<const cf::Value*>(value)));
    cf::Ref<cf::Data> data(cf::createXmlFromPropertyList(held.get()));
    // A failure to turn the value into XML is reported as kParamErr, since the unit itself
    // answered kNoErr.
    if (!data)
        return kParamErr;
    xml = data->vector();
    return kNoErr;
}

int32_t HostedUnit::setClassInfoXml(const std::vector<uint8_t>& xml, std::string& refusal)
{
    std::string errorText;
    cf::Ref<cf::Value> tree(cf::createPropertyListFromBytes(xml.data(), xml.size(), &errorText));
    if (!tree) {
        // The parser's error text becomes the refusal handed back to the caller.
        refusal = cf::propertyListRefusal(errorText);
        return kParamErr;
    }
    const void* value = tree.get();
    // The property takes the address of the object pointer rather than the object itself, so the
    // size is one pointer.
    return setProperty(kPropertyClassInfo, kScopeGlobal, 0, &value, sizeof value);
}

} // namespace auhost
} // namespace rdx
