/*
 * Registers the audio components that a bundle's Info.plist lists under "AudioComponents", one
 * registration for each entry that passes every check. Each entry is checked in turn: first its
 * text keys and four-character codes, then its version range. The bundle's executable is loaded
 * only after that, and then the factory function is looked up by name. A failing entry is skipped
 * with an indexed message, and later entries are still tried. The returned list holds only what
 * was registered, for the caller to unregister later.
 */
#include "BundleComponents.h"

#include "BundleValue.h"
#include "Collections.h"
#include "Number.h"
#include "String.h"

namespace platform {
namespace component {

// Packs the bytes big-endian, first character highest: "abcd" becomes 0x61626364.
bool fourCharCode(const std::string& text, uint32_t& code)
{
    // Counts bytes, not characters, so a two-byte UTF-8 character makes an otherwise four-letter
    // code fail.
    if (text.size() != 4)
        return false;
    code = 0;
    for (char c : text)
        code = code << 8 | uint32_t(static_cast<unsigned char>(c));
    return true;
}

std::vector<Component> registerBundleComponents(cf::BundleValue& bundle, std::vector<std::string>* errors)
{
    std::vector<Component> registered;
    // With a null errors pointer, failures are dropped silently and only the return value shows
    // what registered.
    const auto fail = [&](const std::string& text) {
        if (errors != nullptr)
            errors->push_back(text);
    };
    const cf::Array* list = cf::as<cf::Array>(bundle.infoValue("AudioComponents"));
    if (list == nullptr) {
        const std::string problem = bundle.infoProblem();
        // infoProblem, when it is not empty, says why the plist could not be read; otherwise the
        // list is absent or not an array.
        fail(problem.empty() ? "no \"AudioComponents\" list in the bundle's Info.plist" : "the bundle's Info.plist " + problem);
        return registered;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        // The index prefix lets one errors vector name which entry each message is about.
        const std::string where = "AudioComponents " + std::to_string(i) + ": ";
        const cf::Dictionary* entry = cf::as<cf::Dictionary>(list->at(i));
        if (entry == nullptr) {
            fail(where + "not a dictionary");
            continue;
        }
        const auto text = [&](const char* key, std::string& value) {
            const cf::String* string = cf::as<cf::String>(entry->get(key));
            if (string == nullptr)
                return false;
            value = string->utf8();
            return true;
        };
        std::string type, subtype, manufacturer, name, factory;
        ComponentDescription description;
        // Short-circuit order means the first bad key stops the checks, and one generic message
        // covers every such case.
        if (!text("type", type) || !text("subtype", subtype) || !text("manufacturer", manufacturer) || !text("name", name)
            || !text("factoryFunction", factory) || !fourCharCode(type, description.type) || !fourCharCode(subtype, description.subType)
            || !fourCharCode(manufacturer, description.manufacturer)) {
            fail(where + "a key is missing or not a text of its form");
            continue;
        }
        int64_t version = 0;
        const cf::Number* number = cf::as<cf::Number>(entry->get("version"));
        // The version must fit a uint32_t, from 0 to 4294967295; the later narrowing cast relies
        // on this.
        if (number == nullptr || !number->getInt64(&version) || version < 0 || version > int64_t(UINT32_MAX)) {
            fail(where + "no \"version\" number");
            continue;
        }
        // The load comes after every key check, so a list whose entries all fail validation never
        // loads the executable.
        if (!bundle.loadExecutable()) {
            fail(where + "the bundle's executable cannot be loaded");
            continue;
        }
        auto* function = reinterpret_cast<ComponentEntry>(bundle.function(factory.c_str()));
        if (function == nullptr) {
            fail(where + "the executable has no function \"" + factory + "\"");
            continue;
        }
        // Each registration is returned, so the caller can unregister it before unloading the
        // executable.
        registered.push_back(registerComponent(description, name, uint32_t(version), function));
    }
    return registered;
}

} // namespace component
} // namespace platform
