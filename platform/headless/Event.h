#pragma once

#include "DrawTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// The values that travel with native events on the headless back-end: the event record that
// is injected into a view, and the pasteboard a drag carries. Numbers and bit positions are the
// ones the GUI layer was written against. Window and view coordinates grow downwards.
namespace platform {
namespace headless {

using Point = platform::draw::Point;
using Rect = platform::draw::Rect;

enum class EventType : int {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
};

// Modifier flags of an event.
constexpr std::uint64_t modifierShift = std::uint64_t(1) << 17;
constexpr std::uint64_t modifierControl = std::uint64_t(1) << 18;
constexpr std::uint64_t modifierOption = std::uint64_t(1) << 19;
constexpr std::uint64_t modifierCommand = std::uint64_t(1) << 20;

struct Event {
    EventType type = EventType::mouseMoved;
    long buttonNumber = 0;   // 0 left, 1 right, 2 middle, 3 and up the extra buttons
    std::uint64_t modifierFlags = 0;
    long clickCount = 0;
    Point locationInWindow;
    double deltaX = 0;   // wheel
    double deltaY = 0;
    std::u16string charactersIgnoringModifiers;   // keys: UTF-16 units; empty for a dead key
    std::uint16_t keyCode = 0;                    // keys: the hardware key code
};

enum class PasteboardType { string, fileNames, url };

// What a drag carries: a list of declared types and, for the two the GUI layer reads, a UTF-8
// string and a list of file paths.
class Pasteboard {
public:
    // Starts over with these types and no contents.
    void declareTypes(std::vector<PasteboardType> types);
    const std::vector<PasteboardType>& types() const { return types_; }
    bool hasType(PasteboardType type) const;

    // Adds the type when it is not declared yet.
    void setString(std::string utf8);
    void setFileNames(std::vector<std::string> paths);
    // Null when the type is not on the pasteboard.
    const std::string* string() const;
    const std::vector<std::string>* fileNames() const;

private:
    std::vector<PasteboardType> types_;
    std::string string_;
    std::vector<std::string> fileNames_;
};

// What a view is told about a drag over it.
struct DraggingInfo {
    const Pasteboard* pasteboard = nullptr;
};

} // namespace headless
} // namespace platform
