/*
 * Keeps each text field's editing state in a map keyed by the instance, made by "initWithFrame:"
 * once the superclass succeeds and erased by "dealloc". These methods find the registry's
 * "NSTextField" in the instance's class chain and go on to its superclass, so subclasses still
 * reach the view's own setup and teardown. Every text change marks the whole bounds for display;
 * commands go to the delegate first and fall back to performCommand.
 */
#include "TextField.h"

#include "HeadlessView.h"
#include "HostWindow.h"

#include "ClassRegistry.h"
#include "Message.h"
#include "Utf8Text.h"

#include <map>

namespace platform {
namespace headless {

namespace {

using objc::Object;

std::map<const Object*, TextFieldState>& fields()
{
    static std::map<const Object*, TextFieldState> states;
    return states;
}

// The registry's "NSTextField" in the class chain of field, whose superclass's methods the
// field's own ones go on to.
objc::RuntimeClass* textFieldBase(const Object* field)
{
    objc::RuntimeClass* base = field->getClass();
    while (base && base->name() != "NSTextField")
        base = base->superclass();
    return base;
}

Object* fieldInitWithFrame(Object* self, const objc::Selector&, Rect frame)
{
    objc::RuntimeClass* base = textFieldBase(self);
    self = objc::sendSuper<Object*(Rect)>({self, base ? base->superclass() : nullptr}, "initWithFrame:", frame);
    // A nil result, as for a frame too large for a surface, gets no state, so textFieldState stays
    // null for it.
    if (self)
        fields()[self];
    return self;
}

void fieldDealloc(Object* self, const objc::Selector&)
{
    fields().erase(self);
    objc::RuntimeClass* base = textFieldBase(self);
    objc::sendSuper<void()>({self, base ? base->superclass() : nullptr}, "dealloc");
}

bool acceptsFirstResponder(Object*, const objc::Selector&)
{
    return true;
}

void textChanged(Object* field)
{
    const Rect frame = viewFrame(field);
    // Marks the bounds, not the frame: frame (40, 10, 120, 22) marks (0, 0, 120, 22).
    setNeedsDisplayInRect(field, Rect{0, 0, frame.width, frame.height});
}

// The field's own answer to a command its delegate left.
void performCommand(Object* field, TextFieldState& state, TextCommand command)
{
    // A field in no window drops Tab and Shift-Tab.
    HostWindow* host = window(field);
    switch (command) {
    case TextCommand::insertTab:
        if (host)
            host->selectNextKeyView();
        break;
    case TextCommand::insertBacktab:
        if (host)
            host->selectPreviousKeyView();
        break;
    case TextCommand::deleteBackward:
        if (!state.string.empty()) {
            // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte so a whole
            // character goes: "aé" (61 C3 A9) stops at C3 and leaves "a".
            std::size_t end = state.string.size() - 1;
            while (end > 0 && (static_cast<unsigned char>(state.string[end]) & 0xC0) == 0x80)
                --end;
            state.string.erase(end);
            textChanged(field);
        }
        break;
    case TextCommand::insertNewline:
    case TextCommand::cancelOperation:
        break;
    }
}

} // namespace

TextFieldState* textFieldState(const Object* field)
{
    auto found = fields().find(field);
    return found == fields().end() ? nullptr : &found->second;
}

void setTextFieldString(Object* field, const std::string& utf8)
{
    if (TextFieldState* state = textFieldState(field)) {
        state->string = draw::replaceMalformedUtf8(utf8);
        textChanged(field);
    }
}

void typeText(Object* field, const std::string& utf8)
{
    if (TextFieldState* state = textFieldState(field)) {
        state->string += draw::replaceMalformedUtf8(utf8);
        textChanged(field);
    }
}

const char* commandSelector(TextCommand command)
{
    switch (command) {
    case TextCommand::insertNewline:
        return "insertNewline:";
    case TextCommand::cancelOperation:
        return "cancelOperation:";
    case TextCommand::insertTab:
        return "insertTab:";
    case TextCommand::insertBacktab:
        return "insertBacktab:";
    case TextCommand::deleteBackward:
        return "deleteBackward:";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

bool sendTextCommand(Object* field, TextCommand command)
{
    TextFieldState* state = textFieldState(field);
    if (!state)
        return false;
    static const objc::Selector delegateSelector = "control:textView:doCommandBySelector:";
    field->retain();   // the delegate may close and release the field
    bool taken = false;
    // textView goes as null; the command travels as the selector named by commandSelector.
    if (objc::respondsToSelector(state->delegate, delegateSelector))
        taken = objc::send<bool(Object*, Object*, const objc::Selector&)>(state->delegate, delegateSelector, field,
                                                                          nullptr, objc::Selector(commandSelector(command)));
    // The state is looked up again rather than reused, since the delegate's code may have changed
    // the map; a missing entry skips the field's own command.
    if (!taken)
        if (TextFieldState* after = textFieldState(field))
            performCommand(field, *after, command);
    // This release may be the last and run dealloc, so field is not touched after it.
    field->release();
    return taken;
}

void addTextFieldMethods(objc::RuntimeClass* textFieldClass)
{
    // These take the place of the view's versions on "NSTextField" and go on to them through
    // textFieldBase.
    textFieldClass->addMethod("initWithFrame:", &fieldInitWithFrame);
    textFieldClass->addMethod("dealloc", &fieldDealloc);
    textFieldClass->addMethod("acceptsFirstResponder", &acceptsFirstResponder);
}

} // namespace headless
} // namespace platform
