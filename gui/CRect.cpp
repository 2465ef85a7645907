/*
 * Implements rectangle arithmetic in place: moving, hit tests, intersection, union and corner
 * setters, with each mutator that returns a reference giving back the rectangle for chaining.
 */
#include "CRect.h"

#include <algorithm>

namespace GUI {

CRect& CRect::offset(long dh, long dv)
{
    left += dh;
    right += dh;
    top += dv;
    bottom += dv;
    return *this;
}

bool CRect::pointInside(const CPoint& p) const
{
    // Half-open: a rectangle 10 wide from left 0 holds h from 0 to 9.
    return left <= p.h && p.h < right && top <= p.v && p.v < bottom;
}

bool CRect::isEmpty() const
{
    return right <= left || bottom <= top;
}

CRect& CRect::bound(const CRect& r)
{
    left = std::max(left, r.left);
    top = std::max(top, r.top);
    right = std::min(right, r.right);
    bottom = std::min(bottom, r.bottom);
    // Clamping keeps a disjoint result flat, not inverted: (0,0,10,10) bounded by (20,0,30,10)
    // becomes (20,0,20,10), width 0.
    if (bottom < top)
        bottom = top;
    if (right < left)
        right = left;
    return *this;
}

CRect& CRect::unite(const CRect& r)
{
    left = std::min(left, r.left);
    right = std::max(right, r.right);
    top = std::min(top, r.top);
    bottom = std::max(bottom, r.bottom);
    return *this;
}

void CRect::setTopLeft(const CPoint& p)
{
    left = p.h;
    top = p.v;
}

void CRect::setTopRight(const CPoint& p)
{
    right = p.h;
    top = p.v;
}

void CRect::setBottomLeft(const CPoint& p)
{
    left = p.h;
    bottom = p.v;
}

void CRect::setBottomRight(const CPoint& p)
{
    right = p.h;
    bottom = p.v;
}

void CRect::setSize(const CPoint& s)
{
    right = left + s.h;
    bottom = top + s.v;
}

} // namespace GUI
