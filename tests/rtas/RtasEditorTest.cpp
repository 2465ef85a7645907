// The editor in its RTAS build: the Carbon editor base, the custom UI and the editor's controls
// and parameters through a recording process, in windows of the Carbon stand-in, with the skins
// of the built RTAS bundle and the engine on the plan's data folder.

#include "CommonEditor.h"
#include "ControlValues.h"
#include "PluginGUIEditor.h"
#include "TemplateCustomUI.h"
#include "TemplateProcess.h"

#include "BNDragLabel.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "CParamDisplay.h"
#include "PluginAudioData.h"
#include "PluginProcess.h"
#include "RhythmInfo.h"
#include "RtasEditorEnvironment.h"

#include "Bundle.h"
#include "BundlePath.h"
#include "Carbon.h"
#include "CarbonTest.h"
#include "Clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace editorlayout;

constexpr uint32_t white = 0x00FFFFFFu;   // the port's pixels: 0x00RRGGBB

// Checks red 255, green 0 and blue 0, and ignores the top byte.
bool isRed(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) == 0xFF && ((pixel >> 8) & 0xFF) == 0 && (pixel & 0xFF) == 0;
}

const auto* const environment = testing::AddGlobalTestEnvironment(new rtaseditortest::EditorEnvironment);

// The process as the library would be behind it: a value set is stored (recorded here), handed
// to the engine and reported to the custom UI; gestures and idle calls are recorded.
class RecordingProcess : public ITemplateProcess {
public:
    RecordingProcess() : engine_(std::make_shared<PluginProcess>()) {}

    // Every call is recorded. Only indices from firstParamIndex up to, but not including,
    // kParamCount reach the engine, converted to a float. The engine is updated before the custom
    // UI hears the value, so the UI sees the engine's new state.
    int32_t SetControlValue(int32_t index, int32_t value) override
    {
        sets.emplace_back(index, value);
        if (index >= firstParamIndex && index < kParamCount)
            engine_->setPadValue(index, controlLongToFloat(value));
        if (customUI_)
            customUI_->SetControlValue(index, value);
        return 0;
    }
    // Always answers 0, whatever the index.
    int32_t GetControlValue(int32_t, int32_t* value) override
    {
        *value = 0;
        return 0;
    }
    int32_t GetControlDefaultValue(int32_t, int32_t* value) override
    {
        *value = 0;
        return 0;
    }
    // The pointer is not owned. OpenCustomUI sets it to its own UI, which lives as long as the
    // process member.
    void SetCustomUI(ITemplateCustomUI* customUI) override { customUI_ = customUI; }
    int32_t TouchControl(int32_t index) override
    {
        touches.push_back(index);
        return 0;
    }
    int32_t ReleaseControl(int32_t index) override
    {
        releases.push_back(index);
        return 0;
    }
    int32_t DoIdleStuff() override
    {
        ++idleCalls;
        return 0;
    }
    int32_t GetContextValue() override { return 0; }
    int16_t UseResourceFile() override { return 0; }
    void RestoreResourceFile(int16_t) override {}
    std::shared_ptr<PluginProcess> GetEngine() const override { return engine_; }

    std::vector<std::pair<int32_t, int32_t>> sets;
    std::vector<int32_t> touches;
    std::vector<int32_t> releases;
    int idleCalls = 0;

private:
    std::shared_ptr<PluginProcess> engine_;
    ITemplateCustomUI* customUI_ = nullptr;
};

// A custom UI with its editor open in a compositing window of the editor's size.
class OpenCustomUI {
public:
    // process_ is declared before ui_, so it is already built when its address is handed to the
    // UI.
    OpenCustomUI() : ui_(&process_)
    {
        process_.SetCustomUI(&ui_);
        int16_t left = 0, top = 0, right = 0, bottom = 0;
        ui_.GetRect(&left, &top, &right, &bottom);
        // The window is sized from the UI's own rect before the editor opens in it.
        window_ = CarbonNewWindow(kWindowCompositingAttribute, 0, 0, int16_t(right - left), int16_t(bottom - top), "test");
        ui_.Open(window_, 0, 0);
    }
    ~OpenCustomUI()
    {
        // The UI is closed before its window is disposed.
        ui_.Close();
        CarbonDisposeWindow(window_);
    }
    RecordingProcess& process() { return process_; }
    CTemplateCustomUI& ui() { return ui_; }
    CommonEditor& editor() { return *ui_.editor(); }
    WindowRef window() const { return window_; }
    GUI::CControl* control(MainControl c) { return editor().getControl(c); }
    // The user moves a control to v: what its listener hears.
    void move(GUI::CControl* control, float v)
    {
        // Sets the value first and then notifies the editor, as a user's move of the control
        // would.
        control->setValue(v);
        editor().valueChanged(control);
    }

private:
    RecordingProcess process_;
    CTemplateCustomUI ui_;
    WindowRef window_ = nullptr;
};

