#pragma once

namespace platform {
namespace objc {
class RuntimeClass;
}
} // namespace platform

namespace GUI {

// The text-field class's methods (CocoaTextField.cpp), on the headless text field (TextField.h):
//
//   "initWithTextEdit:" (Object*(CTextEdit*)): a field with the text edit's text, font, colours
//       and alignment, in a container view over the control inside the frame's native view;
//       the field is its own delegate and its window's first responder. Null, with the instance
//       released, when the frame has no native view or the superclass's initialiser fails.
//   "syncSize": the container over the control's visible part, the field over the whole
//       control inside it (y from the container's bottom), and that area, grown by 15 pixels,
//       redrawn in the frame's view.
//   "removeFromSuperview": the container out of the frame's view, the field out of the
//       container, and the container released.
//   "control:textView:doCommandBySelector:" (bool(Object*, Object*, const Selector&)): Return
//       ends editing with return-pressed set, Escape ends it; Tab and Shift-Tab move the frame's
//       focus on, or, past its last focusable view, the window's key view on from the frame's.
//
// A field whose "_textEdit" is null does nothing. Main thread only.
void addTextFieldMethods(platform::objc::RuntimeClass* textFieldClass);

} // namespace GUI
