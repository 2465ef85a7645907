// The slider, dial and radio-group editors.

#include "CarbonTest.h"
#include "CControlEditors.h"
#include "CPluginControl_Discrete.h"
#include "Process.h"
#include "CStaticTextView.h"
#include "LibHelpers.h"
#include "QuickDrawTest.h"
#include "FourCharCode.h"
#include "CPlugInView.h"
#include "MacCore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace {

class StepsView : public CControlView {
public:
    explicit StepsView(int32_t steps) { numSteps_ = steps; }
};

TEST(RtasControlEditors, SliderKnobSitsAtTheEndsOfItsTravel)
{
    struct Case {
        Rect rect;
        bool reverse;
        int32_t value;
        Rect knob;
    };
    const Case cases[] = {
        {{0, 0, 20, 100}, false, INT32_MAX, {0, 85, 20, 100}},    // right end
        {{0, 0, 20, 100}, false, INT32_MIN, {0, 0, 20, 15}},      // left end
        {{0, 0, 20, 100}, false, 0, {0, 42, 20, 57}},             // the middle
        {{0, 0, 20, 100}, true, INT32_MAX, {0, 0, 20, 15}},       // reversed
        {{0, 0, 100, 20}, false, INT32_MAX, {0, 0, 15, 20}},      // top
        {{0, 0, 100, 20}, false, INT32_MIN, {85, 0, 100, 20}},    // bottom
    };
    for (const Case& c : cases) {
        CSliderControlEditor slider;
        slider.SetRect(c.rect);
        slider.SetReverse(c.reverse);
        slider.Open();
        slider.SetValue(c.value);   // unbound: the editor's own value
        Rect knob;
        slider.GetKnobRect(&knob);
        EXPECT_TRUE(EqualRect(&knob, &c.knob)) << c.value << ": " << knob.top << " " << knob.left << " "
                                               << knob.bottom << " " << knob.right;
        ASSERT_NE(slider.GetKnob(), nullptr);
        Rect placed;
        slider.GetKnob()->GetRectCopy(&placed);
        EXPECT_TRUE(EqualRect(&placed, &c.knob));
        EXPECT_EQ(slider.GetKnob()->GetID(), FourCharCode("Knob"));
    }
}

// The point 2000 pixels (far enough for whole degrees) from the dial's centre at degrees clockwise from the top.
Point atAngle(double degrees)
{
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    return {int16_t(std::lround(50 - 2000 * std::cos(radians))), int16_t(std::lround(50 + 2000 * std::sin(radians)))};
}

TEST(RtasControlEditors, ANonCyclicalDialCoversTheRangeWithin144Degrees)
{
    CDialControlEditor dial;
    dial.SetRect({0, 0, 100, 100});
    struct Case {
        double degrees;
        int16_t high;
    };
    const Case cases[] = {{0, 0},       {144, 32767},  {-144, -32767}, {216, -32767}, {72, 16383},
                          {-72, -16383}, {160, 32767}, {-170, -32767}};
    for (const Case& c : cases)
        EXPECT_EQ(int16_t(dial.ValueAtPoint(atAngle(c.degrees)) >> 16), c.high) << c.degrees;
    EXPECT_EQ(dial.ValueAtPoint(atAngle(144)), 0x7FFFFFFE);
    dial.SetCyclical(true);
    EXPECT_EQ(int16_t(dial.ValueAtPoint(atAngle(144)) >> 16), 26213);
    EXPECT_EQ(int16_t(dial.ValueAtPoint(atAngle(180)) >> 16), 32767);
    dial.SetReverse(true);
    EXPECT_EQ(int16_t(dial.ValueAtPoint(atAngle(90)) >> 16), -16383);

    // The pointer follows the value: straight up at 0, to the right end near 144 degrees.
    dial.SetCyclical(false);
    dial.SetReverse(false);
    dial.SetValue(0);
    Point start, end;
    dial.GetHotSpot();
    dial.GetPointer(&start, &end);
    EXPECT_EQ(end.h, 50);
    EXPECT_EQ(end.v, 8);
    dial.SetValue(INT32_MAX);
    end = dial.GetHotSpot();
    EXPECT_NEAR(end.h, 50 + 42 * std::sin(0.8 * 3.14159265358979323846), 1);
}

