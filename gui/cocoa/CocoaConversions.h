#pragma once

// The conversions between the toolkit's integer geometry and the native layer's doubles. Native
// rectangles are origin plus size; every conversion to integers truncates toward zero (a value
// that is not a number, or beyond the integer range, gives 0 or the nearest end of the range).

#include "CColor.h"
#include "CPoint.h"
#include "CRect.h"
#include "GraphicsConversions.h"

#include "DrawTypes.h"

#include <cmath>
#include <limits>

namespace GUI {

inline long truncateCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18;   // inside long's range, far beyond any screen
    if (value >= limit)
        return std::numeric_limits<long>::max();
    if (value <= -limit)
        return std::numeric_limits<long>::min();
    return long(value);
}

inline platform::draw::Rect nsRectFromCRect(const CRect& r)
{
    return toDrawRect(r);
}

inline CRect rectFromNSRect(const platform::draw::Rect& r)
{
    const long x = truncateCoordinate(r.x);
    const long y = truncateCoordinate(r.y);
    return CRect(x, y, x + truncateCoordinate(r.width), y + truncateCoordinate(r.height));
}

inline platform::draw::Point nsPointFromCPoint(const CPoint& p)
{
    return {double(p.h), double(p.v)};
}

inline CPoint pointFromNSPoint(const platform::draw::Point& p)
{
    return CPoint(truncateCoordinate(p.x), truncateCoordinate(p.y));
}

inline platform::draw::Color nsColorFromCColor(CColor c)
{
    return toDrawColor(c);
}

} // namespace GUI
