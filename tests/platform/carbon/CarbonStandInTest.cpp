// The Carbon stand-in as a host and a plug-in use it: handler chains, typed parameters, view
// trees and their draw events, tracking areas, the event queue on the run loop, scripted
// pop-up menus, pasteboards and drags, the US key layout and the settable system values.

#include "CarbonTest.h"

#include "Clock.h"
#include "RunLoop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Packs four characters into an OSType with the first in the top byte; the uint8_t casts keep
// characters above 127 from sign-extending, and the array size requires exactly four characters
// plus the terminator.
constexpr OSType fcc(const char (&s)[5])
{
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

struct Log {
    std::vector<std::string> calls;
};

// User data for logging: answer is the status it returns, and callNext makes it run the rest of
// the chain first and log that result as "name:status".
struct Handler {
    Log* log;
    std::string name;
    OSStatus answer;
    bool callNext = false;
};

// Logs its name before calling on, so the log shows nesting: a caller's entry, then those below
// it, then its "name:status" line.
OSStatus logging(EventHandlerCallRef next, EventRef event, void* data)
{
    auto* h = static_cast<Handler*>(data);
    h->log->calls.push_back(h->name);
    if (h->callNext) {
        const OSStatus below = CallNextEventHandler(next, event);
        h->log->calls.push_back(h->name + ":" + std::to_string(below));
    }
    return h->answer;
}

// Resets the Carbon records before and after each test; windows made with window() are disposed in
// TearDown before the reset.
class CarbonTestBase : public ::testing::Test {
protected:
    void SetUp() override { CarbonResetRecords(); }
    void TearDown() override
    {
        for (WindowRef w : windows_)
            CarbonDisposeWindow(w);
        CarbonResetRecords();
    }
    WindowRef window(WindowAttributes attributes, int16_t w = 200, int16_t h = 100)
    {
        // Arguments are left, top, width, height: the defaults give content bounds top 30, left
        // 40, bottom 130, right 240, as a later test checks.
        WindowRef ref = CarbonNewWindow(attributes, 40, 30, w, h, "test");
        windows_.push_back(ref);
        return ref;
    }
    std::vector<WindowRef> windows_;
};

using CarbonEvents = CarbonTestBase;
using CarbonViews = CarbonTestBase;
using CarbonServices = CarbonTestBase;

// The draw event the recordDraw handlers below are installed for.
const EventTypeSpec kDraw{fcc("cntl"), 4};

TEST_F(CarbonEvents, HandlersRunNewestFirstAndNotHandledGoesOnToTheParents)
{
    WindowRef w = window(kWindowCompositingAttribute);
    ControlRef pane = nullptr;
    const Rect r{10, 10, 50, 60};
    // CreateUserPaneControl and the view calls return 0 on success.
    ASSERT_EQ(0, CreateUserPaneControl(w, &r, 0, &pane));
    HIViewRef content = nullptr;
    ASSERT_EQ(0, HIViewFindByID(HIViewGetRoot(w), kHIViewWindowContentID, &content));
    ASSERT_EQ(0, HIViewAddSubview(content, pane));

    Log log;
    const EventTypeSpec type{fcc("test"), 1};
    // Rows: answers of the view's older and newer handler, the content view's and the window's;
    // what runs and what the sender sees.
    struct Row {
        OSStatus older, newer, parent, windowAnswer;
        std::vector<std::string> calls;
        OSStatus result;
    };
    // eventNotHandledErr moves on to the next handler on the same target and then to the parent;
    // eventPassToNextTargetErr skips the rest of the target. Row 3: newer passes, so older never
    // runs, content declines and the window answers 9. Row 4: every later handler declines, so the
    // sender sees eventPassToNextTargetErr.
    const std::vector<Row> rows = {
        {0, eventNotHandledErr, 7, 9, {"newer", "older"}, 0},
        {eventNotHandledErr, eventNotHandledErr, 7, 9, {"newer", "older", "content"}, 7},
        {0, eventPassToNextTargetErr, eventNotHandledErr, 9, {"newer", "content", "window"}, 9},
        {0, eventPassToNextTargetErr, eventNotHandledErr, eventNotHandledErr, {"newer", "content", "window"},
         eventPassToNextTargetErr},
        {eventNotHandledErr, eventNotHandledErr, eventNotHandledErr, eventNotHandledErr,
         {"newer", "older", "content", "window"}, eventNotHandledErr},
    };
    for (const Row& row : rows) {
        Handler older{&log, "older", row.older}, newer{&log, "newer", row.newer};
        Handler parent{&log, "content", row.parent}, win{&log, "window", row.windowAnswer};
        EventHandlerRef refs[4];
        InstallEventHandler(GetControlEventTarget(pane), logging, 1, &type, &older, &refs[0]);
        InstallEventHandler(GetControlEventTarget(pane), logging, 1, &type, &newer, &refs[1]);
        InstallEventHandler(GetControlEventTarget(content), logging, 1, &type, &parent, &refs[2]);
        InstallEventHandler(GetWindowEventTarget(w), logging, 1, &type, &win, &refs[3]);
        EventRef event = nullptr;
        CreateEvent(nullptr, fcc("test"), 1, 0, 0, &event);
        log.calls.clear();
        EXPECT_EQ(row.result, SendEventToEventTarget(event, GetControlEventTarget(pane)));
        EXPECT_EQ(row.calls, log.calls);
        ReleaseEvent(event);
        // Every handler is removed so the next row's fresh handlers are the only ones installed.
        for (EventHandlerRef ref : refs)
            EXPECT_EQ(0, RemoveEventHandler(ref));
    }
    // An event of another kind reaches none of them.
    Handler h{&log, "h", 0};
    // Installed with no ref and left in place; it matches class "test" kind 1 only, so the kind 2
    // event finds no handler.
    InstallEventHandler(GetControlEventTarget(pane), logging, 1, &type, &h, nullptr);
    EventRef other = nullptr;
    CreateEvent(nullptr, fcc("test"), 2, 0, 0, &other);
    log.calls.clear();
    EXPECT_EQ(eventNotHandledErr, SendEventToEventTarget(other, GetControlEventTarget(pane)));
    EXPECT_TRUE(log.calls.empty());
    ReleaseEvent(other);
}

TEST_F(CarbonEvents, CallNextEventHandlerRunsTheRestOnceAndTheCurrentEventIsKnown)
{
    WindowRef w = window(0);
    Log log;
    const EventTypeSpec type{fcc("test"), 1};
    Handler older{&log, "older", 5}, newer{&log, "newer", 0, true};
    InstallEventHandler(GetWindowEventTarget(w), logging, 1, &type, &older, nullptr);
    InstallEventHandler(GetWindowEventTarget(w), logging, 1, &type, &newer, nullptr);
    EventRef event = nullptr;
    CreateEvent(nullptr, fcc("test"), 1, 0, 0, &event);
    // Outside any dispatch there is no current event.
    EXPECT_EQ(nullptr, GetCurrentEvent());
    EXPECT_EQ(0, SendEventToEventTarget(event, GetWindowEventTarget(w)));
    // newer calls on first: older logs and returns 5, newer logs "newer:5" and its own 0 is what
    // the sender gets.
    EXPECT_EQ((std::vector<std::string>{"newer", "older", "newer:5"}), log.calls);
    ReleaseEvent(event);
}

TEST_F(CarbonEvents, ParametersAreTyped)
{
    EventRef event = nullptr;
    ASSERT_EQ(0, CreateEvent(nullptr, fcc("mous"), 1, 0, 0, &event));
    EXPECT_EQ(fcc("mous"), GetEventClass(event));
    EXPECT_EQ(1u, GetEventKind(event));
    const HIPoint p{3.5, -2};
    ASSERT_EQ(0, SetEventParameter(event, fcc("wmou"), fcc("hipt"), sizeof p, &p));
    HIPoint back{};
    OSType actual = 0;
    UInt32 size = 0;
    EXPECT_EQ(0, GetEventParameter(event, fcc("wmou"), fcc("hipt"), &actual, sizeof back, &size, &back));
    EXPECT_EQ(fcc("hipt"), actual);
    EXPECT_EQ(sizeof p, size);
    EXPECT_EQ(3.5, back.x);
    EXPECT_EQ(-2, back.y);
    // A type that differs from the stored one is not converted: the lookup fails just as a missing
    // name does.
    EXPECT_EQ(eventParameterNotFoundErr, GetEventParameter(event, fcc("wmou"), fcc("QDpt"), nullptr, 4, nullptr, &back));
    EXPECT_EQ(eventParameterNotFoundErr, GetEventParameter(event, fcc("mous"), fcc("****"), nullptr, 4, nullptr, &back));
    back = HIPoint{};
    // "****" accepts whatever type was stored.
    EXPECT_EQ(0, GetEventParameter(event, fcc("wmou"), fcc("****"), nullptr, sizeof back, nullptr, &back));
    EXPECT_EQ(3.5, back.x);
    ReleaseEvent(event);
}

TEST_F(CarbonEvents, TheQueueTurnsTheSharedRunLoopOnTheProcessClock)
{
    platform::runloop::ScopedFakeClock clock;
    int fired = 0;
    // First due 2 ms in and repeating every 0.002 s, so the 4 ms run below fires it twice.
    platform::runloop::Timer* timer = platform::runloop::Timer::create(
        2 * platform::runloop::nanosecondsPerMillisecond, 0.002,
        [](platform::runloop::Timer*, void* c) { ++*static_cast<int*>(c); }, &fired);
    platform::runloop::RunLoop::current().addTimer(timer);
    // With nothing queued the loop runs the timers for the full timeout, moving the fake clock
    // from 0 to 4 ms.
    EXPECT_EQ(eventLoopTimedOutErr, RunCurrentEventLoop(0.004));
    EXPECT_EQ(4, clock.fake().now() / platform::runloop::nanosecondsPerMillisecond);
    EXPECT_EQ(2, fired);
    timer->invalidate();
    timer->release();

    // Queued window events: a non-pulling look leaves them, a pulling one takes the first match.
    WindowRef w = window(0);
    EventRef update = nullptr, other = nullptr;
    CreateEvent(nullptr, fcc("wind"), 1, 0, 0, &update);
    SetEventParameter(update, fcc("----"), fcc("wind"), sizeof w, &w);
    CreateEvent(nullptr, fcc("test"), 9, 0, 0, &other);
    // other goes first, so the receive calls must skip an event that matches none of the types.
    PostEventToQueue(GetMainEventQueue(), other, 1);
    PostEventToQueue(GetMainEventQueue(), update, 1);
    const EventTypeSpec types[2] = {{fcc("wind"), 1}, {fcc("wind"), 2}};
    EventRef got = nullptr;
    // false leaves the event queued, so the pulling call after it returns the same event and
    // removes it.
    EXPECT_EQ(0, ReceiveNextEvent(2, types, 0, false, &got));
    EXPECT_EQ(update, got);
    ReleaseEvent(got);
    EXPECT_EQ(0, ReceiveNextEvent(2, types, 0, true, &got));
    EXPECT_EQ(update, got);
    ReleaseEvent(got);
    // Nothing matching is left: it waits the full 0.01 s, taking the clock from 4 to 14 ms, and
    // sets got to null.
    EXPECT_EQ(eventLoopTimedOutErr, ReceiveNextEvent(2, types, 0.01, true, &got));
    EXPECT_EQ(nullptr, got);
    EXPECT_EQ(14, clock.fake().now() / platform::runloop::nanosecondsPerMillisecond);

    // The dispatcher hands a window's event to its window.
    Log log;
    Handler h{&log, "w", 0};
    InstallEventHandler(GetWindowEventTarget(w), logging, 2, types, &h, nullptr);
    // The dispatcher target finds w through the "----" parameter set on the event and runs w's
    // handler once.
    EXPECT_EQ(0, SendEventToEventTarget(update, GetEventDispatcherTarget()));
    EXPECT_EQ(1u, log.calls.size());
    ReleaseEvent(update);
    // A zero timeout still dispatches what is queued; the receive after it, with no types meaning
    // any event, finds the queue empty.
    RunCurrentEventLoop(0);   // dispatches (and drops) the other event
    EXPECT_EQ(eventLoopTimedOutErr, ReceiveNextEvent(0, nullptr, 0, true, &got));
    ReleaseEvent(other);
}

struct DrawLog {
    std::vector<Rect> rects;
    bool hadContext = false;
    int events = 0;
};

// Collects the region's rects in the order given, paints red through the context when there is
// one, and returns 0.
OSStatus recordDraw(EventHandlerCallRef, EventRef event, void* data)
{
    auto* log = static_cast<DrawLog*>(data);
    ++log->events;
    RgnHandle region = nullptr;
    if (GetEventParameter(event, fcc("rgnh"), fcc("rgnh"), nullptr, sizeof region, nullptr, &region) == 0)
        for (int32_t i = 0; i < CountRegionRects(region); ++i) {
            Rect r;
            GetRegionRect(region, i, &r);
            log->rects.push_back(r);
        }
    cairo_t* cr = nullptr;
    if (GetEventParameter(event, fcc("cntx"), fcc("cntx"), nullptr, sizeof cr, nullptr, &cr) == 0 && cr) {
        log->hadContext = true;
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);   // clipped to the view
    }
    return 0;
}

