#pragma once

// Native rectangles as text, for comparing lists of them in tests: "x,y widthxheight".

#include "Event.h"

#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace headless {

inline std::string rectText(const Rect& r)
{
    std::ostringstream s;
    s << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height;
    return s.str();
}

inline std::vector<std::string> rectTexts(const std::vector<Rect>& rects)
{
    std::vector<std::string> out;
    for (const Rect& r : rects)
        out.push_back(rectText(r));
    return out;
}

} // namespace headless
} // namespace platform
