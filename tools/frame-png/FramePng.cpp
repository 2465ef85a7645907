#include "FramePng.h"

#include "CDrawContext.h"
#include "CFrame.h"

#include "GraphicsContext.h"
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
