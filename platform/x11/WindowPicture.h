#pragma once

#include "Box.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace draw {
class ImageSurface;
}

namespace x11 {

// Copies picture (its top left on the window's) into target, cairo's surface on a window, within
// clip when one is given, replacing what was there. Nothing for a null target.
void showPicture(cairo_surface_t* target, const draw::ImageSurface& picture, const Box* clip = nullptr);
// Finishes and lets go of cairo's surface on a window (before the window goes); target is null after.
void finishSurface(cairo_surface_t*& target);

} // namespace x11
} // namespace platform
