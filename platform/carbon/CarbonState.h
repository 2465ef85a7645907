#pragma once

// The records behind the Carbon stand-in's opaque handles; private to this library.

#include "Carbon.h"
#include "CarbonTest.h"

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr OSType fourCC(const char (&s)[5])
{
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

struct OpaqueEventRef {
    struct Parameter {
        OSType type = 0;
        std::vector<uint8_t> bytes;
    };
    OSType eventClass = 0;
    UInt32 kind = 0;
    std::map<OSType, Parameter> parameters;
    long references = 1;
};

struct OpaqueEventHandlerRef {
    EventTargetRef target = nullptr;
    EventHandlerUPP proc = nullptr;
    std::vector<EventTypeSpec> types;
    void* userData = nullptr;
    bool removed = false;
};

struct OpaqueEventTargetRef {
    enum class Kind { Application, Window, View };
    Kind kind = Kind::Application;
    WindowRef window = nullptr;
    ControlRef view = nullptr;
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;   // oldest first
};

struct OpaqueControlRef {
    WindowRef window = nullptr;
    ControlRef parent = nullptr;
    std::vector<ControlRef> children;   // back to front
    HIRect frame{};
    HIPoint boundsOrigin{};
    UInt32 features = 0;
    HIViewID id{0, 0};
    OpaqueEventTargetRef target;
    cairo_region_t* needsDisplay = nullptr;   // view coordinates, relative to the bounds origin
    bool tracking = false;
    bool mouseInside = false;
    bool dragTracking = false;
};

struct OpaqueMenuRef {
    struct Item {
        std::string title;
        UInt32 attributes = 0;
        bool checked = false;
        uint16_t command = 0;
        uint8_t modifiers = 0;
        MenuID submenu = 0;
        cairo_surface_t* icon = nullptr;
        intptr_t refCon = 0;
    };
    MenuID id = 0;
    UInt32 attributes = 0;
    std::vector<Item> items;
    intptr_t refCon = 0;   // item 0's
    MenuDefProcPtr definition = nullptr;
    int16_t width = 0;
    int16_t height = 0;
};

namespace carbon {

struct Window {
    WindowRef ref = nullptr;
    CGrafPtr port = nullptr;
    WindowAttributes attributes = 0;
    int16_t left = 0;
    int16_t top = 0;
    std::string title;
    bool active = true;
    bool autoDragTracking = false;
    OpaqueEventTargetRef target;
    ControlRef root = nullptr;
    ControlRef focus = nullptr;         // the keyboard focus
    std::vector<ControlRef> controls;   // every view made for the window, owned here
};

// The window record of a WindowRef, or null.
Window* findWindow(WindowRef window);
bool isCompositing(WindowRef window);
// The view's point p (view coordinates) in window coordinates, and back.
HIPoint viewToWindow(ControlRef view, HIPoint p);
HIPoint windowToView(ControlRef view, HIPoint p);
// The view's visible frame in window coordinates.
HIRect viewRectInWindow(ControlRef view);
// Releases a view and its subviews (taken out of the window's list).
void destroyView(ControlRef view);

// Event helpers.
void setParam(EventRef event, const char (&name)[5], const char (&type)[5], const void* data, UInt32 size);
template <typename T>
void setParam(EventRef event, const char (&name)[5], const char (&type)[5], const T& value)
{
    setParam(event, name, type, &value, sizeof value);
}
EventRef newEvent(const char (&eventClass)[5], UInt32 kind);

// The last pointer position per window, for tracking areas.
void updateTracking(WindowRef window, HIPoint windowPoint);

// The back-end that shows windows on a display (X11Display.cpp) once a window is shown there:
// it copies a window's port to the display after drawing, forgets a window that goes, turns the
// run loop while reading the display's events (until the deadline on the process clock; a
// deadline in the past reads what is waiting), runs pop-up menus (true when it did) and shows
// theme cursors. Each does nothing while no window is shown.
void presentWindow(WindowRef window);
void forgetShownWindow(WindowRef window);
void runLoopUntil(int64_t deadline);
bool popUpOnDisplay(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem, int32_t* result);
void showThemeCursor(ThemeCursor cursor);

} // namespace carbon