TEST_F(CarbonViews, ACompositingWindowDrawsOnlyWhatNeedsDisplayInItsViews)
{
    WindowRef w = window(kWindowCompositingAttribute);
    HIViewRef content = nullptr;
    ASSERT_EQ(0, HIViewFindByID(HIViewGetRoot(w), kHIViewWindowContentID, &content));
    ControlRef pane = nullptr;
    // Rect fields run top, left, bottom, right.
    const Rect r{20, 30, 70, 130};   // 100 x 50 at (30, 20)
    ASSERT_EQ(0, CreateUserPaneControl(w, &r, 0x12001026, &pane));
    EXPECT_EQ(0x12001026u, HIViewGetFeatures(pane));
    ASSERT_EQ(0, HIViewAddSubview(content, pane));
    DrawLog log;
    InstallEventHandler(GetControlEventTarget(pane), recordDraw, 1, &kDraw, &log, nullptr);

    const HIRect a{{0, 0}, {10, 10}}, b{{50, 20}, {5, 5}};
    // Both rects are in view coordinates and stay separate, so the draw event carries two rects
    // rather than their union.
    HIViewSetNeedsDisplayInRect(pane, &a, true);
    HIViewSetNeedsDisplayInRect(pane, &b, true);
    // One dirty view gives 1; once nothing is dirty it gives 0.
    EXPECT_EQ(1, CarbonDrawWindow(w));
    EXPECT_EQ(1, log.events);
    ASSERT_EQ(2u, log.rects.size());   // view coordinates
    EXPECT_EQ((std::vector<int>{0, 0, 10, 10}),
              (std::vector<int>{log.rects[0].top, log.rects[0].left, log.rects[0].bottom, log.rects[0].right}));
    EXPECT_EQ(20, log.rects[1].top);
    EXPECT_EQ(50, log.rects[1].left);
    EXPECT_TRUE(log.hadContext);
    // The context's origin is the content's top-left, clipped to the view.
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(w, 30, 20));
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(w, 129, 69));
    EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(w, 29, 20));
    EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(w, 130, 69));
    // Nothing left to draw; a rect outside the bounds adds nothing.
    EXPECT_EQ(0, CarbonDrawWindow(w));
    const HIRect outside{{200, 200}, {5, 5}};
    // Clipped to the pane's 100 x 50 bounds this rect is empty, so the pane stays clean.
    HIViewSetNeedsDisplayInRect(pane, &outside, true);
    EXPECT_FALSE(CarbonViewNeedsDisplayBounds(pane, nullptr));
}

