/*
 * Counts references: the forget that takes the count down from 1 deletes the object.
 */
#include "CBaseObject.h"

namespace GUI {

void CBaseObject::forget()
{
    if (nbReference_-- == 1)
        delete this;
}

void CBaseObject::remember()
{
    ++nbReference_;
}

CMessageResult CBaseObject::notify(CBaseObject*, const char*)
{
    return kMessageUnknown;
}

} // namespace GUI
