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
    platform::draw::GraphicsContext gc(*surface);
    // A frame without a native view keeps its origin; its top left lands on the image's.
    gc.translate(-double(size.left), -double(size.top));
    {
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
    gc.drawImage(file.image, {0, 0, double(file.image.width()), double(file.image.height())}, 1.0);
    gc.flush();
    return surface;
}

} // namespace rdx