TEST_F(CarbonViews, ANonCompositingWindowGivesThePortsCoordinates)
{
    WindowRef w = window(0);
    // A non-compositing window has no view root and no root control until CreateRootControl makes
    // one.
    EXPECT_EQ(nullptr, HIViewGetRoot(w));
    ControlRef root = nullptr;
    EXPECT_EQ(errUnknownControl, GetRootControl(w, &root));
    ASSERT_EQ(0, CreateRootControl(w, &root));
    ControlRef pane = nullptr;
    const Rect r{20, 30, 70, 130};
    CreateUserPaneControl(w, &r, 0, &pane);
    ASSERT_EQ(0, EmbedControl(pane, root));
    DrawLog log;
    InstallEventHandler(GetControlEventTarget(pane), recordDraw, 1, &kDraw, &log, nullptr);
    const Rect piece{1, 2, 3, 4};
    // The piece is in view coordinates and arrives shifted by the pane's top left (20, 30): top 1
    // + 20 = 21, left 2 + 30 = 32. No context is passed here.
    EXPECT_EQ(0, CarbonDrawView(pane, &piece, 1, false));
    ASSERT_EQ(1u, log.rects.size());
    EXPECT_EQ(21, log.rects[0].top);
    EXPECT_EQ(32, log.rects[0].left);
    EXPECT_FALSE(log.hadContext);
    Rect bounds{};
    ASSERT_EQ(0, GetWindowBounds(w, kWindowContentRgn, &bounds));
    EXPECT_EQ((std::vector<int>{30, 40, 130, 240}),
              (std::vector<int>{bounds.top, bounds.left, bounds.bottom, bounds.right}));
    // The top left stays: bottom 30 + 120 = 150, right 40 + 300 = 340.
    SizeWindow(w, 300, 120, true);
    GetWindowBounds(w, kWindowContentRgn, &bounds);
    EXPECT_EQ(150, bounds.bottom);
    EXPECT_EQ(340, bounds.right);
}