std::string labelText(GUI::CControl* label)
{
    // Assumes the control is a text label. Null text gives an empty string.
    const char* text = static_cast<GUI::CTextLabel*>(label)->getText();
    return text ? text : "";
}

// ---- The editor base ----

// Paints itself red all over.
class RedView : public GUI::CView {
public:
    using GUI::CView::CView;
    void draw(GUI::CDrawContext* context) override
    {
        context->setFillColor(GUI::CColor{255, 0, 0, 255});
        context->drawRect(getViewSize(), GUI::kDrawFilled);
    }
};

// The base with a frame of one red view when asked for one, and its idle passes counted.
class BaseProbe : public PluginGUIEditor {
public:
    BaseProbe() : PluginGUIEditor(nullptr) {}
    ~BaseProbe() override { dropFrame(); }
    void dropFrame()
    {
        // Forgets the frame and nulls it, so a second call does nothing. The destructor relies on
        // this.
        if (frame)
            frame->forget();
        frame = nullptr;
    }
    void makeFrame()
    {
        // Uses systemWindow, so the editor must be open first, as the test does.
        frame = new GUI::CFrame(GUI::CRect(0, 0, 40, 30), systemWindow, this);
        frame->addView(new RedView(GUI::CRect(0, 0, 40, 30)));
    }
    void idle() override
    {
        ++idles;
        // Counts the pass, then runs the base's idle.
        PluginGUIEditor::idle();
    }
    int idles = 0;
};

TEST(RtasEditorBase, DrawPaintsThroughTheFrameAndWithoutOneNothing)
{
    WindowRef window = CarbonNewWindow(kWindowCompositingAttribute, 0, 0, 60, 40, "test");
    BaseProbe editor;
    ASSERT_TRUE(editor.open(window));
    ERect area{0, 0, 30, 40};
    // With no frame, a draw paints nothing and the window stays white.
    editor.draw(nullptr);
    editor.draw(&area);
    EXPECT_EQ(white, CarbonWindowPixel(window, 10, 10));

    editor.makeFrame();
    // The part covers x below 20 and y below 10, so (5, 5) turns red and (30, 20) does not.
    ERect part{0, 0, 10, 20};   // top, left, bottom, right
    editor.draw(&part);
    EXPECT_TRUE(isRed(CarbonWindowPixel(window, 5, 5)));
    EXPECT_FALSE(isRed(CarbonWindowPixel(window, 30, 20)));   // outside the area drawn
    editor.draw(nullptr);
    // A full draw reaches (30, 20) inside the 40 × 30 frame, but not (50, 35) outside it.
    EXPECT_TRUE(isRed(CarbonWindowPixel(window, 30, 20)));
    EXPECT_FALSE(isRed(CarbonWindowPixel(window, 50, 35)));   // outside the frame
    editor.close();
    EXPECT_EQ(nullptr, editor.getSystemWindow());
    editor.dropFrame();
    CarbonDisposeWindow(window);
}

TEST(RtasEditorBase, GetRectHandsOutTheMemberItself)
{
    CommonEditor editor(nullptr, nullptr);
    ERect* rect = nullptr;
    // The pointer is the editor's own rect member, so later setEditorRect values show through it.
    // The size array is top, left, bottom, right.
    ASSERT_TRUE(editor.getRect(&rect));
    int16_t size[4] = {};
    editor.getEditorRect(size);
    EXPECT_EQ(rect->bottom, size[2]);
    EXPECT_EQ(rect->right, size[3]);
    EXPECT_GT(size[2], 0);
    const int16_t moved[4] = {1, 2, 300, 400};
    editor.setEditorRect(moved);
    EXPECT_EQ(1, rect->top);
    EXPECT_EQ(2, rect->left);
    EXPECT_EQ(300, rect->bottom);
    EXPECT_EQ(400, rect->right);
}

TEST(RtasEditorBase, APumpSoonAfterAnotherOnlyTurnsTheEventLoopFor4Ms)
{
    platform::runloop::ScopedFakeClock clock;
    BaseProbe editor;
    // The first call makes an idle pass at once.
    editor.doIdleStuff();
    EXPECT_EQ(1, editor.idles);

    clock.advance(10);
    const auto before = platform::runloop::nowMilliseconds();
    editor.doIdleStuff();
    // Ten ms later, the call makes no pass and only advances the fake clock by 4 ms.
    EXPECT_EQ(1, editor.idles);
    EXPECT_EQ(before + 4, platform::runloop::nowMilliseconds());

    // Less than 50 ms before the next pass is due, the pump makes the pass.
    clock.advance(46);
    // Trace: the call comes at 60 ms after the first pass (10 + 4 + 46), and the second pass runs.
    editor.doIdleStuff();
    EXPECT_EQ(2, editor.idles);
}

