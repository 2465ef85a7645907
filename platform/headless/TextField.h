#pragma once

#include "Event.h"

#include <string>

namespace platform {
namespace objc {
class Object;
class RuntimeClass;
} // namespace objc

namespace headless {

// Text fields on the headless back-end. A field is an instance of "NSTextField" (or of a
// subclass): a view (HeadlessView.h) whose editing state is kept here, beside the instance,
// until its "dealloc". Whoever opens a field fills its state, places it with setViewFrame and
// addSubview, and makes it its window's first responder; the window's first responder is the
// field being typed into.
//
// Input never comes as key events: a test or a windowing layer calls typeText with the text a
// user typed and sendTextCommand with the editing command a key stands for. A command goes to
// the delegate first, as
//
//     bool control:textView:doCommandBySelector:(Object* control, Object* textView, const Selector& command)
//
// (textView is always null: there is no separate field editor). When the delegate answers false,
// or there is none, the field does its own: Tab and Shift-Tab select the window's next or
// previous key view, Backspace takes off the last character, Return and Escape do nothing. The
// field stays alive until the command returns even when the delegate closes and releases it.
//
// An X11 field takes the same place: it shows a window over viewFrame of the field (inside its
// parent view, HeadlessView.h) drawn from this state, and turns the keys typed into it into the
// same two calls. Main thread only.

enum class TextAlignment { natural, left, centre, right };

struct TextFieldState {
    std::string string;          // UTF-8, always well formed; set it through setTextFieldString
    std::string fontName;        // a face name for platform::draw::TextFont; empty: the default
    double fontSize = 0;         // pixels
    draw::Color backgroundColour{1, 1, 1, 1};
    draw::Color textColour{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::natural;
    bool clipsLines = false;     // long text is clipped, not wrapped
    bool scrollable = false;     // the text scrolls to follow typing
    objc::Object* delegate = nullptr;   // not retained
};

// The state of field; null for an object that is not a text field, or one never initialised.
TextFieldState* textFieldState(const objc::Object* field);
// Replaces the field's text; malformed bytes show as U+FFFD.
void setTextFieldString(objc::Object* field, const std::string& utf8);

// Typed text goes to the end of the field's text; malformed bytes show as U+FFFD.
void typeText(objc::Object* field, const std::string& utf8);

enum class TextCommand {
    insertNewline,     // Return
    cancelOperation,   // Escape
    insertTab,         // Tab
    insertBacktab,     // Shift-Tab
    deleteBackward,    // Backspace
};
// The command's selector: "insertNewline:", "cancelOperation:" ...
const char* commandSelector(TextCommand command);
// Offers the command to the delegate, else does the field's own; true when the delegate took it.
bool sendTextCommand(objc::Object* field, TextCommand command);

// "initWithFrame:" and "dealloc" on the registry's "NSTextField", which keep the state, and
// "acceptsFirstResponder" (true). Called by registerViewClasses.
void addTextFieldMethods(objc::RuntimeClass* textFieldClass);

} // namespace headless
} // namespace platform
