#include "FrameNative.h"

#include <chrono>

// The frame's platform side for a build without a windowing layer: no native view is ever made,
// so the frame skips every request that needs one. The clock is the monotonic clock since the
// first reading; no mouse button or modifier key is ever held.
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
    std::uint32_t tickCount() override
    {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 60 / 1000);
    }
    std::uint32_t buttonState() override { return 0; }
    std::uint32_t keyModifiers() override { return 0; }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace

FrameInputSource& platformFrameInput()
{
    static MonotonicInput input;
    return input;
}

} // namespace GUI
