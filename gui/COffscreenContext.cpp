/*
 * Implements an offscreen drawing context that owns an image surface and a graphics context over
 * it. It adds itself and its pixel area to the toolkit's global counters. At construction it
 * either paints a background or copies in the pixels of a bitmap it draws into. gc_ is set only
 * when createOffscreenBitmap succeeds, and copyFrom does nothing without it. With drawInBitmap the
 * pixels go back to the bitmap in drawingHandedOver, and the destructor undoes the counters and
 * the bitmap reference.
 */
#include "COffscreenContext.h"

#include "CBitmap.h"

#include "GraphicsConversions.h"
#include "ToolkitGlobals.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"

#include <cstdint>

namespace GUI {

namespace {

// width x height for the allocation counter; sizes no surface could have count as 0 rather
// than overflowing.
long pixelArea(long width, long height)
{
    // Sides at or below 0, or above INT32_MAX, count as 0, so the counter changes stay small and
    // symmetric. Example: 100 x 50 counts 5000.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return 0;
    return width * height;
}

} // namespace

COffscreenContext::COffscreenContext(CFrame* frame, long width, long height, CColor background)
    : CDrawContext(frame, nullptr, nullptr), height_(height), width_(width), area_(pixelArea(width, height)),
      backgroundColor_(background)
{
    clipRect = CRect(0, 0, width, height);
    ++gNbCOffscreenContext;
    // area_ is fixed here, so the destructor subtracts exactly what was added, even when creating
    // the surface failed.
    gBitmapAllocation += area_;
    if (createOffscreenBitmap(width, height)) {
        gc_ = bitmapContext_.get();
        applyStateToGraphics();
    }
    // The colours are set and the rectangle is requested even when there are no pixels.
    setFillColor(background);
    setFrameColor(background);
    drawRect(CRect(0, 0, width, height), kDrawFilledAndStroked);
}

COffscreenContext::COffscreenContext(CDrawContext* parent, CBitmap* background, bool drawInBitmap)
    : CDrawContext(parent ? parent->getFrame() : nullptr, nullptr, nullptr),
      height_(background ? background->getHeight() : 20), width_(background ? background->getWidth() : 20),
      area_(pixelArea(width_, height_)), backgroundBitmap_(background),
      drawInBitmap_(drawInBitmap && background && background->getHandle())
{
    if (background)
        clipRect = CRect(0, 0, width_, height_);
    ++gNbCOffscreenContext;
    gBitmapAllocation += area_;
    // The bitmap is remembered only when drawn into, which matches the forget in the destructor.
    if (drawInBitmap_)
        backgroundBitmap_->remember();
    if (createOffscreenBitmap(width_, height_)) {
        gc_ = bitmapContext_.get();
        applyStateToGraphics();
        // Copies the bitmap's straight-alpha ARGB pixels, in rows of width * 4 bytes, into the
        // fresh surface.
        if (drawInBitmap_)
            pixels_->writeArgb(backgroundBitmap_->getHandle(), width_ * 4, platform::draw::AlphaMode::straight);
    }
    // Drawing into the bitmap skips the painting below, so the copied pixels are kept.
    if (drawInBitmap_)
        return;
    CRect whole(0, 0, width_, height_);
    if (background) {
        background->draw(this, whole, CPoint(0, 0));
    } else {
        setFillColor(kBlackCColor);
        drawRect(whole, kDrawFilled);
    }
}

COffscreenContext::~COffscreenContext()
{
    // Runs before forget, so the bitmap is still held while pending drawing is handed over.
    synchronizeCGContext();
    if (drawInBitmap_)
        backgroundBitmap_->forget();
    --gNbCOffscreenContext;
    gBitmapAllocation -= area_;
    // gc_ is cleared before the graphics context it points to is destroyed, and that context is
    // destroyed before the pixels it draws on.
    gc_ = nullptr;
    bitmapContext_.reset();
    pixels_.reset();
}

bool COffscreenContext::createOffscreenBitmap(long width, long height)
{
    pixels_ = platform::draw::ImageSurface::create(width, height);
    if (!pixels_)
        return false;
    bitmapContext_ = std::make_unique<CGraphicsContext>(*pixels_);
    const platform::draw::Rect bounds{0, 0, double(width), double(height)};
    bitmapContext_->save();
    bitmapContext_->setShapeAntialias(false);
    bitmapContext_->clipToRect(bounds);
    bitmapContext_->save();
    // The surface starts cleared inside the clip and with antialiasing off.
    bitmapContext_->clearRect(bounds);
    return true;
}

platform::draw::RasterImage COffscreenContext::getCGImage()
{
    return pixels_ ? pixels_->snapshot() : platform::draw::RasterImage();
}

void COffscreenContext::copyFrom(CDrawContext* target, CRect destination, CPoint source)
{
    if (!target || !gc_)
        return;
    const platform::draw::RasterImage image = getCGImage();
    if (image.isNull())
        return;
    CGraphicsContext* context = target->beginCGContext(true);
    if (!context)
        return;
    // The destination is moved by target's offset before it is used as the clip.
    destination.offset(target->offset.h, target->offset.v);
    context->clipToRect(toDrawRect(destination));
    // Putting the image's origin at destination minus source makes the source point land on
    // destination's top left. Example: destination left 10 and source h 4 draw the image from x 6,
    // so its column 4 falls at 10.
    const platform::draw::Rect placed{double(destination.left - source.h), double(destination.top - source.v),
                                      double(image.width()), double(image.height())};
    context->drawImage(image, placed, 1.0);
    target->releaseCGContext(context);
}

void COffscreenContext::copyTo(CDrawContext*, CRect&, CPoint) {}

void COffscreenContext::drawingHandedOver(bool released)
{
    if (!drawInBitmap_ || !pixels_)
        return;
    // Writes the pixels back into the bitmap as straight-alpha ARGB. The bitmap is marked dirty
    // only when drawing is released.
    pixels_->readArgb(backgroundBitmap_->getHandle(), width_ * 4, platform::draw::AlphaMode::straight);
    if (released)
        backgroundBitmap_->setBitsDirty();
}

} // namespace GUI