TEST(RtasEditorBase, EachEditorGivesBackTheBundleReferenceItTook)
{
    using platform::bundle::Bundle;
    static const int marker = 0;
    // The marker's address locates this program's image, and so its bundle folder.
    Bundle* bundle = Bundle::create(platform::bundle::bundleFolderFromImagePath(platform::bundle::imagePathOf(&marker)));
    ASSERT_NE(nullptr, bundle);
    const long held = bundle->referenceCount();
    {
        BaseProbe first;
        auto second = std::make_unique<BaseProbe>();
        // Each live BaseProbe holds one bundle reference, and each destruction gives one back.
        EXPECT_EQ(held + 2, bundle->referenceCount());
        second.reset();
        EXPECT_EQ(held + 1, bundle->referenceCount());
    }
    EXPECT_EQ(held, bundle->referenceCount());
    // Releases the reference the test's own create took.
    bundle->release();
}

// ---- The custom UI ----

TEST(RtasEditorCustomUI, OnlyControls2To78ReachTheEditorAndTheFullRangeMapsTo0And1)
{
    OpenCustomUI e;
    GUI::CControl* rhythm = e.control(kRhythmSwitch);
    GUI::CControl* mapping = e.editor().getMappingMenu();
    ASSERT_NE(nullptr, rhythm);
    // 10/35 maps the control value onto the rhythm switch, here row 10.
    e.ui().SetControlValue(2, floatToControlLong(10.0f / 35));
    EXPECT_FLOAT_EQ(10.0f / 35, rhythm->getValue());

    std::vector<float> values;
    const auto all = [&] {
        std::vector<float> v;
        for (int c = 0; c < kMainControlCount; ++c)
            if (GUI::CControl* control = e.control(MainControl(c)))
                v.push_back(control->getValue());
        for (int s = 0; s < kStripCount; ++s)
            for (int c = 0; c < kStripColumnCount; ++c)
                v.push_back(e.editor().getStripControl(s, c)->getValue());
        v.push_back(mapping->getValue());
        return v;
    };
    values = all();
    // Indices 1, 79, 0 and -1, each at INT_MIN, 0 and INT_MAX, must answer 0 and leave every
    // editor value unchanged.
    for (int32_t index : {1, 79, 0, -1}) {
        SCOPED_TRACE(index);
        for (int32_t value : {INT_MIN, 0, INT_MAX})
            EXPECT_EQ(0, e.ui().SetControlValue(index, value));
        EXPECT_EQ(values, all());
    }

    // INT_MIN on control 2 moves the rhythm switch to 0.0.
    EXPECT_EQ(0, e.ui().SetControlValue(2, INT_MIN));
    EXPECT_EQ(0.0f, rhythm->getValue());
    // Control 78 as the library reports it, after the engine took the value.
    e.process().SetControlValue(78, INT_MAX);
    EXPECT_EQ(1.0f, mapping->getValue());
}

TEST(RtasEditorCustomUI, RectangleDrawingAndASecondCloseGoToTheEditorOnlyOnce)
{
    OpenCustomUI e;
    // Left and top are seeded with -1, so their zeros must come from the call.
    int16_t left = -1, top = -1, right = 0, bottom = 0;
    e.ui().GetRect(&left, &top, &right, &bottom);
    EXPECT_EQ(0, left);
    EXPECT_EQ(0, top);
    e.ui().SetRect(0, 0, 200, 100);
    e.ui().GetRect(&left, &top, &right, &bottom);
    EXPECT_EQ(200, right);
    EXPECT_EQ(100, bottom);

    int32_t chosen = 5;
    e.ui().ChooseControl(10, 10, &chosen);
    // Whatever the caller's variable held, ChooseControl sets it to 0.
    EXPECT_EQ(0, chosen);

    // Draw paints the skin into the window; Redraw only makes and drops a context.
    EXPECT_EQ(0, e.ui().Redraw(1, 1));
    e.ui().Draw(0, 0, 100, 100);
    // Draw paints the skin, so the pixel at (50, 50) is no longer white.
    EXPECT_NE(white, CarbonWindowPixel(e.window(), 50, 50));

    EXPECT_NE(nullptr, e.editor().getFrame());
    // Close drops the frame and the window, and Open with the same window makes a frame again.
    EXPECT_EQ(0, e.ui().Close());
    EXPECT_EQ(nullptr, e.editor().getFrame());
    EXPECT_EQ(nullptr, e.ui().window());
    e.ui().Open(e.window(), 0, 0);
    EXPECT_NE(nullptr, e.editor().getFrame());
}

