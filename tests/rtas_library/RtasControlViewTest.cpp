// Control views and control editors: the step mapping, binding by identifier, shared control
// views, the process's binding through SetView and clicks that touch and release the control.

#include "CControlView.h"
#include "CItemListView.h"
#include "CPluginControl_Discrete.h"
#include "LibHelpers.h"
#include "QuickDrawTest.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets numSteps_ directly, so the step mapping can be checked without a process behind the view.
class StepsView : public CControlView {
public:
    explicit StepsView(int32_t steps) { numSteps_ = steps; }
};

// An editor that counts its updates.
class CountingEditor : public CControlEditor {
public:
    explicit CountingEditor(uint32_t id) { SetControlViewID(id); }
    // Each call adds one, so the tests compare the count before and after a change to see that
    // exactly one update reached the editor.
    void UpdateFromControl() override { ++updates; }
    int updates = 0;
};

// With three steps the indices land on INT32_MIN, 0 and INT32_MAX, so value 0 reads back as index
// 1. With zero or one step every index, even the out-of-range 5, gives INT32_MIN and every value
// gives index 0.
TEST(RtasControlView, StepMapping)
{
    StepsView three(3);
    EXPECT_EQ(three.IndexToValue(1), 0);
    EXPECT_EQ(three.ValueToIndex(0), 1);
    EXPECT_EQ(three.IndexToValue(0), INT32_MIN);
    EXPECT_EQ(three.IndexToValue(2), INT32_MAX);
    EXPECT_EQ(three.ValueToIndex(INT32_MIN), 0);
    EXPECT_EQ(three.ValueToIndex(INT32_MAX), 2);
    for (int32_t steps : {0, 1}) {
        StepsView one(steps);
        EXPECT_EQ(one.IndexToValue(0), INT32_MIN);
        EXPECT_EQ(one.IndexToValue(5), INT32_MIN);
        EXPECT_EQ(one.ValueToIndex(12345), 0);
    }
}

TEST(RtasControlView, AnEditorNamingNoIDNeverBinds)
{
    // None of these identifiers binds: the editor stays alone, reports one step, keeps the value
    // it was given and reads index 0.
    for (const char* id : {"NoID", "NoId", "NONE"}) {
        CPlugInView root;
        root.SetRect({0, 0, 100, 100});
        auto* first = new CPlugInView;
        root.AddSubView(first, false);
        // The cast gives the loop's pointer the five-char array type of a string literal, so the
        // same FourCharCode call used with literals accepts it; each of the three strings is four
        // chars plus the terminator.
        auto* editor = new CountingEditor(FourCharCode(*reinterpret_cast<const char(*)[5]>(id)));
        root.AddSubView(editor, false);
        root.Open();
        EXPECT_EQ(editor->GetControlView(), nullptr) << id;
        // The editor was the root's last child, so a sibling after it would be a control view
        // created for the identifier.
        EXPECT_EQ(editor->GetNextSibling(), nullptr) << "no control view made for " << id;
        EXPECT_EQ(editor->GetNumSteps(), 1);
        editor->SetValue(77);
        EXPECT_EQ(editor->GetValue(), 77);
        EXPECT_EQ(editor->GetIndex(), 0);
    }
}

TEST(RtasControlView, TwoEditorsShareOneControlViewMadeOnDemand)
{
    CPlugInView root;
    root.SetRect({0, 0, 100, 100});
    // No view named 'Gain' exists anywhere and both editors sit one level down, so Open has to
    // create the view and attach it to the root rather than to the group.
    auto* group = new CPlugInView;
    root.AddSubView(group, false);
    auto* one = new CountingEditor(FourCharCode("Gain"));
    auto* two = new CountingEditor(FourCharCode("Gain"));
    group->AddSubView(one, false);
    group->AddSubView(two, false);
    root.Open();
    ASSERT_NE(one->GetControlView(), nullptr);
    EXPECT_EQ(one->GetControlView(), two->GetControlView());
    // Made as the root's last child, a process control view with that identifier.
    CPlugInView* last = root.GetFirstSubView();
    // Walks to the root's last child, where the created view is expected.
    while (last->GetNextSibling())
        last = last->GetNextSibling();
    EXPECT_EQ(last, one->GetControlView());
    EXPECT_EQ(last->GetID(), FourCharCode("Gain"));
    EXPECT_NE(dynamic_cast<CProcessControlView*>(last), nullptr);
    EXPECT_EQ(one->GetControlView()->GetFirstEditor(), one);

    // Setting the value through one editor reaches the other only through the shared view, and
    // that view calls UpdateFromControl on it exactly once.
    const int before = two->updates;
    one->SetValue(1234);
    EXPECT_EQ(two->GetValue(), 1234);
    EXPECT_EQ(two->updates, before + 1);
    // Binding a bound editor again is refused.
    EXPECT_THROW(one->GetControlView()->AddEditor(two), CDAEError);
    // Releasing the links unbinds every editor, so both lose their view.
    root.ReleaseLinks();
    EXPECT_EQ(one->GetControlView(), nullptr);
    EXPECT_EQ(two->GetControlView(), nullptr);
}

