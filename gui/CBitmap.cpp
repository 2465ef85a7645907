/*
 * Holds either a picture read from the bundle or a file, or a pixel block, and turns it into a
 * cached RasterImage for drawing. A resource load resolves a name, or a numbered id, to a path
 * through findBundleResource and then reads it with loadFromPath. A pixel bitmap builds its image
 * only when one is needed, in createCGImage through imageFromPixels. Every draw ends in
 * drawAlphaBlend, which clips to the target rectangle and places the image so that offset lands on
 * the rectangle's top left. The constructors and the destructor keep gNbCBitmap counted, and
 * setSize keeps gBitmapAllocation in step with width times height.
 */
#include "CBitmap.h"

#include "BundleLink.h"
#include "CDrawContext.h"
#include "DebugPrint.h"
#include "GraphicsConversions.h"
#include "ToolkitGlobals.h"

#include "ColorKey.h"
#include "GraphicsContext.h"
#include "ImageFile.h"
#include "ImageSurface.h"
#include "Utf8Text.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace GUI {

namespace {

using platform::draw::RasterImage;

// Tried in this order for a numbered resource.
const char* const idExtensions[] = {"png", "bmp", "jpg", "pict"};

} // namespace

CBitmap::CBitmap(const CResourceDescription& description) : resourceDesc_(description)
{
    ++gNbCBitmap;
    loadFromResource(description);
}

CBitmap::CBitmap(CFrame&, long width, long height) : CBitmap(width, height) {}

CBitmap::CBitmap(long width, long height)
{
    ++gNbCBitmap;
    // Only sizes an image can be made of; the block is computed in 64 bits.
    if (width < 1 || height < 1 || width > platform::draw::maxSurfaceSide || height > platform::draw::maxSurfaceSide)
        return;
    // With nothrow a failed allocation leaves pixels_ null and the size 0, so isLoaded answers
    // false.
    pixels_.reset(new (std::nothrow) std::uint8_t[std::size_t(width) * std::size_t(height) * 4]);
    if (pixels_)
        setSize(width, height);
}

CBitmap::CBitmap(const RasterImage& image) : image_(image)
{
    ++gNbCBitmap;
    setSize(image.width(), image.height());
}

CBitmap::CBitmap()
{
    ++gNbCBitmap;
}

CBitmap::~CBitmap()
{
    --gNbCBitmap;
    // Takes this bitmap's area back out of gBitmapAllocation.
    setSize(0, 0);
}

void CBitmap::setSize(long width, long height)
{
    // The old area goes out before the new one comes in, so the global counts only each bitmap's
    // current area. For example, resizing 10x10 to 20x5 takes out 100 and adds 100.
    gBitmapAllocation -= width_ * height_;
    width_ = width;
    height_ = height;
    gBitmapAllocation += width_ * height_;
}

bool CBitmap::isLoaded() const
{
    return !image_.isNull() || pixels_;
}

void CBitmap::dispose()
{
    image_ = RasterImage();
    pixels_.reset();
    setSize(0, 0);
}

bool CBitmap::loadFromResource(const CResourceDescription& description)
{
    dispose();
    // Without a bundle nothing can be found, and the bitmap stays as empty as dispose left it.
    if (!getBundleRef())
        return false;
    std::string path;
    if (description.type == CResourceDescription::kStringType) {
        // A name too long for the look-up is not found rather than cut or overrun.
        const char* name = description.u.name;
        if (name && strnlen(name, resourceNameCapacity) < resourceNameCapacity) {
            // A name that is not valid UTF-8 fails without the debug message below.
            if (!platform::draw::isValidUtf8(name))
                return false;
            path = findBundleResource(name, std::string());
        }
    } else {
        char name[32];
        // A numbered resource is "bmp" plus the id padded to five digits (id 42 gives bmp00042);
        // each extension is tried in turn until a path comes back.
        std::snprintf(name, sizeof name, "bmp%05ld", description.u.id);
        for (const char* extension : idExtensions) {
            path = findBundleResource(name, extension);
            if (!path.empty())
                break;
        }
    }
    if (path.empty()) {
        // A named resource shows id 0 in the message.
        const long id = description.type == CResourceDescription::kStringType ? 0 : description.u.id;
        DebugPrint("*** Bitmap Nr.:%d not found.\n", int(id));
        return false;
    }
    return loadFromPath(path.c_str());
}