// ---- The editor's parameters, counted from 2 ----

TEST(RtasEditor, ControlsWriteTheirParameterPlusTwoAfterMovingTheirOwnControls)
{
    struct Case {
        const char* what;
        std::function<GUI::CControl*(OpenCustomUI&)> control;
        float value;
        int32_t index;
        float written;
    };
    // Perc2's Out moved to 3.0 writes 3/7 (about 0.4286) to control 77. The other cases write
    // their own value.
    const Case cases[] = {
        {"Volume", [](OpenCustomUI& e) { return e.control(kVolumeKnob); }, 0.3f, 6, 0.3f},
        {"V-Drums", [](OpenCustomUI& e) { return e.editor().getMappingMenu(); }, 1.0f, 78, 1.0f},
        {"Perc2's Out", [](OpenCustomUI& e) { return e.editor().getStripControl(7, kOutColumn); }, 3.0f, 77, 3.0f / 7},
        {"Rhythm", [](OpenCustomUI& e) { return e.control(kRhythmSwitch); }, 5.0f / 35, 2, 5.0f / 35},
        {"Play", [](OpenCustomUI& e) { return e.control(kPlayStopButton); }, 1.0f, 9, 1.0f},
    };
    OpenCustomUI e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.process().sets.clear();
        e.move(c.control(e), c.value);
        // The control's own parameter, once (a linked one may follow, as the Rhythm's drum set).
        std::vector<int32_t> written;
        // Only sets of the case's own index count, and exactly one is expected.
        for (const auto& [index, value] : e.process().sets)
            if (index == c.index)
                written.push_back(value);
        EXPECT_EQ(std::vector<int32_t>{floatToControlLong(c.written)}, written);
        // The engine's parameter must hold the written value after the set.
        EXPECT_FLOAT_EQ(c.written, e.process().GetEngine()->getAudioData()->getParam(c.index)->get());
    }
    // Displays and the About screen write nothing.
    e.process().sets.clear();
    e.editor().valueChanged(e.control(kVolumeDisplay));
    e.editor().valueChanged(e.control(kAbout));
    EXPECT_TRUE(e.process().sets.empty());
}

TEST(RtasEditor, AHostValueForControl2MovesTheRhythmSwitchAndItsLabels)
{
    OpenCustomUI e;
    // Rows 0, 17 and 35 give values 0, about 0.486 and 1. Each must also update the tempo-range,
    // metre and variation labels.
    for (int row : {0, 17, 35}) {
        SCOPED_TRACE(row);
        const float value = float(row) / 35;
        e.process().SetControlValue(2, floatToControlLong(value));
        EXPECT_FLOAT_EQ(value, e.control(kRhythmSwitch)->getValue());
        EXPECT_EQ(g_rhythmInfo[row].tempoRange, labelText(e.control(kTempoRangeLabel)));
        EXPECT_EQ(g_rhythmInfo[row].metre, labelText(e.control(kMetreLabel)));
        EXPECT_EQ(row, static_cast<BNDragLabel*>(e.control(kVariationLabel))->getRhythm());
    }
}

TEST(RtasEditor, GesturesReachTheProcessWithTheTagsControlAndNoneForTagsWithout)
{
    OpenCustomUI e;
    const long volumeTag = mainControls[kVolumeKnob].tag;
    // The volume knob's tag reaches the process as control 6, both on touch and on release.
    e.editor().beginEdit(volumeTag);
    e.editor().endEdit(volumeTag);
    EXPECT_EQ(std::vector<int32_t>{6}, e.process().touches);
    EXPECT_EQ(std::vector<int32_t>{6}, e.process().releases);

    e.process().touches.clear();
    e.editor().beginEdit(mainControls[kAbout].tag);
    // The About tag and tag 0 reach the process as nothing.
    e.editor().beginEdit(0);
    EXPECT_TRUE(e.process().touches.empty());
    e.editor().beginEdit(mappingMenu.tag);
    // The mapping menu's tag touches control 78.
    EXPECT_EQ(std::vector<int32_t>{78}, e.process().touches);
}

TEST(RtasEditor, TheToolkitsIdleRequestGoesToTheProcess)
{
    OpenCustomUI e;
    // Both calls reach the process, even with no time passing between them.
    e.editor().doIdleStuff();
    e.editor().doIdleStuff();
    EXPECT_EQ(2, e.process().idleCalls);
}

} // namespace
