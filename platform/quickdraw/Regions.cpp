// Rectangles and regions. Regions are cairo regions in 32-bit coordinates; QuickDraw's 16-bit
// values are clamped when they come back out.

#include "PortState.h"

#include <algorithm>

namespace quickdraw {

namespace {

// Narrows cairo's 32-bit coordinates back to QuickDraw's 16 bits by saturating, so 40000 comes out
// as 32767 and -40000 as -32768.
int16_t clamp16(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// The region shifted by every offset in -distance .. distance along one axis, intersected
// (shrink) or united (grow).
void morph(cairo_region_t* region, int distance, bool horizontal)
{
    // On shrink a pixel is kept only when every neighbour within reach along the axis was in the
    // region; on grow it is added when any was. Example: a span of columns 0 .. 9 shrunk by 2 is
    // intersected with copies shifted by -2, -1, 1 and 2, which leaves columns 2 .. 7. Grown by 1
    // (distance -1), it becomes columns -1 .. 10.
    if (distance == 0)
        return;
    // Every shift is taken from this untouched copy, so the shifts do not compound while region
    // changes inside the loop.
    cairo_region_t* original = cairo_region_copy(region);
    const int reach = distance > 0 ? distance : -distance;
    for (int k = -reach; k <= reach; ++k) {
        if (k == 0)
            continue;
        cairo_region_t* shifted = cairo_region_copy(original);
        cairo_region_translate(shifted, horizontal ? k : 0, horizontal ? 0 : k);
        if (distance > 0)
            cairo_region_intersect(region, shifted);
        else
            cairo_region_union(region, shifted);
        cairo_region_destroy(shifted);
    }
    cairo_region_destroy(original);
}

} // namespace

bool isEmpty(const Rect& rect)
{
    return rect.bottom <= rect.top || rect.right <= rect.left;
}

cairo_rectangle_int_t toCairo(const Rect& rect)
{
    // An inverted or zero-size rect maps to a zero-size cairo rectangle, so no negative width or
    // height reaches cairo.
    if (isEmpty(rect))
        return {0, 0, 0, 0};
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Rect fromCairo(const cairo_rectangle_int_t& rect)
{
    // Empty extents, which is what cairo reports for an empty region, come back as an all-zero
    // Rect. That is the same empty form that SectRect and InsetRect answer.
    if (rect.width <= 0 || rect.height <= 0)
        return {0, 0, 0, 0};
    return {clamp16(rect.y), clamp16(rect.x), clamp16(rect.y + rect.height), clamp16(rect.x + rect.width)};
}

} // namespace quickdraw

namespace {

// result = op(a, b), with result allowed to be a or b.
template <typename Op>
void combine(RgnHandle a, RgnHandle b, RgnHandle result, Op op)
{
    // A null handle leaves result untouched. The operation runs on a copy of a, and result's old
    // region is destroyed only afterwards, so result may be a or b.
    if (!a || !b || !result)
        return;
    cairo_region_t* r = cairo_region_copy(a->region);
    op(r, b->region);
    cairo_region_destroy(result->region);
    result->region = r;
}

} // namespace

using quickdraw::fromCairo;
using quickdraw::toCairo;

extern "C" {

void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    // The arguments come as left, top, right, bottom, but Rect is laid out as top, left, bottom,
    // right.
    if (rect)
        *rect = {top, left, bottom, right};
}

void OffsetRect(Rect* rect, int16_t dh, int16_t dv)
{
    if (!rect)
        return;
    rect->left = static_cast<int16_t>(rect->left + dh);
    rect->right = static_cast<int16_t>(rect->right + dh);
    rect->top = static_cast<int16_t>(rect->top + dv);
    rect->bottom = static_cast<int16_t>(rect->bottom + dv);
}

void InsetRect(Rect* rect, int16_t dh, int16_t dv)
{
    if (!rect)
        return;
    // Positive amounts move both sides inwards and negative ones outwards. A rect inset past its
    // middle collapses to zeros: {0, 0, 10, 10} inset by 6 gives all zeros.
    rect->left = static_cast<int16_t>(rect->left + dh);
    rect->right = static_cast<int16_t>(rect->right - dh);
    rect->top = static_cast<int16_t>(rect->top + dv);
    rect->bottom = static_cast<int16_t>(rect->bottom - dv);
    if (quickdraw::isEmpty(*rect))
        *rect = {0, 0, 0, 0};
}

// No pointer is checked, so a, b and result must be valid. The intersection is built before result
// is written, so result may alias either input.
uint8_t SectRect(const Rect* a, const Rect* b, Rect* result)
{
    Rect r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
           std::min(a->right, b->right)};
    const bool empty = quickdraw::isEmpty(r);
    *result = empty ? Rect{0, 0, 0, 0} : r;
    return empty ? 0 : 1;
}

void UnionRect(const Rect* a, const Rect* b, Rect* result)
{
    *result = {std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
               std::max(a->right, b->right)};
}

uint8_t EqualRect(const Rect* a, const Rect* b)
{
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

uint8_t EmptyRect(const Rect* rect)
{
    return quickdraw::isEmpty(*rect) ? 1 : 0;
}

// The test is half-open, matching the rectangle convention, so a point on the right or bottom edge
// is outside.
uint8_t PtInRect(Point point, const Rect* rect)
{
    return point.h >= rect->left && point.h < rect->right && point.v >= rect->top && point.v < rect->bottom;
}

RgnHandle NewRgn(void)
{
    // Each handle owns exactly one cairo region from here on; the functions below destroy and
    // replace that region rather than leaving it null.
    auto* handle = new OpaqueRgnHandle;
    handle->region = cairo_region_create();
    return handle;
}

void DisposeRgn(RgnHandle region)
{
    if (!region)
        return;
    cairo_region_destroy(region->region);
    delete region;
}

void RectRgn(RgnHandle region, const Rect* rect)
{
    if (!region || !rect)
        return;
    const cairo_rectangle_int_t r = toCairo(*rect);
    cairo_region_destroy(region->region);
    region->region = cairo_region_create_rectangle(&r);
}

void SetEmptyRgn(RgnHandle region)
{
    if (!region)
        return;
    cairo_region_destroy(region->region);
    region->region = cairo_region_create();
}

void CopyRgn(RgnHandle source, RgnHandle destination)
{
    // Copying a region onto itself is skipped, because destroying the destination first would free
    // the source's region.
    if (!source || !destination || source == destination)
        return;
    cairo_region_destroy(destination->region);
    destination->region = cairo_region_copy(source->region);
}


void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result)
{
    combine(a, b, result, cairo_region_union);
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result)
{
    combine(a, b, result, cairo_region_subtract);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle result)
{
    combine(a, b, result, cairo_region_intersect);
}

void OffsetRgn(RgnHandle region, int16_t dh, int16_t dv)
{
    // The shift is done in cairo's 32-bit coordinates. Values that leave the 16-bit range are
    // clamped only when read back through GetRegionBounds or GetRegionRect.
    if (region)
        cairo_region_translate(region->region, dh, dv);
}

void InsetRgn(RgnHandle region, int16_t dh, int16_t dv)
{
    if (!region)
        return;
    // The two axes are treated one after the other, each with its own sign, so dh may shrink the
    // region while dv grows it.
    quickdraw::morph(region->region, dh, true);
    quickdraw::morph(region->region, dv, false);
}

Rect* GetRegionBounds(RgnHandle region, Rect* bounds)
{
    if (!region || !bounds)
        return bounds;
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region->region, &extents);
    *bounds = fromCairo(extents);
    return bounds;
}

uint8_t EmptyRgn(RgnHandle region)
{
    return !region || cairo_region_is_empty(region->region);
}

uint8_t RectInRgn(const Rect* rect, RgnHandle region)
{
    if (!region || !rect || quickdraw::isEmpty(*rect))
        return 0;
    const cairo_rectangle_int_t r = toCairo(*rect);
    // A rect that only partly overlaps the region counts as inside; an empty rect never does.
    return cairo_region_contains_rectangle(region->region, &r) != CAIRO_REGION_OVERLAP_OUT;
}

int32_t CountRegionRects(RgnHandle region)
{
    return region ? cairo_region_num_rectangles(region->region) : 0;
}

uint8_t GetRegionRect(RgnHandle region, int32_t index, Rect* rect)
{
    if (!region || !rect || index < 0 || index >= cairo_region_num_rectangles(region->region))
        return 0;
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region->region, index, &r);
    *rect = fromCairo(r);
    return 1;
}

} // extern "C"
