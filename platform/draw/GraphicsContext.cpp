/*
 * Implements GraphicsContext on a cairo context. Cairo holds the transform, clip, line width, dash
 * and shape antialiasing, while the fill and stroke colours and text antialiasing live in state_,
 * which save and restore push and pop in step with cairo_save and cairo_restore. Path calls go
 * straight to cairo's current path, and drawPath sets the source from state_ just before it fills
 * or strokes. Methods that build a path of their own hold a PathKeeper, so the caller's path
 * returns afterwards. Every transform passes through applyTransform, which refuses any product
 * that cannot be inverted.
 */
#include "GraphicsContext.h"

#include "CairoData.h"
#include "ImageSurface.h"
#include "RasterImage.h"
#include "TextFont.h"
#include "Utf8Text.h"

#include <cmath>

namespace platform {
namespace draw {

namespace {

// Keeps the caller's current path across an operation that has to build a path of its own.
class PathKeeper {
public:
    // The copy is in the user space of that moment; each method here undoes its matrix changes
    // before the keeper is destroyed, so the path comes back where it was.
    explicit PathKeeper(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr); }
    ~PathKeeper()
    {
        cairo_new_path(cr_);
        // A copy that failed is not appended, so the path is left empty.
        if (path_->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(cr_, path_);
        cairo_path_destroy(path_);
    }
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* cr_;
    cairo_path_t* path_;
};

// Stands in for an exact zero so that the transform stays invertible; the path collapses to
// (almost) a line, as it would in a singular space.
constexpr double flatScale = 1e-6;

bool finite(double v) { return std::isfinite(v); }

} // namespace

GraphicsContext::GraphicsContext(ImageSurface& surface) : cr_(cairo_create(surface.surface_))
{
    // Cairo starts at width 2; 1 is the layer's stated default.
    cairo_set_line_width(cr_, 1);
}

GraphicsContext::GraphicsContext(cairo_t* context) : cr_(cairo_reference(context))
{
    // Takes a reference of its own, which the destructor's cairo_destroy gives back, so the caller
    // keeps its reference.
    cairo_set_line_width(cr_, 1);
}

GraphicsContext::~GraphicsContext()
{
    cairo_destroy(cr_);
}

void GraphicsContext::save()
{
    cairo_save(cr_);
    // Both stacks grow together, so restore can pop state_ only when cairo also has a level to
    // restore.
    saved_.push_back(state_);
}

void GraphicsContext::restore()
{
    // An unmatched cairo_restore would put the context into an error state; it is skipped instead.
    if (saved_.empty())
        return;
    cairo_restore(cr_);
    state_ = saved_.back();
    saved_.pop_back();
}

void GraphicsContext::clipToRect(const Rect& r)
{
    // cairo_clip consumes the path, so the keeper protects the caller's path.
    PathKeeper keep(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_clip(cr_);
}

void GraphicsContext::applyTransform(double xx, double yx, double xy, double yy, double x0, double y0)
{
    cairo_matrix_t step;
    cairo_matrix_init(&step, xx, yx, xy, yy, x0, y0);
    cairo_matrix_t current;
    cairo_get_matrix(cr_, &current);
    cairo_matrix_t next;
    // The step is applied before the current transform: translate(10, 0) after scale(2, 2) moves
    // 20 device pixels.
    cairo_matrix_multiply(&next, &step, &current);
    cairo_matrix_t check = next;
    // The inversion is tried on a copy; a singular product is dropped and the matrix stays as it
    // was.
    if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_set_matrix(cr_, &next);
}

void GraphicsContext::translate(double dx, double dy)
{
    if (finite(dx) && finite(dy))
        applyTransform(1, 0, 0, 1, dx, dy);
}

void GraphicsContext::scale(double sx, double sy)
{
    if (!finite(sx) || !finite(sy))
        return;
    // scale(0, 1) multiplies x by 1e-6, so a shape 100 wide becomes 0.0001 wide.
    applyTransform(sx == 0 ? flatScale : sx, 0, 0, sy == 0 ? flatScale : sy, 0, 0);
}

void GraphicsContext::rotate(double radians)
{
    if (finite(radians))
        applyTransform(std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0);
}

void GraphicsContext::setLineWidth(double width)
{
    if (finite(width))
        cairo_set_line_width(cr_, width < 0 ? 0 : width);
}

double GraphicsContext::lineWidth() const
{
    return cairo_get_line_width(cr_);
}

void GraphicsContext::setDash(const double* lengths, int count, double phase)
{
    // One non-finite or negative length makes the line solid, as do all zeros: {0, 0} draws solid.
    bool usable = count > 0 && lengths && finite(phase);
    bool anyPositive = false;
    for (int i = 0; usable && i < count; ++i) {
        usable = finite(lengths[i]) && lengths[i] >= 0;
        anyPositive = anyPositive || lengths[i] > 0;
    }
    if (usable && anyPositive)
        cairo_set_dash(cr_, lengths, count, phase);
    else
        cairo_set_dash(cr_, nullptr, 0, 0);
}

void GraphicsContext::setShapeAntialias(bool on)
{
    cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void GraphicsContext::beginPath()
{
    cairo_new_path(cr_);
}

void GraphicsContext::moveTo(const Point& p)
{
    cairo_move_to(cr_, p.x, p.y);
}

void GraphicsContext::lineTo(const Point& p)
{
    cairo_line_to(cr_, p.x, p.y);
}

void GraphicsContext::closePath()
{
    cairo_close_path(cr_);
}

void GraphicsContext::addRect(const Rect& r)
{
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
}

void GraphicsContext::addArc(const Point& centre, double radius, double startRadians, double endRadians,
                             ArcDirection direction)
{
    if (!finite(startRadians) || !finite(endRadians) || !finite(radius))
        return;
    if (direction == ArcDirection::increasing)
        cairo_arc(cr_, centre.x, centre.y, radius, startRadians, endRadians);
    else
        cairo_arc_negative(cr_, centre.x, centre.y, radius, startRadians, endRadians);
}

void GraphicsContext::addEllipseInRect(const Rect& r)
{
    cairo_matrix_t saved;
    cairo_get_matrix(cr_, &saved);
    // Maps the unit circle onto r: for r (0, 0, 20, 10) the centre is (10, 5) and the radii are 10
    // and 5. The matrix is put back directly rather than through cairo_restore, so the new
    // sub-path stays in the path.
    translate(r.x + r.width / 2, r.y + r.height / 2);
    scale(r.width / 2, r.height / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_set_matrix(cr_, &saved);
}

void GraphicsContext::addPolygon(const Point* points, int count)
{
    for (int i = 0; points && i < count; ++i) {
        // The first point only moves, so a count of 1 adds no visible line.
        if (i == 0)
            cairo_move_to(cr_, points[i].x, points[i].y);
        else
            cairo_line_to(cr_, points[i].x, points[i].y);
    }
}

void GraphicsContext::setSource(const Color& c)
{
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
}

void GraphicsContext::drawPath(PathMode mode)
{
    // The path is preserved between fill and stroke, then cleared, so drawing consumes it.
    if (mode != PathMode::stroke) {
        setSource(state_.fill);
        cairo_fill_preserve(cr_);
    }
    if (mode != PathMode::fill) {
        setSource(state_.stroke);
        cairo_stroke_preserve(cr_);
    }
    cairo_new_path(cr_);
}

void GraphicsContext::strokeLineSegments(const Point* points, int count)
{
    PathKeeper keep(cr_);
    // Points are taken in pairs and an odd last point is ignored: count 5 gives 2 segments.
    for (int i = 0; points && i + 1 < count; i += 2) {
        cairo_move_to(cr_, points[i].x, points[i].y);
        cairo_line_to(cr_, points[i + 1].x, points[i + 1].y);
    }
    setSource(state_.stroke);
    cairo_stroke(cr_);
}

void GraphicsContext::fillRect(const Rect& r, const Color& c)
{
    // c goes into state_, so later fills through drawPath also use c.
    setFillColor(c);
    beginPath();
    addRect(r);
    drawPath(PathMode::fill);
}

void GraphicsContext::clearRect(const Rect& r)
{
    PathKeeper keep(cr_);
    // The CLEAR operator is set only inside this save, so later drawing keeps the previous
    // operator.
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::drawImage(const RasterImage& image, const Rect& r, double alpha)
{
    // !(r.width > 0) also rejects NaN sizes.
    if (image.isNull() || image.width() < 1 || image.height() < 1 || !(r.width > 0) || !(r.height > 0))
        return;
    PathKeeper keep(cr_);
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_clip(cr_);
    translate(r.x, r.y);
    // A 100 x 50 image in a 200 x 200 rect is scaled by 2 across and 4 down.
    scale(r.width / image.width(), r.height / image.height());
    cairo_set_source_surface(cr_, image.data()->surface, 0, 0);
    // Edge pixels stay themselves when scaled instead of fading into what lies outside the image.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

bool GraphicsContext::drawText(const TextFont& font, const char* utf8, const Point& origin, const Color& color,
                               bool underline)
{
    if (!isValidUtf8(utf8))
        return false;
    PathKeeper keep(cr_);
    cairo_save(cr_);
    cairo_set_scaled_font(cr_, font.scaled_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr_, options);
    // Text antialiasing is set on both the font options and the context; the cairo_restore below
    // puts both back.
    cairo_font_options_set_antialias(options, state_.textAntialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_set_antialias(cr_, state_.textAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    setSource(color);
    cairo_move_to(cr_, origin.x, origin.y);
    cairo_show_text(cr_, utf8);
    if (underline) {
        // show_text leaves the current point after the text; a new path makes the underline
        // rectangle the only thing filled.
        cairo_new_path(cr_);
        const double thickness = font.underlineThickness();
        // The bar is centred on the font's underline position below the baseline and spans the
        // text's width.
        cairo_rectangle(cr_, origin.x, origin.y + font.underlinePosition() - thickness / 2, font.textWidth(utf8),
                        thickness);
        cairo_fill(cr_);
    }
    cairo_restore(cr_);
    return true;
}

void GraphicsContext::flush()
{
    // Makes pending drawing visible in the surface's pixel memory before it is read directly.
    cairo_surface_flush(cairo_get_target(cr_));
}

} // namespace draw
} // namespace platform
