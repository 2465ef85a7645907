#pragma once
// What the parts of the library share inside it.

#include "MacCore.h"

namespace maccore {

// A new handle holding a copy of size bytes.
Handle newHandleWith(const void* data, Size size);
// A disposed handle is no longer any map's resource.
void forgetResourceHandle(Handle h);

} // namespace maccore
