/*
 * Paints a view's picture onto a window's cairo surface, optionally clipped, and releases that
 * surface; both functions do nothing once the surface pointer is null.
 */
#include "WindowPicture.h"

#include "ImageSurface.h"

#include <cairo.h>

namespace platform {
namespace x11 {

void showPicture(cairo_surface_t* target, const draw::ImageSurface& picture, const Box* clip)
{
    if (!target)
        return;
    cairo_t* cr = cairo_create(target);
    if (clip) {
        cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
        cairo_clip(cr);
    }
    // SOURCE replaces the window's pixels, alpha included, instead of blending the picture over
    // them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.cairoSurface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

void finishSurface(cairo_surface_t*& target)
{
    if (!target)
        return;
    cairo_surface_finish(target);
    cairo_surface_destroy(target);
    target = nullptr;
}

} // namespace x11
} // namespace platform
