#pragma once

// Private to the toolkit: its value types as the drawing layer takes them.

#include "CColor.h"
#include "CRect.h"

#include "DrawTypes.h"

namespace GUI {

// Each byte / 255, in single precision as the graphics layer has always been given them.
inline platform::draw::Color toDrawColor(CColor c)
{
    return {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
}

inline platform::draw::Rect toDrawRect(const CRect& r)
{
    return {double(r.left), double(r.top), double(r.width()), double(r.height())};
}

} // namespace GUI
