// Ports, the pen and shapes. Every shape becomes a region in local coordinates, which
// paintArea intersects with the clip and the surface and fills rectangle by rectangle with
// antialiasing off, so a pixel is either painted or not.

#include "PortState.h"
#include "QuickDrawTest.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The current port, shared by all drawing calls. It is null until SetPort, and most calls do
// nothing while it is null.
GrafPtr currentPort = nullptr;

uint32_t to8Bit(const RGBColor& color)
{
    // Keeps the high byte of each 16-bit channel: red 0xFFFF, green 0x8000 and blue 0 give
    // 0xFF8000.
    return (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8) | uint32_t(color.blue >> 8);
}

platform::draw::Color colorOf(uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

void setSource(cairo_t* cr, uint32_t rgb)
{
    const platform::draw::Color c = colorOf(rgb);
    cairo_set_source_rgb(cr, c.red, c.green, c.blue);
}

cairo_region_t* rectRegion(const Rect& rect)
{
    const cairo_rectangle_int_t r = quickdraw::toCairo(rect);
    return cairo_region_create_rectangle(&r);
}

// The part of area (local coordinates) that the port may paint, in surface coordinates.
cairo_region_t* visiblePart(CGrafPtr port, cairo_region_t* area)
{
    // Changes area in place and returns it, and the caller keeps ownership. The clip is in local
    // coordinates, so it is applied before the shift. With bounds.left 100, local column 100
    // becomes surface column 0.
    cairo_region_intersect(area, port->clip);
    cairo_region_translate(area, -port->bounds.left, -port->bounds.top);
    const cairo_rectangle_int_t surface{0, 0, port->width, port->height};
    cairo_region_intersect_rectangle(area, &surface);
    return area;
}

// Builds a path from the region's rectangles for the caller to fill or clip. Turning antialiasing
// off keeps edges on whole pixels. The caller destroys cr.
cairo_t* contextFor(CGrafPtr port, cairo_region_t* area)
{
    cairo_t* cr = cairo_create(port->surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const int count = cairo_region_num_rectangles(area);
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(area, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    return cr;
}

// The pattern as a cairo source tiled from the surface's top-left.
cairo_pattern_t* patternSource(CGrafPtr port, const OpaquePixPatHandle& pattern, cairo_surface_t** tile)
{
    // A bit pattern is an 8×8 tile: set bits take the foreground colour and clear bits the
    // background. Otherwise the colour tile is copied as stored.
    const int width = pattern.isBits ? 8 : pattern.width;
    const int height = pattern.isBits ? 8 : pattern.height;
    *tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Flush before writing pixels directly, and mark the surface dirty afterwards.
    cairo_surface_flush(*tile);
    unsigned char* data = cairo_image_surface_get_data(*tile);
    const int stride = cairo_image_surface_get_stride(*tile);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            if (pattern.isBits)
                row[x] = (pattern.bits.pat[y] & (0x80 >> x)) ? to8Bit(port->fore) : to8Bit(port->back);
            else
                row[x] = pattern.rgb[size_t(y) * width + x];
        }
    }
    cairo_surface_mark_dirty(*tile);
    // The caller receives the tile through *tile and destroys it after the fill.
    cairo_pattern_t* source = cairo_pattern_create_for_surface(*tile);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
    return source;
}

// Finds solid bit patterns: all clear paints the back colour and all set the fore colour, so no
// tile is needed. A colour tile never counts as plain.
bool isPlain(const OpaquePixPatHandle& pattern, uint32_t* rgb, CGrafPtr port)
{
    if (!pattern.isBits)
        return false;
    const bool allClear = std::all_of(pattern.bits.pat, pattern.bits.pat + 8, [](uint8_t b) { return b == 0; });
    const bool allSet = std::all_of(pattern.bits.pat, pattern.bits.pat + 8, [](uint8_t b) { return b == 0xFF; });
    if (allClear)
        *rgb = to8Bit(port->back);
    if (allSet)
        *rgb = to8Bit(port->fore);
    return allClear || allSet;
}

// The area of the pen moving from one point to another: the pen rectangle at every point of
// the line, with the pen hanging below and right of the point.
cairo_region_t* lineArea(CGrafPtr port, Point from, Point to)
{
    cairo_region_t* area = cairo_region_create();
    // A zero or negative pen size draws nothing.
    if (port->penWidth <= 0 || port->penHeight <= 0)
        return area;
    int h = from.h, v = from.v;
    const int dh = std::abs(to.h - from.h), dv = std::abs(to.v - from.v);
    const int sh = from.h < to.h ? 1 : -1, sv = from.v < to.v ? 1 : -1;
    // A straight horizontal or vertical line is one rectangle. From (10,5) to (10,20) with a 2×2
    // pen, it is x 10, y 5, width 2, height 17.
    if (dh == 0 || dv == 0) {
        const cairo_rectangle_int_t r{std::min<int>(from.h, to.h), std::min<int>(from.v, to.v),
                                      dh + port->penWidth, dv + port->penHeight};
        cairo_region_union_rectangle(area, &r);
        return area;
    }
    // Bresenham stepping: the pen rectangle is stamped at every point, both endpoints included.
    int error = dh - dv;
    for (;;) {
        const cairo_rectangle_int_t r{h, v, port->penWidth, port->penHeight};
        cairo_region_union_rectangle(area, &r);
        if (h == to.h && v == to.v)
            break;
        const int twice = 2 * error;
        if (twice > -dv) {
            error -= dv;
            h += sh;
        }
        if (twice < dh) {
            error += dh;
            v += sv;
        }
    }
    return area;
}

// Shared by PaintOval, EraseOval and FrameOval. It clips to the visible part of rect and builds
// the ellipse in surface coordinates. Erase uses the back pattern; the other two use the fore
// colour.
void drawOval(const Rect* rect, bool frame, bool erase)
{
    if (!currentPort || !rect || quickdraw::isEmpty(*rect))
        return;
    CGrafPtr port = currentPort;
    cairo_region_t* area = visiblePart(port, rectRegion(*rect));
    cairo_t* cr = contextFor(port, area);
    cairo_clip(cr);
    const double left = rect->left - port->bounds.left, top = rect->top - port->bounds.top;
    const double width = rect->right - rect->left, height = rect->bottom - rect->top;
    auto ellipse = [cr](double x, double y, double w, double h) {
        if (w <= 0 || h <= 0)
            return;
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        // The path is kept in device space, so restoring the matrix keeps the scaled ellipse.
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
        cairo_restore(cr);
        cairo_close_path(cr);
    };
    ellipse(left, top, width, height);
    if (frame) {
        // Even-odd filling with an inner ellipse inset by the pen leaves a ring. When the inset
        // leaves no width or height, the inner ellipse is skipped and the oval is filled solid.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipse(left + port->penWidth, top + port->penHeight, width - 2 * port->penWidth,
                height - 2 * port->penHeight);
    }
    cairo_surface_t* tile = nullptr;
    uint32_t plain = 0;
    if (!erase)
        setSource(cr, to8Bit(port->fore));
    else if (isPlain(port->backPattern, &plain, port))
        setSource(cr, plain);
    else {
        cairo_pattern_t* source = patternSource(port, port->backPattern, &tile);
        cairo_set_source(cr, source);
        cairo_pattern_destroy(source);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    // The tile is freed only after the fill that reads it.
    if (tile)
        cairo_surface_destroy(tile);
    cairo_region_destroy(area);
    cairo_surface_flush(port->surface);
}

} // namespace

