// CFrame without a native view: the press that takes focus away first, the modal view, the
// mouse-over view and its observer (exit before enter, and an exit before the view goes away),
// the wheel during a capture, focus changes, size requests, the input source behind getTicks and
// the button state, the editor link, and the leak report.

#include "FrameNative.h"
#include "ProbeViews.h"
#include "ToolkitGlobals.h"

#include <gtest/gtest.h>

#include <functional>

using namespace GUI;

namespace {

VstKeyCode tabKey()
{
    return VstKeyCode{0, 2, 0};
}

// The tests set these values directly, and the frame reads them on each call of getTicks or
// getCurrentMouseButtons.
struct FakeInput : FrameInputSource {
    std::uint32_t tickCount() override { return ticks; }
    std::uint32_t buttonState() override { return button; }
    std::uint32_t keyModifiers() override { return modifiers; }
    std::uint32_t ticks = 0;
    std::uint32_t button = 0;
    std::uint32_t modifiers = 0;
};

// Installs a source for one test and puts the build's own back.
struct InstalledInput {
    // The destructor runs even when an ASSERT ends the test early, so the fake never stays
    // installed into the next test.
    explicit InstalledInput(FrameInputSource* source) { setFrameInputSource(source); }
    ~InstalledInput() { setFrameInputSource(nullptr); }
};

// Records each call and reports knob mode 2, which the frame must pass through unchanged.
struct FakeEditor : GUIEditorInterface {
    void doIdleStuff() override { log.push_back("idle"); }
    long getKnobMode() const override { return 2; }
    void beginEdit(long index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(long index) override { log.push_back("end " + std::to_string(index)); }
    EventLog log;
};

// A container that logs the focus messages it is sent.
struct FocusListener : CViewContainer {
    FocusListener(const CRect& size, CFrame* frame, std::string name, EventLog* log)
        : CViewContainer(size, frame), name(std::move(name)), log(log)
    {
    }
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        // The messages are compared by pointer, not by text, so only the frame's own message
        // constants match; the sender is cast to a ProbeView for its name.
        if (message == kMsgNewFocusView || message == kMsgOldFocusView)
            log->push_back(name + (message == kMsgNewFocusView ? " new " : " old ") +
                           static_cast<ProbeView*>(sender)->name);
        return CViewContainer::notify(sender, message);
    }
    std::string name;
    EventLog* log;
};

std::string stderrOf(const std::function<void()>& action)
{
    // The gtest capture collects everything written to stderr while the action runs.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(CFrame, PressTakesFocusAwayAndEndsTheMouseOverBeforeItIsRouted)
{
    EventLog log;
    ObserverLog observer(&log);
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    frame->setMouseObserver(&observer);
    auto* field = new ProbeView(CRect(0, 0, 10, 10), "F", &log);
    field->setWantsFocus(true);
    frame->addView(field);
    frame->addView(new ProbeView(CRect(20, 20, 60, 60), "G", &log));
    frame->setFocusView(field);
    CPoint over(25, 25);
    // Puts the mouse over G, so the press must first end that mouse-over.
    frame->onMouseMoved(over, 0);
    log.clear();

    CPoint where(30, 30);
    EXPECT_EQ(frame->onMouseDown(where, kButtonLeft), kMouseHandled);
    // The order is: the focus view loses focus, then G gets its exit and the observer hears of it,
    // and only then is the press routed, to the observer first and to G last.
    EXPECT_EQ(log, (EventLog{"F looseFocus", "G exited 30,30 b2", "observer exited G", "observer down 30,30",
                             "G down 30,30 b2"}));
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(frame->getMouseOverView(), nullptr);
    frame->forget();
}

TEST(CFrame, ModalViewTakesAllInput)
{
    EventLog log;
    auto* frame = new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr);
    frame->addView(new ProbeView(CRect(0, 0, 50, 50), "A", &log));
    auto* modal = new ProbeView(CRect(60, 60, 100, 100), "M", &log);
    ASSERT_TRUE(frame->setModalView(modal));
    EXPECT_EQ(frame->getModalView(), modal);
    EXPECT_EQ(frame->getView(1), modal);   // the top-most child
    auto* other = new CView(CRect(0, 0, 1, 1));
    // A second modal view is refused while one is already set.
    EXPECT_FALSE(frame->setModalView(other));

    struct InputCase {
        const char* what;
        std::function<long()> send;
        long expected;
        EventLog logged;
    };
    CPoint outside(10, 10), inside(70, 70);
    // A press outside the modal view is dropped. Moves, wheel and keys still go to the modal view
    // wherever the mouse is, so the move over A logs nothing for A.
    const InputCase cases[] = {
        {"press outside", [&] { return long(frame->onMouseDown(outside, kButtonLeft)); }, kMouseNotHandled, {}},
        {"press inside", [&] { return long(frame->onMouseDown(inside, kButtonLeft)); }, kMouseHandled,
         {"M down 70,70 b2"}},
        {"release", [&] { return long(frame->onMouseUp(inside, kButtonLeft)); }, kMouseHandled, {"M up 70,70 b2"}},
        {"move over A", [&] { return long(frame->onMouseMoved(outside, 0)); }, kMouseHandled, {"M moved 10,10"}},
        {"wheel over A", [&] { return long(frame->onWheel(outside, kWheelVertical, 1.0f, 0)); }, 1,
         {"M wheel 10,10 1"}},
        {"Tab", [&] {
             VstKeyCode key = tabKey();
             return frame->onKeyDown(key);
         },
         1, {"M keyDown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        EXPECT_EQ(c.send(), c.expected);
        EXPECT_EQ(log, c.logged);
    }
    // The modal view holds the focus, and the move over A set no mouse-over view.
    EXPECT_EQ(frame->getFocusView(), modal);
    EXPECT_EQ(frame->getMouseOverView(), nullptr);

    // Dropping it hands it back to its holder.
    ASSERT_TRUE(frame->setModalView(nullptr));
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_FALSE(frame->isChild(modal));
    // Only the test's own reference from new remains, so the frame released the reference it took.
    EXPECT_EQ(modal->getNbReference(), 1);
    // With the first modal view cleared, a different view can now be made modal.
    ASSERT_TRUE(frame->setModalView(other));
    modal->forget();
    frame->forget();
    other->forget();
}

TEST(CFrame, MouseOverChangesSendTheExitBeforeTheEntryToViewsAndObserver)
{
    EventLog log;
    ObserverLog observer(&log);
    auto* frame = new CFrame(CRect(0, 0, 200, 100), nullptr, nullptr);
    frame->setMouseObserver(&observer);
    frame->addView(new ProbeView(CRect(0, 0, 50, 50), "A", &log));
    auto* c = new CViewContainer(CRect(100, 0, 200, 100), frame);
    c->addView(new ProbeView(CRect(10, 10, 50, 50), "B", &log));
    frame->addView(c);

    struct MoveCase {
        CPoint where;
        CMouseEventResult expected;
        EventLog logged;
    };
    // Every move reaches the observer before any view, and each exit comes before the entry that
    // replaces it. B sits in a container at 100,0, so frame point 120,20 reaches B as 20,20 and
    // 60,60 as -40,60. The point 70,70 is over no view and is not handled.
    const MoveCase cases[] = {
        {CPoint(10, 10), kMouseHandled, {"observer moved 10,10", "A entered 10,10 b16", "observer entered A"}},
        {CPoint(20, 20), kMouseHandled, {"observer moved 20,20", "A moved 20,20"}},
        {CPoint(120, 20), kMouseHandled,
         {"observer moved 120,20", "A exited 120,20 b16", "observer exited A", "B entered 20,20 b16",
          "observer entered B"}},
        {CPoint(60, 60), kMouseHandled, {"observer moved 60,60", "B exited -40,60 b16", "observer exited B"}},
        {CPoint(70, 70), kMouseNotHandled, {"observer moved 70,70"}},
        {CPoint(30, 30), kMouseHandled, {"observer moved 30,30", "A entered 30,30 b16", "observer entered A"}},
    };
    for (const auto& mc : cases) {
        SCOPED_TRACE(testing::Message() << mc.where.h << ", " << mc.where.v);
        log.clear();
        CPoint where = mc.where;
        EXPECT_EQ(frame->onMouseMoved(where, kModifierShift), mc.expected);
        EXPECT_EQ(log, mc.logged);
    }

    log.clear();
    CPoint gone(250, 30);
    // Leaving the frame ends the mouse-over on A even though the last point lies outside A.
    EXPECT_EQ(frame->onMouseExited(gone, 0), kMouseHandled);
    EXPECT_EQ(log, (EventLog{"A exited 250,30", "observer exited A"}));
    EXPECT_EQ(frame->getMouseOverView(), nullptr);
    frame->forget();
}

TEST(CFrame, DroppingTheMouseOverViewTellsTheObserverWhileTheViewLives)
{
    struct DropCase {
        const char* what;
        std::function<void(CFrame*, CViewContainer*, CView*)> drop;
        bool frameGone;
    };
    // Each way of dropping the mouse-over view must destroy it and must report the exit to the
    // observer first.
    const DropCase cases[] = {
        {"the view removed", [](CFrame*, CViewContainer* c, CView* a) { c->removeView(a, true); }, false},
        {"its container emptied", [](CFrame*, CViewContainer* c, CView*) { c->removeAll(true); }, false},
        {"its container removed", [](CFrame* f, CViewContainer* c, CView*) { f->removeView(c, true); }, false},
        {"the frame emptied", [](CFrame* f, CViewContainer*, CView*) { f->removeAll(true); }, false},
        {"the frame destroyed", [](CFrame* f, CViewContainer*, CView*) { f->forget(); }, true},
    };
    for (const auto& dc : cases) {
        SCOPED_TRACE(dc.what);
        EventLog log;
        ObserverLog observer(&log);
        auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
        frame->setMouseObserver(&observer);
        auto* c = new CViewContainer(CRect(0, 0, 100, 100), frame);
        auto* a = new ProbeView(CRect(10, 10, 50, 50), "A", &log);
        // The view also takes the focus, so dropping it must clear both the mouse-over and the
        // focus.
        a->setWantsFocus(true);
        bool destroyed = false;
        // The flag must read true after the drop, which shows the view is gone and not just
        // detached.
        a->destroyed = &destroyed;
        c->addView(a);
        frame->addView(c);
        CPoint over(20, 20);
        frame->onMouseMoved(over, 0);
        frame->setFocusView(a);
        ASSERT_EQ(frame->getMouseOverView(), a);
        log.clear();

        dc.drop(frame, c, a);
        EXPECT_TRUE(destroyed);
        ASSERT_FALSE(log.empty());
        // The observer's exit is the first entry logged, before anything the destruction causes.
        EXPECT_EQ(log.front(), "observer exited A");
        // In the last case the frame is gone, so nothing more can be asked of it.
        if (dc.frameGone)
            continue;
        EXPECT_EQ(frame->getMouseOverView(), nullptr);
        EXPECT_EQ(frame->getFocusView(), nullptr);
        // Nothing reaches the view that went away.
        log.clear();
        CPoint next(25, 25);
        frame->onMouseMoved(next, 0);
        CPoint gone(500, 500);
        frame->onMouseExited(gone, 0);
        // Only the observer hears the later move, and no exit reaches the destroyed view.
        EXPECT_EQ(log, EventLog{"observer moved 25,25"});
        frame->forget();
    }
}

TEST(CFrame, NoWheelWhileAViewHoldsTheMouse)
{
    EventLog log;
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    frame->addView(new ProbeView(CRect(0, 0, 50, 50), "A", &log));
    CPoint where(10, 10);
    // A handles the press and holds the mouse until the release.
    ASSERT_EQ(frame->onMouseDown(where, kButtonLeft), kMouseHandled);
    log.clear();
    // During the capture both wheel overloads return false and reach no view.
    EXPECT_FALSE(frame->onWheel(where, kWheelVertical, 1.0f, 0));
    EXPECT_FALSE(frame->onWheel(where, 1.0f, 0));
    EXPECT_TRUE(log.empty());
    frame->onMouseUp(where, kButtonLeft);
    log.clear();
    // After the release the wheel is delivered to A again.
    EXPECT_TRUE(frame->onWheel(where, 1.0f, 0));
    EXPECT_EQ(log, EventLog{"A wheel 10,10 1"});
    frame->forget();
}

TEST(CFrame, FocusChangeNotifiesAncestorsAndIgnoresAChangeFromInsideIt)
{
    EventLog log;
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* outer = new FocusListener(CRect(0, 0, 100, 100), frame, "outer", &log);
    auto* inner = new FocusListener(CRect(0, 0, 50, 50), frame, "inner", &log);
    auto* a = new ProbeView(CRect(0, 0, 10, 10), "A", &log);
    auto* b = new ProbeView(CRect(20, 0, 30, 10), "B", &log);
    a->setWantsFocus(true);
    b->setWantsFocus(true);
    inner->addView(a);
    outer->addView(inner);
    outer->addView(b);
    frame->addView(outer);

    frame->setFocusView(a);
    // A new focus view is announced to its ancestors from the innermost outward.
    EXPECT_EQ(log, (EventLog{"inner new A", "outer new A"}));
    EXPECT_TRUE(a->isDirty());
    log.clear();
    frame->setFocusView(b);
    // When focus moves to B in the same outer container, outer hears of the new view first. The
    // old A is then reported to inner and outer, and A loses focus last.
    EXPECT_EQ(log, (EventLog{"outer new B", "inner old A", "outer old A", "A looseFocus"}));
    log.clear();
    frame->setFocusView(b);   // already the focus
    EXPECT_TRUE(log.empty());

    // A view that grabs the focus back while losing it changes nothing.
    struct Grabber : ProbeView {
        using ProbeView::ProbeView;
        // This takes the focus back from inside looseFocus, a nested change the frame must not
        // follow.
        void looseFocus() override
        {
            ProbeView::looseFocus();
            getFrame()->setFocusView(this);
        }
    };
    auto* grabber = new Grabber(CRect(40, 0, 50, 10), "G", &log);
    frame->addView(grabber);
    frame->setFocusView(grabber);
    frame->setFocusView(a);
    // The outer request wins, so the focus ends on a despite the grab.
    EXPECT_EQ(frame->getFocusView(), a);
    frame->forget();
}

TEST(CFrame, SizeRequestsWithoutANativeView)
{
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* bar = new CView(CRect(0, 0, 100, 10));
    bar->setAutosizeFlags(kAutosizeFollowRight | kAutosizeKeepLeft);
    frame->addView(bar);

    // The same size is refused. A new width resizes the frame and stretches the view that follows
    // the right edge from 100 to 120 wide.
    EXPECT_FALSE(frame->setSize(100, 100));
    ASSERT_TRUE(frame->setSize(120, 100));
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 120, 100));
    EXPECT_EQ(bar->getViewSize(), CRect(0, 0, 120, 10));

    CRect size(1, 2, 3, 4);
    // Without a native view getSize reports success but leaves the rectangle untouched, and
    // getPosition does the same with x and y.
    EXPECT_TRUE(frame->getSize(size));
    EXPECT_EQ(size, CRect(1, 2, 3, 4));
    long x = 7, y = 8;
    EXPECT_TRUE(frame->getPosition(x, y));
    EXPECT_EQ(x, 7);
    // Setting the position and reading the mouse location both fail without a native view.
    EXPECT_FALSE(frame->setPosition(10, 10));
    CPoint mouse(3, 3);
    EXPECT_FALSE(frame->getCurrentMouseLocation(mouse));

    // A closed frame refuses size requests and both queries.
    frame->setOpenFlag(false);
    EXPECT_FALSE(frame->isOpen());
    EXPECT_FALSE(frame->setSize(150, 100));
    EXPECT_FALSE(frame->getSize(&size));
    EXPECT_FALSE(frame->getPosition(x, y));
    frame->forget();
}

TEST(CFrame, TicksAndButtonsComeFromTheInputSource)
{
    FakeInput input;
    InstalledInput installed(&input);
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);

