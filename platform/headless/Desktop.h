#pragma once

#include "Event.h"

#include <string>
#include <vector>

namespace platform {
namespace objc {
class Object;
}

namespace headless {

// What every view of the process shares on the headless back-end: the one mouse cursor, the
// drag pasteboard and the file drags started out of views. Main thread only.

enum class SystemCursor { arrow, resizeLeftRight, resizeUpDown, crosshair, dragCopy, operationNotAllowed, openHand };

void setCursor(SystemCursor cursor);
SystemCursor currentCursor();

// The pasteboard a drag out of a view is declared on.
Pasteboard& dragPasteboard();

// A drag started out of a view: the view, the pasteboard as it was then, the event that started
// it and where the drag image was placed, in the view's coordinates.
struct FileDrag {
    const objc::Object* view = nullptr;
    Pasteboard pasteboard;
    Event event;
    Point imageLocation;
    bool slideBack = false;
};

// Starts a drag of pasteboard's contents from view. Headless, it is only recorded, and the
// drag has ended when the call returns (no drop target takes it).
void dragImage(const objc::Object* view, Point imageLocation, const Event& event, const Pasteboard& pasteboard,
               bool slideBack);
const std::vector<FileDrag>& fileDrags();
void clearFileDrags();

} // namespace headless
} // namespace platform
