#pragma once

namespace GUI {

static_assert(sizeof(long) == 8, "toolkit coordinates are signed 64-bit");

// A point in device space: origin top left, h growing to the right, v growing downwards.
struct CPoint {
    CPoint() = default;
    CPoint(long h, long v) : h(h), v(v) {}

    CPoint& offset(long dh, long dv)
    {
        h += dh;
        v += dv;
        return *this;
    }

    long h = 0;
    long v = 0;
};

inline bool operator==(const CPoint& a, const CPoint& b) { return a.h == b.h && a.v == b.v; }
inline bool operator!=(const CPoint& a, const CPoint& b) { return !(a == b); }

} // namespace GUI