TEST_F(CarbonViews, ConversionsScrollingAndTheViewUnderTheMouse)
{
    WindowRef w = window(kWindowCompositingAttribute);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(w), kHIViewWindowContentID, &content);
    ControlRef pane = nullptr;
    const Rect r{20, 30, 70, 130};
    CreateUserPaneControl(w, &r, 0, &pane);
    HIViewAddSubview(content, pane);
    // View point (5, 7) now sits at the frame's top left, so it converts to the content point (30,
    // 20).
    HIViewSetBoundsOrigin(pane, 5, 7);
    HIPoint p{5, 7};
    HIViewConvertPoint(&p, pane, content);
    EXPECT_EQ(30, p.x);
    EXPECT_EQ(20, p.y);
    // Moves the frame from (30, 20) to (31, 22).
    HIViewMoveBy(pane, 1, 2);
    HIRect frame{};
    HIViewGetFrame(pane, &frame);
    EXPECT_EQ(31, frame.origin.x);
    EXPECT_EQ(22, frame.origin.y);

    EventRef event = nullptr;
    CreateEvent(nullptr, fcc("mous"), 1, 0, 0, &event);
    // (40, 30) lies in the moved pane's frame, x 31 to 131 and y 22 to 72; (5, 5) only hits the
    // content view.
    const HIPoint inside{40, 30}, outside{5, 5};
    SetEventParameter(event, fcc("wmou"), fcc("hipt"), sizeof inside, &inside);
    HIViewRef hit = nullptr;
    HIViewGetViewForMouseEvent(HIViewGetRoot(w), event, &hit);
    EXPECT_EQ(pane, hit);
    SetEventParameter(event, fcc("wmou"), fcc("hipt"), sizeof outside, &outside);
    HIViewGetViewForMouseEvent(HIViewGetRoot(w), event, &hit);
    EXPECT_EQ(content, hit);
    ReleaseEvent(event);

    // Scrolling moves the pixels and marks what it uncovered.
    DrawLog log;
    InstallEventHandler(GetControlEventTarget(pane), recordDraw, 1, &kDraw, &log, nullptr);
    HIViewSetNeedsDisplay(pane, true);
    CarbonDrawWindow(w);   // the pane is red
    // In view coordinates the pane's full 100 x 50 bounds start at the origin (5, 7).
    const HIRect area{{5, 7}, {100, 50}};
    // Moving the pixels down by 10 uncovers the top 10 rows: y 7, height 10, width 100.
    EXPECT_EQ(0, HIViewScrollRect(pane, &area, 0, 10));
    HIRect uncovered{};
    ASSERT_TRUE(CarbonViewNeedsDisplayBounds(pane, &uncovered));
    EXPECT_EQ(7, uncovered.origin.y);
    EXPECT_EQ(10, uncovered.size.height);
    EXPECT_EQ(100, uncovered.size.width);
    EXPECT_EQ(0, HIViewRemoveFromSuperview(pane));
    EXPECT_EQ(nullptr, HIViewGetSuperview(pane));
    DisposeControl(pane);
}

