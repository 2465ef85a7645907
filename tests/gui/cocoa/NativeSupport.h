#pragma once

// A host window and view for frames on the headless native layer, a frame that records what
// the layer calls, and events made to order.

#include "CFrame.h"
#include "ProbeViews.h"

#include "EventInjection.h"
#include "HeadlessView.h"
#include "HostView.h"

#include <sstream>
#include <string>
#include <vector>

namespace GUI {

// The window lies at (100, 50) on the screen; the host's view at (20, 10) in the window.
struct HostPlace {
    HostPlace() { platform::headless::resetInputState(); }
    platform::headless::HostWindow window{platform::headless::Point{100, 50}};
    platform::headless::HostView host{window, platform::headless::Point{20, 10}};

    // A window point for a point of a frame made at (left, top) in the host's view.
    platform::headless::Point windowPoint(long left, long top, long h, long v) const
    {
        return {double(20 + left + h), double(10 + top + v)};
    }
};

inline platform::objc::Object* nativeViewOf(const CFrame* frame)
{
    return static_cast<platform::objc::Object*>(frame->getNativeView());
}

inline platform::headless::Event mouseEvent(platform::headless::EventType type, long button, std::uint64_t flags,
                                            platform::headless::Point at, long clicks = 1)
{
    platform::headless::Event event;
    event.type = type;
    event.buttonNumber = button;
    event.modifierFlags = flags;
    event.clickCount = clicks;
    event.locationInWindow = at;
    return event;
}

inline platform::headless::Event keyEvent(platform::headless::EventType type, std::u16string characters,
                                          std::uint16_t keyCode = 0, std::uint64_t flags = 0)
{
    platform::headless::Event event;
    event.type = type;
    event.charactersIgnoringModifiers = std::move(characters);
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    return event;
}

// Records every event entry the native layer calls, as "kind h,v bBUTTONS", and answers with the
// results set on it; with passToViews the frame's own handling of presses, releases and moves
// runs too (its views take them). systemWindow is what the build's native layer takes as the
// frame's system window (a platform::headless::HostView on the headless one).
struct NativeProbeFrame : CFrame {
    NativeProbeFrame(const CRect& size, void* systemWindow) : CFrame(size, systemWindow, nullptr) {}

    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        if (passToViews)
            CFrame::onMouseDown(where, buttons);
        return record("down", where, buttons);
    }
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override
    {
        if (passToViews)
            CFrame::onMouseUp(where, buttons);
        return record("up", where, buttons);
    }
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override
    {
        if (passToViews)
            CFrame::onMouseMoved(where, buttons);
        return record("moved", where, buttons);
    }
    CMouseEventResult onMouseExited(CPoint& where, const long& buttons) override
    {
        return record("exited", where, buttons);
    }
    using CFrame::onWheel;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const long& buttons) override
    {
        std::ostringstream s;
        s << "wheel " << where.h << ',' << where.v << " axis " << int(axis) << ' ' << distance << " b" << buttons;
        log.push_back(s.str());
        return true;
    }
    long onKeyDown(VstKeyCode& key) override
    {
        keys.push_back(key);
        log.push_back("keyDown");
        return keyResult;
    }
    long onKeyUp(VstKeyCode& key) override
    {
        keys.push_back(key);
        log.push_back("keyUp");
        return keyResult;
    }

    CMouseEventResult record(const char* kind, const CPoint& where, long buttons)
    {
        std::ostringstream s;
        s << kind << ' ' << where.h << ',' << where.v << " b" << buttons;
        log.push_back(s.str());
        return mouseResult;
    }

    // The log's entries of one kind ("down", "wheel" ...), in order.
    std::vector<std::string> entries(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.compare(0, kind.size() + 1, kind + " ") == 0)
                out.push_back(line);
        return out;
    }

    EventLog log;
    std::vector<VstKeyCode> keys;
    CMouseEventResult mouseResult = kMouseHandled;
    long keyResult = -1;
    bool passToViews = false;
};

inline std::vector<std::string> passedSelectors(const platform::headless::HostView& host)
{
    std::vector<std::string> out;
    for (const auto& passed : host.passedOn())
        out.push_back(passed.selector);
    return out;
}

} // namespace GUI
