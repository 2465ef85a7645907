#pragma once
// The root classes' default answers of the selector operations (see SelectorTable.h). An output
// pointer that the host passes as null is left alone.

#include "DAEError.h"
#include "PlugInHostTypes.h"

#include <cstddef>
#include <tuple>
#include <type_traits>

namespace RtasDefault {

template <class P>
void clear(P pointer)
{
    if constexpr (std::is_pointer_v<P>) {
        if (pointer != nullptr)
            *pointer = std::remove_pointer_t<P>{};
    }
}

template <class P>
void setOne(P pointer)
{
    if (pointer != nullptr)
        *pointer = 1;
}

template <class... A>
int32_t R0(A...)
{
    return 0;
}

// Clears the k-th argument counted from the end (1: the last).
template <size_t K, class... A>
int32_t ZE(A... a)
{
    static_assert(K >= 1 && K <= sizeof...(A), "an argument of the list");
    clear(std::get<sizeof...(A) - K>(std::tie(a...)));
    return 0;
}

template <class... A>
int32_t ZZ(A... a)
{
    ZE<1>(a...);
    ZE<2>(a...);
    return 0;
}

template <class... A>
int32_t ONE(A... a)
{
    setOne(std::get<sizeof...(A) - 1>(std::tie(a...)));
    return 0;
}

template <class... A>
int32_t E7000(A...)
{
    return DAEErr::Unsupported;
}

template <class... A>
int32_t E7055(A...)
{
    return DAEErr::NoSuchProcess;
}

template <class... A>
int32_t E7304(A...)
{
    return DAEErr::NotImplemented;
}

// -9007 with the output cleared.
template <class... A>
int32_t E9007Z(A... a)
{
    ZE<1>(a...);
    return DAEErr::SelectorUnsupported;
}

// The stem-formats record's three longs set to -100, then -7110.
template <class... A>
int32_t STEMS(A... a)
{
    SFicPlugInStemFormats* formats = std::get<sizeof...(A) - 1>(std::tie(a...));
    if (formats != nullptr)
        *formats = SFicPlugInStemFormats{-100, -100, -100};
    return DAEErr::NoStemFormats;
}

} // namespace RtasDefault
