#include "FrameNative.h"

#include "Clock.h"

// The frame's platform side for a build without a windowing layer: no native view is ever made,
// so the frame skips every request that needs one. The ticks follow the process clock
// (platform/runloop, a fake one in tests); no mouse button or modifier key is ever held.
namespace GUI {

void* createNSView(CFrame*, const CRect&)
{
    return nullptr;
}

void destroyNSView(void*) {}
void invalidNSViewRect(void*, const CRect&) {}
void nsViewScrollRect(void*, const CRect&, const CPoint&) {}
void resizeNSView(void*, const CRect&) {}

void getSizeOfNSView(void*, CRect* size)
{
    if (size)
        *size = CRect(0, 0, 0, 0);
}

bool nsViewGetCurrentMouseLocation(void*, CPoint&)
{
    return false;
}

void nsViewSetMouseCursor(CCursorType) {}

bool nativeViewSetPosition(void*, long, long)
{
    return false;
}

bool nativeViewGetPosition(void*, long&, long&)
{
    return false;
}

namespace {

class MonotonicInput : public FrameInputSource {
public:
    std::uint32_t tickCount() override { return std::uint32_t(platform::runloop::nowMilliseconds() * 60 / 1000); }
    std::uint32_t buttonState() override { return 0; }
    std::uint32_t keyModifiers() override { return 0; }
};

} // namespace

FrameInputSource& platformFrameInput()
{
    static MonotonicInput input;
    return input;
}

} // namespace GUI