TEST(RtasControlEditors, RadioClicksBeyondTheStepsAreIgnored)
{
    CPlugInView root;
    root.SetRect({0, 0, 100, 100});
    auto* view = new StepsView(2);
    view->SetID(FourCharCode("Mode"));
    root.AddSubView(view, false);
    auto* group = new CRadioGroupControlEditor;
    group->SetControlViewID(FourCharCode("Mode"));
    group->SetRect({0, 0, 30, 90});
    group->SetEnabled(true);
    root.AddSubView(group, false);
    for (int16_t k = 0; k < 3; ++k) {
        auto* child = new CPlugInView;
        child->SetRect({0, int16_t(k * 30), 30, int16_t(k * 30 + 30)});
        group->AddSubView(child, false);
    }
    root.Open();
    ASSERT_EQ(group->GetControlView(), view);
    view->SetValue(INT32_MIN);
    view->UpdateEditors();
    CPlugInView* first = group->GetFirstSubView();
    EXPECT_EQ(group->GetSelected(), first);
    EXPECT_TRUE(first->IsHilited());

    MacCoreResetInput();
    EventRecord third{1, 0, 0, {15, 75}, 0};
    group->Track(&third, false);
    EXPECT_EQ(view->GetValue(), INT32_MIN);
    EXPECT_EQ(group->GetSelected(), first);
    EventRecord second{1, 0, 0, {15, 45}, 0};
    group->Track(&second, false);
    EXPECT_EQ(view->GetValue(), INT32_MAX);
    EXPECT_EQ(group->GetSelected(), first->GetNextSibling());
    EXPECT_FALSE(first->IsHilited());
    EXPECT_TRUE(first->GetNextSibling()->IsHilited());
}

// Ten steps shown as their index; digits and letters are typed, only digits convert.
class IndexTextView : public CControlView {
public:
    IndexTextView() { numSteps_ = 10; }
    void ValueToText(int32_t value, std::string* text, int32_t) override { *text = std::to_string(ValueToIndex(value)); }
    int32_t TextToValue(const std::string& text, int32_t* value) override
    {
        if (text.empty() || text.size() > 1 || text[0] < '0' || text[0] > '9')
            return -7400;
        *value = IndexToValue(text[0] - '0');
        return 0;
    }
    void IsKeyAccepted(char key, bool* accepted) override { *accepted = std::isalnum(static_cast<unsigned char>(key)) != 0; }
};

struct TextField {
    CPlugInView root;
    IndexTextView* view = new IndexTextView;
    CTextControlEditor* field = new CTextControlEditor;
    CStaticTextView* text = new CStaticTextView;
    TextField()
    {
        root.SetRect({0, 0, 100, 100});
        view->SetID(FourCharCode("Note"));
        root.AddSubView(view, false);
        field->SetControlViewID(FourCharCode("Note"));
        field->SetRect({10, 10, 30, 60});
        root.AddSubView(field, false);
        text->SetID(FourCharCode("text"));
        field->AddSubView(text, false);
        view->SetValue(view->IndexToValue(4));
        root.Open();
    }
};

TEST(RtasControlEditors, ATextThatDoesNotConvertRestoresThePreviousText)
{
    TextField t;
    ASSERT_EQ(t.field->GetTextView(), t.text);
    EXPECT_EQ(t.text->GetText(), "4");
    Rect r;
    t.text->GetRectCopy(&r);
    EXPECT_EQ(r.right, 60);   // the field's rect

    t.field->BeginKeyFocus();
    bool handled = false;
    t.field->HandleKey('x', &handled);   // typed over the whole text
    EXPECT_TRUE(handled);
    EXPECT_EQ(t.field->GetEditText(), "x");
    EXPECT_EQ(t.text->GetText(), "4");   // the record holds the typing
    t.field->EndKeyFocus(true);
    EXPECT_EQ(t.text->GetText(), "4");
    EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 4);

    t.field->BeginKeyFocus();
    t.field->HandleKey('7', &handled);
    t.field->EndKeyFocus(true);
    EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 7);
    EXPECT_EQ(t.text->GetText(), "7");

    // Not accepted: the edit is dropped.
    t.field->BeginKeyFocus();
    t.field->HandleKey('2', &handled);
    t.field->EndKeyFocus(false);
    EXPECT_EQ(t.text->GetText(), "7");
    t.field->HandleKey('-', &handled);
    EXPECT_FALSE(handled);
}

