#pragma once

#include "ClassRegistry.h"

#include <utility>

// Sending messages through the run time: the method is looked up by selector from the
// receiver's class (or, for a call to the superclass, from the class named), and called with
// the signature given as the template argument, e.g.
//
//     bool handled = send<bool(const Event*)>(view, "onMouseDown:", &event);
//
// A message to null answers a default value (0, false, null, nothing), as the platform's run
// time does. A selector that no class in the chain answers, or answers with another signature,
// is a programming error: the run time says so on standard error and aborts, as the platform's
// unrecognised-selector exception would end the host.
namespace platform {
namespace objc {

// A receiver and the class whose method table a call to the superclass starts from.
struct Super {
    Object* receiver;
    RuntimeClass* superClass;
};

[[noreturn]] void unrecognizedSelector(const RuntimeClass* start, const Selector& selector, bool otherSignature);

namespace detail {

template <class Sig>
struct Signature;

template <class R, class... A>
struct Signature<R(A...)> {
    using Imp = R (*)(Object*, const Selector&, A...);

    template <class... Args>
    static R call(const RuntimeClass* start, Object* receiver, const Selector& selector, Args&&... args)
    {
        if (!receiver || !start)
            return R();
        const Method* method = start->findMethod(selector);
        if (!method)
            unrecognizedSelector(start, selector, false);
        if (!sameSignature(method->signature, signatureOf<Imp>()))
            unrecognizedSelector(start, selector, true);
        return reinterpret_cast<Imp>(method->imp)(receiver, selector, std::forward<Args>(args)...);
    }
};

} // namespace detail

template <class Sig, class... Args>
auto send(Object* receiver, const Selector& selector, Args&&... args)
{
    return detail::Signature<Sig>::call(receiver ? receiver->getClass() : nullptr, receiver, selector,
                                        std::forward<Args>(args)...);
}

template <class Sig, class... Args>
auto sendSuper(const Super& target, const Selector& selector, Args&&... args)
{
    return detail::Signature<Sig>::call(target.superClass, target.receiver, selector, std::forward<Args>(args)...);
}

inline bool respondsToSelector(const Object* receiver, const Selector& selector)
{
    return receiver && receiver->getClass()->respondsTo(selector);
}

} // namespace objc
} // namespace platform
