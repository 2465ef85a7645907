/*
 * Puts an editable single-line text field on the X server as a child window of the view's window.
 * The field keeps its own copy of the text in editing_ and draws it into an off-screen picture,
 * which show() copies to the window. The constructor builds the font, the picture and the window
 * and takes the input focus; update() follows the field's state and geometry, blink() is polled to
 * toggle the caret, and handleEvent() dispatches the window's keys, buttons and motion. Each edit
 * goes back to the field through edited(), and Return, Escape and Tab go out as text commands.
 * Every path that changes what shows ends in paint(), which works out the horizontal scroll again
 * before drawing.
 */
#include "TextFieldWindow.h"

#include "Connection.h"
#include "Cursors.h"
#include "Keyboard.h"
#include "Selections.h"
#include "WindowPicture.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "Message.h"
#include "TextField.h"
#include "TextFont.h"

#include <cairo-xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace x11 {

using headless::TextCommand;
using headless::TextFieldState;

namespace {

// Time between caret toggles. blink() compares the clock against blinkAt_, and each edit or caret
// move pushes blinkAt_ this far ahead with the caret shown, so the caret stays solid while typing.
constexpr std::chrono::milliseconds blinkInterval{530};
constexpr double margin = 2;   // between the field's edges and its text
constexpr draw::Color selectionFill{0.65, 0.78, 0.95, 1};

// Null when the object has no text field state; every caller here checks for that before using it.
const TextFieldState* stateOf(const objc::Object* field)
{
    return headless::textFieldState(field);
}

} // namespace

TextFieldWindow::TextFieldWindow(Connection& connection, Selections& selections, objc::Object* field,
                                 std::uint32_t parent, const Box& place, const Box& inside)
    : connection_(connection), selections_(selections), field_(field), parent_(parent), place_(place), inside_(inside)
{
    // Retained before any early return, so the destructor's release balances it even when no
    // window was made.
    field_->retain();
    const TextFieldState* state = stateOf(field_);
    // Without a state or a live connection window_ stays 0, and update, blink and handleEvent then
    // do nothing; the same holds for the returns below.
    if (!state || connection_.broken())
        return;
    font_ = draw::TextFont::create(state->fontName, state->fontSize, false, false);
    editing_.setText(state->string);
    // Sides below 1 become 1, since neither the picture nor an X window can be empty.
    picture_ = draw::ImageSurface::create(std::max(1, place_.width), std::max(1, place_.height));
    if (!font_ || !picture_)
        return;

    xcb_connection_t* c = connection_.xcb();
    // The replies are fetched synchronously; a failed reply leaves visual or depth at 0, and a
    // zero visual ends the constructor below with no window.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, parent_), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, parent_), nullptr);
    const std::uint32_t visual = attributes ? attributes->visual : 0;
    const std::uint8_t depth = geometry ? geometry->depth : 0;
    std::free(attributes);
    std::free(geometry);
    xcb_visualtype_t* visualType = visual ? connection_.visualType(visual) : nullptr;
    if (!visualType)
        return;
    window_ = xcb_generate_id(c);
    // Values in the order of the mask bits below: no background pixmap, so the server clears
    // nothing on expose; border pixel 0; the events handled here; and the connection's text
    // cursor.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                        XCB_EVENT_MASK_FOCUS_CHANGE,
                                    connection_.cursors().textCursor()};
    // The parent's visual and depth, so no colormap of its own is needed.
    xcb_create_window(c, depth, window_, parent_, std::int16_t(place_.x), std::int16_t(place_.y),
                      std::uint16_t(std::max(1, place_.width)), std::uint16_t(std::max(1, place_.height)), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    // Sized like the picture; update() resizes both together.
    target_ = cairo_xcb_surface_create(c, window_, visualType, std::max(1, place_.width), std::max(1, place_.height));
    connection_.noteCairoDevice(cairo_surface_get_device(target_));
    xcb_map_window(c, window_);
    // The field takes keys at once; XCB_INPUT_FOCUS_PARENT makes the focus revert to the parent
    // when this window becomes unviewable.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
    // Clears any half-typed compose or dead-key sequence so it does not carry into this field.
    connection_.keyboard().resetCompose();
    blinkAt_ = std::chrono::steady_clock::now() + blinkInterval;
    paint();
}

TextFieldWindow::~TextFieldWindow()
{
    // The cairo surface is finished before the window it draws on is destroyed.
    finishSurface(target_);
    // No requests go to a broken connection; the flush sends the destroy at once.
    if (window_ && !connection_.broken()) {
        xcb_destroy_window(connection_.xcb(), window_);
        xcb_flush(connection_.xcb());
    }
    field_->release();
}