struct TrackLog {
    std::vector<std::pair<UInt32, HIPoint>> events;
};

// Returns eventNotHandledErr so any other handlers still see the event.
OSStatus recordTracking(EventHandlerCallRef, EventRef event, void* data)
{
    HIPoint where{};
    GetEventParameter(event, fcc("mloc"), fcc("hipt"), nullptr, sizeof where, nullptr, &where);
    static_cast<TrackLog*>(data)->events.push_back({GetEventKind(event), where});
    return eventNotHandledErr;
}

TEST_F(CarbonViews, TrackingAreasSendEnterAndExitWithTheMouse)
{
    // Runs once in a compositing window under its content view and once in a plain window under a
    // root control.
    for (WindowAttributes attributes : {WindowAttributes(kWindowCompositingAttribute), WindowAttributes(0)}) {
        WindowRef w = window(attributes);
        ControlRef parent = nullptr;
        if (attributes)
            HIViewFindByID(HIViewGetRoot(w), kHIViewWindowContentID, &parent);
        else
            CreateRootControl(w, &parent);
        ControlRef pane = nullptr;
        const Rect r{20, 30, 70, 130};
        CreateUserPaneControl(w, &r, 0, &pane);
        HIViewAddSubview(parent, pane);
        // With no shape the area covers the pane, so (40, 30) already lies inside it.
        HIViewNewTrackingArea(pane, nullptr, 0, nullptr);
        TrackLog log;
        const EventTypeSpec types[2] = {{fcc("cntl"), 23}, {fcc("cntl"), 24}};
        InstallEventHandler(GetControlEventTarget(pane), recordTracking, 2, types, &log, nullptr);
        // The first two moves stay inside the pane and give a single kind 23 event; the move to
        // (150, 90) leaves it and gives kind 24.
        CarbonSendMouse(w, 5, 40, 30, 0, 0, 0);
        CarbonSendMouse(w, 5, 50, 30, 0, 0, 0);
        CarbonSendMouse(w, 6, 150, 90, 1, 1, 0);
        ASSERT_EQ(2u, log.events.size());
        EXPECT_EQ(23u, log.events[0].first);
        EXPECT_EQ(24u, log.events[1].first);
        // View coordinates in a compositing window, the window's in another.
        EXPECT_EQ(attributes ? 120 : 150, log.events[1].second.x);
        EXPECT_EQ(attributes ? 70 : 90, log.events[1].second.y);
    }
}

