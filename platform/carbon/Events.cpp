// Events, handler chains, the dispatcher and the event queue on the process's run loop.

#include "CarbonState.h"

#include "Clock.h"
#include "RunLoop.h"

#include <algorithm>
#include <cstring>
#include <deque>

// Events are reference-counted records of a class, a kind and typed parameters, and targets form a
// chain from a view through its superviews and its window up to the application. Each send builds,
// for every target on that chain, the list of matching handlers newest first, then runs them in
// turn through a call record that CallNextEventHandler resumes. eventNotHandledErr moves on to the
// next handler, eventPassToNextTargetErr skips to the next target, and any other answer ends the
// send. The dispatcher target routes an event by its window parameter and draws the window when no
// one handles a window update. One main queue keeps posted events, each with its own reference;
// RunCurrentEventLoop dispatches them in order, and ReceiveNextEvent hands them out after turning
// the run loop.
struct OpaqueEventHandlerCallRef {
    // Holds copies of the handler pointers, so a handler removed during the send stays alive until
    // the send ends; its removed flag makes runChain skip it.
    std::vector<std::vector<std::shared_ptr<OpaqueEventHandlerRef>>> chains;   // per target, newest first
    // Together with handler, the position of the next handler to run; runChain advances both in
    // place, so a nested CallNextEventHandler continues from here and the outer loop then sees how
    // far it got.
    std::size_t target = 0;
    std::size_t handler = 0;
};

struct OpaqueEventQueueRef {
    std::deque<EventRef> events;
};

namespace {

OpaqueEventTargetRef applicationTarget;
OpaqueEventTargetRef dispatcherTarget;
OpaqueEventQueueRef mainQueue;
// Stack of the events being sent, innermost last; each one holds an extra reference while it is on
// the stack.
std::vector<EventRef> currentEvents;

// A handler takes an event only when one of its specs names both the class and the kind; a handler
// installed with no types matches nothing.
bool matches(const OpaqueEventHandlerRef& handler, EventRef event)
{
    for (const EventTypeSpec& type : handler.types)
        if (type.eventClass == event->eventClass && type.eventKind == event->kind)
            return true;
    return false;
}

EventTargetRef parentOf(EventTargetRef target)
{
    switch (target->kind) {
    case OpaqueEventTargetRef::Kind::View:
        if (target->view->parent)
            return &target->view->parent->target;
        // A view without a superview climbs to its window's target, or straight to the application
        // when its window is no longer found.
        if (carbon::Window* w = carbon::findWindow(target->view->window))
            return &w->target;
        return &applicationTarget;
    case OpaqueEventTargetRef::Kind::Window:
        return &applicationTarget;
    case OpaqueEventTargetRef::Kind::Application:
        return nullptr;
    }
    return nullptr;
}

// Example: view handlers [A, B] and window handlers [C]; A answers not handled, B passes to the
// next target, and C answers not handled, so the send answers eventPassToNextTargetErr because C's
// answer does not overwrite B's.
OSStatus runChain(OpaqueEventHandlerCallRef& call, EventRef event)
{
    OSStatus unhandled = eventNotHandledErr;   // the last "not here" answer reaches the sender
    while (call.target < call.chains.size()) {
        auto& chain = call.chains[call.target];
        bool nextTarget = false;
        while (call.handler < chain.size() && !nextTarget) {
            // The counter moves past this handler before the call, so a CallNextEventHandler made
            // inside the proc starts at the following one.
            std::shared_ptr<OpaqueEventHandlerRef> handler = chain[call.handler++];
            if (handler->removed)
                continue;
            const OSStatus result = handler->proc(&call, event, handler->userData);
            // The rest of this target's handlers are skipped, and the next target starts at its
            // first handler.
            if (result == eventPassToNextTargetErr) {
                nextTarget = true;
                unhandled = result;
            } else if (result != eventNotHandledErr) {
                // noErr and every real error end the send at once; later handlers and targets are
                // never reached.
                return result;
            }
        }
        ++call.target;
        call.handler = 0;
    }
    return unhandled;
}

// An event with no '----' parameter of type 'wind', or one naming an unknown window, goes to the
// application instead.
OSStatus dispatchToWindow(EventRef event)
{
    WindowRef window = nullptr;
    UInt32 size = 0;
    if (GetEventParameter(event, fourCC("----"), fourCC("wind"), nullptr, sizeof window, &size, &window) != 0 ||
        !carbon::findWindow(window))
        return SendEventToEventTarget(event, &applicationTarget);
    const OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(window));
    // The standard window handler: an update or draw-content event draws what needs display.
    if (result == eventNotHandledErr && event->eventClass == fourCC("wind") && (event->kind == 1 || event->kind == 2)) {
        CarbonDrawWindow(window);
        // Answers noErr even when no view had anything to draw.
        return 0;
    }
    return result;
}

