#pragma once

#include "DrawTypes.h"

#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {
namespace draw {

class ImageSurface;
class RasterImage;
class TextFont;

// Draws into an image surface: a stack of graphics states (transform, clip, colours, line width
// and dash, antialiasing for shapes and separately for text), one current path, and text.
//
// A fresh context draws with black fill and stroke, line width 1, no dash and antialiasing on.
// The current path is not part of the saved state, and drawing it consumes it. Requests the
// rasteriser cannot take (a non-invertible transform, a dash with no positive length, a restore
// without its save) are dropped instead of breaking the context. GUI thread only.
class GraphicsContext {
public:
    explicit GraphicsContext(ImageSurface& surface);   // the surface must outlive the context
    // Draws through a cairo context made elsewhere (a window layer's), keeping one reference to
    // it; its transform and clip are where drawing starts.
    explicit GraphicsContext(cairo_t* context);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    void save();
    void restore();
    int saveDepth() const { return static_cast<int>(saved_.size()); }

    void clipToRect(const Rect& r);   // narrows the clip; only restore widens it again
    void translate(double dx, double dy);
    void scale(double sx, double sy);   // a zero factor flattens the path to a line, not an error
    void rotate(double radians);

    void setFillColor(const Color& c) { state_.fill = c; }
    void setStrokeColor(const Color& c) { state_.stroke = c; }
    const Color& fillColor() const { return state_.fill; }
    const Color& strokeColor() const { return state_.stroke; }
    void setLineWidth(double width);
    double lineWidth() const;
    void setDash(const double* lengths, int count, double phase);   // count 0: solid
    void setShapeAntialias(bool on);
    void setTextAntialias(bool on) { state_.textAntialias = on; }

    void beginPath();
    void moveTo(const Point& p);
    void lineTo(const Point& p);
    void closePath();
    void addRect(const Rect& r);
    void addArc(const Point& centre, double radius, double startRadians, double endRadians, ArcDirection direction);
    void addEllipseInRect(const Rect& r);
    void addPolygon(const Point* points, int count);   // one open sub-path through the points
    void drawPath(PathMode mode);                       // fill (non-zero winding) before stroke
    void strokeLineSegments(const Point* points, int count);   // points pair up: count / 2 segments

    void clearRect(const Rect& r);   // makes the area fully transparent; the path survives
    // Fills r with colour c; the fill colour becomes c and the path is r afterwards.
    void fillRect(const Rect& r, const Color& c);
    // The whole image scaled into r, faded by alpha (0 .. 1); its first row is at r's top edge.
    void drawImage(const RasterImage& image, const Rect& r, double alpha);
    // Text with its baseline starting at origin; underline from the font's metrics. False, and
    // nothing drawn, for null or malformed UTF-8.
    bool drawText(const TextFont& font, const char* utf8, const Point& origin, const Color& color, bool underline);

    void flush();   // hands finished drawing to the surface's pixels

private:
    struct State {
        Color fill;
        Color stroke;
        bool textAntialias = true;
    };

    void applyTransform(double xx, double yx, double xy, double yy, double x0, double y0);
    void setSource(const Color& c);

    cairo_t* cr_;
    State state_;
    std::vector<State> saved_;
};

} // namespace draw
} // namespace platform