    struct TickCase {
        std::uint32_t ticks;
        long milliseconds;
    };
    // A tick is 1/60 s: 1 tick gives 1000/60, truncated to 16 ms. The largest count gives
    // 4294967295 * 1000 / 60 = 71582788250, so the product must not be formed in 32 bits.
    const TickCase ticks[] = {{0, 0}, {1, 16}, {60, 1000}, {90, 1500}, {0xFFFFFFFFu, 71582788250L}};
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.ticks);
        input.ticks = t.ticks;
        EXPECT_EQ(frame->getTicks(), t.milliseconds);
    }

    struct ButtonCase {
        std::uint32_t button;
        std::uint32_t modifiers;
        long expected;
    };
    // Source buttons 1 to 5 map to the five button flags and 6 maps to none. Modifier bits 0x200,
    // 0x100, 0x800 and 0x1000 map to shift, command, option and control.
    const ButtonCase buttons[] = {
        {0, 0, 0},
        {1, 0, kButtonLeft},
        {2, 0, kButtonRight},
        {3, 0, kButtonMiddle},
        {4, 0, kButtonFourth},
        {5, 0, kButtonFifth},
        {6, 0, 0},
        {1, 0x200, kButtonLeft | kModifierShift},
        {0, 0x100 | 0x800, kModifierCommand | kModifierOption},
        {1, 0x1000, kButtonRight},   // control-click
        {1, 0x1000 | 0x200, kButtonRight | kModifierShift},
        {2, 0x1000, kButtonRight | kModifierControl},
        {0, 0x1000, kModifierControl},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(testing::Message() << "button " << b.button << ", modifiers 0x" << std::hex << b.modifiers);
        input.button = b.button;
        input.modifiers = b.modifiers;
        EXPECT_EQ(frame->getCurrentMouseButtons(), b.expected);
    }
    frame->forget();
}

