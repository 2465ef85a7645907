// Text edits on the headless native text field: a click opens the field over the control, typed
// text and the editing keys (Return, Escape, Tab, Shift-Tab) reach the field's delegate, and the
// control takes the text back when the field closes.

#include "NativeSupport.h"

#include "CFontDesc.h"
#include "CTextEdit.h"

#include "TextField.h"
#include "TextFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GUI;
using platform::headless::sendTextCommand;
using platform::headless::TextCommand;
using platform::headless::textFieldState;
using platform::headless::typeText;
using platform::objc::Object;

namespace {

// Each entry carries the control's tag; a change also records the text the control holds at that
// moment. The tests compare these logs in order.
struct EditListener : CControlListener {
    void valueChanged(CControl* control) override
    {
        // The cast is there because this listener is only attached to the fixture's text edits.
        log.push_back("changed " + std::to_string(control->getTag()) + " " +
                      static_cast<CTextEdit*>(control)->getText());
    }
    void controlBeginEdit(CControl* control) override { log.push_back("begin " + std::to_string(control->getTag())); }
    void controlEndEdit(CControl* control) override { log.push_back("end " + std::to_string(control->getTag())); }
    EventLog log;
};

// A container that notes the loose-focus messages it is sent and answers them with answer.
struct FocusContainer : CViewContainer {
    FocusContainer(const CRect& size, CFrame* frame, std::string name, EventLog* log, CMessageResult answer)
        : CViewContainer(size, frame), name(std::move(name)), log(log), answer(answer)
    {
    }
    // Only the loose-focus message is intercepted, logged by name and answered with the configured
    // result; every other message goes to the base container.
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        if (message != kMsgLooseFocus)
            return CViewContainer::notify(sender, message);
        log->push_back(name);
        return answer;
    }
    std::string name;
    EventLog* log;
    CMessageResult answer;
};

// The frame (300 x 200) holds outer at (20, 30), which holds inner at (10, 10), which holds the
// two text edits: first at (10, 20, 110, 40), second below it.
class TextEditTest : public testing::Test {
protected:
    // Outer answers kMessageNotified and inner kMessageUnknown. That is why a loose-focus round
    // visits inner, then outer, and stops there.
    TextEditTest()
    {
        // The frame lives in the host view of place, which is built before this body runs because
        // it is the first member.
        frame = new CFrame(CRect(0, 0, 300, 200), &place.host, nullptr);
        outer = new FocusContainer(CRect(20, 30, 270, 180), frame, "outer", &notified, kMessageNotified);
        inner = new FocusContainer(CRect(10, 10, 210, 110), frame, "inner", &notified, kMessageUnknown);
        // Tags 1 and 2 are what the listener log shows for first and second.
        first = new CTextEdit(CRect(10, 20, 110, 40), &listener, 1, "first");
        second = new CTextEdit(CRect(10, 60, 110, 80), &listener, 2, "second");
        frame->addView(outer);
        outer->addView(inner);
        inner->addView(first);
        inner->addView(second);
    }
    // The frame is forgotten in the destructor body, before any member is destroyed, so the host
    // is still there for it.
    ~TextEditTest() override { frame->forget(); }

    // A click at the middle of edit, through the frame.
    CMouseEventResult click(CTextEdit* edit, long buttons = kButtonLeft)
    {
        // The point is 5 pixels inside the edit's top left corner, turned into frame coordinates.
        // For first: (15, 25) + inner (10, 10) + outer (20, 30) = (45, 65).
        CPoint where(edit->getViewSize().left + 5, edit->getViewSize().top + 5);
        edit->localToFrame(where);
        // Going through the frame lets its hit testing walk down the containers to the edit.
        return frame->onMouseDown(where, buttons);
    }

    static Object* fieldOf(const CTextEdit* edit) { return static_cast<Object*>(edit->getTextField()); }

    HostPlace place;
    EditListener listener;
    // One log is shared by both containers, so it records the order in which they were asked.
    EventLog notified;
    CFrame* frame;
    FocusContainer* outer;
    FocusContainer* inner;
    CTextEdit* first;
    CTextEdit* second;
};

} // namespace

