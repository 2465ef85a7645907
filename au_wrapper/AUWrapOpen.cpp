// AUWrapComponent::create: what the component learns before it opens its plug-in: its own
// bundle (the one around the shared object this code is in), the "AWConfig" switches, the
// instance's description and name from the Component Manager, and the host's quirk. Main
// thread.

#include "AUWrapComponent.h"

#include "AUWrapConfiguration.h"
#include "AUWrapException.h"
#include "BundleValue.h"
#include "Url.h"

#include <dlfcn.h>

#include <cstring>

using namespace platform::component;
namespace cf = platform::cf;

namespace {

constexpr std::size_t kMaxImagePath = 1023;

// Any function of this image: dladdr names the shared object it lives in.
void imageAnchor() {}

// The bundle folder around this image: Contents/<arch>-linux/<file> three levels up.
cf::BundleValue* createOwnBundle()
{
    Dl_info image{};
    if (dladdr(reinterpret_cast<void*>(&imageAnchor), &image) == 0 || image.dli_fname == nullptr)
        throw AUWrapException("Could not find image for current bundle");
    const std::size_t length = std::strlen(image.dli_fname);
    if (length == 0 || length > kMaxImagePath || image.dli_fname[0] != '/')
        throw AUWrapException("Could not create URL from file system representation");
    cf::Ref<cf::Url> url(cf::Url::createWithPath(image.dli_fname, false));
    if (!url)
        throw AUWrapException("Could not create URL from file system representation");
    for (int level = 0; level < 3; ++level) {
        url = cf::Ref<cf::Url>(url->createRemovingLastComponent());
        if (!url)
            throw AUWrapException("Could not remove last path component from URL");
    }
    cf::BundleValue* bundle = cf::BundleValue::create(url.get());
    if (bundle == nullptr)
        throw AUWrapException("Could not create bundle from URL");
    return bundle;
}

} // namespace

AUWrapComponent* AUWrapComponent::create(AudioUnitInstance self)
{
    // One reference, given back once whatever fails after it.
    cf::Ref<cf::BundleValue> bundle(createOwnBundle());
    const AWConfig config = loadConfiguration(*bundle);
    InstanceIdentity instance;
    if (!instanceIdentity(self, instance))
        throw MacOSException(kParamErr);
    aupreset::ComponentIdentity identity;
    identity.type = instance.description.type;
    identity.subtype = instance.description.subType;
    identity.manufacturer = instance.description.manufacturer;
    const int32_t quirk = tryToIdentifyHostApplication();
    return new AUWrapComponent(self, bundle.get(), config, identity, instance.name, quirk);
}