TEST_F(CarbonServices, PopUpMenusAnswerTheScriptedQueueAndRecordWhatWasShown)
{
    MenuRef top = nullptr, sub = nullptr;
    // Each call gives a new ID, so two menus never share one.
    const MenuID topId = UniqueID(fcc("MENU"));
    ASSERT_EQ(0, CreateNewMenu(topId, 32, &top));
    InsertMenu(top, -1);
    const MenuID subId = UniqueID(fcc("MENU"));
    EXPECT_NE(topId, subId);
    CreateNewMenu(subId, 32, &sub);
    InsertMenu(sub, -1);
    AppendMenuItemTextWithCFString(top, "Alpha", kMenuItemAttrIgnoreMeta, 0, nullptr);
    AppendMenuItemTextWithCFString(top, "", kMenuItemAttrSeparator, 0, nullptr);
    AppendMenuItemTextWithCFString(top, "More", kMenuItemAttrIgnoreMeta, 0, nullptr);
    AppendMenuItemTextWithCFString(top, "Off", kMenuItemAttrDisabled, 0, nullptr);
    // Item 3, "More", opens the submenu.
    SetMenuItemHierarchicalID(top, 3, subId);
    AppendMenuItemTextWithCFString(sub, "Inner", 0, 0, nullptr);
    AppendMenuItemTextWithCFString(sub, "Second", 0, 0, nullptr);
    CheckMenuItem(sub, 2, true);
    SetItemCmd(top, 1, 'S');
    SetMenuItemModifiers(top, 1, kMenuShiftModifier);
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    SetMenuItemIconHandle(top, 1, kMenuCGImageRefType, icon);
    cairo_surface_destroy(icon);   // the item keeps its own reference
    EXPECT_EQ(2, CarbonMenuListCount());

    struct Row {
        std::vector<int16_t> path;
        int32_t answer;
    };
    // A choice packs the menu's ID into the high 16 bits and the item into the low 16: path {3, 2}
    // picks "Second" in the submenu, giving (subId << 16) | 2. Empty, disabled, separator and
    // out-of-range choices give 0.
    const std::vector<Row> rows = {
        {{1}, (int32_t(topId) << 16) | 1},
        {{3, 2}, (int32_t(subId) << 16) | 2},
        {{}, 0},        // dismissed
        {{4}, 0},       // disabled
        {{2}, 0},       // separator
        {{9}, 0},       // past the end
    };
    // All choices are queued up front; each PopUpMenuSelect takes the next one in order.
    for (const Row& row : rows)
        CarbonQueueMenuChoice(row.path.data(), int32_t(row.path.size()));
    for (const Row& row : rows)
        EXPECT_EQ(row.answer, PopUpMenuSelect(top, 100, 200, 3));
    // An empty queue answers 0, like a dismissal, and still counts as a pop-up: seven in all.
    EXPECT_EQ(0, PopUpMenuSelect(top, 100, 200, 3));   // nothing queued
    EXPECT_EQ(int32_t(rows.size()) + 1, CarbonPopUpCount());
    // The record starts with the position and item arguments, then one line per item with submenu
    // items indented two spaces under their parent; mark is 1 for the checked item and cmd is "-"
    // when unset.
    EXPECT_EQ(std::string("100 200 3\n"
                          "Alpha|attrs=100|mark=0|cmd=S|mods=1|icon=1\n"
                          "|attrs=40|mark=0|cmd=-|mods=0|icon=0\n"
                          "More|attrs=100|mark=0|cmd=-|mods=0|icon=0\n"
                          "  Inner|attrs=0|mark=0|cmd=-|mods=0|icon=0\n"
                          "  Second|attrs=0|mark=1|cmd=-|mods=0|icon=0\n"
                          "Off|attrs=1|mark=0|cmd=-|mods=0|icon=0\n"),
              CarbonLastPopUp());
    // DeleteMenu only takes the menu out of the list; both menus must still be disposed before the
    // count reaches 0.
    DeleteMenu(subId);
    EXPECT_EQ(nullptr, GetMenuHandle(subId));
    DisposeMenu(sub);
    DisposeMenu(top);
    EXPECT_EQ(0, CarbonMenuListCount());
}

