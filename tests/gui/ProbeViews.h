#pragma once

// Views, a frame and a mouse observer for container and frame tests: every hook they receive is
// written to one shared log, as "name event h,v", in the order it arrives.

#include "CDragContainer.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "CViewContainer.h"

#include <sstream>
#include <string>
#include <vector>

namespace GUI {

using EventLog = std::vector<std::string>;

inline std::string entry(const std::string& name, const char* event, const CPoint& where)
{
    std::ostringstream s;
    s << name << ' ' << event << ' ' << where.h << ',' << where.v;
    return s.str();
}

// Logs every hook; answers with the results set on it. Draws itself as a filled rectangle of
// colour that reaches far beyond its size, so that only the container's clip limits it.
struct ProbeView : CView {
    ProbeView(const CRect& size, std::string name, EventLog* log, CColor colour = {0, 0, 0, 0})
        : CView(size), name(std::move(name)), log(log), colour(colour)
    {
    }
    ~ProbeView() override
    {
        if (destroyed)
            *destroyed = true;
    }

    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour);
        context->drawRect(CRect(size_.left - 1000, size_.top - 1000, size_.right + 1000, size_.bottom + 1000),
                          kDrawFilled);
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        record("down", where, buttons);
        return downResult;
    }
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override
    {
        record("up", where, buttons);
        return kMouseHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override
    {
        record("moved", where, buttons);
        return movedResult;
    }
    CMouseEventResult onMouseEntered(CPoint& where, const long& buttons) override
    {
        record("entered", where, buttons);
        return kMouseHandled;
    }
    CMouseEventResult onMouseExited(CPoint& where, const long& buttons) override
    {
        record("exited", where, buttons);
        return kMouseHandled;
    }
    using CView::onWheel;
    bool onWheel(const CPoint& where, const float& distance, const long&) override
    {
        std::ostringstream s;
        s << entry(name, "wheel", where) << ' ' << distance;
        log->push_back(s.str());
        return true;
    }
    void onDragEnter(CDragContainer*, const CPoint& where) override { log->push_back(entry(name, "dragEnter", where)); }
    void onDragMove(CDragContainer*, const CPoint& where) override { log->push_back(entry(name, "dragMove", where)); }
    void onDragLeave(CDragContainer*, const CPoint& where) override { log->push_back(entry(name, "dragLeave", where)); }
    bool onDrop(CDragContainer*, const CPoint& where) override
    {
        log->push_back(entry(name, "drop", where));
        return true;
    }
    long onKeyDown(VstKeyCode&) override
    {
        log->push_back(name + " keyDown");
        return keyResult;
    }
    void takeFocus() override { log->push_back(name + " takeFocus"); }
    void looseFocus() override { log->push_back(name + " looseFocus"); }
    const char* getClassName() const override { return "ProbeView"; }

    void record(const char* event, const CPoint& where, long buttons)
    {
        std::string line = entry(name, event, where);
        if (buttons)
            line += " b" + std::to_string(buttons);
        log->push_back(line);
    }

    std::string name;
    EventLog* log;
    CColor colour;
    CMouseEventResult downResult = kMouseHandled;
    CMouseEventResult movedResult = kMouseHandled;
    long keyResult = -1;
    bool* destroyed = nullptr;
};

// A frame without a native view that records what it would ask the platform to redraw.
struct RecordingFrame : CFrame {
    explicit RecordingFrame(const CRect& size) : CFrame(size, nullptr, nullptr) {}
    void invalidRect(CRect rect) override { invalidated.push_back(rect); }
    std::vector<CRect> invalidated;
};

// Logs what the frame tells its mouse observer, naming views by their probe name.
struct ObserverLog : IMouseObserver {
    explicit ObserverLog(EventLog* log) : log(log) {}
    static std::string nameOf(CView* view)
    {
        auto* probe = dynamic_cast<ProbeView*>(view);
        return probe ? probe->name : (view ? view->getClassName() : "null");
    }
    void onMouseEntered(CView* view, CFrame*) override { log->push_back("observer entered " + nameOf(view)); }
    void onMouseExited(CView* view, CFrame*) override { log->push_back("observer exited " + nameOf(view)); }
    void onMouseMoved(CFrame*, const CPoint& where) override { log->push_back(entry("observer", "moved", where)); }
    void onMouseDown(CFrame*, const CPoint& where) override { log->push_back(entry("observer", "down", where)); }
    EventLog* log;
};

// A drag of nothing: the views under test only pass it on.
struct EmptyDrag : CDragContainer {
    void* first(long& size, long& type) override { return next(size, type); }
    void* next(long& size, long& type) override
    {
        size = 0;
        type = kError;
        return nullptr;
    }
    long getType(long) const override { return kError; }
    long getCount() const override { return 0; }
};

} // namespace GUI