// A process with a tempo control shown by a process control view 'Tmpo' and an editor of it;
// the touches, value changes and releases it receives are logged.
class BoundProcess : public rtastest::TestProcess {
public:
    // The control runs from 20 to 320 with 120 as its default: 301 values, the step count the
    // editor reports once bound.
    BoundProcess() { AddControl(new CPluginControl_Discrete(FourCharCode("Tmpo"), "Tempo", 20, 320, 120, true)); }
    CPlugInView* CreateCustomView() override
    {
        auto* root = new CPlugInView;
        root->SetRect({0, 0, 100, 200});
        view = new CProcessControlView;
        view->SetID(FourCharCode("Tmpo"));
        root->AddSubView(view, false);
        editor = new CountingEditor(FourCharCode("Tmpo"));
        editor->SetRect({10, 10, 50, 50});
        editor->SetEnabled(true);
        root->AddSubView(editor, false);
        return root;   // opened (its links resolved) when the process attaches it
    }
    // Each override only logs and then forwards to CProcess, so the control behaves as in the base
    // class.
    int32_t TouchControl(int32_t control) override
    {
        log.push_back("touch " + std::to_string(control));
        return CProcess::TouchControl(control);
    }
    int32_t ReleaseControl(int32_t control) override
    {
        log.push_back("release " + std::to_string(control));
        return CProcess::ReleaseControl(control);
    }
    int32_t SetControlValue(int32_t control, int32_t value) override
    {
        log.push_back("set " + std::to_string(control) + " " + std::to_string(value));
        return CProcess::SetControlValue(control, value);
    }
    // Null until the process calls CreateCustomView; the tests reach the view and editor through
    // these.
    CProcessControlView* view = nullptr;
    CountingEditor* editor = nullptr;
    std::vector<std::string> log;
};

TEST(RtasControlView, SetViewBindsByViewCodeAndANullPortUnbinds)
{
    BoundProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    // EffectInit opens the view, so the editor is already bound to the view while the view itself
    // is not yet bound to the process.
    ASSERT_EQ(process.editor->GetControlView(), process.view);
    EXPECT_FALSE(process.view->IsBoundToProcess());
    CGrafPtr port = QDNewOffscreenPort(200, 100);
    const int before = process.editor->updates;
    // A port binds the view to control 1, the process's only control, and the editor gets exactly
    // one update with the control's value.
    ASSERT_EQ(process.SetView(port), 0);
    EXPECT_TRUE(process.view->IsBoundToProcess());
    EXPECT_EQ(process.view->GetProcess(), &process);
    EXPECT_EQ(process.view->GetProcessControlIndex(), 1);
    EXPECT_EQ(process.editor->updates, before + 1);
    int32_t value = 0;
    process.GetControlValue(1, &value);
    EXPECT_EQ(process.editor->GetValue(), value);
    EXPECT_EQ(process.editor->GetNumSteps(), 301);
    int32_t index = 0;
    process.editor->GetControlIndex(&index);
    EXPECT_EQ(index, 1);
    // A null port undoes the binding, and the editor then reports control index 0.
    ASSERT_EQ(process.SetView(nullptr), 0);
    EXPECT_FALSE(process.view->IsBoundToProcess());
    process.editor->GetControlIndex(&index);
    EXPECT_EQ(index, 0);
    process.FreeResources();
    QDDisposeOffscreenPort(port);
}

TEST(RtasControlView, OptionClickSetsTheDefaultBetweenTouchAndRelease)
{
    BoundProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    CGrafPtr port = QDNewOffscreenPort(200, 100);
    ASSERT_EQ(process.SetView(port), 0);
    // Index 200 of 0..300 lies away from the default, so setting the default is a visible change.
    process.SetControlValue(1, IndexToControlValue(200, 0, 300));
    process.log.clear();
    int32_t defaultValue = 0;
    process.GetControlDefaultValue(1, &defaultValue);
    MacCoreSetMouse({20, 20}, false);
    // 0x0800 is the Event Manager's Option key modifier; the point lies inside the editor's rect
    // {10, 10, 50, 50}.
    EventRecord click{1, 0, 0, {20, 20}, 0x0800};
    process.MouseDown(&click);
    // The default is set only between the touch and the release, each sent once.
    EXPECT_EQ(process.log, (std::vector<std::string>{"touch 1", "set 1 " + std::to_string(defaultValue), "release 1"}));
    int32_t value = 0;
    process.GetControlValue(1, &value);
    EXPECT_EQ(value, defaultValue);
    process.SetView(nullptr);
    process.FreeResources();
    QDDisposeOffscreenPort(port);
    // Clears the mouse state so it does not carry into later tests.
    MacCoreResetInput();
}

