// The text edit's platform field (NativeTextField.h) on the generated text-field class: its
// methods and the four functions the text edit calls.
#include "NativeTextField.h"

#include "CocoaConversions.h"
#include "CocoaTextField.h"
#include "GenerateUniqueGUIClasses.h"

#include "CFontDesc.h"
#include "CFrame.h"
#include "CTextEdit.h"

#include "ClassRegistry.h"
#include "HeadlessView.h"
#include "HostWindow.h"
#include "Message.h"
#include "TextField.h"
#include "TextFont.h"
#include "Utf8Text.h"

#include <cstring>

namespace GUI {

namespace {

using platform::headless::Rect;
using platform::objc::Object;
using platform::objc::Selector;

// Reads the "_textEdit" ivar. A null field, or a class without that ivar, yields null, and each
// method below then does nothing.
CTextEdit* textEditOf(const Object* field)
{
    const platform::objc::Ivar* ivar = field ? field->getClass()->getInstanceVariable("_textEdit") : nullptr;
    return ivar ? static_cast<CTextEdit*>(field->getIvar(ivar)) : nullptr;
}

// The frame's native view, which the container joins; null when the edit or its frame is missing.
Object* frameViewOf(const CTextEdit* edit)
{
    const CFrame* frame = edit ? edit->getFrame() : nullptr;
    return frame ? static_cast<Object*>(frame->getNativeView()) : nullptr;
}

// The superclass of the generated class the field is an instance of.
platform::objc::RuntimeClass* fieldSuperclass(const Object* field)
{
    return field->getClass()->superclass();
}

platform::headless::TextAlignment alignmentFor(CHoriTxtAlign align)
{
    switch (align) {
    case kRightText:
        return platform::headless::TextAlignment::right;
    case kCenterText:
        return platform::headless::TextAlignment::centre;
    default:
        return platform::headless::TextAlignment::natural;
    }
}

// The container is placed at the control's position in the frame, and the field starts at the
// container's origin with the control's full size. This lets syncSize later shrink the container
// to the visible part while the field keeps its size. When anything fails, each object already
// made is released, including self when there is no frame view.
Object* GUI_NSTextField_initWithTextEdit(Object* self, const Selector&, CTextEdit* edit)
{
    Object* frameView = frameViewOf(edit);
    if (!frameView) {
        self->release();
        return nullptr;
    }
    const CRect& size = edit->getViewSize();
    CPoint topLeft(size.left, size.top);
    edit->localToFrame(topLeft);
    const double width = double(size.width());
    const double height = double(size.height());

    platform::objc::RuntimeClass* viewClass = self->getClass()->registry().lookUpClass("NSView");
    Object* container = platform::objc::send<Object*(Rect)>(viewClass->createInstance(), "initWithFrame:",
                                                            Rect{double(topLeft.h), double(topLeft.v), width, height});
    self = platform::objc::sendSuper<Object*(Rect)>({self, fieldSuperclass(self)}, "initWithFrame:",
                                                    Rect{0, 0, width, height});
    if (!self || !container) {
        if (self)
            self->release();
        if (container)
            container->release();
        return nullptr;
    }
    // The ivar is set before the "syncSize" below, which reads it back through textEditOf and
    // returns early without it.
    self->setIvar(self->getClass()->getInstanceVariable("_textEdit"), edit);

    platform::headless::TextFieldState& state = *platform::headless::textFieldState(self);
    if (CFontDesc* font = edit->getFont()) {
        if (const platform::draw::TextFont* face = font->getPlatformFont())
            state.fontName = face->faceName();
        state.fontSize = double(font->getSize());
    }
    state.backgroundColour = nsColorFromCColor(edit->getBackColor());
    state.textColour = nsColorFromCColor(edit->getFontColor());
    platform::headless::setTextFieldString(self, edit->getText());

    // The field must be inside the container before "syncSize", which finds the container as the
    // field's parent view.
    platform::headless::addSubview(container, self);
    platform::objc::send<void()>(self, "syncSize");
    // The reference from the container's own init is released in removeFromSuperview.
    platform::headless::addSubview(frameView, container);   // the container's own reference stays ours

    state.clipsLines = true;
    state.scrollable = true;
    state.alignment = alignmentFor(edit->getHoriAlign());
    state.delegate = self;
    if (platform::headless::HostWindow* window = platform::headless::window(self))
        window->makeFirstResponder(self);
    return self;
}

// For example, if the control spans x 10 to 110 but only 30 to 110 is visible, the container
// covers 30 to 110 and the field sits at x = -20, so its hidden 20 pixels fall outside. Vertically
// the offset is r.bottom - v.bottom: a control bottom of 60 with a visible bottom of 50 gives y =
// -10.
void GUI_NSTextField_syncSize(Object* self, const Selector&)
{
    CTextEdit* edit = textEditOf(self);
    Object* container = platform::headless::parentView(self);
    if (!edit || !container)
        return;
    const CRect& v = edit->getViewSize();
    const CRect r = edit->getVisibleSize();
    CPoint o(0, 0);
    edit->localToFrame(o);

    CRect inFrame = r;
    inFrame.offset(o.h, o.v);
    platform::headless::setViewFrame(container, nsRectFromCRect(inFrame));
    platform::headless::setViewFrame(self, Rect{double(v.left - r.left), double(r.bottom - v.bottom),
                                                double(v.width()), double(v.height())});
    if (Object* frameView = frameViewOf(edit)) {
        CRect around(inFrame.left - 15, inFrame.top - 15, inFrame.right + 15, inFrame.bottom + 15);
        platform::headless::setNeedsDisplayInRect(frameView, nsRectFromCRect(around));
    }
}

// The container is looked up while the field is still inside it. The container leaves the frame
// view first, then the superclass removes the field, and last the container's reference from init
// is released.
void GUI_NSTextField_removeFromSuperview(Object* self, const Selector&)
{
    if (!textEditOf(self))
        return;
    Object* container = platform::headless::parentView(self);
    if (container)
        platform::objc::send<void()>(container, "removeFromSuperview");
    platform::objc::sendSuper<void()>({self, fieldSuperclass(self)}, "removeFromSuperview");
    if (container)
        container->release();
}

// Past the frame's last (or first) focusable view, the window's key view after (or before) the
// frame's own view.
void leaveFrame(CTextEdit* edit, bool reverse)
{
    Object* frameView = frameViewOf(edit);
    platform::headless::HostWindow* window = platform::headless::window(frameView);
    if (!window)
        return;
    // Making the frame's own view first responder first means the next or previous key view is
    // chosen relative to it, not to the field.
    window->makeFirstResponder(frameView);
    if (reverse)
        window->selectPreviousKeyView();
    else
        window->selectNextKeyView();
}

// Returning true consumes the command. That happens for Tab, Shift-Tab and cancel, so the field's
// default handling does not run. Return also ends editing but answers false, so default handling
// still follows, as it does for any other command or a field with no edit.
bool GUI_NSTextField_doCommandBySelector(Object* self, const Selector&, Object*, Object*, const Selector& command)
{
    CTextEdit* edit = textEditOf(self);
    if (!edit)
        return false;
    if (command == "insertNewline:") {
        edit->setReturnPressed(true);
        edit->looseFocus();
        return false;
    }
    if (command == "insertTab:" || command == "insertBacktab:") {
        const bool reverse = command == "insertBacktab:";
        CFrame* frame = edit->getFrame();
        if (!frame)
            return false;
        // When the frame finds no further focusable view in that direction, focus leaves the frame
        // through the window's key-view chain.
        if (!frame->advanceNextFocusView(edit, reverse))
            leaveFrame(edit, reverse);
        return true;
    }
    if (command == "cancelOperation:") {
        edit->looseFocus();
        return true;
    }
    return false;
}

} // namespace

void addTextFieldMethods(platform::objc::RuntimeClass* textFieldClass)
{
    textFieldClass->addMethod("initWithTextEdit:", &GUI_NSTextField_initWithTextEdit);
    textFieldClass->addMethod("syncSize", &GUI_NSTextField_syncSize);
    textFieldClass->addMethod("removeFromSuperview", &GUI_NSTextField_removeFromSuperview);
    textFieldClass->addMethod("control:textView:doCommandBySelector:", &GUI_NSTextField_doCommandBySelector);
}

// The frame argument is unused; the field is placed in the edit's own frame.
void* addNSTextField(CFrame*, CTextEdit* edit)
{
    platform::objc::RuntimeClass* textFieldClass = gGenerateUniqueGUIClasses.textFieldClass();
    if (!textFieldClass || !edit)
        return nullptr;
    return platform::objc::send<Object*(CTextEdit*)>(textFieldClass->createInstance(), "initWithTextEdit:", edit);
}

// Re-runs syncSize after the control moves; the edit argument is unused.
void moveNSTextField(void* field, CTextEdit*)
{
    platform::objc::send<void()>(static_cast<Object*>(field), "syncSize");
}

// The run time keeps no autorelease pool: the field goes at once. Whoever sends it a message from
// its own input (platform::headless::sendTextCommand) holds a reference until that returns.
void removeNSTextField(void* field)
{
    auto* object = static_cast<Object*>(field);
    if (!object)
        return;
    // The container is detached while the field still lives, since the release may destroy it.
    platform::objc::send<void()>(object, "removeFromSuperview");
    object->release();
}

// Always answers true, even when nothing is copied. A null buffer or a maxSize of 0 or less copies
// nothing. utf8PrefixLength picks how many bytes of at most maxSize - 1 to copy, leaving room for
// the terminator. A field with no state gives an empty string.
bool getNSTextFieldText(void* field, char* buffer, std::int64_t maxSize)
{
    if (!buffer || maxSize <= 0)
        return true;
    const platform::headless::TextFieldState* state = platform::headless::textFieldState(static_cast<Object*>(field));
    const char* text = state ? state->string.c_str() : "";
    const std::size_t length = platform::draw::utf8PrefixLength(text, std::size_t(maxSize - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return true;
}

} // namespace GUI
