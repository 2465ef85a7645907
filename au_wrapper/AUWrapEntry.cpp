// The two entries the Component Manager calls: AUWrapEntry for the Audio Unit and
// AUWrapViewEntry for a Carbon view, which this wrapper does not offer. Linked into the bundle
// as an object so that both stay exported.

#include "AUWrapEntry.h"

#include "AUWrapComponent.h"
#include "AUWrapException.h"
#include "ComponentManager.h"

using namespace platform::component;

namespace {

// Answers the can do call: 1 for the four selectors this entry handles itself (-4 to -1) and for
// the fixed positive selectors listed here, 0 for every other.
bool canDo(intptr_t selector)
{
    return (selector >= -4 && selector <= -1) || (selector >= 1 && selector <= 7) || selector == 9 || selector == 10
           || (selector >= 14 && selector <= 18) || selector == 257;
}

} // namespace

extern "C" AUWRAP_EXPORT int32_t AUWrapEntry(ComponentParameters* parameters, void* storage)
{
    if (parameters == nullptr)
        return kParamErr;
    try {
        // Parameters arrive as pointer-sized slots, so paramSize is turned into a slot count. For
        // example, 8 bytes on a 64-bit build is 1 slot.
        const std::size_t slots = parameters->paramSize / sizeof(intptr_t);
        switch (parameters->what) {
        case kComponentOpenSelect: {
            if (slots < 1)
                return kParamErr;
            // Slot 0 carries the instance being opened. The new component is stored on it, so
            // every later call arrives with that component as storage.
            const auto instance = reinterpret_cast<ComponentInstance>(parameters->params[0]);
            AUWrapComponent* component = AUWrapComponent::create(instance);
            setComponentInstanceStorage(instance, component);
            return kNoErr;
        }
        case kComponentCloseSelect: {
            if (slots < 1)
                return kParamErr;
            // A close with no storage (for example, after a failed open) only answers kNoErr.
            if (storage != nullptr) {
                delete static_cast<AUWrapComponent*>(storage);
                setComponentInstanceStorage(reinterpret_cast<ComponentInstance>(parameters->params[0]), nullptr);
            }
            return kNoErr;
        }
        case kComponentCanDoSelect:
            if (slots < 2)
                return kParamErr;
            // Only the low 16 bits of slot 0 count as the selector asked about. For example, a
            // slot holding 0x10101 is read as 257.
            return canDo(int16_t(parameters->params[0])) ? 1 : 0;
        case kComponentVersionSelect: {
            if (slots < 1)
                return kParamErr;
            InstanceIdentity identity;
            // The version comes from the Component Manager's identity of the instance; an instance
            // it cannot describe gives kParamErr.
            if (!instanceIdentity(reinterpret_cast<ComponentInstance>(parameters->params[0]), identity))
                return kParamErr;
            return int32_t(identity.version);
        }
        default:
            // Any other selector needs the component made at open; before it exists, the call
            // answers kBadComponentSelector.
            if (storage == nullptr)
                return kBadComponentSelector;
            return static_cast<AUWrapComponent*>(storage)->dispatch(parameters);
        }
    } catch (...) {
        // No exception leaves the entry. Each one, including one from create or dispatch, becomes
        // the status that statusForCurrentException maps it to.
        return statusForCurrentException();
    }
}

extern "C" AUWRAP_EXPORT int32_t AUWrapViewEntry(ComponentParameters*, void*)
{
    // Every call to the view entry fails the same way, whatever its selector.
    return kBadComponentSelector;
}
