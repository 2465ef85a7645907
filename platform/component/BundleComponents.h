#pragma once

#include "ComponentManager.h"

#include <string>
#include <vector>

namespace platform {
namespace cf {
class BundleValue;
}

namespace component {

// Registers the components a bundle's Info.plist lists under "AudioComponents": each entry a
// dictionary with "type", "subtype" and "manufacturer" (four characters each), "name" (a
// string), "version" (a number) and "factoryFunction" (the name of the entry in the bundle's
// executable). Loads the executable; an entry that lacks a key or whose function the executable
// does not export is skipped and said in errors. Main thread. The caller unregisters the
// components and unloads the executable when done.
std::vector<Component> registerBundleComponents(cf::BundleValue& bundle, std::vector<std::string>* errors = nullptr);

// A four-character code from its text ("aumu" → 0x61756D75); false unless text has four bytes.
bool fourCharCode(const std::string& text, uint32_t& code);

} // namespace component
} // namespace platform
