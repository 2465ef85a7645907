#pragma once

#include "CDrawContext.h"

#include <memory>

namespace platform {
namespace draw {
class ImageSurface;
}
} // namespace platform

namespace GUI {

class CBitmap;

// A drawing context over pixels of its own, which a container or a control draws into and then
// copies onto another context with copyFrom. GUI thread only.
//
// Made on a pixel bitmap with drawInBitmap, it draws into that bitmap: its pixels start as a
// copy of the bitmap's and are copied back whenever drawing is handed over (releaseCGContext,
// which then calls the bitmap's setBitsDirty, a flush, and destruction). The context keeps the
// bitmap remembered meanwhile. Partly transparent pixels may lose precision on the way, since
// the context keeps its pixels premultiplied.
class COffscreenContext : public CDrawContext {
public:
    // width x height pixels painted in background (fill and frame colour become background).
    // A side outside 1 .. 32767, or memory that cannot be had, leaves the context without
    // pixels and without a graphics context: it then draws and copies nothing. The size is
    // checked before anything is allocated.
    COffscreenContext(CFrame* frame, long width, long height, CColor background);
    // For parent's frame, of background's size (20 x 20 without one). Unless it draws into
    // background (drawInBitmap and a bitmap with pixels), it starts painted with background,
    // or black without one.
    COffscreenContext(CDrawContext* parent, CBitmap* background, bool drawInBitmap = false);
    ~COffscreenContext() override;

    // A copy of the current pixels; null without pixels.
    platform::draw::RasterImage getCGImage() override;
    // Null: the pixels are not a window port's.
    const void* getPortBitmap() const override { return nullptr; }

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

    bool drawsInBitmap() const { return drawInBitmap_; }

protected:
    void drawingHandedOver(bool released) override;

private:
    // Fresh cleared pixels and a graphics context on them, clipped to their bounds with
    // antialiasing off; false (and nothing allocated) when the size is out of range.
    bool createOffscreenBitmap(long width, long height);

    long height_;
    long width_;
    long area_;   // what this context adds to gBitmapAllocation
    CColor backgroundColor_ = {0, 0, 0, 255};
    CBitmap* backgroundBitmap_ = nullptr;   // remembered only while drawn into
    bool drawInBitmap_ = false;
    std::unique_ptr<platform::draw::ImageSurface> pixels_;
    std::unique_ptr<CGraphicsContext> bitmapContext_;
};

} // namespace GUI
