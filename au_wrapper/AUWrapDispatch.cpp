// AUWrapComponent::dispatch: the Component Manager's instance selectors unpacked from their
// parameter block and handed to the component. Host threads; Render on the audio thread.

#include "AUWrapComponent.h"

#include "AUWrapException.h"

using namespace platform::component;

namespace {

// The arguments of one call in call order: the block holds them last first, then the instance.
class Arguments {
public:
    // Each slot is one intptr_t, and the last slot is the instance, so it is not counted. For
    // example, 48 bytes on a 64-bit build is 6 slots and 5 arguments. A paramSize below one slot
    // gives 0 instead of wrapping around.
    explicit Arguments(const ComponentParameters& parameters)
        : parameters_(parameters), count_(parameters.paramSize / sizeof(intptr_t) > 0 ? parameters.paramSize / sizeof(intptr_t) - 1 : 0)
    {
    }
    // A block shorter than the selector's arguments is refused before anything is read.
    void require(std::size_t count) const
    {
        if (count_ < count)
            throw MacOSException(kParamErr);
    }
    // Arguments are read from the end. With count_ 5, argument 0 is params[4] and argument 4 is
    // params[0]. Callers must call require first, or an index past count_ would wrap.
    intptr_t operator[](std::size_t index) const { return parameters_.params[count_ - 1 - index]; }
    // Keeps only the low 32 bits of the slot.
    uint32_t u32(std::size_t index) const { return uint32_t((*this)[index]); }
    template <class T>
    T* pointer(std::size_t index) const
    {
        return reinterpret_cast<T*>((*this)[index]);
    }
    // A pointer the selector writes through or reads: null answers -50.
    template <class T>
    T& required(std::size_t index) const
    {
        T* value = pointer<T>(index);
        if (value == nullptr)
            throw MacOSException(kParamErr);
        return *value;
    }

private:
    const ComponentParameters& parameters_;
    std::size_t count_;
};

} // namespace

int32_t AUWrapComponent::dispatch(ComponentParameters* parameters)
{
    try {
        // Returns before anything in the block is read.
        if (parameters == nullptr)
            return kParamErr;
        const Arguments arguments(*parameters);
        switch (parameters->what) {
        case kAudioUnitInitializeSelect:
            initialize();
            return kNoErr;
        case kAudioUnitUninitializeSelect:
            uninitialize();
            return kNoErr;
        case kAudioUnitGetPropertyInfoSelect: {
            arguments.require(5);
            // Both outputs may be null. They are zeroed before the query, so a thrown failure
            // still leaves 0 and false behind.
            auto* size = arguments.pointer<uint32_t>(3);
            auto* writable = arguments.pointer<uint8_t>(4);
            if (size != nullptr)
                *size = 0;
            if (writable != nullptr)
                *writable = 0;
            const PropertyInfo info = getPropertyInfo(arguments.u32(0), arguments.u32(1), arguments.u32(2));
            if (size != nullptr)
                *size = info.normalSize;
            if (writable != nullptr)
                *writable = info.writable ? 1 : 0;
            return kNoErr;
        }
        case kAudioUnitGetPropertySelect:
            arguments.require(5);
            // data may be null to ask for the size only, but the size pointer is required because
            // getProperty reads and writes through it.
            getProperty(arguments.u32(0), arguments.u32(1), arguments.u32(2), arguments.pointer<void>(3), arguments.required<uint32_t>(4));
            return kNoErr;
        case kAudioUnitSetPropertySelect:
            arguments.require(5);
            // data is passed on even when null, so setProperty makes the -50 answer.
            setProperty(arguments.u32(0), arguments.u32(1), arguments.u32(2), arguments.pointer<const void>(3), arguments.u32(4));
            return kNoErr;
        case kAudioUnitGetParameterSelect: {
            arguments.require(4);
            float& value = arguments.required<float>(3);
            value = getParameter(arguments.u32(0), arguments.u32(1));
            return kNoErr;
        }
        case kAudioUnitSetParameterSelect:
            arguments.require(5);
            // Five arguments are required, but only the first four slots are used. The value in
            // slot 3 is turned into a float by argumentFloat.
            setParameter(arguments.u32(0), arguments.u32(1), argumentFloat(arguments[3]));
            return kNoErr;
        case kAudioUnitResetSelect:
            arguments.require(2);
            reset(arguments.u32(0), arguments.u32(1));
            return kNoErr;
        case kAudioUnitAddPropertyListenerSelect:
            arguments.require(3);
            addPropertyListener(arguments.u32(0), reinterpret_cast<PropertyListenerProc>(arguments[1]), arguments.pointer<void>(2));
            return kNoErr;
        case kAudioUnitRemovePropertyListenerWithUserDataSelect:
            arguments.require(3);
            removePropertyListener(arguments.u32(0), reinterpret_cast<PropertyListenerProc>(arguments[1]), arguments.pointer<void>(2));
            return kNoErr;
        case kAudioUnitRenderSelect:
            arguments.require(5);
            // render checks its own pointers and reports its own status, so its result is returned
            // as it stands.
            return render(arguments.pointer<uint32_t>(0), arguments.pointer<const TimeStamp>(1), arguments.u32(2), arguments.u32(3),
                          arguments.pointer<BufferList>(4));
        case kMusicDeviceMIDIEventSelect:
            arguments.require(4);
            return midiInput(arguments.u32(0), arguments.u32(1), arguments.u32(2), arguments.u32(3));
        case kAudioUnitAddRenderNotifySelect:
            arguments.require(2);
            // A null callback is refused on add; remove takes any pair and lets removeRenderNotify
            // deal with it.
            if (arguments[0] == 0)
                return kParamErr;
            addRenderNotify(arguments.pointer<void>(0), arguments.pointer<void>(1));
            return kNoErr;
        case kAudioUnitRemoveRenderNotifySelect:
            arguments.require(2);
            removeRenderNotify(arguments.pointer<void>(0), arguments.pointer<void>(1));
            return kNoErr;
        case kAudioUnitScheduleParametersSelect: {
            arguments.require(2);
            const uint32_t count = arguments.u32(1);
            const auto* events = arguments.pointer<const ParameterEvent>(0);
            // A null list is accepted only when there are no events.
            if (events == nullptr && count > 0)
                return kParamErr;
            scheduleParameters(events, count);
            return kNoErr;
        }
        default:
            // This includes open, close, can do and version, which are answered elsewhere.
            return kBadComponentSelector;
        }
    } catch (...) {
        // Every exception thrown by the component, including MacOSException from require or
        // required, becomes a status here, so nothing escapes to the host.
        return statusForCurrentException();
    }
}
