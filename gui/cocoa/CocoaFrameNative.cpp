// The frame's native side (FrameNative.h) on the native view class: the frame's view is an
// instance of the generated view class inside the frame's system window, which on this build is
// a platform::headless::HostView. This file takes the place of the toolkit's frameless one in
// every program that links gui::cocoa.
#include "FrameNative.h"

#include "CocoaConversions.h"
#include "CocoaView.h"
#include "GenerateUniqueGUIClasses.h"
#include "SystemWindow.h"

#include "ClassRegistry.h"
#include "Desktop.h"
#include "EventInjection.h"
#include "HeadlessView.h"
#include "HostWindow.h"
#include "Message.h"

#include "Clock.h"

namespace GUI {

namespace {

using platform::headless::SystemCursor;
using platform::objc::Object;

Object* asView(void* view)
{
    return static_cast<Object*>(view);
}

SystemCursor systemCursorFor(CCursorType type)
{
    switch (type) {
    case kCursorResizeHorizontal:
        return SystemCursor::resizeLeftRight;
    case kCursorResizeVertical:
        return SystemCursor::resizeUpDown;
    case kCursorResizeAll:
        return SystemCursor::crosshair;
    case kCursorCopy:
        return SystemCursor::dragCopy;
    case kCursorNotAllowed:
        return SystemCursor::operationNotAllowed;
    case kCursorHand:
        return SystemCursor::openHand;
    case kCursorDefault:
    case kCursorWait:
    case kCursorResizeNeSw:
    case kCursorResizeNwSe:
        break;
    }
    return SystemCursor::arrow;
}

// The input state the native events leave behind, and a 60 Hz tick count from the process clock
// (platform/runloop, a fake one in tests).
class NativeInput : public FrameInputSource {
public:
    std::uint32_t tickCount() override { return std::uint32_t(platform::runloop::nowMilliseconds() * 60 / 1000); }

    // The lowest button held: 1 left, 2 right, 3 middle, 4 and 5 the extra ones.
    std::uint32_t buttonState() override
    {
        const unsigned long pressed = platform::headless::pressedMouseButtons();
        for (std::uint32_t n = 0; n < 5; ++n)
            if (pressed & (1ul << n))
                return n + 1;
        return 0;
    }

    std::uint32_t keyModifiers() override
    {
        const std::uint64_t flags = platform::headless::currentModifierFlags();
        std::uint32_t modifiers = 0;
        if (flags & platform::headless::modifierCommand)
            modifiers |= 0x100;
        if (flags & platform::headless::modifierShift)
            modifiers |= 0x200;
        if (flags & platform::headless::modifierOption)
            modifiers |= 0x800;
        if (flags & platform::headless::modifierControl)
            modifiers |= 0x1000;
        return modifiers;
    }
};

} // namespace

void* createNSView(CFrame* frame, const CRect& size)
{
    platform::objc::RuntimeClass* viewClass = gGenerateUniqueGUIClasses.viewClass();
    if (!viewClass || !frame)
        return nullptr;
    return platform::objc::send<Object*(CFrame*, const CRect*)>(viewClass->createInstance(), "initWithFrame:andSize:",
                                                                frame, &size);
}

void destroyNSView(void* view)
{
    Object* object = asView(view);
    if (!object)
        return;
    // Whoever else still holds the view finds it without a frame from now on.
    object->setIvar(object->getClass()->getInstanceVariable("_guiframe"), nullptr);
    leaveSystemWindow(object);
    object->release();
}

void invalidNSViewRect(void* view, const CRect& rect)
{
    platform::headless::setNeedsDisplayInRect(asView(view), nsRectFromCRect(rect));
}

void nsViewScrollRect(void* view, const CRect& rect, const CPoint& distance)
{
    const platform::draw::Rect r = nsRectFromCRect(rect);
    const double dx = double(distance.h);
    const double dy = double(distance.v);
    platform::headless::scrollRect(asView(view), r, {dx, dy});
    if (dx > 0)
        invalidNSViewRect(view, rectFromNSRect({r.x, r.y, dx, r.height}));
    else if (dx < 0)
        invalidNSViewRect(view, rectFromNSRect({r.x + r.width + dx, r.y, -dx, r.height}));
    if (dy > 0)
        invalidNSViewRect(view, rectFromNSRect({r.x, r.y, r.width, dy}));
    else if (dy < 0)
        invalidNSViewRect(view, rectFromNSRect({r.x, r.y + r.height + dy, r.width, -dy}));
}

void resizeNSView(void* view, const CRect& size)
{
    Object* object = asView(view);
    const unsigned long mask = platform::headless::autoresizingMask(object);
    platform::headless::setAutoresizingMask(object, 0);
    platform::headless::setViewFrame(object, nsRectFromCRect(size));
    platform::headless::setAutoresizingMask(object, mask);
}

void getSizeOfNSView(void* view, CRect* size)
{
    if (size)
        *size = view ? rectFromNSRect(platform::headless::viewFrame(asView(view))) : CRect(0, 0, 0, 0);
}

bool nsViewGetCurrentMouseLocation(void* view, CPoint& where)
{
    const platform::headless::HostWindow* window = platform::headless::window(asView(view));
    if (!window)
        return false;
    where = pointFromNSPoint(platform::headless::convertFromWindow(asView(view), window->mouseLocationOutsideOfEventStream()));
    return true;
}

void nsViewSetMouseCursor(CCursorType type)
{
    platform::headless::setCursor(systemCursorFor(type));
}

bool nativeViewSetPosition(void*, long, long)
{
    return false;
}

bool nativeViewGetPosition(void*, long&, long&)
{
    return false;
}

FrameInputSource& platformFrameInput()
{
    static NativeInput input;
    return input;
}

} // namespace GUI
