/*
 * Implements the root interface's query and reference counting, with identifiers compared as raw
 * bytes.
 */
#include "DOAUnknown.h"

#include <cstring>

namespace DOA {

bool SameIdentifier(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// Without an outer unknown the object stands as its own.
CUnknown::CUnknown(IUnknown* outer) : outer_(outer != nullptr ? outer : this) {}

CUnknown::~CUnknown() = default;

int32_t CUnknown::QueryInterface(const GUID& identifier, void** out)
{
    // A null out pointer answers no interface and writes nothing.
    if (out == nullptr)
        return noInterface;
    if (SameIdentifier(identifier, IID_IUnknown))
        return GetInterfaceWithReference(static_cast<INondelegatingUnknown*>(this), out);
    *out = nullptr;
    return noInterface;
}

uint32_t CUnknown::AddRef()
{
    return uint32_t(++references_);
}

uint32_t CUnknown::Release()
{
    if (--references_ == 0) {
        // Returns 0 directly because the object no longer exists to read its count from.
        delete this;
        return 0;
    }
    return uint32_t(references_);
}

int32_t CUnknown::GetInterfaceWithReference(IUnknown* interfacePart, void** out)
{
    *out = interfacePart;
    interfacePart->AddRef();
    return 0;
}

} // namespace DOA