namespace quickdraw {

cairo_t* contextClippedTo(const Rect& rect)
{
    // Answers null when there is no port, the rect is empty or none of it is visible. Otherwise
    // the caller destroys the context.
    if (!::currentPort || quickdraw::isEmpty(rect))
        return nullptr;
    cairo_region_t* area = visiblePart(::currentPort, rectRegion(rect));
    if (cairo_region_is_empty(area)) {
        cairo_region_destroy(area);
        return nullptr;
    }
    cairo_t* cr = contextFor(::currentPort, area);
    // The region can go once its rectangles are in the path, and the clip still uses that path.
    cairo_region_destroy(area);
    cairo_clip(cr);
    // The clip is set in surface coordinates first. The translation afterwards lets callers draw
    // in local coordinates.
    cairo_translate(cr, -::currentPort->bounds.left, -::currentPort->bounds.top);
    return cr;
}

CGrafPtr currentPort()
{
    return ::currentPort;
}

void setColor(cairo_t* cr, const RGBColor& color)
{
    setSource(cr, to8Bit(color));
}

platform::draw::Color drawColor(const RGBColor& color)
{
    return colorOf(to8Bit(color));
}

void paintArea(CGrafPtr port, cairo_region_t* area, const RGBColor& color)
{
    // This overload takes ownership of area and destroys it, so the caller must not use it
    // afterwards.
    visiblePart(port, area);
    cairo_t* cr = contextFor(port, area);
    setSource(cr, to8Bit(color));
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_region_destroy(area);
    cairo_surface_flush(port->surface);
}

void paintArea(CGrafPtr port, cairo_region_t* area, const OpaquePixPatHandle& pattern)
{
    uint32_t plain = 0;
    // Also takes ownership of area. A plain pattern is painted as a solid colour without building
    // a tile.
    if (isPlain(pattern, &plain, port)) {
        visiblePart(port, area);
        cairo_t* cr = contextFor(port, area);
        setSource(cr, plain);
        cairo_fill(cr);
        cairo_destroy(cr);
    } else {
        visiblePart(port, area);
        cairo_t* cr = contextFor(port, area);
        cairo_surface_t* tile = nullptr;
        cairo_pattern_t* source = patternSource(port, pattern, &tile);
        cairo_set_source(cr, source);
        cairo_fill(cr);
        cairo_pattern_destroy(source);
        cairo_surface_destroy(tile);
        cairo_destroy(cr);
    }
    cairo_region_destroy(area);
    cairo_surface_flush(port->surface);
}

} // namespace quickdraw