// With a port the field edits in a TextEdit record: the whole text starts selected, Command-V
// (the Command key held) pastes the scrap's 'TEXT', a click places the caret and a Shift-click
// stretches the selection.
TEST(RtasControlEditors, AFieldEditsInARecordWithPasteClicksAndShiftClicks)
{
    CGrafPtr port = QDNewOffscreenPort(100, 100);
    SetPort(port);
    {
        TextField t;
        t.root.SetPort(port);
        t.root.Update(nullptr);
        ASSERT_EQ(ZeroScrap(), 0);
        ASSERT_EQ(PutScrap(1, FourCharCode("TEXT"), "8"), 0);

        t.field->BeginKeyFocus();
        ASSERT_TRUE(t.field->IsEditing());
        TEHandle te = t.field->GetEditRecord();
        EXPECT_EQ((*te)->selStart, 0);
        EXPECT_EQ((*te)->selEnd, 1);
        bool handled = false;
        MacCoreSetKeyDown(55, true);
        t.field->HandleKey('v', &handled);
        MacCoreSetKeyDown(55, false);
        EXPECT_TRUE(handled);
        EXPECT_EQ(t.field->GetEditText(), "8");
        t.field->EndKeyFocus(true);
        EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 8);
        EXPECT_FALSE(t.field->IsEditing());

        t.field->BeginKeyFocus();
        te = t.field->GetEditRecord();
        Point end = TEGetPoint(1, te);
        EventRecord click{1, 0, 0, {int16_t(end.v + 2), int16_t(end.h + 3)}, 0};
        t.field->Track(&click, false);
        EXPECT_EQ((*te)->selStart, 1);
        EXPECT_EQ((*te)->selEnd, 1);
        t.field->HandleKey('3', &handled);
        EXPECT_EQ(t.field->GetEditText(), "83");
        const Point start = TEGetPoint(0, te);
        EventRecord shiftClick{1, 0, 0, {int16_t(start.v + 2), start.h}, 0x0200};
        t.field->Track(&shiftClick, false);
        EXPECT_EQ((*te)->selStart, 0);
        EXPECT_EQ((*te)->selEnd, 2);
        t.field->HandleKey('2', &handled);
        EXPECT_EQ(t.field->GetEditText(), "2");
        t.field->EndKeyFocus(true);
        EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 2);
        EXPECT_EQ(t.text->GetText(), "2");
        t.root.SetPort(nullptr);
    }
    SetPort(nullptr);
    QDDisposeOffscreenPort(port);
    ZeroScrap();
}