bool CBitmap::loadFromPath(const char* path)
{
    dispose();
    const platform::draw::ImageFile file = path ? platform::draw::readImageFile(path) : platform::draw::ImageFile();
    // This is checked before the null test, and withoutAlpha_ only ever goes from true to false.
    if (file.hasAlpha)
        withoutAlpha_ = false;
    if (file.image.isNull()) {
        DebugPrint("*** Bitmap not found :%s\n", path ? path : "");
        return false;
    }
    image_ = file.image;
    bitsPerComponent_ = file.bitsPerComponent;
    setSize(image_.width(), image_.height());
    return true;
}

void CBitmap::setTransparentColor(CColor color)
{
    transparentColor_ = color;
    // A bitmap with alpha of its own, or one already masked, only records the colour for
    // getTransparentColor.
    if (!withoutAlpha_)
        return;
    if (pixels_) {
        // A pixel bitmap only drops its cached image; the next drawTransparent rebuilds it keyed
        // through createCGImage(true).
        image_ = RasterImage();
    } else if (!image_.isNull()) {
        if (bitsPerComponent_ != 8) {
            DebugPrint("Setting a transparent color for an indexed bitmap does not work yet.\n");
            return;
        }
        // The key is matched at full opacity; a null result leaves the image unmasked and
        // withoutAlpha_ true.
        RasterImage masked = platform::draw::maskColor(image_, {color.red, color.green, color.blue, 255});
        if (!masked.isNull()) {
            image_ = masked;
            withoutAlpha_ = false;
        }
    }
}

void CBitmap::setBitsDirty()
{
    // Only an image made from pixels can be made again.
    if (pixels_)
        image_ = RasterImage();
}

RasterImage CBitmap::imageFromPixels(bool transparent) const
{
    auto surface = platform::draw::ImageSurface::create(width_, height_);
    if (!surface)
        return RasterImage();
    // Rows are packed with no padding: 4 bytes per pixel times the width.
    const std::ptrdiff_t rowBytes = width_ * 4;
    if (!transparent) {
        surface->writeArgb(pixels_.get(), rowBytes, platform::draw::AlphaMode::straight);
        return surface->snapshot();
    }
    // Pixels of the transparent colour lose their alpha; the others keep theirs.
    std::vector<std::uint8_t> keyed(pixels_.get(), pixels_.get() + rowBytes * height_);
    // The bytes run alpha, red, green, blue, so i is a pixel's alpha and i+1 to i+3 its colour;
    // the key's own alpha is not compared.
    for (std::size_t i = 0; i < keyed.size(); i += 4)
        if (keyed[i + 1] == transparentColor_.red && keyed[i + 2] == transparentColor_.green &&
            keyed[i + 3] == transparentColor_.blue)
            keyed[i] = 0;
    surface->writeArgb(keyed.data(), rowBytes, platform::draw::AlphaMode::straight);
    return surface->snapshot();
}

RasterImage CBitmap::createCGImage(bool transparent)
{
    // A cached image is returned whatever transparent asks for; for a pixel bitmap only
    // setBitsDirty or setTransparentColor clear it.
    if (!image_.isNull())
        return image_;
    if (!pixels_)
        return RasterImage();
    image_ = imageFromPixels(transparent);
    return image_;
}

void CBitmap::draw(CDrawContext* context, CRect& rect, const CPoint& offset)
{
    drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, CRect& rect, const CPoint& offset)
{
    if (!withoutAlpha_) {
        draw(context, rect, offset);
        return;
    }
    // This fills the cache with the keyed image first, so the createCGImage(false) inside
    // drawAlphaBlend returns that image rather than an unkeyed one.
    createCGImage(true);
    drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset, unsigned char alpha)
{
    if (!isLoaded() || !context)
        return;
    // Each context that begins here is given back by releaseCGContext below, even when there is no
    // image.
    CGraphicsContext* gc = context->beginCGContext(true);
    if (!gc)
        return;
    const RasterImage image = createCGImage(false);
    if (!image.isNull()) {
        CRect target = rect;
        // Moves the local rectangle into the coordinates the graphics context draws in.
        target.offset(context->offset.h, context->offset.v);
        gc->clipToRect(toDrawRect(target));
        // The whole image is placed up and left of the target by offset, so the offset point falls
        // on the target's top left and the clip cuts the rest. For example, a target left of 100
        // and an offset.h of 30 put the image at x 70.
        const platform::draw::Rect placed{double(target.left - offset.h), double(target.top - offset.v),
                                          double(image.width()), double(image.height())};
        gc->drawImage(image, placed, alpha / 255.0);
    }
    context->releaseCGContext(gc);
}

} // namespace GUI