extern "C" {

void GetPort(GrafPtr* port)
{
    if (port)
        *port = currentPort;
}

void SetPort(GrafPtr port)
{
    currentPort = port;
}

Rect* GetPortBounds(CGrafPtr port, Rect* bounds)
{
    if (port && bounds)
        *bounds = port->bounds;
    return bounds;
}

void SetOrigin(int16_t h, int16_t v)
{
    if (!currentPort)
        return;
    Rect& b = currentPort->bounds;
    // Moves bounds so their top-left becomes (h,v). Moving the origin from (0,0) to (50,20) shifts
    // bounds and clip by 50 and 20.
    const int dh = h - b.left, dv = v - b.top;
    OffsetRect(&b, static_cast<int16_t>(dh), static_cast<int16_t>(dv));
    // The clip stays on the same pixels, so its local coordinates move with the origin.
    cairo_region_translate(currentPort->clip, dh, dv);
}

void LocalToGlobal(Point* point)
{
    if (!currentPort || !point)
        return;
    // Removes the local origin and adds the port's global origin. Local (60,30), with bounds at
    // left 50, top 20 and a global origin of (100,200), gives (110,210).
    point->h = static_cast<int16_t>(point->h - currentPort->bounds.left + currentPort->globalOrigin.h);
    point->v = static_cast<int16_t>(point->v - currentPort->bounds.top + currentPort->globalOrigin.v);
}

void GlobalToLocal(Point* point)
{
    if (!currentPort || !point)
        return;
    point->h = static_cast<int16_t>(point->h + currentPort->bounds.left - currentPort->globalOrigin.h);
    point->v = static_cast<int16_t>(point->v + currentPort->bounds.top - currentPort->globalOrigin.v);
}

WindowRef GetWindowFromPort(CGrafPtr port)
{
    return port ? port->window : nullptr;
}

CGrafPtr GetWindowPort(WindowRef window)
{
    return window ? window->port : nullptr;
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port)
{
    if (!port)
        return nullptr;
    // Rebuilt from the surface on each call. The pointer goes stale once QDResizeOffscreenPort
    // replaces the surface or the port is disposed.
    cairo_surface_flush(port->surface);
    port->bitMap.baseAddr = cairo_image_surface_get_data(port->surface);
    port->bitMap.rowBytes = cairo_image_surface_get_stride(port->surface);
    port->bitMap.bounds = port->bounds;
    return &port->bitMap;
}

void InvalWindowRect(WindowRef window, const Rect* rect)
{
    if (!window || !rect || !window->port || quickdraw::isEmpty(*rect))
        return;
    Rect r = *rect;
    // Stores the rectangle in surface coordinates by removing the port's origin.
    OffsetRect(&r, static_cast<int16_t>(-window->port->bounds.left), static_cast<int16_t>(-window->port->bounds.top));
    window->invalRects.push_back(r);
}

void GetClip(RgnHandle region)
{
    if (!currentPort || !region)
        return;
    cairo_region_destroy(region->region);
    // Both GetClip and SetClip copy, so the port and the caller never share a region.
    region->region = cairo_region_copy(currentPort->clip);
}

void SetClip(RgnHandle region)
{
    if (!currentPort || !region)
        return;
    cairo_region_destroy(currentPort->clip);
    currentPort->clip = cairo_region_copy(region->region);
}

void ClipRect(const Rect* rect)
{
    if (!currentPort || !rect)
        return;
    cairo_region_destroy(currentPort->clip);
    // The rect is in local coordinates, like the clip.
    currentPort->clip = rectRegion(*rect);
}

void PenNormal(void)
{
    if (!currentPort)
        return;
    currentPort->penWidth = 1;
    currentPort->penHeight = 1;
    currentPort->penMode = patCopy;
}

void PenSize(int16_t width, int16_t height)
{
    if (!currentPort)
        return;
    currentPort->penWidth = width;
    currentPort->penHeight = height;
}

void PenMode(int16_t mode)
{
    if (currentPort)
        currentPort->penMode = mode;
}

void TextMode(int16_t mode)
{
    if (currentPort)
        currentPort->textMode = mode;
}

void MoveTo(int16_t h, int16_t v)
{
    // Point is built as {v, h}.
    if (currentPort)
        currentPort->pen = {v, h};
}

void Move(int16_t dh, int16_t dv)
{
    if (currentPort)
        MoveTo(static_cast<int16_t>(currentPort->pen.h + dh), static_cast<int16_t>(currentPort->pen.v + dv));
}

void LineTo(int16_t h, int16_t v)
{
    if (!currentPort)
        return;
    const Point to{v, h};
    // Paints the pen's path in the fore colour and then leaves the pen at the end point.
    quickdraw::paintArea(currentPort, lineArea(currentPort, currentPort->pen, to), currentPort->fore);
    currentPort->pen = to;
}

void Line(int16_t dh, int16_t dv)
{
    if (currentPort)
        LineTo(static_cast<int16_t>(currentPort->pen.h + dh), static_cast<int16_t>(currentPort->pen.v + dv));
}

void GetPen(Point* position)
{
    if (currentPort && position)
        *position = currentPort->pen;
}

void RGBForeColor(const RGBColor* color)
{
    if (currentPort && color)
        currentPort->fore = *color;
}

void RGBBackColor(const RGBColor* color)
{
    if (currentPort && color)
        currentPort->back = *color;
}

void GetForeColor(RGBColor* color)
{
    if (currentPort && color)
        *color = currentPort->fore;
}

void GetBackColor(RGBColor* color)
{
    if (currentPort && color)
        *color = currentPort->back;
}

void PaintRect(const Rect* rect)
{
    if (currentPort && rect && !quickdraw::isEmpty(*rect))
        quickdraw::paintArea(currentPort, rectRegion(*rect), currentPort->fore);
}

void EraseRect(const Rect* rect)
{
    if (currentPort && rect && !quickdraw::isEmpty(*rect))
        quickdraw::paintArea(currentPort, rectRegion(*rect), currentPort->backPattern);
}

void FrameRect(const Rect* rect)
{
    if (!currentPort || !rect || quickdraw::isEmpty(*rect))
        return;
    const Rect& r = *rect;
    const int16_t pw = currentPort->penWidth, ph = currentPort->penHeight;
    if (pw <= 0 || ph <= 0)
        return;
    cairo_region_t* area = rectRegion(r);
    Rect inner = r;
    inner.left = static_cast<int16_t>(inner.left + pw);
    inner.right = static_cast<int16_t>(inner.right - pw);
    inner.top = static_cast<int16_t>(inner.top + ph);
    inner.bottom = static_cast<int16_t>(inner.bottom - ph);
    // When the inset is empty because the pen reaches past the middle, the whole rect is painted.
    // A 10×10 rect with a 1×1 pen paints 100 − 64 = 36 pixels.
    if (!quickdraw::isEmpty(inner)) {
        const cairo_rectangle_int_t hole = quickdraw::toCairo(inner);
        cairo_region_subtract_rectangle(area, &hole);
    }
    quickdraw::paintArea(currentPort, area, currentPort->fore);
}

void PaintOval(const Rect* rect)
{
    drawOval(rect, false, false);
}

void EraseOval(const Rect* rect)
{
    drawOval(rect, false, true);
}

void FrameOval(const Rect* rect)
{
    drawOval(rect, true, false);
}

CGrafPtr QDNewOffscreenPort(int16_t width, int16_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* port = new OpaqueGrafPtr;
    // A new port is an RGB24 surface painted white, with bounds at (0,0) and its own window
    // pointing back at it. Free it with QDDisposeOffscreenPort.
    port->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    port->width = width;
    port->height = height;
    port->bounds = {0, 0, height, width};
    // A clip this size covers every local coordinate a 16-bit value can hold.
    const cairo_rectangle_int_t open{-32767, -32767, 65534, 65534};
    port->clip = cairo_region_create_rectangle(&open);
    cairo_t* cr = cairo_create(port->surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(port->surface);
    port->window = new OpaqueWindowPtr;
    port->window->port = port;
    return port;
}

void QDDisposeOffscreenPort(CGrafPtr port)
{
    if (!port)
        return;
    // Clears the current port when it is this one, so later calls do nothing instead of drawing
    // into freed memory.
    if (currentPort == port)
        currentPort = nullptr;
    cairo_region_destroy(port->clip);
    cairo_surface_destroy(port->surface);
    delete port->window;
    delete port;
}

void QDSetPortGlobalOrigin(CGrafPtr port, int16_t h, int16_t v)
{
    if (port)
        port->globalOrigin = {v, h};
}

uint32_t QDPortPixel(CGrafPtr port, int16_t x, int16_t y)
{
    // x and y are surface coordinates. Outside the surface, the answer is 0, the same as black.
    if (!port || x < 0 || y < 0 || x >= port->width || y >= port->height)
        return 0;
    cairo_surface_flush(port->surface);
    const unsigned char* data = cairo_image_surface_get_data(port->surface);
    const int stride = cairo_image_surface_get_stride(port->surface);
    // Flushed before reading. The unused top byte of each RGB24 pixel is masked off.
    return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFFu;
}

int32_t QDWritePortPng(CGrafPtr port, const char* path)
{
    if (!port || !path)
        return -1;
    // Answers 0 on success and −1 on any failure.
    return cairo_surface_write_to_png(port->surface, path) == CAIRO_STATUS_SUCCESS ? 0 : -1;
}

int32_t QDCountInvalRects(WindowRef window)
{
    return window ? static_cast<int32_t>(window->invalRects.size()) : 0;
}

uint8_t QDGetInvalRect(WindowRef window, int32_t index, Rect* rect)
{
    if (!window || !rect || index < 0 || size_t(index) >= window->invalRects.size())
        return 0;
    *rect = window->invalRects[size_t(index)];
    return 1;
}

void QDClearInvalRects(WindowRef window)
{
    if (window)
        window->invalRects.clear();
}

} // extern "C"

void QDSwapPort(CGrafPtr port, CGrafPtr* old)
{
    // Answers the previous port through old, which may be null, and makes port current.
    if (old)
        *old = currentPort;
    currentPort = port;
}

namespace {

void setQuartzMatrix(cairo_t* cr, CGrafPtr port)
{
    cairo_matrix_t m;
    // Flips y so the origin is at the bottom-left: user y 0 maps to device y height.
    cairo_matrix_init(&m, 1, 0, 0, -1, 0, port->height);
    cairo_set_matrix(cr, &m);
}

} // namespace

int32_t QDBeginCGContext(CGrafPtr port, CGContextRef* context)
{
    // Answers −50 for null arguments. The context is not clipped to the port's clip, and it must
    // be closed with QDEndCGContext, which flushes and destroys it.
    if (!port || !context)
        return -50;
    cairo_t* cr = cairo_create(port->surface);
    setQuartzMatrix(cr, port);
    *context = cr;
    return 0;
}

int32_t QDEndCGContext(CGrafPtr port, CGContextRef* context)
{
    if (!port || !context || !*context)
        return -50;
    cairo_surface_flush(port->surface);
    cairo_destroy(*context);
    *context = nullptr;
    return 0;
}

int32_t SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port)
{
    if (!context || !port)
        return -50;
    // Reapplies the flip, for example after the port's height has changed.
    setQuartzMatrix(context, port);
    return 0;
}

uint8_t QDResizeOffscreenPort(CGrafPtr port, int16_t width, int16_t height)
{
    if (!port || width <= 0 || height <= 0)
        return 0;
    // The new surface starts white, and the old image is copied at the top-left, so shrinking
    // crops it and growing pads it with white. The bounds keep their top-left.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, port->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Freeing the old surface makes bitmaps from earlier GetPortBitMapForCopyBits calls stale.
    cairo_surface_destroy(port->surface);
    port->surface = surface;
    port->width = width;
    port->height = height;
    port->bounds.bottom = int16_t(port->bounds.top + height);
    port->bounds.right = int16_t(port->bounds.left + width);
    return 1;
}

cairo_surface_t* QDPortSurface(CGrafPtr port)
{
    // Answers the surface without taking a reference. It stays valid until a resize or dispose.
    return port ? port->surface : nullptr;
}
