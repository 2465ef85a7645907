/*
 * Implements the Carbon-side editor base: the frame set by the subclass and the window set in open
 * are used to draw and idle, and doIdleStuff throttles its passes with a millisecond clock derived
 * from TickCount. The knob mode is one static value shared by every editor, and the bundle
 * reference taken in the constructor is returned in the destructor.
 */
#include "PluginGUIEditor.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "EditorSupport.h"

#include "Carbon.h"
#include "MacCore.h"

#include <algorithm>

namespace {

constexpr OSType windowEventClass = 0x77696E64;   // 'wind'
constexpr UInt32 windowUpdateKind = 1;
constexpr UInt32 windowDrawContentKind = 2;
constexpr EventTime pumpSeconds = 0.004;
constexpr uint32_t pumpMs = 4;
constexpr uint32_t earlyMs = 50;
constexpr uint32_t idlePeriodMs = 100;

uint32_t nowMs()
{
    // TickCount counts sixtieths of a second; widening to 64 bits before multiplying keeps ticks x
    // 1000 from overflowing, e.g. 6000 ticks give 100000 ms, and the result wraps at 32 bits.
    return uint32_t(uint64_t(TickCount()) * 1000 / 60);
}

} // namespace

long PluginGUIEditor::knobMode = 0;

PluginGUIEditor::PluginGUIEditor(void* owner) : owner(owner), nextIdleTime(nowMs())
{
    bundle_ = InitMachOLibrary();
}

PluginGUIEditor::~PluginGUIEditor()
{
    ExitMachOLibrary(bundle_);
}

bool PluginGUIEditor::getRect(ERect** out)
{
    if (out)
        *out = &rect;
    return true;
}

bool PluginGUIEditor::open(void* window)
{
    systemWindow = window;
    return true;
}

void PluginGUIEditor::close()
{
    systemWindow = nullptr;
}

void PluginGUIEditor::idle()
{
    if (frame)
        frame->idle();
}

void PluginGUIEditor::draw(ERect* area)
{
    if (!frame)
        return;
    // The context is made for this one draw and forget at the end gives up the reference taken
    // here.
    auto* context = new GUI::CDrawContext(frame, nullptr, systemWindow);
    // The edges may arrive swapped; min and max order them, e.g. left 200 and right 100 draw 100
    // .. 200.
    if (area)
        frame->drawRect(context, GUI::CRect(std::min(area->left, area->right), std::min(area->top, area->bottom),
                                            std::max(area->left, area->right), std::max(area->top, area->bottom)));
    else
        frame->draw(context);
    context->forget();
}

bool PluginGUIEditor::setKnobMode(int mode)
{
    knobMode = mode;
    return true;
}

long PluginGUIEditor::getKnobMode() const
{
    return knobMode;
}

void PluginGUIEditor::doIdleStuff()
{
    uint32_t now = nowMs();
    // Example: now 1000, next 1100: the loop runs 4 ms, now counts as 1004, and 1054 < 1100
    // returns; at now 1060, 1114 is not below 1100, so the pass runs early.
    if (now < nextIdleTime) {
        RunCurrentEventLoop(pumpSeconds);
        now += pumpMs;
        if (now + earlyMs < nextIdleTime)
            return;
    }
    idle();
    static const EventTypeSpec updates[] = {{windowEventClass, windowUpdateKind}, {windowEventClass, windowDrawContentKind}};
    EventRef event = nullptr;
    // A timeout of 0 and pulling the event from the queue (true) mean only an event already
    // pending is dispatched, at most one per pass.
    if (ReceiveNextEvent(2, updates, 0, true, &event) == 0 && event) {
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ReleaseEvent(event);
    }
    // The next pass is due 100 ms after the time this pass counted, including the 4 ms credit when
    // the pump ran.
    nextIdleTime = now + idlePeriodMs;
}