// A list 100 pixels high whose three items reach 250 pixels below its top (the first starts 10
// below it), scrolled by a vertical scroll control through an editor; the horizontal one finds
// the content fits.
TEST(RtasControlView, AScrollControlViewScrollsItsListAlongItsAxis)
{
    CPlugInView root;
    root.SetRect({0, 0, 300, 300});
    auto* list = new CItemListView;
    list->SetRect({20, 20, 120, 120});
    list->SetScrollControlIDs(FourCharCode("HScr"), FourCharCode("VScr"));
    root.AddSubView(list, false);
    // The list spans 20 to 120 and the items reach 270, so the content is 250 high and 150 of it
    // does not fit.
    const Rect items[] = {{30, 20, 80, 120}, {80, 20, 180, 120}, {180, 20, 270, 120}};
    for (const Rect& r : items) {
        auto* item = new CPlugInView;
        item->SetRect(r);
        list->AddSubView(item, false);
    }
    auto* vertical = new CScrollControlView;
    vertical->SetID(FourCharCode("VScr"));
    root.AddSubView(vertical, false);
    auto* horizontal = new CScrollControlView;
    horizontal->SetID(FourCharCode("HScr"));
    root.AddSubView(horizontal, false);
    auto* editor = new CountingEditor(FourCharCode("VScr"));
    root.AddSubView(editor, false);
    root.Open();

    ASSERT_EQ(list->GetScrollControl(CScrollControlView::kVertical), vertical);
    ASSERT_EQ(list->GetScrollControl(CScrollControlView::kHorizontal), horizontal);
    EXPECT_EQ(vertical->GetAxis(), CScrollControlView::kVertical);
    EXPECT_EQ(editor->GetControlView(), vertical);
    EXPECT_EQ(vertical->GetNumSteps(), 3);   // 250 / 100, rounded up
    EXPECT_EQ(vertical->GetValue(), INT32_MIN);
    EXPECT_EQ(horizontal->GetNumSteps(), 1);
    EXPECT_EQ(horizontal->GetValue(), INT32_MIN);

    struct Case {
        int32_t value;
        int16_t offset;   // of the 150 that do not fit
    };
    // The offset follows the value linearly over the whole 32-bit range: INT32_MIN / 2 is a
    // quarter of the way up, 0.25 × 150 = 37.5, rounded to 38.
    const Case cases[] = {{INT32_MAX, 150}, {0, 75}, {INT32_MIN, 0}, {INT32_MIN / 2, 38}, {INT32_MAX, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const int before = editor->updates;
        editor->SetValue(c.value);
        EXPECT_EQ(list->GetScrollOffset().v, c.offset);
        // The items move up by the offset, so the first one's top 30 becomes 30 − offset.
        EXPECT_EQ(list->GetFirstSubView()->GetRect().top, 30 - c.offset);
        EXPECT_EQ(editor->updates, before + 1);
        // Only the ends are compared on reading back; the values between are not checked to return
        // exactly.
        if (c.value == INT32_MIN || c.value == INT32_MAX) {
            EXPECT_EQ(vertical->GetValue(), c.value);
        }
    }
    // Content that fits does not scroll.
    horizontal->SetValue(INT32_MAX);
    // Horizontally the content fits, so even INT32_MAX leaves the offset at 0.
    EXPECT_EQ(list->GetScrollOffset().h, 0);
    // Scrolled back past its start by the list itself: a negative offset is refused.
    list->ScrollBy(0, 200);
    // ScrollBy itself does not throw; the error appears when the value is computed from the list's
    // current offset.
    EXPECT_THROW(vertical->GetValue(), CDAEError);

    // The links are cleared on both sides: the scroll view loses its list and the list loses its
    // control.
    root.ReleaseLinks();
    EXPECT_EQ(vertical->GetScrolledView(), nullptr);
    EXPECT_EQ(list->GetScrollControl(CScrollControlView::kVertical), nullptr);
}

} // namespace
