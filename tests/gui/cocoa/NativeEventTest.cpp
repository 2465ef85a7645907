// Native mouse, wheel and key events reaching the frame: buttons and modifiers, locations, the
// fall-through of untaken events, the wheel's two calls, key records, Tab and the view without
// its frame.

#include "NativeSupport.h"

#include "CocoaEvents.h"
#include "CocoaView.h"

#include "Message.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GUI;
using platform::headless::Event;
using platform::headless::EventType;
using platform::headless::modifierCommand;
using platform::headless::modifierControl;
using platform::headless::modifierOption;
using platform::headless::modifierShift;

namespace {

// A frame of 200 x 100 at (5, 6) in the host's view; window point (40, 30) is (15, 14) on it.
struct NativeEventTest : testing::Test {
    // Each test builds a new probe frame, and the destructor forgets it.
    NativeEventTest() : frame(new NativeProbeFrame(CRect(5, 6, 205, 106), &place.host)) {}
    ~NativeEventTest() override { frame->forget(); }

    void post(const Event& event) { platform::headless::postEvent(nativeViewOf(frame), event); }

    HostPlace place;
    NativeProbeFrame* frame;
    const platform::headless::Point at{40, 30};
};

} // namespace

TEST_F(NativeEventTest, ButtonsAndModifiersTranslateAsTheFrameExpects)
{
    struct ButtonCase {
        const char* name;
        EventType type;
        long button;
        std::uint64_t flags;
        long clicks;
        const char* entry;
    };
    // From these cases: left gives 2, right 8, middle 4, and buttons 3 and 4 give 256 and 512,
    // while higher buttons set no button bit. Shift adds 16, command 32, option 64 and control
    // 128. A press with two or more clicks adds 1024, so a shift double click is 1024 + 16 + 2 =
    // 1042. Releases never carry that bit.
    const ButtonCase cases[] = {
        {"left click", EventType::leftMouseDown, 0, 0, 1, "down 15,14 b2"},
        {"right click", EventType::rightMouseDown, 1, 0, 1, "down 15,14 b8"},
        {"middle click", EventType::otherMouseDown, 2, 0, 1, "down 15,14 b4"},
        {"fourth button", EventType::otherMouseDown, 3, 0, 1, "down 15,14 b256"},
        {"fifth button", EventType::otherMouseDown, 4, 0, 1, "down 15,14 b512"},
        {"button 5", EventType::otherMouseDown, 5, 0, 1, "down 15,14 b0"},
        {"button 9", EventType::otherMouseDown, 9, 0, 1, "down 15,14 b0"},
        {"shift double click", EventType::leftMouseDown, 0, modifierShift, 2, "down 15,14 b1042"},
        {"triple click", EventType::leftMouseDown, 0, 0, 3, "down 15,14 b1026"},
        {"command click", EventType::leftMouseDown, 0, modifierCommand, 1, "down 15,14 b34"},
        {"control click", EventType::leftMouseDown, 0, modifierControl, 1, "down 15,14 b130"},
        {"option release", EventType::leftMouseUp, 0, modifierOption, 1, "up 15,14 b66"},
        {"double click release", EventType::leftMouseUp, 0, 0, 2, "up 15,14 b2"},
        {"plain move", EventType::mouseMoved, 0, modifierOption | modifierShift, 0, "moved 15,14 b80"},
        {"right drag", EventType::rightMouseDragged, 1, 0, 0, "moved 15,14 b8"},
        {"left drag", EventType::leftMouseDragged, 0, 0, 0, "moved 15,14 b2"},
        {"middle release", EventType::otherMouseUp, 2, 0, 1, "up 15,14 b4"},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame->log.clear();
        // mouseEvent takes the type, the button number, the modifier flags, the window point and
        // the click count.
        post(mouseEvent(c.type, c.button, c.flags, at, c.clicks));
        EXPECT_EQ(frame->log, std::vector<std::string>{c.entry});
    }
}

TEST_F(NativeEventTest, LocationsAreTruncatedTowardZero)
{
    post(mouseEvent(EventType::leftMouseDown, 0, 0, {40.9, 30.99}));
    // The point (40.9, 30.99) becomes 15,14. The point (-0.5, -0.8) becomes 0,0 and not -1,-1, so
    // locations are truncated toward zero rather than floored.
    post(mouseEvent(EventType::leftMouseUp, 0, 0, {24.5, 15.2}));   // (-0.5, -0.8) in the view
    EXPECT_EQ(frame->log, (std::vector<std::string>{"down 15,14 b2", "up 0,0 b2"}));
}

