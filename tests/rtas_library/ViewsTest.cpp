/*
 * Tests the plug-in view library: how AddSubView fits a view into the tree, how clicks, tracking
 * and drags travel through it under a scripted mouse, hiding, nested focus, key focus and Tab
 * order, redraws held back under an obscuring menu, the description language that turns
 * dialog-item text into views, and the plate drawing with its colours and shared patterns. Every
 * test runs in RtasViewsFixture, which provides an offscreen port whose pixels the tests read back
 * and an empty resource map. A run-loop timer moves the scripted mouse one step per turn. Probe
 * stands in for a real view and logs events, hilites, key calls, drawn rects and its description's
 * strings.
 */
#include "CCustomView.h"
#include "CDescriptionParser.h"
#include "CStaticTextView.h"
#include "DAEError.h"
#include "DialogItem.h"
#include "FourCharCode.h"
#include "ViewFactory.h"

#include "MacCore.h"
#include "PixPatTile.h"
#include "QuickDrawTest.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes Rect's own field order: top, left, bottom, right.
Rect R(int top, int left, int bottom, int right)
{
    return {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// Turns a Rect into a vector so EXPECT_EQ can compare two rects and print them when they differ.
std::vector<int> V(const Rect& r)
{
    return {r.top, r.left, r.bottom, r.right};
}

// A view that records what reaches it and reads one more group of its description: strings.
class Probe : public CCustomView {
public:
    explicit Probe(Rect rect = R(0, 0, 0, 0), bool enabled = true, const char* name = "")
    {
        SetRect(rect);
        SetEnabled(enabled);
        name_ = name;
    }
    // Logs its name before passing the event on, so a test can see which view in the tree received
    // a click.
    void HandleEvent(const EventRecord* event) override
    {
        events.push_back(name_);
        CCustomView::HandleEvent(event);
    }
    void SetHilite(bool flag) override
    {
        hilites.push_back(flag);
        CCustomView::SetHilite(flag);
    }
    bool WantsKeyFocus() override { return wantsKeys; }
    void BeginKeyFocus() override { keyLog.push_back("begin " + name_); }
    void EndKeyFocus(bool accept) override { keyLog.push_back((accept ? "accept " : "cancel ") + name_); }
    void HandleKey(char key, bool* handled) override
    {
        keyLog.push_back(std::string("key ") + key + " " + name_);
        *handled = true;
    }
    void DrawContent(const Rect* rect) override
    {
        drawn.push_back(*rect);
        CCustomView::DrawContent(rect);
    }
    void SubViewDragged(CPlugInView*) override { ++dragged; }
    // hostHighlight of -1 means the host highlight is off. A value of 0 or more is handed back as
    // the highlight colour.
    bool GetHighlight() override { return hostHighlight >= 0; }
    void GetHighlightInfo(int16_t* color, int32_t* value, unsigned char* text) override
    {
        *color = int16_t(hostHighlight);
        *value = 0;
        text[0] = 0;
    }
    // The base class reads the description first. If a group follows the first one, each of its
    // nodes must be a string or CDAEError(-7400) is thrown. Each string is stored from its Pascal
    // form, a length byte followed by that many characters.
    void InitFromDescription(CDescriptionParser& parser) override
    {
        CCustomView::InitFromDescription(parser);
        if (!parser.GetGroups()->next)
            return;
        for (const SDescriptionNode* n = parser.NextGroup()->group; n; n = n->next) {
            if (n->kind != SDescriptionNode::kString)
                throw CDAEError(-7400);
            strings.emplace_back(reinterpret_cast<const char*>(n->string + 1), n->string[0]);
        }
    }

    std::string name_;
    bool wantsKeys = false;
    int hostHighlight = -1;
    int dragged = 0;
    std::vector<Rect> drawn;
    std::vector<std::string> strings;
    // Static logs shared by every probe. Events, hilites and key calls are checked for the whole
    // tree, and SetUp clears them before each test.
    static std::vector<std::string> events;
    static std::vector<bool> hilites;
    static std::vector<std::string> keyLog;
};
std::vector<std::string> Probe::events;
std::vector<bool> Probe::hilites;
std::vector<std::string> Probe::keyLog;

// An offscreen port, an empty resource map made current and the input state cleared; a scripted
// mouse that moves one step on each turn of the run loop (each idle pump), through a timer that
// is due again at every turn.
class RtasViewsFixture : public ::testing::Test {
protected:
    using Timer = platform::runloop::Timer;

    // The offscreen port is 240 wide and 160 tall, which is the root size most tests use.
    void SetUp() override
    {
        port = QDNewOffscreenPort(240, 160);
        resources = MacCoreNewResourceMap();
        MacCoreResetInput();
        Probe::events.clear();
        Probe::hilites.clear();
        Probe::keyLog.clear();
        // The timer is due at once. Fired reschedules it for now on every call, so it fires on
        // each turn of the run loop instead of at its 1.0 interval.
        turnTimer = Timer::create(platform::runloop::clock().now(), 1.0, &RtasViewsFixture::Fired, this);
        platform::runloop::RunLoop::current().addTimer(turnTimer);
    }
    // The obscuring area is static. Clearing it here keeps a test that ends early from leaving a
    // menu over the next test's views.
    void TearDown() override
    {
        turnTimer->invalidate();
        turnTimer->release();
        MacCoreResetInput();
        CPlugInView::SetObscuringArea(nullptr, nullptr);
        CloseResFile(resources);
        QDDisposeOffscreenPort(port);
    }
    static void Fired(Timer* timer, void* context)
    {
        timer->setNextFireTime(platform::runloop::clock().now());
        auto* self = static_cast<RtasViewsFixture*>(context);
        if (self->onTurn)
            self->onTurn();
        // onTurn runs before the mouse moves, so a watcher sees the state left by the previous
        // step.
        self->Turn();
    }
    void Turn()
    {
        ++turns;
        // Once the script is used up, the mouse is put down at its last point with the button up,
        // which is how a tracked click or drag ends.
        if (script.empty()) {
            MacCoreSetMouse(last, false);
            return;
        }
        last = script.front();
        script.erase(script.begin());
        MacCoreSetMouse(last, true);
    }
    // Presses at the first point; each idle pump moves to the next; released after the last.
    void ScriptMouse(std::vector<Point> points)
    {
        last = points.front();
        MacCoreSetMouse(last, true);
        // The first point is pressed now. Only the rest wait for turns of the run loop.
        script.assign(points.begin() + 1, points.end());
    }
    EventRecord Click(int h, int v, uint32_t message = 0)
    {
        EventRecord e{};
        e.what = 1;
        e.message = message;
        // Point stores v before h, so the arguments are swapped into place.
        e.where = {int16_t(v), int16_t(h)};
        return e;
    }
    uint32_t Pixel(int h, int v) { return QDPortPixel(port, int16_t(h), int16_t(v)); }

    CGrafPtr port = nullptr;
    int16_t resources = 0;
    Timer* turnTimer = nullptr;
    std::function<void()> onTurn; // runs before each step of the script
    std::vector<Point> script;
    Point last{0, 0};
    int turns = 0;
};

using RtasViewsTree = RtasViewsFixture;

// With fit true, AddSubView hands a new view down to the deepest child whose rect encloses it, and
// an equal rect counts as enclosed. A view that crosses a child's edge stays with the root. Each
// view is appended after its new parent's other children.
TEST_F(RtasViewsTree, FitSinksIntoTheDeepestEnclosingChild)
{
    CNoResourceView root;
    root.SetRect(R(0, 0, 100, 100));
    auto* a = new Probe(R(10, 10, 60, 60));
    auto* a1 = new Probe(R(20, 20, 40, 40));
    root.AddSubView(a, true);
    // a1 lies inside a, so although it is added to the root it ends up as a's child.
    root.AddSubView(a1, true);
    EXPECT_EQ(a1->GetSuperView(), a);

    struct Case {
        const char* name;
        Rect rect;
        CPlugInView* parent;
    };
    const Case cases[] = {
        {"inside the grandchild", R(25, 25, 30, 30), a1},
        {"touching the grandchild's edges", R(20, 20, 40, 40), a1},
        {"inside the child only", R(45, 45, 50, 50), a},
        {"across the child's edge", R(5, 5, 50, 50), &root},
        {"beside every child", R(70, 70, 80, 80), &root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* v = new Probe(c.rect);
        root.AddSubView(v, true);
        EXPECT_EQ(v->GetSuperView(), c.parent);
        CPlugInView* lastChild = c.parent->GetFirstSubView();
        while (lastChild->GetNextSibling())
            lastChild = lastChild->GetNextSibling();
        EXPECT_EQ(lastChild, v); // appended last
    }
    auto* unfitted = new Probe(R(25, 25, 30, 30));
    // With fit false the view stays with the root, though it lies inside a1.
    root.AddSubView(unfitted, false);
    EXPECT_EQ(unfitted->GetSuperView(), &root);
    root.AddSubView(nullptr, true); // ignored
}

// The search checks all of a view's children before it looks into their subtrees. So b, a child,
// is found before deep, a grandchild under the earlier a. Identifiers match case-sensitively, and
// "NONE", the default, is never found.
TEST_F(RtasViewsTree, FindByIdentifierChildrenFirst)
{
    CNoResourceView root;
    auto* a = new Probe;
    auto* b = new Probe;
    auto* deep = new Probe;
    a->AddSubView(deep, false);
    root.AddSubView(a, false);
    root.AddSubView(b, false);
    deep->SetID(FourCharCode("knob"));
    b->SetID(FourCharCode("knob"));
    EXPECT_EQ(root.FindSubViewByID(FourCharCode("knob")), b);
    b->SetID(FourCharCode("NoID"));
    EXPECT_EQ(root.FindSubViewByID(FourCharCode("knob")), deep);
    EXPECT_EQ(root.FindSubViewByID(FourCharCode("NoID")), b);
    EXPECT_EQ(a->GetID(), FourCharCode("NONE"));
    EXPECT_EQ(root.FindSubViewByID(FourCharCode("NONE")), nullptr);
    EXPECT_EQ(root.FindSubViewByID(FourCharCode("none")), nullptr);
}

using RtasViewsMouse = RtasViewsFixture;

// A click goes to the deepest view under the point. From there it climbs past disabled views to
// the nearest enabled one. It reaches nobody when the climb ends at a disabled root, and nobody
// when the point is outside the root. Grandchild and offChild are fitted into child and off, so a
// click at (75, 75) climbs from offChild through off.
TEST_F(RtasViewsMouse, ClickGoesToTheNearestEnabledView)
{
    struct Case {
        const char* name;
        bool rootEnabled;
        int h, v;
        const char* receiver; // empty: nobody
    };
    const Case cases[] = {
        {"enabled child", true, 15, 15, "child"},
        {"disabled grandchild", true, 35, 35, "child"},
        {"disabled grandchild of a disabled child", true, 75, 75, "root"},
        {"outside every child, enabled root", true, 150, 100, "root"},
        {"outside every child, disabled root", false, 150, 100, ""},
        {"disabled chain up to a disabled root", false, 75, 75, ""},
        {"outside the root", true, 230, 150, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe root(R(0, 0, 120, 200), c.rootEnabled, "root");
        auto* child = new Probe(R(10, 10, 50, 50), true, "child");
        auto* grandchild = new Probe(R(30, 30, 40, 40), false, "grandchild");
        auto* off = new Probe(R(60, 60, 90, 90), false, "off");
        auto* offChild = new Probe(R(70, 70, 80, 80), false, "offChild");
        root.AddSubView(child, true);
        root.AddSubView(grandchild, true);
        root.AddSubView(off, true);
        root.AddSubView(offChild, true);
        root.SetPort(port);
        Probe::events.clear();
        const EventRecord click = Click(c.h, c.v);
        root.MouseDown(&click);
        EXPECT_EQ(Probe::events, std::string(c.receiver).empty() ? std::vector<std::string>{}
                                                                  : std::vector<std::string>{c.receiver});
        // The focus taken to handle the click is undone by the time MouseDown returns.
        EXPECT_EQ(root.GetFocusDepth(), 0);
    }
}

// A click whose message is kSyntheticClick is delivered without tracking: no hilite and no turn of
// the run loop. A real click tracks. The press at (20, 20) and turn 1 keep the button in (hilite
// on), turn 2 moves out to (80, 80) (off), turn 3 comes back to (30, 30) (on), and turn 4 finds
// the script empty and releases (off). That gives four turns.
TEST_F(RtasViewsMouse, SyntheticClickStartsNoTracking)
{
    Probe root(R(0, 0, 120, 200), true, "root");
    auto* button = new Probe(R(10, 10, 50, 50), true, "button");
    root.AddSubView(button, true);
    root.SetPort(port);

    ScriptMouse({{20, 20}, {20, 20}, {20, 20}});
    const EventRecord synthetic = Click(20, 20, CPlugInView::kSyntheticClick);
    root.MouseDown(&synthetic);
    EXPECT_EQ(Probe::events, std::vector<std::string>{"button"});
    EXPECT_TRUE(Probe::hilites.empty());
    EXPECT_EQ(turns, 0);

    // A real click tracks while the button is held: in, out, in again, released.
    ScriptMouse({{20, 20}, {20, 20}, {80, 80}, {30, 30}});
    const EventRecord click = Click(20, 20);
    root.MouseDown(&click);
    EXPECT_EQ(Probe::hilites, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(button->IsHilited());
    EXPECT_EQ(turns, 4);
}

// A draggable knob follows the mouse but stays inside its parent, the frame, inset by one pixel:
// its rect is held within 11..109. Points are {v, h}. The first step moves the mouse by v 5 and h
// 2 from the press at (30, 30), which takes the knob from (20, 20, 40, 40) to (25, 22, 45, 42).
// Far points pin it to an edge, such as (89, 89, 109, 109).
TEST_F(RtasViewsMouse, DraggedSubviewStaysInsideItsParentInsetByOne)
{
    CNoResourceView root;
    root.SetRect(R(0, 0, 160, 240));
    root.SetEnabled(true);
    auto* frame = new Probe(R(10, 10, 110, 110), true, "frame");
    auto* knob = new Probe(R(20, 20, 40, 40), true, "knob");
    knob->SetDraggable(true);
    knob->SetPlate(true, 2, 0);
    root.AddSubView(frame, true);
    root.AddSubView(knob, true);
    ASSERT_EQ(knob->GetSuperView(), frame);
    root.SetPort(port);
    root.Update(nullptr);
    // The knob's face shows the style-2 plate colour before the drag starts.
    ASSERT_EQ(Pixel(25, 25), 0xFF9999u);

    struct Step {
        Point mouse;
        Rect knob;
    };
    // Pressed at (30, 30) on the knob's centre.
    const Step steps[] = {
        {{35, 32}, R(25, 22, 45, 42)},   {{200, 300}, R(89, 89, 109, 109)}, {{-50, -50}, R(11, 11, 31, 31)},
        {{-50, 300}, R(11, 89, 31, 109)}, {{60, 60}, R(50, 50, 70, 70)},
    };
    std::vector<Point> points{{30, 30}};
    for (const auto& s : steps)
        points.push_back(s.mouse);
    ScriptMouse(points);

    struct Watch {
        Probe* knob;
        std::vector<std::vector<int>> rects;
        bool dragging = true;
    } watch{knob, {}};
    onTurn = [&watch] {
        // The first turn records the knob before any step, so rects[i + 1] belongs to steps[i].
        watch.rects.push_back(V(watch.knob->GetRect()));
        watch.dragging = watch.dragging && watch.knob->IsBeingDragged();
    };
    const EventRecord click = Click(30, 30);
    root.MouseDown(&click);
    onTurn = nullptr;

    ASSERT_EQ(watch.rects.size(), std::size(steps) + 1);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(watch.rects[i + 1], V(steps[i].knob));
    }
    EXPECT_TRUE(watch.dragging);
    EXPECT_FALSE(knob->IsBeingDragged());
    // SubViewDragged reaches the parent once per move of the knob: five steps, five calls.
    EXPECT_EQ(frame->dragged, int(std::size(steps)));
    EXPECT_EQ(Probe::hilites, (std::vector<bool>{true, false}));
    EXPECT_EQ(root.GetFocusDepth(), 0);
    // Every place the knob left shows the root's background again; its last place, the knob.
    for (const auto& s : steps) {
        const Rect& k = s.knob;
        // The last step's place is where the knob now rests, so it is not checked for background.
        if (k.top == 50)
            continue;
        EXPECT_EQ(Pixel(k.left + 5, k.top + 5), 0x888888u) << "left " << k.left << " top " << k.top;
    }
    EXPECT_EQ(Pixel(25, 25), 0x888888u);
    EXPECT_EQ(Pixel(55, 55), 0xFF9999u);
}

using RtasViewsGeometry = RtasViewsFixture;

// HideView moves a view 16384 pixels to the right. A second hide or show changes nothing. The one
// hide and the one show each invalidate the old and the new place, which makes four rects.
TEST_F(RtasViewsGeometry, HideTwiceMovesOnceAndShowRestores)
{
    CNoResourceView root;
    root.SetRect(R(0, 0, 160, 240));
    auto* v = new Probe(R(5, 7, 25, 37));
    root.AddSubView(v, true);
    root.SetPort(port);
    v->HideView();
    EXPECT_EQ(V(v->GetRect()), V(R(5, 7 + 16384, 25, 37 + 16384)));
    v->HideView();
    EXPECT_EQ(V(v->GetRect()), V(R(5, 7 + 16384, 25, 37 + 16384)));
    v->ShowView();
    EXPECT_EQ(V(v->GetRect()), V(R(5, 7, 25, 37)));
    v->ShowView();
    EXPECT_EQ(V(v->GetRect()), V(R(5, 7, 25, 37)));
    // Each move invalidated the old and the new place.
    EXPECT_EQ(QDCountInvalRects(GetWindowFromPort(port)), 4);
}

// Focus needs a port, or it throws -7053. Focus nests up to four deep, so a fifth Focus throws
// -7400, and so does an Unfocus with nothing focused.
TEST_F(RtasViewsGeometry, FocusNestsFourDeep)
{
    CNoResourceView view;
    view.SetRect(R(0, 0, 10, 10));
    auto code = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const CDAEError& e) {
            return e.code;
        }
        return 0;
    };
    EXPECT_EQ(code([&] { view.Focus(nullptr); }), -7053); // no port
    view.SetPort(port);
    EXPECT_EQ(code([&] { view.Unfocus(); }), -7400);
    for (int i = 0; i < 4; ++i)
        view.Focus(nullptr);
    EXPECT_EQ(code([&] { view.Focus(nullptr); }), -7400);
    for (int i = 0; i < 4; ++i)
        view.Unfocus();
    EXPECT_EQ(code([&] { view.Unfocus(); }), -7400);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_NE(current, port); // the port before the first focus is current again
}

using RtasViewsKeys = RtasViewsFixture;

// The fields a to e sit side by side along the top, 30 pixels wide at 40-pixel steps. Tab skips b,
// which wants no keys, and d, which is disabled, and wraps from e to a. Shift-Tab walks back the
// same way. Other keys go to the focused field. Key 3 accepts and begins the same field again, 13
// accepts and ends the focus, and 27 cancels it.
TEST_F(RtasViewsKeys, TabOrderAndTheSpecialKeys)
{
    Probe root(R(0, 0, 160, 240), true, "root");
    const char* names[] = {"a", "b", "c", "d", "e"};
    std::vector<Probe*> fields;
    for (int i = 0; i < 5; ++i) {
        fields.push_back(new Probe(R(10, 10 + 40 * i, 30, 40 + 40 * i), true, names[i]));
        fields.back()->wantsKeys = true;
        root.AddSubView(fields.back(), true);
    }
    fields[1]->wantsKeys = false;   // b takes no keys
    fields[3]->SetEnabled(false);   // d is disabled
    root.SetPort(port);
    root.Activate();
    const EventRecord click = Click(20, 20);
    // The click lands in a, which wants keys, so a takes the key focus.
    root.MouseDown(&click);
    ASSERT_EQ(root.GetKeyFocusView(), fields[0]);
    EXPECT_EQ(Probe::keyLog, std::vector<std::string>{"begin a"});   // as Tab would begin it
    root.MouseDown(&click);   // already the key focus: not begun again
    EXPECT_EQ(Probe::keyLog, std::vector<std::string>{"begin a"});

    struct Case {
        char key;
        uint16_t modifiers;
        const char* focus; // afterwards; empty for none
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {9, 0, "c", {"accept a", "begin c"}},
        {9, 0, "e", {"accept c", "begin e"}},
        {9, 0, "a", {"accept e", "begin a"}},
        {9, 0x0200, "e", {"accept a", "begin e"}},
        {9, 0x0200, "c", {"accept e", "begin c"}},
        {'x', 0, "c", {"key x c"}},
        {3, 0, "c", {"accept c", "begin c"}},
        {13, 0, "", {"accept c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << " modifiers " << c.modifiers);
        Probe::keyLog.clear();
        EventRecord key{};
        key.what = 3;
        key.message = uint8_t(c.key);
        key.modifiers = c.modifiers;
        bool handled = false;
        root.KeyDown(&key, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(Probe::keyLog, c.log);
        auto* focus = static_cast<Probe*>(root.GetKeyFocusView());
        EXPECT_EQ(focus ? focus->name_ : "", c.focus);
    }
    // This event's modifiers are 0 and its code is 'y'. With no key-focus view, KeyDown reports it
    // unhandled.
    EventRecord key{};
    key.message = 'y';
    bool handled = true;
    root.KeyDown(&key, &handled);
    EXPECT_FALSE(handled); // no key-focus view

    // h 100 falls in c, whose rect runs from 90 to 120.
    const EventRecord again = Click(100, 20);
    root.MouseDown(&again);
    ASSERT_EQ(root.GetKeyFocusView(), fields[2]);
    Probe::keyLog.clear();
    key.message = 27;
    root.KeyDown(&key, &handled);
    EXPECT_EQ(Probe::keyLog, std::vector<std::string>{"cancel c"});
    EXPECT_EQ(root.GetKeyFocusView(), nullptr);

    root.MouseDown(&again);
    Probe::keyLog.clear();
    root.SetPort(nullptr); // a window going away ends the key focus
    EXPECT_EQ(Probe::keyLog, std::vector<std::string>{"cancel c"});
    EXPECT_EQ(root.GetKeyFocusView(), nullptr);
}

using RtasViewsObscuring = RtasViewsFixture;

// While a menu port obscures part of the window, updates draw only outside it and record the view
// for a later redraw. The same view recorded twice is kept once. Clearing the area redraws it once
// with the union of both rects: (25, 25, 45, 65) and (60, 90, 90, 130) give (25, 25, 90, 130).
TEST_F(RtasViewsObscuring, ViewsUnderAMenuAreRedrawnOnceWithTheUnion)
{
    CNoResourceView root;
    root.SetRect(R(0, 0, 160, 240));
    auto* v = new Probe(R(20, 20, 100, 140));
    root.AddSubView(v, true);
    root.SetPort(port);
    v->SetPlate(true, 2, 0);
    QDClearInvalRects(GetWindowFromPort(port));
    const Rect all = R(0, 0, 160, 240);
    SetPort(port);
    // The port is erased to white, so a pixel the update did not touch reads 0xFFFFFF.
    EraseRect(&all);

    CGrafPtr menu = QDNewOffscreenPort(60, 40);
    QDSetPortGlobalOrigin(menu, 50, 40); // the menu's port lies over (50, 40) .. (110, 80)
    const Rect menuArea = R(0, 0, 40, 60);
    CPlugInView::SetObscuringArea(menu, &menuArea);

    // The menu covers part of what is drawn: those pixels stay as they were.
    const Rect first = R(25, 25, 45, 65), second = R(60, 90, 90, 130);
    v->Update(&first);
    EXPECT_EQ(Pixel(30, 30), 0xFF9999u); // beside the menu: the red face
    EXPECT_EQ(Pixel(55, 42), 0xFFFFFFu); // under it: untouched
    v->Update(&second);
    EXPECT_EQ(Pixel(100, 70), 0xFFFFFFu);
    EXPECT_EQ(CPlugInView::PendingRedrawCount(), 1);

    v->drawn.clear();
    CPlugInView::SetObscuringArea(nullptr, nullptr);
    EXPECT_EQ(CPlugInView::PendingRedrawCount(), 0);
    ASSERT_EQ(v->drawn.size(), 1u);
    EXPECT_EQ(V(v->drawn[0]), V(R(25, 25, 90, 130))); // the union of both
    EXPECT_EQ(Pixel(55, 42), 0xFF9999u);
    EXPECT_EQ(Pixel(100, 70), 0xFF9999u);
    EXPECT_EQ(root.GetFocusDepth(), 0);
    EXPECT_EQ(v->GetFocusDepth(), 0);

    // A view deleted while recorded is not redrawn.
    CPlugInView::SetObscuringArea(menu, &menuArea);
    v->Update(&first);
    EXPECT_EQ(CPlugInView::PendingRedrawCount(), 1);
    // Deleting the view drops its pending redraw, so clearing the area afterwards redraws nothing.
    delete v;
    EXPECT_EQ(CPlugInView::PendingRedrawCount(), 0);
    CPlugInView::SetObscuringArea(nullptr, nullptr);
    QDDisposeOffscreenPort(menu);
}

} // namespace

namespace {

// Factories for RegisterViewType. NewNothing returns null, so the tests can see what building does
// when a factory gives no view.
CCustomView* NewProbe()
{
    return new Probe;
}
CCustomView* NewStaticText()
{
    return new CStaticTextView;
}
CCustomView* NewNothing()
{
    return nullptr;
}

// Builds a static-text dialog item carrying the given text as its data, with its length in
// dataLength.
SDialogItem Item(const std::string& text, Rect rect, uint8_t type)
{
    SDialogItem item{};
    SetDialogItemRect(item, rect);
    item.type = type;
    item.dataLength = uint8_t(text.size());
    std::memcpy(item.data, text.data(), text.size());
    return item;
}

class RtasViewsDescription : public RtasViewsFixture {
protected:
    // Both names build a Probe, so the description tests can look at what a view received.
    void SetUp() override
    {
        RtasViewsFixture::SetUp();
        RegisterViewType("Probe", NewProbe);
        RegisterViewType("NoUIView", NewProbe);
    }
    bool Parses(const std::string& text)
    {
        CDescriptionParser parser;
        return parser.Parse(text.data(), text.size());
    }
    void AddResource(const char (&type)[5], int16_t id, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(MacCoreAddResource(resources, FourCharCode(type), id, nullptr, bytes.data(), int32_t(bytes.size())));
    }
};

// Each case is whether the text parses as a description at all. The forty-deep nesting below is
// balanced, yet it is still refused.
TEST_F(RtasViewsDescription, WhatIsADescription)
{
    struct Case {
        const char* text;
        bool description;
    };
    const Case cases[] = {
        {"!NoUIView[('NoID')]", true},
        {"!Background[('back' 2 plate)]", true},
        {"  !Background,[ ( 'back' inversePlate ) ]  ", true},
        {"!Background(('back'))", true},
        {"!Background[('back') (\"a\\tb\" 'x' '' 0x1F -.5)]", true},
        {"!Background[('ba')]", false},
        {"!Background[('back') 5]", false},
        {"!Background[('back'), plate]", false},
        {"!Background[]", false},
        {"!Background[('back')] extra", false},
        {"!Background[('back')]!", false},
        {"Background[('back')]", false},
        {"!plate[('back')]", false},
        {"!Background[('back' unknownWord)]", false},
        {"!Background[('back' \"bad \\q escape\")]", false},
        {"!Background[('back' \"quote \\\" inside\")]", false},
        {"!Background[('back' \"unclosed)]", false},
        {"!Background[('back' 'unclosed)]", false},
        {"!Background[('back' 'abcde')]", false},
        {"!Background[('back' 'abc')]", false},
        {"!Background[('back')", false},
        {"!Background[('back')))", false},
        {"!Background[('back' - x)]", false},
        {"!Background[('back' getList)]", false},
        {"!Background[('back' getString)]", false},
        {"!Background[('back' getString 3)]", false},
        {"!Background[('back' getString(1))]", false},
        {"!Background[('back' getString(1 \"2\"))]", false},
        {"!Background[('back' #)]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parses(c.text), c.description);
    }
    std::string deep = "!Background[";
    for (int i = 0; i < 40; ++i)
        deep += "(";
    EXPECT_FALSE(Parses(deep + std::string(40, ')') + "]"));
}

TEST_F(RtasViewsDescription, NumbersAndLiterals)
{
    CDescriptionParser parser;
    const std::string text = "!Background[('back') (-.5 0x1F - 3 12 1.25 'a' '' 'ABCD' \"x\\ny\" `q`)]";
    // Backquotes are not quotes to the parser: only AddStaticTextView turns them into quotes.
    EXPECT_FALSE(parser.Parse(text.data(), text.size()));
    const std::string plain = "!Background[('back') (-.5 0x1F - 3 12 1.25 'a' '' 'ABCD' \"x\\ny\" left ASCII)]";
    ASSERT_TRUE(parser.Parse(plain.data(), plain.size()));
    const SDescriptionNode* n = parser.GetGroups()->next->group;
    struct Expect {
        int16_t kind;
        double value;
    };
    // Expected nodes in order. -.5 and 1.25 are kind 8 with a float. 0x1F, "- 3" and 12 are kind 7
    // with 31, -3 and 12. 'a' and '' are kind 1 with the character or 0. 'ABCD' is kind 2 with the
    // packed code. The string is kind 6. The words left and ASCII are kind 3 with 0 and 27.
    const Expect expected[] = {{8, -0.5}, {7, 31}, {7, -3}, {7, 12}, {8, 1.25}, {1, 'a'}, {1, 0}, {2, double(FourCharCode("ABCD"))},
                               {6, 0},    {3, 0},  {3, 27}};
    for (const auto& e : expected) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->kind, e.kind);
        if (e.kind == 8)
            EXPECT_FLOAT_EQ(n->number, float(e.value));
        else if (e.kind == 2)
            EXPECT_EQ(uint32_t(n->value), uint32_t(e.value));
        else if (e.kind == 6)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(n->string + 1), n->string[0]), "x\ny");
        else
            EXPECT_EQ(n->value, int32_t(e.value));
        n = n->next;
    }
    EXPECT_EQ(n, nullptr);
}

TEST_F(RtasViewsDescription, AFullArenaIsNoDescription)
{
    auto numbers = [](int count) {
        std::string text = "!Background[('back') (";
        for (int i = 0; i < count; ++i)
            text += "1 ";
        return text + ")]";
    };
    const size_t perNode = sizeof(SDescriptionNode);
    // fits numbers fill the arena to the node, so fits + 2 exceeds it. Long strings run out of
    // room as well.
    const int fits = int(CDescriptionParser::kArenaSize / perNode) - 6; // marker, creator, 3 groups, code
    EXPECT_TRUE(Parses(numbers(fits)));
    EXPECT_FALSE(Parses(numbers(fits + 2)));
    std::string strings = "!Background[('back') (";
    for (int i = 0; i < 20; ++i)
        strings += "\"" + std::string(250, 's') + "\" ";
    EXPECT_FALSE(Parses(strings + ")]"));
}

TEST_F(RtasViewsDescription, BuildsTheRegisteredTypeWithItsIdentifier)
{
    CNoResourceView root;
    root.SetRect(R(0, 0, 160, 240));
    // The arguments give left 10, top 20, width 100 and height 50, which makes the rect (20, 10,
    // 70, 110). The view is placed under root.
    CCustomView* view = AddStaticTextView(&root, "!NoUIView[('NoID')]", 10, 20, 100, 50, false);
    auto* probe = dynamic_cast<Probe*>(view);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetID(), FourCharCode("NoID"));
    EXPECT_FALSE(probe->IsEnabled());
    EXPECT_EQ(V(probe->GetRect()), V(R(20, 10, 70, 110)));
    EXPECT_EQ(probe->GetSuperView(), &root);

    CCustomView* enabled = AddStaticTextView(&root, "!NoUIView[('NoID')]", 0, 0, 5, 5, true);
    EXPECT_TRUE(enabled->IsEnabled());

    // A second registration of a name replaces the first. NoUIView is then put back for the rest
    // of the test.
    RegisterViewType("NoUIView", NewStaticText); // registered again: the later one builds
    CCustomView* later = AddStaticTextView(&root, "!NoUIView[('NoID')]", 0, 0, 5, 5, true);
    EXPECT_NE(dynamic_cast<CStaticTextView*>(later), nullptr);
    RegisterViewType("NoUIView", NewProbe);

    bool ok = true;
    // With 0x80 in the item type the view is built disabled. "2 plate" gives a plate of style 2.
    const SDialogItem item = Item("!Background[('back' 2 plate)]", R(1, 2, 3, 4), kStaticTextDialogItem | 0x80);
    std::unique_ptr<CCustomView> plate(CreateViewFromItem(&item, &ok));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(plate->HasPlate());
    EXPECT_EQ(plate->GetStyle(), 2);
    EXPECT_FALSE(plate->IsInverse());
    EXPECT_FALSE(plate->IsEnabled());
    EXPECT_EQ(V(plate->GetRect()), V(R(1, 2, 3, 4)));
    const SDialogItem pressed = Item("!Background[('back' inversePlate)]", R(1, 2, 3, 4), kStaticTextDialogItem);
    std::unique_ptr<CCustomView> grey(CreateViewFromItem(&pressed, &ok));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(grey->HasPlate() && grey->IsInverse());
    EXPECT_EQ(grey->GetStyle(), 0);

    // Each of these texts is refused, either because it does not parse or because its creator
    // cannot build from it. The answer is null with ok set false, and nothing is thrown.
    for (const char* text : {"!Background[(plate)]", "!Background[('back' \"text\")]", "!Background[('back' 1.5)]",
                             "just text", "!Probe[('back') (12)]"}) {
        SCOPED_TRACE(text);
        const SDialogItem refused = Item(text, R(0, 0, 1, 1), kStaticTextDialogItem);
        EXPECT_EQ(CreateViewFromItem(&refused, &ok), nullptr);
        EXPECT_FALSE(ok);
    }

    RegisterViewType("Nothing", NewNothing);
    RegisterKeyword("NoCreator", 4, 0);
    // A factory that returns null and a keyword registered with no creator both throw -7053,
    // unlike the refused texts above.
    for (const char* text : {"!Nothing[('back')]", "!NoCreator[('back')]"}) {
        SCOPED_TRACE(text);
        const SDialogItem broken = Item(text, R(0, 0, 1, 1), kStaticTextDialogItem);
        try {
            CreateViewFromItem(&broken, &ok);
            ADD_FAILURE() << "no error";
        } catch (const CDAEError& e) {
            EXPECT_EQ(e.code, -7053);
        }
    }
}

TEST_F(RtasViewsDescription, PlainTextAndBackquotes)
{
    CNoResourceView root;
    root.SetRect(R(0, 0, 160, 240));
    // Backquotes in the text become double quotes before parsing, so the strings group reaches the
    // probe without them.
    auto* probe = dynamic_cast<Probe*>(AddStaticTextView(&root, "!Probe[('abcd') (`hello` `two words`)]", 0, 0, 9, 9, true));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->strings, (std::vector<std::string>{"hello", "two words"}));

    // A backslash before a double quote is an error: the text stays plain static text.
    const char* escaped = "!Probe[('abcd') (`a\\`b`)]";
    auto* text = dynamic_cast<CStaticTextView*>(AddStaticTextView(&root, escaped, 3, 4, 50, 20, false));
    ASSERT_NE(text, nullptr);
    // The failed description stays as the text of a plain view, already rewritten to double
    // quotes, at left 3, top 4, 50 wide and 20 high.
    EXPECT_EQ(text->GetText(), "!Probe[('abcd') (\"a\\\"b\")]");
    EXPECT_EQ(V(text->GetRect()), V(R(4, 3, 24, 53)));
    EXPECT_FALSE(text->IsEnabled());

    CCustomView* label = AddStaticTextView(&root, "Tempo", 0, 0, 10, 10, true);
    EXPECT_EQ(dynamic_cast<CStaticTextView*>(label)->GetText(), "Tempo");
    const std::string longText(300, 'z');
    CCustomView* cut = AddStaticTextView(&root, longText.c_str(), 0, 0, 10, 10, true);
    // Static text is cut to 255 characters.
    EXPECT_EQ(dynamic_cast<CStaticTextView*>(cut)->GetText(), std::string(255, 'z'));
}

