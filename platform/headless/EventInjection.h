#pragma once

#include "Event.h"

#include <cstdint>

namespace platform {
namespace objc {
class Object;
}

namespace headless {

// Native events injected into a view, as the window would send them: each event type becomes
// its message ("mouseDown:", "rightMouseDragged:", "scrollWheel:", "keyUp:" ...) to the view,
// carrying the event. While the message runs the event is the current event. Every event also
// updates the input state read outside the event stream: the buttons held (a press sets the
// bit of its button number, a release clears it) and the modifier flags.
//
// Used by tests and by an event source that feeds the back-end; main thread only.

void postEvent(objc::Object* view, const Event& event);
// A key event offered as a key equivalent ("performKeyEquivalent:"); the view's answer.
bool postKeyEquivalent(objc::Object* view, const Event& event);

enum class DragMessage { entered, updated, exited, perform };
// A drag over the view carrying pasteboard: "draggingEntered:", "draggingUpdated:" (their drag
// operation), "draggingExited:" (0) or "performDragOperation:" (1 when the drop was taken).
unsigned long postDrag(objc::Object* view, DragMessage message, const Pasteboard& pasteboard);

// The event whose message is running; null outside one.
const Event* currentEvent();
// Bit n set while button n is held.
unsigned long pressedMouseButtons();
std::uint64_t currentModifierFlags();
// No button held, no modifier: for a test that starts over.
void resetInputState();

} // namespace headless
} // namespace platform