TEST(CFrame, ForwardsToItsEditor)
{
    FakeEditor editor;
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, &editor);
    auto* view = new CView(CRect(0, 0, 5, 5));
    frame->addView(view);
    // A child view finds the editor through its frame.
    EXPECT_EQ(view->getEditor(), &editor);
    EXPECT_EQ(frame->getKnobMode(), 2);
    frame->beginEdit(3);
    frame->endEdit(3);
    frame->doIdleStuff();
    EXPECT_EQ(editor.log, (EventLog{"begin 3", "end 3", "idle"}));
    frame->forget();

    auto* alone = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    // Without an editor the knob mode is 0, and the edit and idle calls do nothing.
    EXPECT_EQ(alone->getKnobMode(), 0);
    alone->beginEdit(1);
    alone->doIdleStuff();
    // A frame cannot be copied, so newCopy returns null.
    EXPECT_EQ(alone->newCopy(), nullptr);
    EXPECT_TRUE(alone->isTypeOf("CFrame"));
    EXPECT_TRUE(alone->isTypeOf("CViewContainer"));
    EXPECT_TRUE(alone->isTypeOf("CView"));
    // The frame is its own frame and counts as attached.
    EXPECT_EQ(alone->getFrame(), alone);
    EXPECT_TRUE(alone->isAttached());
    alone->forget();
}

