#pragma once

#include "AUWrapComponent.h"

#include <cstdint>

namespace platform {
namespace cf {
class BundleValue;
}
} // namespace platform

// Reads the "AWConfig" dictionary of the bundle's Info.plist (loadConfiguration): the four
// switches must all be there, as booleans. Throws AUWrapException "Could not get info
// dictionary for bundle" or "Missing key in dictionary", FormatException "Value in dictionary is
// not of expected type". Main thread.
AWConfig loadConfiguration(const platform::cf::BundleValue& bundle);

// The host quirk (tryToIdentifyHostApplication): 1 for Logic Pro or Express below "8.0.0", 3 from
// "8.0.0" to below "8.0.1", 2 for GarageBand below "4.2", else 0; 0 unless the main bundle, its
// identifier and its "CFBundleShortVersionString" all exist. Versions compare numerically and
// without regard to case. Main thread.
int32_t tryToIdentifyHostApplication();
