/*
 * Turns injected events into messages to a view and keeps the process-wide input state those
 * events imply. postEvent and postKeyEquivalent first fold the event into the held-button mask and
 * the modifier flags, then send the view its message inside a CurrentEventScope, so currentEvent
 * answers that event only while the message runs. postDrag wraps the pasteboard in a stack
 * DraggingInfo for a single send. The getters read the globals, and resetInputState clears them.
 */
#include "EventInjection.h"

#include "ClassRegistry.h"
#include "Message.h"

namespace platform {
namespace headless {

namespace {

// Null outside any message; nested sends stack through CurrentEventScope, each one restoring the
// event it replaced.
const Event* gCurrentEvent = nullptr;
unsigned long gPressedButtons = 0;
std::uint64_t gModifierFlags = 0;

// Null for a value outside the enumeration; postEvent then drops the event, after the input state
// has already been updated.
const char* selectorFor(EventType type)
{
    switch (type) {
    case EventType::leftMouseDown:
        return "mouseDown:";
    case EventType::leftMouseUp:
        return "mouseUp:";
    case EventType::rightMouseDown:
        return "rightMouseDown:";
    case EventType::rightMouseUp:
        return "rightMouseUp:";
    case EventType::mouseMoved:
        return "mouseMoved:";
    case EventType::leftMouseDragged:
        return "mouseDragged:";
    case EventType::rightMouseDragged:
        return "rightMouseDragged:";
    case EventType::mouseEntered:
        return "mouseEntered:";
    case EventType::mouseExited:
        return "mouseExited:";
    case EventType::keyDown:
        return "keyDown:";
    case EventType::keyUp:
        return "keyUp:";
    case EventType::scrollWheel:
        return "scrollWheel:";
    case EventType::otherMouseDown:
        return "otherMouseDown:";
    case EventType::otherMouseUp:
        return "otherMouseUp:";
    case EventType::otherMouseDragged:
        return "otherMouseDragged:";
    }
    return nullptr;
}

// Button numbers outside 0..31 give no bit, so their presses and releases leave the mask
// unchanged; button 2 gives 4.
unsigned long buttonBit(long buttonNumber)
{
    return buttonNumber >= 0 && buttonNumber < 32 ? 1ul << buttonNumber : 0;
}

// Every event, key or mouse, replaces the modifier flags rather than merging them. Only press and
// release types touch the button mask, so a move or drag carrying a button number changes nothing
// there.
void updateInputState(const Event& event)
{
    gModifierFlags = event.modifierFlags;
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
        gPressedButtons |= buttonBit(event.buttonNumber);
        break;
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
        gPressedButtons &= ~buttonBit(event.buttonNumber);
        break;
    default:
        break;
    }
}

// Makes event the current one for the length of a message.
class CurrentEventScope {
public:
    explicit CurrentEventScope(const Event& event) : outer_(gCurrentEvent) { gCurrentEvent = &event; }
    ~CurrentEventScope() { gCurrentEvent = outer_; }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    const Event* outer_;
};

} // namespace

// The input state changes even when the view is null or the type has no message.
void postEvent(objc::Object* view, const Event& event)
{
    updateInputState(event);
    const char* selector = selectorFor(event.type);
    if (!view || !selector)
        return;
    CurrentEventScope scope(event);
    objc::send<void(const Event*)>(view, selector, &event);
}

bool postKeyEquivalent(objc::Object* view, const Event& event)
{
    updateInputState(event);
    CurrentEventScope scope(event);
    return objc::send<bool(const Event*)>(view, "performKeyEquivalent:", &event);
}

unsigned long postDrag(objc::Object* view, DragMessage message, const Pasteboard& pasteboard)
{
    const DraggingInfo info{&pasteboard};
    switch (message) {
    case DragMessage::entered:
        return objc::send<unsigned long(const DraggingInfo*)>(view, "draggingEntered:", &info);
    case DragMessage::updated:
        return objc::send<unsigned long(const DraggingInfo*)>(view, "draggingUpdated:", &info);
    case DragMessage::exited:
        objc::send<void(const DraggingInfo*)>(view, "draggingExited:", &info);
        return 0;
    case DragMessage::perform:
        // The bool answer becomes 1 or 0 so that all four messages share the unsigned return.
        return objc::send<bool(const DraggingInfo*)>(view, "performDragOperation:", &info) ? 1 : 0;
    }
    return 0;
}

const Event* currentEvent()
{
    return gCurrentEvent;
}

unsigned long pressedMouseButtons()
{
    return gPressedButtons;
}

std::uint64_t currentModifierFlags()
{
    return gModifierFlags;
}

void resetInputState()
{
    gPressedButtons = 0;
    gModifierFlags = 0;
}

} // namespace headless
} // namespace platform