TEST_F(CarbonServices, PasteboardsAndDragsInAndOut)
{
    PasteboardRef pasteboard = CarbonNewPasteboard();
    const UInt32 item = CarbonPasteboardAddItem(pasteboard);
    CarbonPasteboardAddFlavor(pasteboard, item, fcc("TEXT"), "hi", 2);
    CarbonPasteboardAddFlavor(pasteboard, item, fcc("utf8"), "hey", 3);
    DragRef in = CarbonNewIncomingDrag(pasteboard, 15, 25);
    CarbonReleasePasteboard(pasteboard);   // the drag holds it
    PasteboardRef got = nullptr;
    ASSERT_EQ(0, GetDragPasteboard(in, &got));
    UInt32 count = 0;
    PasteboardGetItemCount(got, &count);
    EXPECT_EQ(1u, count);
    PasteboardItemID id = 0;
    // Item indexes start at 1; with one item, index 2 fails.
    EXPECT_EQ(0, PasteboardGetItemIdentifier(got, 1, &id));
    EXPECT_NE(0, PasteboardGetItemIdentifier(got, 2, &id));
    PasteboardGetItemIdentifier(got, 1, &id);
    UInt32 flavors = 0;
    PasteboardGetItemFlavorCount(got, id, &flavors);
    EXPECT_EQ(2u, flavors);
    OSType type = 0;
    // Index 1 is "utf8" although it was added second.
    PasteboardGetItemFlavorType(got, id, 1, &type);
    EXPECT_EQ(fcc("utf8"), type);
    char buffer[8] = {};
    UInt32 size = 0;
    // The bytes come without a terminator; the zeroed buffer lets STREQ read them.
    EXPECT_EQ(0, PasteboardCopyItemFlavorBytes(got, id, fcc("utf8"), buffer, sizeof buffer, &size));
    EXPECT_EQ(3u, size);
    EXPECT_STREQ("hey", buffer);
    EXPECT_EQ(-25133, PasteboardCopyItemFlavorBytes(got, id, fcc("furl"), buffer, sizeof buffer, &size));
    Point mouse{};
    GetDragMouse(in, &mouse, nullptr);
    EXPECT_EQ(15, mouse.h);
    EXPECT_EQ(25, mouse.v);
    DisposeDrag(in);

    DragRef out = nullptr;
    ASSERT_EQ(0, NewDrag(&out));
    const unsigned char record[80] = {1, 2, 3};
    EXPECT_EQ(0, AddDragItemFlavor(out, 1, fcc("hfs "), record, sizeof record, flavorNotSaved));
    const Rect bounds{1, 2, 3, 4};
    EXPECT_EQ(0, SetDragItemBounds(out, 1, &bounds));
    // TrackDrag records the drag, so its items and flavors stay readable through the tracked-drag
    // calls, indexed from 0, after DisposeDrag.
    EXPECT_EQ(0, TrackDrag(out, nullptr, nullptr));
    DisposeDrag(out);
    ASSERT_EQ(1, CarbonTrackedDragCount());
    ASSERT_EQ(1, CarbonTrackedDragItemCount(0));
    unsigned char back[80] = {};
    FlavorFlags flags = 0;
    // Returns the bytes copied, 80 here; asking for a flavor past the last returns -1.
    EXPECT_EQ(80, CarbonTrackedDragFlavor(0, 0, 0, &type, &flags, back, sizeof back));
    EXPECT_EQ(fcc("hfs "), type);
    EXPECT_EQ(UInt32(flavorNotSaved), flags);
    EXPECT_EQ(3, back[2]);
    EXPECT_EQ(-1, CarbonTrackedDragFlavor(0, 0, 1, &type, &flags, back, sizeof back));
    EXPECT_EQ(4, CarbonTrackedDragItemBounds(0, 0).right);
}

