#pragma once

#include "AudioUnitRecords.h"
#include "ComponentManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace cf {
class BundleValue;
class Value;
}
} // namespace platform

// A small Audio Unit host, as a Mac host drives a unit through the Component Manager: registers
// the components of a bundle's Info.plist "AudioComponents", opens the first, calls its selectors
// and closes it. The program that links it exports the process services (platform/services),
// so the unit shares this program's manager, notifications, main bundle and run loop. Main
// thread.
namespace rdx {
namespace auhost {

// A status as auhost prints it: "0", else the number and its reason in a few words, as
// "-10878 (invalid parameter)".
std::string statusText(int32_t status);

class HostedUnit {
public:
    // Registers the bundle's components; throws std::runtime_error with the reasons when the
    // bundle or its first component cannot be registered.
    explicit HostedUnit(const std::string& bundlePath);
    // Closes the unit if open, unregisters the components and unloads the bundle's executable.
    ~HostedUnit();
    HostedUnit(const HostedUnit&) = delete;
    HostedUnit& operator=(const HostedUnit&) = delete;

    int32_t open();
    int32_t close();
    bool isOpen() const { return instance_ != nullptr; }
    platform::component::ComponentInstance instance() const { return instance_; }
    const std::string& componentName() const { return name_; }

    int32_t canDo(int16_t selector);
    int32_t version();
    int32_t initialize();
    int32_t uninitialize();

    int32_t getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable);
    int32_t getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t& size);
    int32_t setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size);
    int32_t getParameter(uint32_t id, float& value);
    int32_t setParameter(uint32_t id, float value);

    // Typed reads; 0 and empty on failure.
    uint32_t elementCount(uint32_t scope);
    std::string elementName(uint32_t scope, uint32_t element);
    std::vector<uint32_t> parameterList();
    std::vector<std::pair<int32_t, std::string>> factoryPresets();
    // ClassInfo as an XML property list, and back. A list that cannot be read is not set: the
    // answer is kParamErr, with what is wrong with it in `refusal`, for after the file's name.
    int32_t classInfoXml(std::vector<uint8_t>& xml);
    int32_t setClassInfoXml(const std::vector<uint8_t>& xml, std::string& refusal);

private:
    platform::cf::BundleValue* bundle_ = nullptr;  // one reference
    std::vector<platform::component::Component> components_;
    platform::component::ComponentInstance instance_ = nullptr;
    std::string name_;
};

} // namespace auhost
} // namespace rdx
