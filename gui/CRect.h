#pragma once

#include "CPoint.h"

namespace GUI {

// An integer rectangle; width is right - left, height bottom - top. For pointInside the right and
// bottom edges lie outside (views hit-test with an inclusive rule of their own).
struct CRect {
    CRect() = default;
    CRect(long left, long top, long right, long bottom) : left(left), top(top), right(right), bottom(bottom) {}

    long width() const { return right - left; }
    long height() const { return bottom - top; }

    CRect& offset(long dh, long dv);
    bool pointInside(const CPoint& p) const;
    bool isEmpty() const;
    // Intersection in place; the result is never inverted (a disjoint pair leaves it empty).
    CRect& bound(const CRect& r);
    // Union in place, with no test for empty operands.
    CRect& unite(const CRect& r);

    CPoint getTopLeft() const { return CPoint(left, top); }
    CPoint getTopRight() const { return CPoint(right, top); }
    CPoint getBottomLeft() const { return CPoint(left, bottom); }
    CPoint getBottomRight() const { return CPoint(right, bottom); }
    // Each moves one corner; the opposite edges stay, so the size changes.
    void setTopLeft(const CPoint& p);
    void setTopRight(const CPoint& p);
    void setBottomLeft(const CPoint& p);
    void setBottomRight(const CPoint& p);

    CPoint getSize() const { return CPoint(width(), height()); }
    void setSize(const CPoint& s);   // keeps the top left corner

    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

inline bool operator==(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }

} // namespace GUI
