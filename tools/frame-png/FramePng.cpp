/*
 * Renders a frame into a new image of its view size by drawing the view rectangle once, then
 * returns that image or writes it as a PNG. Reads an image file into a surface of the same size.
 * Counts pixels whose colour differs between two surfaces.
 */
#include "FramePng.h"

#include "CDrawContext.h"
#include "CFrame.h"

#include "GraphicsContext.h"
#include "ImageFile.h"
#include "ImageSurface.h"

namespace rdx {

std::unique_ptr<platform::draw::ImageSurface> renderFrame(GUI::CFrame* frame)
{
    if (!frame)
        return nullptr;
    const GUI::CRect size = frame->getViewSize();
    auto surface = platform::draw::ImageSurface::create(size.width(), size.height());
    if (!surface)
        return nullptr;
    // Translating by minus the view's top left puts a view at (left, top) on image pixel (0, 0).
    platform::draw::GraphicsContext gc(*surface);
    // A frame without a native view keeps its origin; its top left lands on the image's.
    gc.translate(-double(size.left), -double(size.top));
    {
        // The braces end the draw context before gc.flush().
        GUI::CDrawContext context(frame, &gc, nullptr);
        frame->drawRect(&context, size);
    }
    gc.flush();
    return surface;
}

bool renderFrameToPng(GUI::CFrame* frame, const std::string& path)
{
    const auto surface = renderFrame(frame);
    return surface && surface->writePng(path);
}

} // namespace rdx

namespace rdx {

std::unique_ptr<platform::draw::ImageSurface> readPicture(const std::string& path)
{
    const platform::draw::ImageFile file = platform::draw::readImageFile(path);
    if (file.image.isNull())
        return nullptr;
    auto surface = platform::draw::ImageSurface::create(file.image.width(), file.image.height());
    if (!surface)
        return nullptr;
    platform::draw::GraphicsContext gc(*surface);
    // Drawing the whole image at (0, 0), fully opaque, copies the file's pixels into the surface.
    gc.drawImage(file.image, {0, 0, double(file.image.width()), double(file.image.height())}, 1.0);
    gc.flush();
    return surface;
}

long differingPixels(const platform::draw::ImageSurface& a, const platform::draw::ImageSurface& b, int left, int top,
                     int right, int bottom)
{
    long count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const platform::draw::Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            // Each differing pixel adds one. For example, a 2×2 rectangle where one pixel differs
            // only in red gives 1. Alpha is never read.
            count += p.red != q.red || p.green != q.green || p.blue != q.blue;
        }
    return count;
}

} // namespace rdx