platform::runloop::Nanoseconds secondsToNanoseconds(EventTime seconds)
{
    // Rounds to the nearest nanosecond: 0.25 s gives 250000000.5, which truncates to 250000000.
    return platform::runloop::Nanoseconds(seconds * 1e9 + 0.5);
}

// Takes the first event in queue order that matches any of the specs, or any event at all when
// numTypes is 0.
bool takeQueued(UInt32 numTypes, const EventTypeSpec* list, Boolean pull, EventRef* out)
{
    for (auto it = mainQueue.events.begin(); it != mainQueue.events.end(); ++it) {
        EventRef event = *it;
        bool wanted = numTypes == 0;
        for (UInt32 i = 0; i < numTypes && !wanted; ++i)
            wanted = list[i].eventClass == event->eventClass && list[i].eventKind == event->kind;
        if (!wanted)
            continue;
        // Pulling hands the queue's own reference to the caller, so no retain is needed; the
        // function returns right away, so the erased iterator is never used again.
        if (pull)
            mainQueue.events.erase(it);
        else
            RetainEvent(event);   // the caller's reference; the queue keeps its own
        *out = event;
        return true;
    }
    return false;
}

} // namespace

namespace carbon {

// The char[5] parameters accept only four-character literals; the status of the set is dropped.
void setParam(EventRef event, const char (&name)[5], const char (&type)[5], const void* data, UInt32 size)
{
    SetEventParameter(event, fourCC(name), fourCC(type), size, data);
}

EventRef newEvent(const char (&eventClass)[5], UInt32 kind)
{
    EventRef event = nullptr;
    // CreateEvent fails only for a null out pointer, which cannot happen here.
    CreateEvent(nullptr, fourCC(eventClass), kind, 0, 0, &event);
    return event;
}

} // namespace carbon

extern "C" {

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc)
{
    // A UPP is the proc itself, so disposing of it does nothing.
    return proc;
}

void DisposeEventHandlerUPP(EventHandlerUPP) {}

// The allocator, the time and the attributes are ignored.
OSStatus CreateEvent(void*, OSType eventClass, UInt32 kind, EventTime, UInt32, EventRef* event)
{
    if (!event)
        return paramErr;
    *event = new OpaqueEventRef;
    (*event)->eventClass = eventClass;
    (*event)->kind = kind;
    return 0;
}

EventRef RetainEvent(EventRef event)
{
    if (event)
        ++event->references;
    return event;
}

void ReleaseEvent(EventRef event)
{
    if (event && --event->references == 0)
        delete event;
}

OSType GetEventClass(EventRef event)
{
    return event ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event)
{
    return event ? event->kind : 0;
}

// A second set under the same name replaces both the type and the bytes; size 0 with null data
// stores an empty value.
OSStatus SetEventParameter(EventRef event, OSType name, OSType type, UInt32 size, const void* data)
{
    if (!event || (size > 0 && !data))
        return paramErr;
    OpaqueEventRef::Parameter& p = event->parameters[name];
    p.type = type;
    p.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return 0;
}

// '****' accepts any stored type, and actualSize always gets the whole stored size. Example: a
// stored 16-byte HIPoint read with bufferSize 8 copies 8 bytes and reports 16.
OSStatus GetEventParameter(EventRef event, OSType name, OSType desiredType, OSType* actualType, UInt32 bufferSize,
                           UInt32* actualSize, void* data)
{
    if (!event)
        return paramErr;
    auto it = event->parameters.find(name);
    if (it == event->parameters.end() || (desiredType != fourCC("****") && desiredType != it->second.type))
        return eventParameterNotFoundErr;
    if (actualType)
        *actualType = it->second.type;
    if (actualSize)
        *actualSize = UInt32(it->second.bytes.size());
    if (data && bufferSize > 0)
        std::memcpy(data, it->second.bytes.data(), std::min<std::size_t>(bufferSize, it->second.bytes.size()));
    return 0;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    if (!target || !handler || (numTypes > 0 && !list))
        return paramErr;
    auto record = std::make_shared<OpaqueEventHandlerRef>();
    record->target = target;
    record->proc = handler;
    record->types.assign(list, list + numTypes);
    record->userData = userData;
    // Appended, so the newest handler is last; the send walks the list backwards, so it runs
    // first. Installing the same proc twice makes it run twice.
    target->handlers.push_back(record);
    if (outRef)
        *outRef = record.get();
    return 0;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    if (!handler)
        return paramErr;
    auto& list = handler->target->handlers;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.get() == handler; });
    if (it == list.end())
        return paramErr;
    (*it)->removed = true;
    list.erase(it);
    return 0;
}

OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event)
{
    if (!next || !event)
        return paramErr;
    // Continues the caller's own call record from where it stands, not a fresh walk.
    return runChain(*next, event);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    if (!event || !target)
        return paramErr;
    // Sends to the dispatcher go through window routing, not through handler chains.
    if (target == &dispatcherTarget)
        return dispatchToWindow(event);
    OpaqueEventHandlerCallRef call;
    // The chains are built before any handler runs, so handlers installed during the send are not
    // called for this event; targets with no matching handler still get an empty chain.
    for (EventTargetRef t = target; t; t = parentOf(t)) {
        std::vector<std::shared_ptr<OpaqueEventHandlerRef>> chain;
        for (auto it = t->handlers.rbegin(); it != t->handlers.rend(); ++it)
            if (matches(**it, event))
                chain.push_back(*it);
        call.chains.push_back(std::move(chain));
    }
    // The extra reference keeps the event alive even if a handler releases the caller's reference.
    RetainEvent(event);
    currentEvents.push_back(event);
    const OSStatus result = runChain(call, event);
    currentEvents.pop_back();
    ReleaseEvent(event);
    return result;
}

EventTargetRef GetApplicationEventTarget(void)
{
    return &applicationTarget;
}

EventTargetRef GetEventDispatcherTarget(void)
{
    return &dispatcherTarget;
}

EventRef GetCurrentEvent(void)
{
    return currentEvents.empty() ? nullptr : currentEvents.back();
}

// Missing parameters leave zeros, because failures of GetEventParameter are ignored; modifiers are
// cut to 16 bits.
Boolean ConvertEventRefToEventRecord(EventRef event, EventRecord* record)
{
    if (!event || !record)
        return false;
    *record = EventRecord{};
    record->when = TickCount();
    UInt32 modifiers = 0;
    GetEventParameter(event, fourCC("kmod"), fourCC("magn"), nullptr, sizeof modifiers, nullptr, &modifiers);
    record->modifiers = uint16_t(modifiers);
    if (event->eventClass == fourCC("mous")) {
        HIPoint where{};
        GetEventParameter(event, fourCC("mous"), fourCC("hipt"), nullptr, sizeof where, nullptr, &where);
        // Point stores v before h, so y comes first.
        record->where = Point{int16_t(where.y), int16_t(where.x)};
        if (event->kind == 1)
            record->what = 1;   // mouseDown
        else if (event->kind == 2)
            record->what = 2;   // mouseUp
        else
            return false;
        return true;
    }
    if (event->eventClass == fourCC("keyb") && (event->kind == 1 || event->kind == 2 || event->kind == 3)) {
        char character = 0;
        UInt32 code = 0;
        GetEventParameter(event, fourCC("kchr"), fourCC("TEXT"), nullptr, 1, nullptr, &character);
        GetEventParameter(event, fourCC("kcod"), fourCC("magn"), nullptr, sizeof code, nullptr, &code);
        record->what = event->kind == 1 ? 3 : event->kind == 2 ? 5 : 4;   // keyDown, autoKey, keyUp
        // The key code goes in bits 8 to 15 and the character in the low byte. Example: code 12
        // with 'q' gives 0x0C71.
        record->message = ((code & 0xFF) << 8) | uint8_t(character);
        return true;
    }
    return false;
}

EventQueueRef GetMainEventQueue(void)
{
    return &mainQueue;
}

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, int16_t)
{
    if (!queue || !event)
        return paramErr;
    // The priority is ignored; the queue takes its own reference and releases it after dispatch or
    // when the event is pulled.
    queue->events.push_back(RetainEvent(event));
    return 0;
}

OSStatus RunCurrentEventLoop(EventTime seconds)
{
    // The deadline is fixed before the drain, so time spent dispatching counts against it.
    const platform::runloop::Nanoseconds deadline = platform::runloop::clock().now() + secondsToNanoseconds(seconds);
    // Events posted by handlers during the drain are dispatched in the same pass, because the
    // queue is checked again after each one; events posted while the run loop turns wait for the
    // next call.
    while (!mainQueue.events.empty()) {
        EventRef event = mainQueue.events.front();
        mainQueue.events.pop_front();
        SendEventToEventTarget(event, &dispatcherTarget);
        ReleaseEvent(event);
    }
    carbon::runLoopUntil(deadline);
    // Always answers a timeout, even when events were dispatched.
    return eventLoopTimedOutErr;
}

OSStatus ReceiveNextEvent(UInt32 numTypes, const EventTypeSpec* list, EventTime timeout, Boolean pull, EventRef* event)
{
    if (!event || (numTypes > 0 && !list))
        return paramErr;
    *event = nullptr;
    // Lets work that is already due run first, so events it posts can be found by the first look.
    carbon::runLoopUntil(platform::runloop::clock().now());
    if (takeQueued(numTypes, list, pull, event))
        return 0;
    // With a zero timeout only the first look is made; otherwise the run loop turns until the
    // timeout and the queue is looked at once more.
    if (timeout > 0) {
        carbon::runLoopUntil(platform::runloop::clock().now() + secondsToNanoseconds(timeout));
        if (takeQueued(numTypes, list, pull, event))
            return 0;
    }
    return eventLoopTimedOutErr;
}

} // extern "C"
