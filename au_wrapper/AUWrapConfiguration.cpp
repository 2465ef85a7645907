/*
 * Turns bundle and host-process information into the wrapper's startup settings. loadConfiguration
 * takes the "AWConfig" dictionary from the bundle's info and reads each switch through switchOf,
 * so the first absent or non-boolean switch throws and no partly filled AWConfig is ever returned.
 * tryToIdentifyHostApplication reads the main bundle's identifier and short version string through
 * copyMainBundleString and matches a few identifier and version ranges to a quirk number. Nothing
 * is kept between calls, and each string made here is released by its cf::Ref.
 */
#include "AUWrapConfiguration.h"

#include "AUWrapException.h"
#include "BundleValue.h"
#include "Collections.h"
#include "Number.h"
#include "ProcessServices.h"
#include "String.h"

namespace cf = platform::cf;

namespace {

const char* const kMissingKey = "Missing key in dictionary";
const char* const kWrongType = "Value in dictionary is not of expected type";

// An absent key throws AUWrapException and a present value of the wrong kind throws
// FormatException, so the caller can tell the two apart.
bool switchOf(const cf::Dictionary& config, const char* key)
{
    const cf::Value* value = config.get(key);
    if (value == nullptr)
        throw AUWrapException(kMissingKey);
    // A null from the typed lookup means the value is not a boolean; it is refused rather than
    // read as on or off.
    const cf::Boolean* flag = cf::as<cf::Boolean>(value);
    if (flag == nullptr)
        throw FormatException(kWrongType);
    return flag->value();
}

} // namespace

AWConfig loadConfiguration(const cf::BundleValue& bundle)
{
    const cf::Dictionary* info = bundle.infoDictionary();
    if (info == nullptr)
        throw AUWrapException("Could not get info dictionary for bundle");
    const cf::Value* value = info->get("AWConfig");
    if (value == nullptr)
        throw AUWrapException(kMissingKey);
    const cf::Dictionary* config = cf::as<cf::Dictionary>(value);
    if (config == nullptr)
        throw FormatException(kWrongType);
    // The switches are read in this order, and the first failure ends the whole load.
    AWConfig result;
    result.autoConvertPresets = switchOf(*config, "AutoConvertPresets");
    result.presetIsFXB = switchOf(*config, "PresetIsFXB");
    result.updateNameOnLoad = switchOf(*config, "UpdateNameOnLoad");
    result.canDoMonoIO = switchOf(*config, "CanDoMonoIO");
    return result;
}

namespace {

// A string of the main bundle's info: the host program's (platform/services) when it exports
// one, else this copy's own main bundle. Null when absent.
cf::String* copyMainBundleString(const char* key)
{
    // When the host program exports this service, its answer is used instead of this image's own
    // main bundle.
    const RdxProcessServices* host = platform::services::hostServices();
    if (RDX_HOST_SERVICE(host, copyMainBundleString)) {
        char text[1024] = {};
        // A zero result means the host has no such string; the same null comes back as for a
        // missing key below.
        if (host->copyMainBundleString(key, text, sizeof text) == 0)
            return nullptr;
        // Forces a terminator even if the host filled all 1024 bytes.
        text[sizeof text - 1] = 0;
        return cf::String::create(text, cf::Encoding::Utf8);
    }
    cf::Ref<cf::BundleValue> main(cf::BundleValue::copyMain());
    if (!main)
        return nullptr;
    // The info value is only borrowed from the bundle, so it is retained here. The caller then
    // owns one reference on both paths, which its cf::Ref releases.
    const cf::String* value = cf::as<cf::String>(main->infoValue(key));
    if (value != nullptr)
        value->retain();
    return const_cast<cf::String*>(value);
}

} // namespace

int32_t tryToIdentifyHostApplication()
{
    cf::Ref<cf::String> identifier(copyMainBundleString("CFBundleIdentifier"));
    cf::Ref<cf::String> version(copyMainBundleString("CFBundleShortVersionString"));
    if (!identifier || !version)
        return 0;
    // Numeric comparison orders the version parts as numbers, so "8.0.10" sorts above "8.0.9".
    const unsigned options = cf::compareNumerically | cf::compareCaseInsensitive;
    const auto is = [&](const char* name) {
        cf::Ref<cf::String> other(cf::String::create(name, cf::Encoding::Utf8));
        return identifier->compare(*other, options) == 0;
    };
    const auto below = [&](const char* limit) {
        cf::Ref<cf::String> other(cf::String::create(limit, cf::Encoding::Utf8));
        return version->compare(*other, options) < 0;
    };
    // The order of the checks matters. A version "7.2" is below "8.0.0" and gives 1. "8.0.0" fails
    // that test but is below "8.0.1" and gives 3. "8.1" gives 0.
    if (is("com.apple.logic.pro") || is("com.apple.logic.express")) {
        if (below("8.0.0"))
            return 1;
        if (below("8.0.1"))
            return 3;
        return 0;
    }
    if (is("com.apple.garageband") && below("4.2"))
        return 2;
    return 0;
}