TEST_F(TextEditTest, AClickOpensAFieldOverTheControlWithItsLook)
{
    first->setFontColor(CColor{255, 0, 0, 255});
    first->setBackColor(CColor{0, 0, 255, 255});
    first->setHoriAlign(kRightText);
    // Any result other than kMouseNotHandled counts, since the click only has to open the field.
    EXPECT_NE(click(first), kMouseNotHandled);
    Object* field = fieldOf(first);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(frame->getFocusView(), first);
    EXPECT_EQ(place.window.firstResponder(), field);
    EXPECT_EQ(listener.log, EventLog{"begin 1"});

    const platform::headless::TextFieldState& state = *textFieldState(field);
    EXPECT_EQ(state.string, "first");
    EXPECT_EQ(state.fontName, kNormalFont->getPlatformFont()->faceName());
    EXPECT_EQ(state.fontSize, 12);
    // The field takes colour components on a 0..1 scale, so 255 becomes 1 and 0 stays 0.
    EXPECT_EQ(state.textColour.red, 1);
    EXPECT_EQ(state.textColour.blue, 0);
    EXPECT_EQ(state.backgroundColour.blue, 1);
    EXPECT_EQ(state.alignment, platform::headless::TextAlignment::right);
    // The field acts as its own delegate.
    EXPECT_EQ(state.delegate, field);

    // The container lies over the control in the frame's view (y down): 20 + 10 + 10 across,
    // 30 + 10 + 20 down; the field fills it.
    Object* container = platform::headless::parentView(field);
    EXPECT_EQ(platform::headless::parentView(container), nativeViewOf(frame));
    const platform::headless::Rect box = platform::headless::viewFrame(container);
    // The container's size, 100 x 20, is the edit's rectangle (10, 20, 110, 40).
    EXPECT_EQ((std::vector<double>{box.x, box.y, box.width, box.height}), (std::vector<double>{40, 60, 100, 20}));
    const platform::headless::Rect inside = platform::headless::viewFrame(field);
    EXPECT_EQ((std::vector<double>{inside.x, inside.y, inside.width, inside.height}),
              (std::vector<double>{0, 0, 100, 20}));

    // A context on the frame lets the test call draw directly while the field is open.
    CDrawContext context(frame, nullptr, nullptr);
    first->setDirty(true);
    first->draw(&context);
    EXPECT_FALSE(first->isDirty()) << "the field covers the control: nothing drawn, nothing left to draw";
}

TEST_F(TextEditTest, TheFieldFollowsTheControlsSizeAndVisiblePart)
{
    click(first);
    Object* field = fieldOf(first);
    ASSERT_NE(field, nullptr);
    // Moved to hang 10 pixels over inner's left and bottom edges (inner is 200 x 100): the
    // container keeps to the visible part, (0, 90) to (90, 100) in inner, and the field keeps the
    // control's whole size, 10 left of the container and 10 below its bottom.
    first->setViewSize(CRect(-10, 90, 90, 110));
    // Worked through: the container's x is 20 + 10 + 0 = 30 and its y is 30 + 10 + 90 = 130. Its
    // size is the visible part, 90 x 10.
    const platform::headless::Rect box = platform::headless::viewFrame(platform::headless::parentView(field));
    EXPECT_EQ((std::vector<double>{box.x, box.y, box.width, box.height}), (std::vector<double>{30, 130, 90, 10}));
    const platform::headless::Rect inside = platform::headless::viewFrame(field);
    // The x of -10 is the control's left edge at -10 measured against the container's left edge at
    // 0.
    EXPECT_EQ((std::vector<double>{inside.x, inside.y, inside.width, inside.height}),
              (std::vector<double>{-10, -10, 100, 20}));
    const auto& redraw = platform::headless::rectsNeedingDisplay(nativeViewOf(frame));
    ASSERT_FALSE(redraw.empty());
    // Worked through: 30 - 15 = 15, 130 - 15 = 115, 90 + 30 = 120, 10 + 30 = 40.
    EXPECT_EQ((std::vector<double>{redraw.back().x, redraw.back().y, redraw.back().width, redraw.back().height}),
              (std::vector<double>{15, 115, 120, 40}))
        << "the container grown by 15 on every side";
}

