#pragma once

namespace GUI {

// The mouse cursors the frame can ask of the platform; the native layer maps each to a system
// cursor and shows the arrow for any value it does not know.
enum CCursorType {
    kCursorDefault = 0,          // arrow
    kCursorWait = 1,
    kCursorResizeHorizontal = 2,
    kCursorResizeVertical = 3,
    kCursorResizeAll = 4,
    kCursorResizeNeSw = 5,
    kCursorResizeNwSe = 6,
    kCursorCopy = 7,
    kCursorNotAllowed = 8,
    kCursorHand = 9,
};

} // namespace GUI