TEST(CFrame, DrawingContextsStartClippedToTheFrame)
{
    auto* frame = new CFrame(CRect(0, 0, 300, 200), nullptr, nullptr);
    CDrawContext* context = frame->createDrawContext();
    // A new context starts with the frame's bounds as its clip, and resetClipRect restores them.
    EXPECT_EQ(context->clipRect, CRect(0, 0, 300, 200));
    context->setClipRect(CRect(1, 1, 2, 2));
    context->resetClipRect();
    EXPECT_EQ(context->clipRect, CRect(0, 0, 300, 200));
    // Drawing through it is harmless: it has no pixels.
    frame->drawRect(context, CRect(0, 0, 300, 200));
    // drawRect leaves the context's reference count as it found it.
    EXPECT_EQ(context->getNbReference(), 1);
    context->forget();

    auto* frameless = new CDrawContext(nullptr, nullptr, nullptr);
    // A context without a frame falls back to a 1000 by 1000 clip.
    EXPECT_EQ(frameless->clipRect, CRect(0, 0, 1000, 1000));
    frameless->forget();
    frame->forget();
}

TEST(CFrame, ReportsViewsThatOutliveIt)
{
    // gNbCView counts every live view in the process, so leftovers from earlier tests would spoil
    // the counts below.
    ASSERT_EQ(gNbCView, 0) << "an earlier test left views behind";
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    auto* kept = new ProbeView(CRect(0, 0, 5, 5), "K", nullptr);
    frame->addView(kept);
    kept->remember();   // a holder that never lets go
    frame->addView(new CView(CRect(0, 0, 5, 5)));

    // The report counts the frame itself and the kept view and names their classes. The plain
    // CView is released along with the frame, which leaves 1 view alive.
    EXPECT_EQ(stderrOf([&] { frame->forget(); }),
              "Warning: After destroying CFrame, there are 2 unreleased CView objects.\nCFrame\nProbeView\n");
    EXPECT_EQ(gNbCView, 1);
    kept->forget();
    EXPECT_EQ(gNbCView, 0);

    auto* clean = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    clean->addView(new CView(CRect(0, 0, 5, 5)));
    // When every view is released there is no report at all.
    EXPECT_EQ(stderrOf([&] { clean->forget(); }), "");
}

TEST(CFrame, ReportsOnlyItsOwnViews)
{
    // Two editors open in one process: closing one says nothing of the other's views.
    auto* open = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    // Once added to open, this container and its probe count as open's views.
    auto* container = new CViewContainer(CRect(0, 0, 8, 8), nullptr, nullptr);
    container->addView(new ProbeView(CRect(0, 0, 5, 5), "P", nullptr));
    open->addView(container);
    auto* closing = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    closing->addView(new CView(CRect(0, 0, 5, 5)));
    // Closing frees everything of its own and says nothing, although open's views are still alive.
    EXPECT_EQ(stderrOf([&] { closing->forget(); }), "");

    // A view taken out of its frame before the end still counts as the frame's own.
    container->remember();
    open->removeView(container, true);
    // The container was removed but still counts as open's, so the report lists the frame, the
    // container and the probe held inside it.
    EXPECT_EQ(stderrOf([&] { open->forget(); }),
              "Warning: After destroying CFrame, there are 3 unreleased CView objects.\nCFrame\nCViewContainer\nProbeView\n");
    container->forget();
}
