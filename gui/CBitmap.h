#pragma once

#include "CBaseObject.h"
#include "CColor.h"
#include "CPoint.h"
#include "CRect.h"
#include "CResourceDescription.h"

#include "RasterImage.h"

#include <cstdint>
#include <memory>

namespace GUI {

class CDrawContext;
class CFrame;

// The toolkit's image: either a picture read from the bundle's resources or from a file, or a
// block of pixels the program fills itself (4 bytes a pixel: alpha, red, green, blue, straight
// alpha, rows top to bottom). Drawn whole or from an offset, clipped, with a colour key or a
// global alpha. The drawable image is made once and cached; a pixel bitmap remakes it only
// after setBitsDirty or a new transparent colour. Reference counted; GUI thread only.
class CBitmap : public CBaseObject {
public:
    // Loads the description's image from the bundle; an empty bitmap when that fails.
    CBitmap(const CResourceDescription& description);
    // width x height pixels, not initialised; no pixels when the size is not positive or the
    // memory cannot be had. The frame is not used.
    CBitmap(CFrame& frame, long width, long height);
    explicit CBitmap(const platform::draw::RasterImage& image);
    CBitmap();
    ~CBitmap() override;

    // The part of the bitmap from offset on lands on rect's top left (rect in the context's
    // local coordinates); only what lies inside rect and the context's clip is drawn.
    virtual void draw(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0));
    // With the transparent colour as a colour key, unless the bitmap has alpha of its own.
    virtual void drawTransparent(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0));
    // Faded by alpha / 255.
    virtual void drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset, unsigned char alpha);
    // The drawable image (which the bitmap keeps as well); for a pixel bitmap made now when
    // there is none, keyed by the transparent colour when transparent is true. Null when empty.
    virtual platform::draw::RasterImage createCGImage(bool transparent = false);
    // The program changed the pixels: the next draw remakes the image from them.
    virtual void setBitsDirty();
    // Drops image and pixels; width and height become 0.
    virtual void dispose();
    virtual bool loadFromResource(const CResourceDescription& description);
    // path: a file path in UTF-8, of a PNG or JPEG file.
    virtual bool loadFromPath(const char* path);

    // The colour key. A bitmap without alpha of its own is masked with it at once (once only);
    // a pixel bitmap drops its image, which the next transparent draw remakes with the key.
    void setTransparentColor(CColor color);
    CColor getTransparentColor() const { return transparentColor_; }
    bool isLoaded() const;
    // True while the picture has no alpha of its own and no colour key has been applied.
    bool isWithoutAlpha() const { return withoutAlpha_; }
    long getWidth() const { return width_; }
    long getHeight() const { return height_; }
    // The pixels of a bitmap made by size; null for pictures.
    std::uint8_t* getHandle() const { return pixels_.get(); }

protected:
    // What the public pixel form makes, without its unused frame.
    CBitmap(long width, long height);
    // The size, kept in step with gBitmapAllocation.
    void setSize(long width, long height);

private:
    platform::draw::RasterImage imageFromPixels(bool transparent) const;

    CResourceDescription resourceDesc_;
    long width_ = 0;
    long height_ = 0;
    CColor transparentColor_ = {255, 255, 255, 0};
    bool withoutAlpha_ = true;   // until a picture turns out to have alpha, or is masked
    int bitsPerComponent_ = 8;   // of the picture's file; only 8 can be masked
    std::unique_ptr<std::uint8_t[]> pixels_;
    platform::draw::RasterImage image_;
};

} // namespace GUI