// Text, place and inside are each compared with what was last used, and paint runs once only if
// any of them changed. A new text from the field resets editing_ through setText.
void TextFieldWindow::update(const Box& place, const Box& inside)
{
    if (!window_)
        return;
    const TextFieldState* state = stateOf(field_);
    bool changed = false;
    if (state && state->string != editing_.text()) {
        editing_.setText(state->string);
        changed = true;
    }
    if (place.x != place_.x || place.y != place_.y || place.width != place_.width || place.height != place_.height) {
        place_ = place;
        const std::uint32_t values[] = {std::uint32_t(place.x), std::uint32_t(place.y),
                                        std::uint32_t(std::max(1, place.width)), std::uint32_t(std::max(1, place.height))};
        xcb_configure_window(connection_.xcb(), window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        cairo_xcb_surface_set_size(target_, std::max(1, place.width), std::max(1, place.height));
        // The picture is made anew at the new size; paint below fills all of it with the
        // background.
        picture_ = draw::ImageSurface::create(std::max(1, place.width), std::max(1, place.height));
        changed = true;
    }
    if (inside.x != inside_.x || inside.y != inside_.y || inside.width != inside_.width ||
        inside.height != inside_.height) {
        inside_ = inside;
        changed = true;
    }
    if (changed)
        paint();
}

// Polled from the idle. It toggles only once blinkAt_ has passed, then schedules the next toggle
// from now, so a late poll delays the following toggle instead of catching up.
void TextFieldWindow::blink()
{
    if (!window_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < blinkAt_)
        return;
    blinkAt_ = now + blinkInterval;
    caretShown_ = !caretShown_;
    paint();
}

void TextFieldWindow::handleEvent(const xcb_generic_event_t* event)
{
    if (!window_)
        return;
    // The top bit marks events sent with SendEvent; masking it treats those like real ones.
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE:
        // An expose only copies the existing picture again; nothing is redrawn.
        show();
        break;
    case XCB_KEY_PRESS:
        key(*reinterpret_cast<const xcb_key_press_event_t*>(event));
        break;
    case XCB_BUTTON_PRESS:
        button(*reinterpret_cast<const xcb_button_press_event_t*>(event), true);
        break;
    case XCB_BUTTON_RELEASE:
        button(*reinterpret_cast<const xcb_button_press_event_t*>(event), false);
        break;
    case XCB_MOTION_NOTIFY:
        motion(*reinterpret_cast<const xcb_motion_notify_event_t*>(event));
        break;
    default:
        break;
    }
}

// Return, Escape and Tab return after sending their command, and Backspace, Delete, typed text and
// Ctrl-X or Ctrl-V edits repaint through edited(). Moves and the handled Control keys fall through
// to the common tail, which offers a Shift-made selection as PRIMARY, shows the caret, restarts
// the blink and repaints.
void TextFieldWindow::key(const xcb_key_press_event_t& e)
{
    Keyboard& keyboard = connection_.keyboard();
    // The keypad's keys type digits and the point while NumLock is on, and move and delete
    // while it is off.
    const std::uint32_t sym = keyboard.typingKeysym(e.detail, e.state);
    const bool shift = e.state & XCB_MOD_MASK_SHIFT;
    const bool control = e.state & XCB_MOD_MASK_CONTROL;
    switch (sym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
        // Commands do not repaint here: the delegate may change or close the field, and update()
        // or the owner follows that.
        command(int(TextCommand::insertNewline));
        return;
    case XKB_KEY_Escape:
        command(int(TextCommand::cancelOperation));
        return;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
        // Either ISO_Left_Tab or Tab with Shift held is a back-tab.
        command(int(sym == XKB_KEY_ISO_Left_Tab || shift ? TextCommand::insertBacktab : TextCommand::insertTab));
        return;
    case XKB_KEY_BackSpace:
        if (editing_.deleteBackward())
            edited();
        return;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
        if (editing_.deleteForward())
            edited();
        return;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        editing_.moveLeft(shift);
        break;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        editing_.moveRight(shift);
        break;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
        editing_.moveHome(shift);
        break;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
        editing_.moveEnd(shift);
        break;
    default:
        // With Control held only A, C, X and V are taken, in either case; any other key is dropped
        // without a repaint.
        if (control) {
            switch (sym) {
            case XKB_KEY_a:
            case XKB_KEY_A:
                editing_.selectAll();
                offerPrimary(e.time);
                break;
            case XKB_KEY_c:
            case XKB_KEY_C:
            case XKB_KEY_x:
            case XKB_KEY_X:
                if (editing_.hasSelection()) {
                    selections_.offer(Selections::Which::clipboard, editing_.selectedText(), e.time);
                    // Cut copies to the clipboard first, then deletes; with nothing selected
                    // neither happens.
                    if ((sym == XKB_KEY_x || sym == XKB_KEY_X) && editing_.deleteBackward())
                        edited();
                }
                break;
            case XKB_KEY_v:
            case XKB_KEY_V:
                // Only a true result from insert counts as an edit, so a paste that changes
                // nothing sends nothing to the field.
                if (editing_.insert(selections_.read(Selections::Which::clipboard, e.time)))
                    edited();
                break;
            default:
                return;
            }
        } else {
            // An empty result from typedText inserts nothing and leaves the text untouched.
            const std::string typed = keyboard.typedText(e.detail, e.state);
            if (!typed.empty() && editing_.insert(typed))
                edited();
            return;
        }
        break;
    }
    // Only selections made with Shift are offered here; Ctrl-A offers its own above.
    if (shift && editing_.hasSelection())
        offerPrimary(e.time);
    caretShown_ = true;
    blinkAt_ = std::chrono::steady_clock::now() + blinkInterval;
    paint();
}