TEST_F(CarbonServices, KeyTranslateWithTheUsLayout)
{
    KeyboardLayoutRef layout = nullptr;
    ASSERT_EQ(0, KLGetCurrentKeyboardLayout(&layout));
    const void* data = nullptr;
    ASSERT_EQ(0, KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &data));
    struct Row {
        uint16_t code;
        char plain;
        char shifted;
    };
    // Each row is a key code with its plain and shifted result; 0x200 added to the code gives the
    // shifted one, and some rows come out the same either way.
    const std::vector<Row> rows = {{0, 'a', 'A'},  {11, 'b', 'B'}, {18, '1', '!'}, {29, '0', ')'}, {27, '-', '_'},
                                   {50, '`', '~'}, {49, ' ', ' '}, {48, 9, 9},     {36, 13, 13},   {82, '0', '0'},
                                   {67, '*', '*'}, {10, 0, 0},     {122, 16, 16},  {123, 28, 28}};
    for (const Row& row : rows) {
        // Starts at 7 so the test sees KeyTranslate clear the state to 0.
        UInt32 state = 7;
        EXPECT_EQ(uint8_t(row.plain), KeyTranslate(data, row.code, &state)) << row.code;
        EXPECT_EQ(0u, state);
        EXPECT_EQ(uint8_t(row.shifted), KeyTranslate(data, uint16_t(row.code | 0x200), &state)) << row.code;
    }
    // Null layout data gives 0.
    EXPECT_EQ(0u, KeyTranslate(nullptr, 0, nullptr));
}

TEST_F(CarbonServices, SystemValuesCursorsAndHelpTags)
{
    int32_t version = 0;
    EXPECT_EQ(0, Gestalt(fcc("sysv"), &version));
    EXPECT_EQ(0x1049, version);
    // Set values last until CarbonResetRecords, which brings back the defaults checked at the end.
    CarbonSetSystemVersion(0x1020);
    Gestalt(fcc("sysv"), &version);
    EXPECT_EQ(0x1020, version);
    EXPECT_EQ(gestaltUndefSelectorErr, Gestalt(fcc("cpuf"), &version));
    EXPECT_EQ(30u, GetDblTime());
    CarbonSetDoubleClickTicks(20);
    EXPECT_EQ(20u, GetDblTime());
    SetThemeCursor(17);
    EXPECT_EQ(17u, CarbonThemeCursor());

    HMHelpContentRec tag{};
    tag.absHotRect = Rect{10, 20, 30, 40};
    tag.content[0].contentType = kHMStringContent;
    tag.content[0].text = "Volume";
    // Showing and hiding a tag are each counted, and the shown text and rect are kept for
    // checking.
    EXPECT_EQ(0, HMDisplayTag(&tag));
    EXPECT_TRUE(CarbonHelpTagShown());
    EXPECT_STREQ("Volume", CarbonHelpTagText());
    EXPECT_EQ(40, CarbonHelpTagRect().right);
    HMHideTag();
    EXPECT_FALSE(CarbonHelpTagShown());
    EXPECT_EQ(1, CarbonHelpTagShowCount());
    EXPECT_EQ(1, CarbonHelpTagHideCount());

    CarbonResetRecords();
    Gestalt(fcc("sysv"), &version);
    EXPECT_EQ(0x1049, version);
    EXPECT_EQ(30u, GetDblTime());
    EXPECT_EQ(0u, CarbonThemeCursor());
}

TEST_F(CarbonServices, EventsBecomeEventRecords)
{
    WindowRef w = window(0);
    // The character ends up in the message's low byte with 7 in the byte above it, and 0x200 is
    // carried over as the modifiers.
    EventRef key = CarbonNewKeyEvent(1, 'x', 7, 0x200);
    EventRecord record{};
    ASSERT_TRUE(ConvertEventRefToEventRecord(key, &record));
    EXPECT_EQ(3, record.what);
    // EXPECT_EQ binds const references, which cannot bind to packed fields, so the fields are
    // copied first.
    const uint32_t message = record.message;   // the record is packed
    const uint16_t modifiers = record.modifiers;
    EXPECT_EQ((7u << 8) | 'x', message);
    EXPECT_EQ(0x200, modifiers);
    EventRef text = CarbonNewTextInputEvent(key);
    EventRef inner = nullptr;
    GetEventParameter(text, fcc("tske"), fcc("evrf"), nullptr, sizeof inner, nullptr, &inner);
    EXPECT_EQ(key, inner);
    // A text-input event that wraps a key event does not convert.
    EXPECT_FALSE(ConvertEventRefToEventRecord(text, &record));
    ReleaseEvent(text);
    ReleaseEvent(key);
    (void)w;
}

} // namespace
