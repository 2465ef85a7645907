#pragma once

#include <cstdint>

namespace platform {
namespace objc {
class Object;
class RuntimeClass;
} // namespace objc
} // namespace platform

namespace GUI {

class CFrame;
class COptionMenu;
class CocoaDragContainer;

// The methods of the frame's native view class. Each turns a native message into the frame's
// operation, converting coordinates (truncated toward zero), buttons, modifiers and keys:
//
//   "initWithFrame:andSize:" (Object*(CFrame*, const CRect*)): initialises through the
//       superclass with the rectangle; on success stores the frame in "_guiframe", joins the
//       frame's system window (a platform::headless::HostView) when there is one, takes string
//       and file-name drags, tracks the mouse over its frame (options 0x243) and shows no focus
//       ring. A failed superclass initialiser answers null.
//   "isFlipped", "acceptsFirstResponder", "becomeFirstResponder", "canBecomeKeyView": true.
//   "isOpaque": true without a frame; false for a transparent frame, or one whose background
//       bitmap has alpha; true for one whose bitmap has none; else whether the background
//       colour's alpha is 255.
//   "drawRect:": the frame draws each rectangle being drawn, in order, through one context.
//   "onMouseDown:", "onMouseUp:", "onMouseMoved:" (bool(const Event*)): true only when the
//       frame answers handled (1). A press first makes the view first responder and adds the
//       double click for a click count of 2 or more.
//   "mouseDown:" ... "otherMouseDragged:": the matching handler above; an event it does not
//       take goes on to the superclass's method of the same selector.
//   "mouseEntered:" nothing; "mouseExited:" the frame's onMouseExited at the pointer's place.
//   "scrollWheel:": a horizontal then a vertical call, each only for a non-zero delta (a NaN
//       counts as non-zero), with the modifiers only.
//   "keyDown:", "keyUp:", "performKeyEquivalent:": the key record to the frame; an untaken Tab
//       moves the window's key view (back with Shift), any other untaken key goes on to the next
//       responder.
//   "draggingEntered:" ... "performDragOperation:": a CocoaDragContainer over the drag's
//       pasteboard for the length of the drag, handed to the frame's drag operations at the
//       pointer's place; the not-allowed cursor while it is over the view, the arrow after.
//   "dealloc": shared with the menu class.
//
// A view whose "_guiframe" is null does nothing: it answers false from the mouse and key
// answers, 0 from "draggingEntered:" and "draggingUpdated:", true from "isOpaque", and does not
// pass keys on. Main thread only.
void addViewMethods(platform::objc::RuntimeClass* viewClass);

// "dealloc" as the view and the menu class share it: frees the menu's private record when the
// class has one, then the superclass's "dealloc".
void addSharedDealloc(platform::objc::RuntimeClass* cls);

// The frame a view of the class serves; null for none.
CFrame* guiFrameOf(const platform::objc::Object* view);

// The menu class's private record ("_private"), owned by the menu instance.
struct NSMenuPrivate {
    COptionMenu* optionMenu = nullptr;   // not owned
    COptionMenu* selectedMenu = nullptr;
    std::int64_t selectedItem = 0;
};

// The drag over a view of the class, from "draggingEntered:" until it leaves or drops; the
// layer holds the only reference. One drag at a time for the whole process.
extern CocoaDragContainer* gDragContainer;

} // namespace GUI