// A click into a field of an active window gives it the key focus and begins the editing with
// the caret where the click fell, so that typing edits the text at once and Return sets the
// value. A click outside ends the editing unaccepted: the typing is dropped.
TEST(RtasControlEditors, AClickIntoAFieldBeginsEditingAtTheClickAndAClickOutsideEndsIt)
{
    CGrafPtr port = QDNewOffscreenPort(100, 100);
    SetPort(port);
    {
        TextField t;
        t.field->SetEnabled(true);   // its text view is not: clicks on the text go to the field
        t.root.SetPort(port);
        t.root.Activate();
        t.root.Update(nullptr);
        MacCoreResetInput();
        const auto click = [&](int16_t h, int16_t v) {
            EventRecord event{1, 0, 0, {v, h}, 0};
            t.root.MouseDown(&event);
        };
        const auto type = [&](char key) {
            EventRecord event{3, uint8_t(key), 0, {0, 0}, 0};
            bool handled = false;
            t.root.KeyDown(&event, &handled);
            EXPECT_TRUE(handled) << int(key);
        };

        // The caret at the click, not the whole text selected: typed before or after the "4".
        struct Case {
            int16_t h;
            int16_t caret;
            const char* typed;
        };
        for (const Case& c : {Case{11, 0, "84"}, Case{58, 1, "48"}}) {
            SCOPED_TRACE(c.h);
            click(c.h, 20);
            EXPECT_EQ(t.root.GetKeyFocusView(), t.field);
            ASSERT_TRUE(t.field->IsEditing());
            EXPECT_TRUE(t.text->IsHilited());
            const TEHandle te = t.field->GetEditRecord();
            EXPECT_EQ((*te)->selStart, c.caret);
            EXPECT_EQ((*te)->selEnd, c.caret);
            type('8');
            EXPECT_EQ(t.field->GetEditText(), c.typed);
            type(13);   // two digits do not convert: the value's text again
            EXPECT_FALSE(t.field->IsEditing());
            EXPECT_EQ(t.root.GetKeyFocusView(), nullptr);
            EXPECT_EQ(t.text->GetText(), "4");
        }

        click(11, 20);
        type('8');
        type(29);   // right, past the "4", and back over it
        type(8);
        EXPECT_EQ(t.field->GetEditText(), "8");
        type(13);
        EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 8);
        EXPECT_EQ(t.text->GetText(), "8");

        click(58, 20);
        type(8);
        type('5');
        EXPECT_EQ(t.field->GetEditText(), "5");
        click(80, 80);   // outside every enabled view
        EXPECT_EQ(t.root.GetKeyFocusView(), nullptr);
        EXPECT_FALSE(t.field->IsEditing());
        EXPECT_FALSE(t.text->IsHilited());
        EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 8);
        EXPECT_EQ(t.text->GetText(), "8");

        // An inactive window gives no key focus: the click neither focuses nor edits.
        t.root.Deactivate();
        click(11, 20);
        EXPECT_EQ(t.root.GetKeyFocusView(), nullptr);
        EXPECT_FALSE(t.field->IsEditing());
        t.root.SetPort(nullptr);
    }
    SetPort(nullptr);
    QDDisposeOffscreenPort(port);
}

// A process with one discrete control, 0 to 9, shown as its number.
class NoteProcess : public CProcess {
public:
    NoteProcess() { AddControl(new CPluginControl_Discrete(FourCharCode("Note"), "Note", 0, 9, 4, true)); }
    int32_t GetNumInputs(int16_t* count) override
    {
        *count = 0;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* count) override
    {
        *count = 2;
        return 0;
    }
};

// A field bound to a process's control takes the keys the control allows while its value is
// typed: a click, "5" and Return set the control; a letter the control refuses is not typed.
TEST(RtasControlEditors, TypingIntoAFieldBoundToAProcessControlSetsTheControl)
{
    CGrafPtr port = QDNewOffscreenPort(100, 100);
    SetPort(port);
    {
        NoteProcess process;
        CPlugInView root;
        root.SetRect({0, 0, 100, 100});
        auto* view = new CProcessControlView;
        view->SetID(FourCharCode("Note"));
        root.AddSubView(view, false);
        auto* field = new CTextControlEditor;
        field->SetControlViewID(FourCharCode("Note"));
        field->SetRect({10, 10, 30, 60});
        field->SetEnabled(true);
        root.AddSubView(field, false);
        auto* text = new CStaticTextView;
        text->SetID(FourCharCode("text"));
        field->AddSubView(text, false);
        root.Open();
        view->SetProcessControl(&process, 1, true);
        ASSERT_EQ(field->GetControlView(), view);
        EXPECT_EQ(text->GetText(), "4");
        root.SetPort(port);
        root.Activate();
        root.Update(nullptr);
        MacCoreResetInput();

        EventRecord click{1, 0, 0, {20, 58}, 0};   // the caret after the "4"
        root.MouseDown(&click);
        ASSERT_TRUE(field->IsEditing());
        const auto type = [&](char key) {
            EventRecord event{3, uint8_t(key), 0, {0, 0}, 0};
            bool handled = false;
            root.KeyDown(&event, &handled);
            return handled;
        };
        EXPECT_FALSE(type('x'));   // the control takes digits, not letters
        EXPECT_TRUE(type(8));      // backspace over the "4"
        EXPECT_TRUE(type('5'));
        EXPECT_EQ(field->GetEditText(), "5");
        EXPECT_TRUE(type(13));
        EXPECT_FALSE(field->IsEditing());
        int32_t value = 0;
        process.GetControlValue(1, &value);
        EXPECT_EQ(ControlValueToIndex(value, 0, 9), 5);
        EXPECT_EQ(text->GetText(), "5");
        root.SetPort(nullptr);
        view->SetProcessControl(nullptr, 0, false);
    }
    SetPort(nullptr);
    QDDisposeOffscreenPort(port);
}