// getString(list index) counts from 1. An index past the list's count, a missing list and a string
// cut short by the resource's end all give "". A comma between the arguments is accepted, as the
// last call shows.
TEST_F(RtasViewsDescription, ResourceFunctionsReadVersionAndStringLists)
{
    // 'vers': 6 bytes of numbers, then the short and the long version, length-prefixed.
    std::vector<unsigned char> vers{1, 0x24, 0x80, 0, 0, 0};
    for (const std::string& s : {std::string("1.2.4"), std::string("1.2.4, a drum machine")}) {
        vers.push_back(uint8_t(s.size()));
        vers.insert(vers.end(), s.begin(), s.end());
    }
    AddResource("vers", 1, vers);
    std::vector<unsigned char> list{0, 3};
    for (const std::string& s : {std::string("first"), std::string("second"), std::string("")}) {
        list.push_back(uint8_t(s.size()));
        list.insert(list.end(), s.begin(), s.end());
    }
    AddResource("STR#", 300, list);
    // The list claims 5 strings, but its first string claims 3 bytes and only 2 follow.
    AddResource("STR#", 301, {0, 5, 3, 'a', 'b'}); // claims 5, holds a cut-off first string

    CNoResourceView root;
    root.SetRect(R(0, 0, 160, 240));
    auto* probe = dynamic_cast<Probe*>(AddStaticTextView(
        &root,
        "!Probe[('abcd') (shortVersion longVersion getString(300 2) getString(300 3) getString(300 4) "
        "getString(999 1) getString(301 1) getString(300, 1))]",
        0, 0, 9, 9, true));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->strings,
              (std::vector<std::string>{"1.2.4", "1.2.4, a drum machine", "second", "", "", "", "", "first"}));

    const SDialogItem cutVersion = Item("!Probe[('abcd') (longVersion)]", R(0, 0, 1, 1), kStaticTextDialogItem);
    bool ok = false;
    std::unique_ptr<CCustomView> view(CreateViewFromItem(&cutVersion, &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(static_cast<Probe*>(view.get())->strings, std::vector<std::string>{"1.2.4, a drum machine"});
}

// With no 'vers' resource in the map, shortVersion gives an empty string instead of an error.
TEST_F(RtasViewsDescription, MissingVersionGivesEmptyText)
{
    CNoResourceView root;
    auto* probe = dynamic_cast<Probe*>(AddStaticTextView(&root, "!Probe[('abcd') (shortVersion)]", 0, 0, 9, 9, true));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->strings, std::vector<std::string>{""});
}

} // namespace

