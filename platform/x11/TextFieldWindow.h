#pragma once

#include "EventTables.h"
#include "MenuLayout.h"
#include "TextEditing.h"

#include <chrono>
#include <cstdint>
#include <memory>

#include <xcb/xcb.h>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace draw {
class ImageSurface;
class TextFont;
} // namespace draw
namespace objc {
class Object;
}

namespace x11 {

class Connection;
class Selections;

// A text field of the headless back-end (platform/headless/TextField.h) shown and typed into on
// the X server: a child window of the view's window over the field's visible part, drawn with
// cairo from the field's state (font, colours, alignment) with a blinking caret and the
// selection, holding the input focus while it is open.
//
// Keys go through xkbcommon (Keyboard.h): typed UTF-8 with dead keys and compose sequences;
// Backspace and Delete by whole character; Left, Right, Home, End, with Shift extending the
// selection; Ctrl-A, C, X, V with the CLIPBOARD selection. The mouse places the caret, drags a
// selection, a double click selects a word, the middle button pastes PRIMARY, and a selection
// made becomes PRIMARY. The field's text follows each edit (setTextFieldString); Return,
// Escape, Tab and Shift-Tab become its commands (sendTextCommand), whose delegate may close it.
// Its text is cut at 255 bytes on a character boundary.
//
// The field is retained for the window's life. GUI thread only.
class TextFieldWindow {
public:
    // place: the field's visible part in the parent window; inside: the whole field's rectangle
    // relative to place's top left. window() is 0 when the server refused the window.
    TextFieldWindow(Connection& connection, Selections& selections, objc::Object* field, std::uint32_t parent,
                    const Box& place, const Box& inside);
    ~TextFieldWindow();
    TextFieldWindow(const TextFieldWindow&) = delete;
    TextFieldWindow& operator=(const TextFieldWindow&) = delete;

    objc::Object* field() const { return field_; }
    std::uint32_t window() const { return window_; }

    // Follows the field's place and its state's text when they changed.
    void update(const Box& place, const Box& inside);
    // Blinks the caret; called from the idle.
    void blink();
    // An event for window().
    void handleEvent(const xcb_generic_event_t* event);

private:
    void key(const xcb_key_press_event_t& e);
    void button(const xcb_button_press_event_t& e, bool press);
    void motion(const xcb_motion_notify_event_t& e);
    // Sends the edited text to the field and shows it.
    void edited();
    void command(int which);
    void offerPrimary(std::uint32_t time);
    // The byte offset nearest to window x.
    std::size_t offsetAt(int x) const;
    double textOrigin() const;
    void paint();
    void show();

    Connection& connection_;
    Selections& selections_;
    objc::Object* field_;
    std::uint32_t parent_;
    std::uint32_t window_ = 0;
    Box place_;
    Box inside_;
    cairo_surface_t* target_ = nullptr;
    std::unique_ptr<draw::ImageSurface> picture_;
    std::unique_ptr<draw::TextFont> font_;
    TextEditing editing_{255};
    double scroll_ = 0;   // pixels the text is moved left to keep the caret in view
    bool caretShown_ = true;
    std::chrono::steady_clock::time_point blinkAt_;
    bool selecting_ = false;   // the left button is held since a press in the field
    ClickCounter clicks_;
};

} // namespace x11
} // namespace platform