TEST_F(NativeEventTest, APressMakesTheViewFirstResponder)
{
    EXPECT_EQ(place.window.firstResponder(), nullptr);
    // A right-button press also makes the view first responder.
    post(mouseEvent(EventType::rightMouseDown, 1, 0, at));
    EXPECT_EQ(place.window.firstResponder(), nativeViewOf(frame));
}

TEST(NativeEvents, OnlyAHandledAnswerKeepsTheEventFromTheSuperclass)
{
    const platform::headless::Point at{40, 30};
    struct ResultCase {
        CMouseEventResult result;
        bool passedOn;
    };
    // Only kMouseHandled keeps an event away from the superclass. Not handled, not implemented and
    // handled without tracking all let the superclass pass the event on to the host.
    const ResultCase cases[] = {{kMouseHandled, false}, {kMouseNotHandled, true}, {kMouseNotImplemented, true},
                                {kMouseHandledNoTracking, true}};
    const EventType types[] = {EventType::leftMouseDown, EventType::rightMouseUp, EventType::otherMouseDragged,
                               EventType::mouseMoved};
    const char* const selectors[] = {"mouseDown:", "rightMouseUp:", "otherMouseDragged:", "mouseMoved:"};
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.result);
        HostPlace fresh;
        auto* probe = new NativeProbeFrame(CRect(0, 0, 50, 50), &fresh.host);
        probe->mouseResult = c.result;
        for (EventType type : types)
            platform::headless::postEvent(nativeViewOf(probe), mouseEvent(type, 2, 0, at));
        // The frame receives all four events in every case, and only the passing on differs.
        EXPECT_EQ(probe->log.size(), 4u);
        EXPECT_EQ(passedSelectors(fresh.host),
                  c.passedOn ? std::vector<std::string>(std::begin(selectors), std::end(selectors))
                             : std::vector<std::string>{});
        probe->forget();
    }
}

TEST_F(NativeEventTest, ExitReportsThePointerWhereItIsNow)
{
    // The pointer at (150, 80) on the screen is (50, 30) in the window, (25, 14) in the view.
    place.window.setPointerOnScreen({150, 80});
    // The exit location is read from the pointer where it is now, not from the event's point. The
    // click count of 2 adds nothing, and b18 is shift's 16 plus the left button's 2.
    post(mouseEvent(EventType::mouseExited, 0, modifierShift, at, 2));
    post(mouseEvent(EventType::mouseEntered, 0, 0, at));
    EXPECT_EQ(frame->log, std::vector<std::string>{"exited 25,14 b18"}) << "no double click, entering sends nothing";
}