// A static text view edits its own text between BeginKeyFocus and EndKeyFocus, though it never
// asks for the key focus.
TEST(RtasControlEditors, AStaticTextEditsItsTextAndKeepsItAtTheEnd)
{
    CGrafPtr port = QDNewOffscreenPort(120, 40);
    SetPort(port);
    {
        CPlugInView root;
        root.SetRect({0, 0, 40, 120});
        auto* text = new CStaticTextView;
        text->SetRect({5, 5, 25, 115});
        text->SetText("level");
        root.AddSubView(text, false);
        root.SetPort(port);
        root.Activate();
        EXPECT_FALSE(text->WantsKeyFocus());
        bool handled = false;
        text->HandleKey('x', &handled);   // not editing: not taken
        EXPECT_FALSE(handled);
        text->BeginKeyFocus();
        ASSERT_NE(text->GetEditRecord(), nullptr);
        text->HandleKey('g', &handled);    // over the whole text
        EXPECT_TRUE(handled);
        ASSERT_EQ(PutScrap(4, FourCharCode("TEXT"), "ain!"), 0);
        text->Paste();
        text->HandleKey(8, &handled);
        EXPECT_EQ(text->GetText(), "level");   // the record holds the edit until the end
        text->EndKeyFocus(true);
        EXPECT_EQ(text->GetEditRecord(), nullptr);
        EXPECT_EQ(text->GetText(), "gain");
        root.SetPort(nullptr);
    }
    SetPort(nullptr);
    QDDisposeOffscreenPort(port);
    ZeroScrap();
}

TEST(RtasControlEditors, ArrowKeysStepTheIndexWithinTheSteps)
{
    TextField t;
    bool handled = false;
    t.field->HandleKey(30, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 5);
    EXPECT_EQ(t.text->GetText(), "5");
    for (int k = 0; k < 8; ++k)
        t.field->HandleKey(31, &handled);
    EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 0);
    for (int k = 0; k < 12; ++k)
        t.field->HandleKey(30, &handled);
    EXPECT_EQ(t.view->ValueToIndex(t.view->GetValue()), 9);
}