// Button 1 places the caret, selects a word on a double click and everything on a triple or more,
// and its release ends a drag. Button 2 pastes PRIMARY at the click. Every other button, and
// button 2's release, is ignored.
void TextFieldWindow::button(const xcb_button_press_event_t& e, bool press)
{
    if (e.detail == 1) {
        if (!press) {
            selecting_ = false;
            if (editing_.hasSelection())
                offerPrimary(e.time);
            return;
        }
        // A click gives the field the input focus, stamped with the event's time.
        xcb_set_input_focus(connection_.xcb(), XCB_INPUT_FOCUS_PARENT, window_, e.time);
        selecting_ = true;
        // Counted by clicks_ from the press's time and position, with 0 as the button key: 1 for a
        // single click, 2 for a double, and so on.
        const long count = clicks_.press(0, e.time, e.event_x, e.event_y);
        if (count == 2)
            editing_.selectWordAt(offsetAt(e.event_x));
        else if (count >= 3)
            editing_.selectAll();
        else
            editing_.placeCaret(offsetAt(e.event_x), (e.state & XCB_MOD_MASK_SHIFT) != 0);
        if (count >= 2)
            offerPrimary(e.time);
    } else if (e.detail == 2 && press) {
        editing_.placeCaret(offsetAt(e.event_x), false);
        // The caret is placed with no selection first, so the paste lands at the click; a paste
        // that changes nothing still falls through to the repaint below.
        if (editing_.insert(selections_.read(Selections::Which::primary, e.time))) {
            edited();
            return;
        }
    } else {
        return;
    }
    caretShown_ = true;
    blinkAt_ = std::chrono::steady_clock::now() + blinkInterval;
    paint();
}

void TextFieldWindow::motion(const xcb_motion_notify_event_t& e)
{
    // Motion extends the selection only while a left press in this field is still held.
    if (!selecting_ || !(e.state & XCB_BUTTON_MASK_1))
        return;
    // No PRIMARY offer while dragging; the release makes it once.
    editing_.placeCaret(offsetAt(e.event_x), true);
    paint();
}

// The field's string is set from editing_ at once, so the state and this window agree and the next
// update() finds no text change to apply.
void TextFieldWindow::edited()
{
    headless::setTextFieldString(field_, editing_.text());
    caretShown_ = true;
    blinkAt_ = std::chrono::steady_clock::now() + blinkInterval;
    paint();
}

void TextFieldWindow::command(int which)
{
    // The delegate may close the field: this window stays until its owner sees that.
    headless::sendTextCommand(field_, TextCommand(which));
}

// Does nothing without a selection, so an empty PRIMARY is never offered.
void TextFieldWindow::offerPrimary(std::uint32_t time)
{
    if (editing_.hasSelection())
        selections_.offer(Selections::Which::primary, editing_.selectedText(), time);
}