TEST_F(NativeEventTest, TheWheelCallsOncePerMovedAxisHorizontalFirst)
{
    struct WheelCase {
        double dx, dy;
        std::uint64_t flags;
        std::vector<std::string> calls;
    };
    const double nan = std::nan("");
    // A nonzero axis gives one call: the horizontal axis (0) comes before the vertical axis (1).
    // Zero on both axes gives no call, and a NaN delta still gives a call.
    const WheelCase cases[] = {
        {0, -1.5, 0, {"wheel 15,14 axis 1 -1.5 b0"}},
        {2, 0, modifierShift, {"wheel 15,14 axis 0 2 b16"}},
        {0.5, -3, modifierCommand, {"wheel 15,14 axis 0 0.5 b32", "wheel 15,14 axis 1 -3 b32"}},
        {0, 0, 0, {}},
        {nan, 0, 0, {"wheel 15,14 axis 0 nan b0"}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        frame->log.clear();
        Event wheel = mouseEvent(EventType::scrollWheel, 0, c.flags, at, 0);
        wheel.deltaX = c.dx;
        wheel.deltaY = c.dy;
        post(wheel);
        EXPECT_EQ(frame->log, c.calls);
    }
}

TEST(NativeKeys, KeyRecordsFollowTheCharacterTableThenTheKeyCodeTable)
{
    struct KeyCase {
        const char* name;
        std::u16string characters;
        std::uint16_t keyCode;
        std::uint64_t flags;
        std::int64_t character;
        int virt;
        int modifier;
    };
    // Back space as 127 or as 8 gives the same record. F13 is not in the key table and keeps its
    // character. Keypad digits are read by key code, whereas the main-row 5 and the keypad equals
    // keep their characters. An empty string or a string of two units gives character 0. Modifiers
    // are shift 1, option 2, command 4 and control 8, hence 15.
    const KeyCase cases[] = {
        {"back space 127", u"\x7f", 0x33, 0, 0, 1, 0},
        {"back space 8", u"\x08", 0, 0, 0, 1, 0},
        {"tab", u"\t", 0x30, 0, 0, 2, 0},
        {"back-tab", u"\x19", 0x30, modifierShift, 0, 2, 1},
        {"return", u"\r", 0x24, 0, 0, 4, 0},
        {"escape", u"\x1b", 0x35, 0, 0, 6, 0},
        {"space", u" ", 0x31, 0, 0, 7, 0},
        {"up", u"\xF700", 0x7E, 0, 0, 12, 0},
        {"right", u"\xF703", 0x7C, 0, 0, 13, 0},
        {"F1", u"\xF704", 0x7A, 0, 0, 40, 0},
        {"F12", u"\xF70F", 0x6F, 0, 0, 51, 0},
        {"F13", u"\xF710", 0x69, 0, 0xF710, 0, 0},
        {"end", u"\xF72B", 0x77, 0, 0, 9, 0},
        {"help", u"\xF746", 0x72, 0, 0, 23, 0},
        {"keypad 0", u"0", 0x52, 0, 0, 24, 0},
        {"keypad 5", u"5", 0x57, 0, 0, 29, 0},
        {"keypad 8", u"8", 0x5B, 0, 0, 32, 0},
        {"keypad 9", u"9", 0x5C, 0, 0, 33, 0},
        {"keypad enter", u"\x03", 0x4C, 0, 0, 19, 0},
        {"keypad clear", u"\xF739", 0x47, 0, 0, 3, 0},
        {"keypad equals", u"=", 0x51, 0, u'=', 0, 0},
        {"main-row 5", u"5", 0x17, 0, u'5', 0, 0},
        {"command a", u"a", 0x00, modifierCommand, 97, 0, 4},
        {"all modifiers", u"x", 0x07, modifierShift | modifierOption | modifierCommand | modifierControl, u'x', 0, 15},
        {"dead key", u"", 0x20, modifierOption, 0, 0, 2},
        {"two units", u"ab", 0x00, 0, 0, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion is applied straight to the native event, with no frame involved.
        const VstKeyCode key = CreateVstKeyCodeFromNSEvent(keyEvent(EventType::keyDown, c.characters, c.keyCode, c.flags));
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(int(key.virt), c.virt);
        EXPECT_EQ(int(key.modifier), c.modifier);
    }
}

TEST(NativeEvents, UntakenKeysMoveTheKeyViewOnTabAndGoToTheNextResponderOtherwise)
{
    // A real frame with nothing to focus: Tab finds no view.
    HostPlace fresh;
    auto* plain = new CFrame(CRect(0, 0, 50, 50), &fresh.host, nullptr);
    platform::objc::Object* view = nativeViewOf(plain);
    // A frame with nothing to focus does not take keys. Tab and back-tab move the window's key
    // view, while other key downs and ups are passed on to the host.
    platform::headless::postEvent(view, keyEvent(EventType::keyDown, u"\t", 0x30));
    platform::headless::postEvent(view, keyEvent(EventType::keyDown, u"\x19", 0x30, modifierShift));
    platform::headless::postEvent(view, keyEvent(EventType::keyDown, u"q", 0x0C));
    platform::headless::postEvent(view, keyEvent(EventType::keyUp, u"q", 0x0C));
    EXPECT_EQ(fresh.window.keyViewMoves(), (std::vector<std::string>{"next", "previous"}));
    EXPECT_EQ(passedSelectors(fresh.host), (std::vector<std::string>{"keyDown:", "keyUp:"}));
    // A command key equivalent that the frame does not take answers false.
    EXPECT_FALSE(platform::headless::postKeyEquivalent(view, keyEvent(EventType::keyDown, u"q", 0x0C, modifierCommand)));
    plain->forget();
}

TEST_F(NativeEventTest, TakenKeysStopAtTheFrameAsKeyRecords)
{
    // keyResult 1 makes the probe take every key, so no key moves the key view or is passed on.
    frame->keyResult = 1;
    post(keyEvent(EventType::keyDown, u"\t", 0x30));
    post(keyEvent(EventType::keyUp, u"5", 0x57));
    EXPECT_TRUE(platform::headless::postKeyEquivalent(nativeViewOf(frame), keyEvent(EventType::keyDown, u"s", 1, modifierCommand)));
    EXPECT_TRUE(place.window.keyViewMoves().empty());
    EXPECT_TRUE(place.host.passedOn().empty());
    ASSERT_EQ(frame->keys.size(), 3u);
    // The key up of keypad 5 gives virt 29, matching the key table.
    EXPECT_EQ(int(frame->keys[1].virt), 29);
    EXPECT_EQ(frame->keys[2].character, u's');
    // Command gives modifier 4, as in the key table.
    EXPECT_EQ(int(frame->keys[2].modifier), 4);
}

TEST_F(NativeEventTest, AViewWithoutItsFrameDoesNothing)
{
    platform::objc::Object* view = nativeViewOf(frame);
    const platform::objc::Ivar* ivar = view->getClass()->getInstanceVariable("_guiframe");
    view->setIvar(ivar, nullptr);
    place.window.setPointerOnScreen({150, 80});
    platform::headless::Pasteboard text;
    text.setString("Saidi");

    using platform::objc::send;
    const Event press = mouseEvent(EventType::leftMouseDown, 0, 0, at);
    // None of the mouse handlers takes the event, so each answers false.
    EXPECT_FALSE((send<bool(const Event*)>(view, "onMouseDown:", &press)));
    EXPECT_FALSE((send<bool(const Event*)>(view, "onMouseUp:", &press)));
    EXPECT_FALSE((send<bool(const Event*)>(view, "onMouseMoved:", &press)));
    // isOpaque still answers true without a frame.
    EXPECT_TRUE(send<bool()>(view, "isOpaque"));
    EXPECT_EQ(platform::headless::postDrag(view, platform::headless::DragMessage::entered, text), 0u);
    EXPECT_EQ(platform::headless::postDrag(view, platform::headless::DragMessage::updated, text), 0u);
    EXPECT_EQ(platform::headless::postDrag(view, platform::headless::DragMessage::perform, text), 0u);
    // No drag container is made while the view has no frame.
    EXPECT_EQ(gDragContainer, nullptr);
    post(keyEvent(EventType::keyDown, u"\t", 0x30));
    post(keyEvent(EventType::keyUp, u"q", 0x0C));
    EXPECT_FALSE(platform::headless::postKeyEquivalent(view, keyEvent(EventType::keyDown, u"q", 0x0C, modifierCommand)));
    Event wheel = mouseEvent(EventType::scrollWheel, 0, 0, at);
    wheel.deltaY = 1;
    post(wheel);
    post(mouseEvent(EventType::mouseExited, 0, 0, at));
    EXPECT_TRUE(frame->log.empty());
    EXPECT_TRUE(place.window.keyViewMoves().empty());
    EXPECT_TRUE(place.host.passedOn().empty()) << "keys are not passed on either";
    // The press below is not taken either, so nothing becomes first responder.
    EXPECT_EQ(place.window.firstResponder(), nullptr);

    // A press is not taken, so the superclass passes it on.
    post(press);
    EXPECT_EQ(passedSelectors(place.host), std::vector<std::string>{"mouseDown:"});
    EXPECT_TRUE(frame->log.empty());
    // Restored before the fixture's destructor forgets the frame.
    view->setIvar(ivar, frame);
}

TEST_F(NativeEventTest, TheFrameReadsTheButtonsAndModifiersTheEventsLeftHeld)
{
    struct HeldCase {
        const char* name;
        EventType type;
        long button;
        std::uint64_t flags;
        long held;
    };
    // The held state builds up over the run: after the right release it reads 0. With middle and
    // left both down, releasing left keeps middle with command. A control-click reads as the right
    // button with no control bit, and button 4 reads as the fifth button.
    const HeldCase cases[] = {
        {"right press with shift", EventType::rightMouseDown, 1, modifierShift, kButtonRight | kModifierShift},
        {"right release", EventType::rightMouseUp, 1, 0, 0},
        {"middle press with option", EventType::otherMouseDown, 2, modifierOption, kButtonMiddle | kModifierOption},
        {"left press too", EventType::leftMouseDown, 0, 0, kButtonLeft},
        {"left release", EventType::leftMouseUp, 0, modifierCommand, kButtonMiddle | kModifierCommand},
        {"middle release", EventType::otherMouseUp, 2, 0, 0},
        {"control-click", EventType::leftMouseDown, 0, modifierControl, kButtonRight},
        {"release", EventType::leftMouseUp, 0, 0, 0},
        {"fifth button", EventType::otherMouseDown, 4, 0, kButtonFifth},
    };
    // The cases share one frame and build on each other's presses, so their order matters.
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        post(mouseEvent(c.type, c.button, c.flags, at));
        EXPECT_EQ(frame->getCurrentMouseButtons(), c.held);
    }
}