TEST(RtasControlEditors, TextPopupMenuDefinitionAndAScriptedChoice)
{
    CGrafPtr port = QDNewOffscreenPort(200, 200);
    SetPort(port);
    CPlugInView root;
    root.SetRect({0, 0, 200, 200});
    auto* view = new IndexTextView;   // ten steps "0" .. "9"
    view->SetID(FourCharCode("Pick"));
    root.AddSubView(view, false);
    auto* popup = new CTextPopupControlEditor;
    popup->SetControlViewID(FourCharCode("Pick"));
    popup->SetRect({10, 10, 30, 80});
    popup->SetEnabled(true);
    root.AddSubView(popup, false);
    popup->AttachedToParent();
    root.Open();
    view->SetValue(view->IndexToValue(4));
    ASSERT_NE(popup->GetMenu(), nullptr);

    int16_t item = 0;
    Rect menuRect{100, 50, 300, 120};
    CTextPopupControlEditor::MenuDefinition(kMenuThemeSavvyMsg, popup->GetMenu(), &menuRect, Point{0, 0}, &item);
    EXPECT_EQ(item, 0x7473);
    const int16_t height = popup->ItemHeight();
    ASSERT_GT(height, 4);
    struct Case {
        Point point;
        int16_t item;
    };
    const Case finds[] = {{{int16_t(100 + 2 * height + 1), 60}, 3},
                          {{100, 60}, 1},
                          {{int16_t(100 + height - 1), 119}, 1},
                          {{int16_t(100 + height), 60}, 2},
                          {{99, 60}, 0},
                          {{150, 49}, 0}};
    for (const Case& c : finds) {
        item = -1;
        CTextPopupControlEditor::MenuDefinition(kMenuFindItemMsg, popup->GetMenu(), &menuRect, c.point, &item);
        EXPECT_EQ(item, c.item) << c.point.v << "," << c.point.h;
    }

    // A scripted choice of item 8 sets index 7; a dismissed menu changes nothing.
    const int32_t before = CarbonPopUpCount();
    const int16_t eight = 8;
    CarbonQueueMenuChoice(&eight, 1);
    EventRecord click{1, 0, 0, {20, 20}, 0};
    popup->Track(&click, false);
    EXPECT_EQ(view->ValueToIndex(view->GetValue()), 7);
    EXPECT_EQ(CarbonPopUpCount(), before + 1);
    EXPECT_EQ(CountMenuItems(popup->GetMenu()), 10);
    const Rect placed = CarbonLastMenuRect();
    EXPECT_EQ(placed.bottom - placed.top, 10 * height);
    EXPECT_EQ(GetMenuHandle(CTextPopupControlEditor::kMenuID), nullptr);   // removed again
    CarbonQueueMenuChoice(nullptr, 0);
    popup->Track(&click, false);
    EXPECT_EQ(view->ValueToIndex(view->GetValue()), 7);
    int16_t family = 0, size = 0;
    GetSystemMenuFont(&family, &size);
    EXPECT_NE(family, 3);   // switched back after the pop-up
    SetPort(nullptr);
    QDDisposeOffscreenPort(port);
}

class ManyStepView : public CControlView {
public:
    ManyStepView() { numSteps_ = 200; }
    void ValueToText(int32_t value, std::string* text, int32_t) override { *text = std::to_string(ValueToIndex(value)); }
};

// 200 items do not fit the screen: the menu is cut to it, starts scrolled so the current item
// lies under the click, and a release resting in a scroll area scrolls 16 pixels and chooses
// nothing; elsewhere the item under the point counts its scrolled-away items.
TEST(RtasControlEditors, ATextPopupTallerThanTheScreenScrollsInItsScrollAreas)
{
    CGrafPtr port = QDNewOffscreenPort(200, 200);
    SetPort(port);
    {
        CPlugInView root;
        root.SetRect({0, 0, 200, 200});
        auto* view = new ManyStepView;
        view->SetID(FourCharCode("Many"));
        root.AddSubView(view, false);
        auto* popup = new CTextPopupControlEditor;
        popup->SetControlViewID(FourCharCode("Many"));
        popup->SetRect({10, 10, 30, 80});
        popup->SetEnabled(true);
        root.AddSubView(popup, false);
        popup->AttachedToParent();
        root.Open();
        root.SetPort(port);
        Rect screen;
        GetScreenBounds(&screen);
        const int16_t height = popup->ItemHeight();
        const int start = 100 * height - 20;   // item 101 under the click at 20

        struct Case {
            Point release;
            int scroll;
            int32_t index;   // afterwards
        };
        const Case cases[] = {
            {{int16_t(screen.bottom - 3), 40}, start + 16, 100},
            {{int16_t(screen.top + 3), 40}, start - 16, 100},
            {{500, 40}, start, (500 + start) / height},
            {{int16_t(screen.top + 13), 40}, start, (13 + start) / height},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.release.v);
            view->SetValue(view->IndexToValue(100));
            CarbonQueueMenuPoint(c.release.h, c.release.v);
            EventRecord click{1, 0, 0, {20, 20}, 0};
            popup->Track(&click, false);
            const Rect placed = CarbonLastMenuRect();
            EXPECT_EQ(placed.top, screen.top);
            EXPECT_EQ(placed.bottom, screen.bottom);
            EXPECT_EQ(popup->GetScrollOffset(), c.scroll);
            EXPECT_EQ(view->ValueToIndex(view->GetValue()), c.index);
        }
        root.SetPort(nullptr);
    }
    SetPort(nullptr);
    QDDisposeOffscreenPort(port);
}

} // namespace
