#pragma once

#include "CDrawContext.h"

#include <memory>

namespace platform {
namespace draw {
class ImageSurface;
}
} // namespace platform

namespace GUI {

// A drawing context over pixels of its own, which a container or a control draws into and then
// copies onto another context with copyFrom. GUI thread only.
class COffscreenContext : public CDrawContext {
public:
    // width x height pixels painted in background (fill and frame colour become background).
    // A side outside 1 .. 32767, or memory that cannot be had, leaves the context without
    // pixels and without a graphics context: it then draws and copies nothing. The size is
    // checked before anything is allocated.
    COffscreenContext(CFrame* frame, long width, long height, CColor background);
    ~COffscreenContext() override;

    // A copy of the current pixels; null without pixels.
    platform::draw::RasterImage getCGImage() override;

    // Draws the pixels into target so that the point source lands on destination's top left
    // (both moved by target's offset), clipped to target's clip and to destination. Nothing
    // happens when either side has no graphics context.
    void copyFrom(CDrawContext* target, CRect destination, CPoint source = CPoint(0, 0));
    void copyTo(CDrawContext* target, CRect& destination, CPoint source);   // does nothing

    long getWidth() const { return width_; }
    long getHeight() const { return height_; }
    CColor getBackgroundColor() const { return backgroundColor_; }
    // The pixels, for whoever reads or fills them in bulk; null without.
    platform::draw::ImageSurface* getSurface() const { return pixels_.get(); }

private:
    // Fresh cleared pixels and a graphics context on them, clipped to their bounds with
    // antialiasing off; false (and nothing allocated) when the size is out of range.
    bool createOffscreenBitmap(long width, long height);

    long height_;
    long width_;
    long area_;   // what this context adds to gBitmapAllocation
    CColor backgroundColor_;
    std::unique_ptr<platform::draw::ImageSurface> pixels_;
    std::unique_ptr<CGraphicsContext> bitmapContext_;
};

} // namespace GUI