// Window x where the text starts: the inner left plus margin, shifted by alignment only when the
// whole text fits, then moved left by scroll_. For example, with inside x 10, width 104 and a
// centred text 40 wide: room 100, so x = 12 + 30 = 42.
double TextFieldWindow::textOrigin() const
{
    const TextFieldState* state = stateOf(field_);
    const double width = std::max(0.0, font_->textWidth(editing_.text().c_str()));
    const double room = inside_.width - 2 * margin;
    double x = inside_.x + margin;
    // Text wider than the room is always drawn from the left so that scrolling starts at its
    // beginning.
    if (width <= room && state) {
        if (state->alignment == headless::TextAlignment::centre)
            x += (room - width) / 2;
        else if (state->alignment == headless::TextAlignment::right)
            x += room - width;
    }
    return x - scroll_;
}

// Tries every character boundary, measuring the prefix up to it, and keeps the nearest; on a tie
// the earlier offset wins, and offset 0 sits at the origin itself. Each boundary measures its
// whole prefix, so the work grows with the square of the text length, within the 255-byte limit.
std::size_t TextFieldWindow::offsetAt(int x) const
{
    const std::string& text = editing_.text();
    const double origin = textOrigin();
    std::size_t best = 0;
    double bestDistance = std::abs(x - origin);
    for (std::size_t i = 1; i <= text.size(); ++i) {
        // UTF-8 continuation bytes (10xxxxxx) are skipped so the offset never splits a character;
        // offset text.size() is always tried.
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        const double at = origin + font_->textWidth(text.substr(0, i).c_str());
        if (std::abs(x - at) < bestDistance) {
            bestDistance = std::abs(x - at);
            best = i;
        }
    }
    return best;
}

// Redraws the whole picture: the background, the selection band, the text, and the caret when it
// is shown and nothing is selected. It then copies the picture to the window.
void TextFieldWindow::paint()
{
    const TextFieldState* state = stateOf(field_);
    if (!picture_ || !state || !font_)
        return;
    const std::string& text = editing_.text();
    const auto widthTo = [&](std::size_t offset) {
        return std::max(0.0, font_->textWidth(text.substr(0, offset).c_str()));
    };
    // Keep the caret in view: the text moves left when it is wider than the field.
    const double room = inside_.width - 2 * margin;
    const double caret = widthTo(editing_.caret());
    const double full = widthTo(text.size());
    // When the text overflows, scroll_ moves only as far as needed to keep the caret in view. With
    // room 100, text 300 wide, caret at 250 and scroll_ 0, this gives clamp(0, 151, 201) = 151.
    if (full <= room)
        scroll_ = 0;
    else
        scroll_ = std::clamp(scroll_, std::max(0.0, caret - room + 1), std::min(caret, full - room + 1));
    const double origin = textOrigin();
    {
        // Scoped so the context is gone, with its drawing flushed, before show() reads the
        // picture.
        draw::GraphicsContext g(*picture_);
        g.setFillColor(state->backgroundColour);
        g.beginPath();
        g.addRect(draw::Rect{0, 0, double(place_.width), double(place_.height)});
        g.drawPath(draw::PathMode::fill);
        const double top = inside_.y;
        const double height = inside_.height;
        if (editing_.hasSelection()) {
            const double from = origin + widthTo(editing_.selectionStart());
            const double to = origin + widthTo(editing_.selectionEnd());
            g.setFillColor(selectionFill);
            g.beginPath();
            // The band is inset 2 pixels at the top and bottom of the field's inner rectangle.
            g.addRect(draw::Rect{from, top + 2, to - from, height - 4});
            g.drawPath(draw::PathMode::fill);
        }
        // For a 13-point font in a field 20 high at top 0: 10 + 13 × 0.36 = 14.68.
        const double baseline = top + height / 2 + font_->size() * 0.36;
        g.drawText(*font_, text.c_str(), draw::Point{origin, baseline}, state->textColour, false);
        if (caretShown_ && !editing_.hasSelection()) {
            // Floor plus 0.5 puts the 1-pixel line on a pixel centre, so cairo draws it in one
            // column rather than blending it over two.
            const double x = std::floor(origin + caret) + 0.5;
            const double half = font_->size() * 0.6;
            const draw::Point line[] = {{x, top + height / 2 - half}, {x, top + height / 2 + half}};
            g.setStrokeColor(state->textColour);
            g.setLineWidth(1);
            g.strokeLineSegments(line, 2);
        }
        g.flush();
    }
    show();
}

// Copies the current picture to the window without redrawing; used for expose and at the end of
// each paint.
void TextFieldWindow::show()
{
    if (!picture_)
        return;
    showPicture(target_, *picture_);
    xcb_flush(connection_.xcb());
}

} // namespace x11
} // namespace platform