namespace {

using RtasViewsPlate = RtasViewsFixture;

// Keeps the high byte of each 16-bit channel; for example, 0xFF99 gives 0xFF.
uint32_t Rgb8(const RGBColor& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// A plate's drawn style is its own style unless the host highlight gives 5 for colour 1 or 6 for
// colour 3. A hilited view draws style 1 whatever the host says. Light edges run along the top and
// left and dark edges along the bottom and right; inverse swaps them. The face colour, PlateColor
// index 2, fills an inset of 2 on the top-left and 3 on the bottom-right, swapped when inverse.
TEST_F(RtasViewsPlate, EdgesAndFaceAsTheStepsPaintThem)
{
    struct Case {
        const char* name;
        int16_t style;
        bool inverse;
        int hostHighlight;
        bool hilited;
        int16_t drawnStyle;
    };
    const Case cases[] = {
        {"red", 2, false, -1, false, 2},
        {"red pressed", 2, true, -1, false, 2},
        {"grey", 0, false, -1, false, 0},
        {"host highlight 1 is blue", 2, false, 1, false, 5},
        {"host highlight 3 is yellow", 0, true, 3, false, 6},
        {"hilited wins over the host", 2, false, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int t = 20, l = 30, b = 60, r = 110;
        CNoResourceView root;
        root.SetRect(R(0, 0, 160, 240));
        auto* v = new Probe(R(t, l, b, r));
        root.AddSubView(v, true);
        v->hostHighlight = c.hostHighlight;
        v->SetInverse(c.inverse);
        root.SetPort(port);
        if (c.hilited)
            v->SetHilite(true);
        v->SetPlate(true, c.style, 0);
        root.Update(nullptr);
        EXPECT_EQ(v->GetFrameStyle(), c.drawnStyle);
        auto color = [&](int i) { return Rgb8(CCustomView::PlateColor(c.drawnStyle, i)); };
        RGBColor back;
        v->GetBackColor(&back);
        EXPECT_EQ(Rgb8(back), color(2));

        // inset and outset bound the face loops below: an inverse plate's face moves one pixel
        // down and right.
        const int inset = c.inverse ? 3 : 2, outset = c.inverse ? 2 : 3;
        int wrongFace = 0;
        for (int y = t + inset; y < b - outset; ++y)
            for (int x = l + inset; x < r - outset; ++x)
                wrongFace += Pixel(x, y) != color(2);
        EXPECT_EQ(wrongFace, 0);
        const uint32_t light = color(c.inverse ? 5 : 0), dark = color(c.inverse ? 0 : 5);
        for (int y = t; y <= b - 2; ++y)
            EXPECT_EQ(Pixel(l, y), light) << "column l, row " << y;
        for (int x = l; x <= r - 2; ++x)
            EXPECT_EQ(Pixel(x, t), light) << "row t, column " << x;
        for (int x = l + 1; x <= r - 1; ++x)
            EXPECT_EQ(Pixel(x, b - 1), dark) << "row b-1, column " << x;
        for (int y = t + 1; y <= b - 1; ++y)
            EXPECT_EQ(Pixel(r - 1, y), dark) << "column r-1, row " << y;
        // Both corners where a light edge meets a dark one take PlateColor index 3.
        EXPECT_EQ(Pixel(l, b - 1), color(3)); // the corner bevels
        EXPECT_EQ(Pixel(r - 1, t), color(3));
        EXPECT_EQ(Pixel(l - 1, t), 0x888888u); // the root's background around the plate
        EXPECT_EQ(Pixel(r, b), 0x888888u);
    }
}

TEST_F(RtasViewsPlate, SharedPatternsLiveAsLongAsTheirHolders)
{
    // A view holds the shared patterns only if the 'ppat' resources exist when it is constructed.
    // So before, made earlier, never counts, even after it gets a plate. The count falls back to 0
    // once a and b are destroyed.
    EXPECT_EQ(CCustomView::SharedPatternHolders(), 0);
    auto before = std::make_unique<CNoResourceView>(); // no patterns yet: not a holder
    const uint32_t tile[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    uint8_t bytes[32];
    // A 2 by 2 tile, read back row by row below: tile[1] sits one pixel right of tile[0], and
    // tile[2] one pixel below it.
    const int32_t size = EncodePixPatTile(2, 2, tile, bytes, sizeof bytes);
    ASSERT_TRUE(MacCoreAddResource(resources, FourCharCode("ppat"), 1001, nullptr, bytes, size));
    ASSERT_TRUE(MacCoreAddResource(resources, FourCharCode("ppat"), 1002, nullptr, bytes, size));
    {
        CNoResourceView a, b;
        EXPECT_EQ(CCustomView::SharedPatternHolders(), 2);
        a.SetPlate(true, 0, 0);
        b.SetPlate(true, 3, 0);
        ASSERT_NE(a.GetBackPixPat(), nullptr);
        ASSERT_NE(b.GetBackPixPat(), nullptr);
        EXPECT_NE(a.GetBackPixPat(), b.GetBackPixPat()); // 1001 for grey plates, 1002 for the others
        b.SetPlate(false, 3, 0);
        EXPECT_EQ(b.GetBackPixPat(), nullptr);

        // A plain root erases with its pattern only when it has one.
        CNoResourceView root;
        root.SetRect(R(0, 0, 160, 240));
        root.SetPort(port);
        root.Update(nullptr);
        // A plain root with no plate erases with the plain background, 0x888888.
        EXPECT_EQ(Pixel(5, 5), 0x888888u);
        before->SetPlate(true, 0, 0);
        EXPECT_NE(before->GetBackPixPat(), nullptr);

        // A view erasing inside a plate takes the plate's pattern, and gives the port's back.
        auto* inside = new Probe(R(10, 10, 50, 50));
        auto* holder = new Probe(R(0, 0, 60, 60));
        holder->SetPlate(true, 0, 0);
        root.AddSubView(holder, true);
        root.AddSubView(inside, true);
        root.SetPort(port);
        const Rect area = R(10, 10, 20, 20);
        inside->Focus(nullptr);
        // PushBackground sets the port's back pattern to the enclosing plate's, and PopBackground
        // gives the port's own back pattern back.
        inside->PushBackground();
        EraseRect(&area);
        EXPECT_EQ(Pixel(10, 10), 0x112233u);
        EXPECT_EQ(Pixel(11, 10), 0x445566u);
        EXPECT_EQ(Pixel(10, 11), 0x778899u);
        inside->PopBackground();
        EraseRect(&area);
        EXPECT_EQ(Pixel(11, 10), 0xFFFFFFu); // the port's plain white back pattern again
        inside->Unfocus();
    }
    EXPECT_EQ(CCustomView::SharedPatternHolders(), 0);
    before.reset();
    EXPECT_EQ(CCustomView::SharedPatternHolders(), 0);
}

TEST_F(RtasViewsPlate, PictureOfTheSevenStyles)
{
    // Seven plates of 56 by 36 pixels on 64 by 44 steps, with 8 pixels of margin: one row plain
    // with grips across, one row inverse with grips down.
    constexpr int kWidth = 7 * 64 + 8, kHeight = 2 * 44 + 8;
    CGrafPtr picture = QDNewOffscreenPort(kWidth, kHeight);
    CNoResourceView root;
    root.SetRect(R(0, 0, kHeight, kWidth));
    std::vector<Probe*> plates;
    for (int row = 0; row < 2; ++row)
        for (int16_t style = 0; style < CCustomView::kPlateStyles; ++style) {
            const int left = 8 + 64 * style, top = 8 + 44 * row;
            auto* v = new Probe(R(top, left, top + 36, left + 56));
            v->SetInverse(row == 1);
            v->SetPlate(true, style, row == 0 ? CCustomView::kGripAcross : CCustomView::kGripDown);
            root.AddSubView(v, true);
            plates.push_back(v);
        }
    root.SetPort(picture);
    root.Update(nullptr);
    const std::string path = std::string(RDX_TEST_OUTPUT_DIR) + "/rtas-views.png";
    std::filesystem::create_directories(RDX_TEST_OUTPUT_DIR);
    // The picture is written to the test output directory for inspection. The pixel checks below
    // do not depend on the file.
    ASSERT_EQ(QDWritePortPng(picture, path.c_str()), 0);
    EXPECT_TRUE(std::filesystem::file_size(path) > 0);
    // Each plate's face shows its style's colour, grip marks and all.
    for (size_t i = 0; i < plates.size(); ++i) {
        const Rect p = plates[i]->GetRect();
        // Plates were added row by row with seven styles to a row, so i % 7 is the plate's style.
        const int16_t style = int16_t(i % 7);
        EXPECT_EQ(QDPortPixel(picture, int16_t(p.left + 4), int16_t(p.top + 4)),
                  Rgb8(CCustomView::PlateColor(style, 2)))
            << "style " << style;
    }
    root.SetPort(nullptr);
    QDDisposeOffscreenPort(picture);
}

} // namespace