// Both Return and Escape close the field and end editing, and any change of text is reported after
// "end". Return sets the return-pressed flag; Escape leaves it false.
TEST_F(TextEditTest, ReturnAndEscapeEndEditingAndTheListenerHearsOfChangedTextOnly)
{
    struct Case {
        const char* name;
        const char* typed;
        TextCommand command;
        bool returnPressed;
        EventLog told;
    };
    const Case cases[] = {
        {"Return after typing", "!", TextCommand::insertNewline, true, {"begin 1", "end 1", "changed 1 first!"}},
        {"Return, unchanged", "", TextCommand::insertNewline, true, {"begin 1", "end 1"}},
        {"Escape, unchanged", "", TextCommand::cancelOperation, false, {"begin 1", "end 1"}},
        {"Escape after typing", "?", TextCommand::cancelOperation, false, {"begin 1", "end 1", "changed 1 first?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text and both logs are reset so every case starts from the same state.
        first->setText("first");
        listener.log.clear();
        notified.clear();
        // The flag is preset to the opposite of the expected value. That shows editing clears it
        // and the command alone decides the final value.
        first->setReturnPressed(!c.returnPressed);
        click(first);
        Object* field = fieldOf(first);
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(first->isReturnPressed()) << "cleared as editing starts";
        // An empty string types nothing, so the text stays unchanged and no "changed" entry
        // follows.
        typeText(field, c.typed);
        // The command closes the field before it returns, so the checks can follow it directly.
        sendTextCommand(field, c.command);
        EXPECT_EQ(first->getTextField(), nullptr);
        EXPECT_EQ(first->isReturnPressed(), c.returnPressed);
        EXPECT_EQ(frame->getFocusView(), nullptr);
        // Closing removes the field's container from the frame's view.
        EXPECT_TRUE(platform::headless::subviews(nativeViewOf(frame)).empty());
        EXPECT_EQ(listener.log, c.told);
        // Inner answers kMessageUnknown, so the message goes on to outer, which answers
        // kMessageNotified and ends the round.
        EXPECT_EQ(notified, (EventLog{"inner", "outer"})) << "up the ancestors until one answers 1";
        EXPECT_TRUE(first->isDirty()) << "shown again";
    }

    // Now inner ends the round itself, and outer is never asked.
    inner->answer = kMessageNotified;
    notified.clear();
    click(first);
    sendTextCommand(fieldOf(first), TextCommand::cancelOperation);
    EXPECT_EQ(notified, EventLog{"inner"}) << "the first ancestor answering 1 ends the round";
}

// Tab and Shift-Tab between the two edits move the focus within the frame. Tab past second, or
// Shift-Tab before first, leaves the frame and asks the window to move its key view.
TEST_F(TextEditTest, TabMovesTheFocusOnInTheFrameThenToTheWindowsNextKeyView)
{
    struct Case {
        CTextEdit* from;
        TextCommand command;
        CTextEdit* next;                  // null: out of the frame
        std::vector<std::string> moves;   // the window's key-view moves
    };
    const Case cases[] = {{first, TextCommand::insertTab, second, {}},
                          {second, TextCommand::insertBacktab, first, {}},
                          {second, TextCommand::insertTab, nullptr, {"next"}},
                          {first, TextCommand::insertBacktab, nullptr, {"previous"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from->getTag() << (c.command == TextCommand::insertTab ? " Tab" : " Shift-Tab"));
        click(c.from);
        Object* field = fieldOf(c.from);
        ASSERT_NE(field, nullptr);
        // Typing "+" changes the text, so ending the edit always produces a "changed" entry.
        typeText(field, "+");
        listener.log.clear();
        // True means the field handled the command.
        EXPECT_TRUE(sendTextCommand(field, c.command));
        EXPECT_EQ(c.from->getTextField(), nullptr);
        // takeKeyViewMoves hands back the moves recorded so far and clears them, so each case sees
        // only its own.
        EXPECT_EQ(place.window.takeKeyViewMoves(), c.moves);
        EventLog told{"end " + std::to_string(c.from->getTag()),
                      "changed " + std::to_string(c.from->getTag()) + " " + c.from->getText()};
        if (c.next) {
            told.push_back("begin " + std::to_string(c.next->getTag()));
            EXPECT_EQ(frame->getFocusView(), c.next);
            ASSERT_NE(c.next->getTextField(), nullptr);
            EXPECT_EQ(place.window.firstResponder(), fieldOf(c.next));
            // Cancelling the newly opened field leaves no field open for the next case.
            sendTextCommand(fieldOf(c.next), TextCommand::cancelOperation);
        } else {
            EXPECT_EQ(frame->getFocusView(), nullptr);
            // Once focus leaves the frame, the frame's view becomes the window's first responder
            // again.
            EXPECT_EQ(place.window.firstResponder(), nativeViewOf(frame));
        }
        // Only the expected prefix is compared, because the cancel above adds more entries after
        // it.
        EXPECT_EQ(std::vector<std::string>(listener.log.begin(), listener.log.begin() + long(told.size())), told);
    }
}

TEST_F(TextEditTest, TheDoubleClickStyleOpensOnlyOnADoubleClick)
{
    first->setStyle(kDoubleClickStyle);
    // (15, 25) is inside first's rectangle in inner's coordinates; these calls go straight to the
    // edit, bypassing the frame.
    CPoint where(15, 25);
    EXPECT_EQ(first->onMouseDown(where, kButtonLeft), kMouseNotHandled);
    EXPECT_EQ(first->getTextField(), nullptr);
    // A double click with the right button does not open the field.
    EXPECT_EQ(first->onMouseDown(where, kButtonRight | kClickDouble), kMouseNotHandled);
    // The left double click opens the field and answers without tracking.
    EXPECT_EQ(first->onMouseDown(where, kButtonLeft | kClickDouble), kMouseHandledNoTracking);
    EXPECT_NE(first->getTextField(), nullptr);
    EXPECT_EQ(first->onMouseDown(where, kButtonLeft | kClickDouble), kMouseNotHandled) << "editing already";
}

TEST_F(TextEditTest, LongTextsKeepWholeCharacters)
{
    // 254 bytes, then a two-byte character across the 255-byte limit, then more.
    const std::string longText = std::string(254, 'a') + "\xC3\xA9" + std::string(44, 'b');
    ASSERT_EQ(longText.size(), 300u);
    first->setText(longText.c_str());
    // The cut drops the whole two-byte character that would cross the limit, leaving 254 bytes
    // rather than 255.
    EXPECT_EQ(std::string(first->getText()), std::string(254, 'a'));
    // The 256-byte buffer holds the 254 kept bytes plus the terminator.
    char copy[256];
    first->getText(copy);
    EXPECT_EQ(std::string(copy), std::string(254, 'a'));

    // The constructor applies the same cut as setText.
    CTextEdit made(CRect(0, 0, 10, 10), nullptr, 0, longText.c_str());
    EXPECT_EQ(std::string(made.getText()), std::string(254, 'a'));

    first->setText("");
    click(first);
    // Text typed into the field is cut the same way when Return copies it back into the control.
    typeText(fieldOf(first), longText);
    sendTextCommand(fieldOf(first), TextCommand::insertNewline);
    EXPECT_EQ(std::string(first->getText()), std::string(254, 'a'));
}

TEST_F(TextEditTest, SetTextMarksDirtyOnlyOnAChange)
{
    first->setDirty(false);
    // "first" is already the edit's text, so setting it again leaves the edit clean.
    first->setText("first");
    EXPECT_FALSE(first->isDirty());
    first->setText("other");
    EXPECT_TRUE(first->isDirty());
    first->setDirty(false);
    // A null pointer counts as empty text, which differs from "other" and so marks the edit dirty.
    first->setText(nullptr);
    EXPECT_TRUE(first->isDirty());
    EXPECT_STREQ(first->getText(), "");
    first->setDirty(false);
    // The text is already empty, so a second null changes nothing.
    first->setText(nullptr);
    EXPECT_FALSE(first->isDirty());
}

// Removing an edit while it is being edited closes the field and keeps what was typed, and the
// window is left with no first responder.
TEST_F(TextEditTest, TakingTheControlAwayClosesItsField)
{
    click(first);
    Object* frameView = nativeViewOf(frame);
    ASSERT_EQ(platform::headless::subviews(frameView).size(), 1u);
    typeText(fieldOf(first), "!");
    // This extra reference keeps first alive through removeView; the forget below balances it.
    first->remember();
    inner->removeView(first);
    EXPECT_EQ(first->getTextField(), nullptr);
    EXPECT_TRUE(platform::headless::subviews(frameView).empty());
    EXPECT_STREQ(first->getText(), "first!");
    EXPECT_EQ(place.window.firstResponder(), nullptr);
    first->forget();

    // Second is left open so the fixture's destructor has to close a live field.
    click(second);
    ASSERT_NE(second->getTextField(), nullptr);
    // The fixture's frame goes with the field still open: it is closed on the way.
}
