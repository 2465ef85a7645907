// Controls to parameters and back, through the plug-in and a recording host.
#include "EditorFixture.h"

#include "BNDragLabel.h"
#include "CParamDisplay.h"
#include "RhythmInfo.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace editorlayout;
using editortest::OpenEditor;
using Edit = rdx::vsthost::HostedPlugin::Edit;

// The parameters written (audioMasterAutomate), in order.
std::vector<std::pair<int, float>> automated(const rdx::vsthost::HostedPlugin& plugin)
{
    // Only audioMasterAutomate edits are kept, so begin and end gestures don't count here.
    std::vector<std::pair<int, float>> out;
    for (const Edit& e : plugin.edits())
        if (e.opcode == audioMasterAutomate)
            out.emplace_back(e.index, e.value);
    return out;
}

// The user moves a control to v: what the control's listener hears.
void move(OpenEditor& e, GUI::CControl* control, float v)
{
    // The value is set and the listener is called directly, with no mouse event. Only the editor's
    // valueChanged path is exercised.
    control->setValue(v);
    e.editor().valueChanged(control);
}

// A view's tooltip text; empty for none.
std::string tooltipOf(const GUI::CView* view)
{
    // The size passed is one less than the buffer, so the zero-filled last byte always ends the
    // string.
    char text[256] = {};
    long size = 0;
    if (!view->getAttribute(GUI::kCViewTooltipAttribute, long(sizeof text) - 1, text, size))
        return {};
    return text;
}

TEST(EditorTooltips, EveryControlShowsItsOwnTip)
{
    OpenEditor e;
    // The tips are in MainControl order. An empty string means the control reports no tooltip.
    const char* const expected[kMainControlCount] = {
        "Volume", "", "Internal Bpm On/Off", "Internal Bpm", "", "Play/Stop", "Snare Side Stick", "Accent",
        "Variations", "Fills", "", "", "Link", "Fill", "Humanize Percent", "", "Reverb", "", "Limiter", "",
        "Limiter On/Off", "Make Up", "Vu Meter", "Vu Meter", "Rhythm", "Natural / Processed", "Instrument Setup",
        "Link", "", "", "", "", "",
    };
    for (int c = 0; c < kMainControlCount; ++c) {
        SCOPED_TRACE(mainControls[c].name);
        ASSERT_NE(e.control(MainControl(c)), nullptr);
        EXPECT_EQ(tooltipOf(e.control(MainControl(c))), expected[c]);
    }
    const char* const columns[kStripColumnCount] = {"Play", "Mute", "Solo", "Velocity", "Reverb", "Volume", "Out"};
    for (int i = 0; i < kStripCount; ++i)
        for (int j = 0; j < kStripColumnCount; ++j) {
            SCOPED_TRACE(std::string(stripNames[i]) + " " + columns[j]);
            // A strip's tips depend only on the column, so every strip shows the same seven tips.
            EXPECT_EQ(tooltipOf(e.editor().getStripControl(i, j)), columns[j]);
        }
    EXPECT_EQ(tooltipOf(e.editor().getMappingMenu()), "Midi Mapping");
}

TEST(EditorMapping, EveryTagWritesItsParameters)
{
    struct Case {
        MainControl control;
        float value;
        int index;
    };
    // Each case moves one control and expects its parameter index to be written with the same
    // value; for example, the rhythm switch at 5/35 writes 5/35 to parameter 0.
    const Case cases[] = {
        {kVolumeKnob, 0.3f, 4},        {kInternalBpmButton, 1.0f, 5}, {kBpmKnob, 0.6f, 6},
        {kPlayStopButton, 1.0f, 7},    {kSideStickButton, 1.0f, 8},   {kAccentButton, 1.0f, 9},
        {kHumanizeKnob, 0.2f, 11},     {kReverbKnob, 0.7f, 15},       {kLimiterKnob, 0.45f, 12},
        {kLimiterButton, 0.0f, 13},    {kMakeUpKnob, 0.9f, 14},       {kRhythmSwitch, 5.0f / 35, 0},
        {kNaturalProcessedButton, 0.0f, 19}, {kInstrumentSwitch, 0.4f, 1},
    };
    OpenEditor e;
    for (const Case& c : cases) {
        SCOPED_TRACE(mainControls[c.control].name);
        e.plugin().clearEdits();
        move(e, e.control(c.control), c.value);
        const auto written = automated(e.plugin());
        ASSERT_FALSE(written.empty());
        // The last write is checked, because a move may write other parameters before its own.
        EXPECT_EQ(written.back().first, c.index);
        EXPECT_FLOAT_EQ(written.back().second, c.value);
    }
    // The volume display and About write nothing when they change.
    for (MainControl c : {kVolumeDisplay, kAbout}) {
        e.plugin().clearEdits();
        e.editor().valueChanged(e.control(c));
        EXPECT_TRUE(automated(e.plugin()).empty()) << mainControls[c].name;
    }
}

TEST(EditorMapping, TheVariationAndFillLinkWritesBothInOrder)
{
    OpenEditor e;
    struct Case {
        float link;
        MainControl moved;
        std::vector<int> indices;
    };
    // With the link on, the other list is written first (fill 3, then variation 2, or the
    // reverse). With the link at 0 or at 0.9, only the moved parameter is written, so 0.9 counts
    // as off.
    const Case cases[] = {
        {1.0f, kVariationsSwitch, {3, 2}}, {1.0f, kFillsSwitch, {2, 3}},
        {0.0f, kVariationsSwitch, {2}},    {0.9f, kVariationsSwitch, {2}},  // exactly 0.9 is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "link " << c.link << ", " << mainControls[c.moved].name);
        // The link is set on the control without any write, so clearEdits afterwards leaves only
        // the move's writes.
        e.control(kLinkVarFillButton)->setValue(c.link);
        e.plugin().clearEdits();
        move(e, e.control(c.moved), 7.0f / 23);
        const auto written = automated(e.plugin());
        ASSERT_EQ(written.size(), c.indices.size());
        for (std::size_t k = 0; k < written.size(); ++k) {
            EXPECT_EQ(written[k].first, c.indices[k]);
            EXPECT_FLOAT_EQ(written[k].second, 7.0f / 23);
        }
    }
    // Switching the link on brings the fill to the variation first.
    e.control(kVariationsSwitch)->setValue(4.0f / 23);
    e.plugin().clearEdits();
    // Switching the link on first writes parameter 3 with the variation's value 4/23, and only
    // then writes the link parameter 16 as 1.
    move(e, e.control(kLinkVarFillButton), 1.0f);
    const auto written = automated(e.plugin());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], std::make_pair(3, 4.0f / 23));
    EXPECT_EQ(written[1], std::make_pair(16, 1.0f));
}

TEST(EditorMapping, TheRhythmAndKitLinkMovesTheDrumSetToTheRhythmsGroup)
{
    OpenEditor e;
    const int row = 2;  // "Chiftetelli", group 2
    // Rhythm rows are spread as row/35. The lround check makes sure 2/35 reads back as row 2.
    e.plugin().setParameter(0, row / 35.0f);
    ASSERT_EQ(int(std::lround(e.plugin().getParameter(0) * 35)), row);
    // With the link off (0 or 0.9), only the link parameter 17 is written.
    for (float link : {0.0f, 0.9f}) {
        e.plugin().clearEdits();
        move(e, e.control(kLinkRhythmInstButton), link);
        const auto written = automated(e.plugin());
        ASSERT_EQ(written.size(), 1u) << link;
        EXPECT_EQ(written[0].first, 17);
    }
    e.plugin().clearEdits();
    move(e, e.control(kLinkRhythmInstButton), 1.0f);
    const auto written = automated(e.plugin());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], std::make_pair(17, 1.0f));
    EXPECT_EQ(written[1].first, 1);
    // The drum set is written as the rhythm group divided by 5, so row 2 in group 2 writes 0.4.
    EXPECT_FLOAT_EQ(written[1].second, float(g_rhythmInfo[row].group / 5.0));
}

TEST(EditorMapping, StripsAndMenusWriteTheirParameters)
{
    OpenEditor e;
    for (int i = 0; i < kStripCount; ++i)
        for (int j = 0; j < kStripColumnCount; ++j) {
            SCOPED_TRACE(testing::Message() << stripNames[i] << " " << stripColumns[j].name);
            e.plugin().clearEdits();
            // Play gets 1, Out gets menu entry 2, and the other columns get 0.25.
            const float v = j == kOutColumn ? 2.0f : (j == kPlayColumn ? 1.0f : 0.25f);  // Out entry "5-6"
            move(e, e.editor().getStripControl(i, j), v);
            const auto written = automated(e.plugin());
            ASSERT_EQ(written.size(), 1u);
            // Strip parameters start at 20, seven per strip: strip 1's column 4 is 31, the Snare
            // Reverb that is used further down.
            EXPECT_EQ(written[0].first, 20 + 7 * i + j);
            // Out entries are written divided by 7, so entry 2 becomes 2/7.
            EXPECT_FLOAT_EQ(written[0].second, j == kOutColumn ? 2.0f / 7 : v);
        }
    e.plugin().clearEdits();
    move(e, e.editor().getMappingMenu(), 1.0f);  // "V-Drums"
    // The mapping menu at entry 1 writes parameter 76 as 1.
    EXPECT_EQ(automated(e.plugin()), (std::vector<std::pair<int, float>>{{76, 1.0f}}));
}

TEST(EditorMapping, FillWhileStoppedSpringsBackAndWritesNothing)
{
    OpenEditor e;
    GUI::CControl* fill = e.control(kFillButton);
    e.plugin().clearEdits();
    // While stopped, a Fill press writes nothing and the button drops back to 0.
    move(e, fill, 1.0f);
    EXPECT_TRUE(automated(e.plugin()).empty());
    EXPECT_EQ(fill->getValue(), 0.0f);

    // Playing: the fill is asked for, and the button then takes no clicks until it has played.
    e.plugin().setParameter(7, 1.0f);
    e.plugin().clearEdits();
    move(e, fill, 1.0f);
    // While playing, the press writes parameter 10 as 1 and then stops taking clicks.
    EXPECT_EQ(automated(e.plugin()), (std::vector<std::pair<int, float>>{{10, 1.0f}}));
    EXPECT_FALSE(fill->getMouseEnabled());
}

TEST(EditorMapping, GesturesCarryTheParameterNotTheTag)
{
    OpenEditor e;
    struct Case {
        long tag;
        int index;
    };
    // Each pair is a tag and the parameter index its gestures report. Tags 0 and 20 report
    // nothing.
    const Case cases[] = {{1, 4}, {7, 2}, {9, 16}, {16, 0}, {19, 17}, {27, 26}, {21, 20}, {77, 76}, {0, -1}, {20, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        e.plugin().clearEdits();
        e.editor().beginEdit(c.tag);
        e.editor().endEdit(c.tag);
        if (c.index < 0) {
            EXPECT_TRUE(e.plugin().edits().empty());
            continue;
        }
        // A gesture produces exactly two edits, begin and then end, both with the mapped index.
        ASSERT_EQ(e.plugin().edits().size(), 2u);
        EXPECT_EQ(e.plugin().edits()[0].opcode, audioMasterBeginEdit);
        EXPECT_EQ(e.plugin().edits()[0].index, c.index);
        EXPECT_EQ(e.plugin().edits()[1].opcode, audioMasterEndEdit);
        EXPECT_EQ(e.plugin().edits()[1].index, c.index);
    }
}

TEST(EditorMapping, ADragOnTheVolumeKnobIsOneGestureOfParameterFour)
{
    OpenEditor e;
    GUI::CControl* knob = e.control(kVolumeKnob);
    // Circular knobs: a press on the left edge turns to that angle, a move down turns further
    // towards the start of the arc (the knob's left, at full volume now, comes down).
    const GUI::CRect& r = knob->getViewSize();
    // The press is at the knob's vertical centre, two pixels in from its left edge.
    const long v = (r.top + r.bottom) / 2;
    e.plugin().clearEdits();
    e.press(r.left + 2, v);
    e.drag(r.left + 2, v + 6);
    e.release(r.left + 2, v + 6);
    const auto& edits = e.plugin().edits();
    // At least a begin, one automate and an end.
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits.front().index, 4);
    EXPECT_EQ(edits.back().opcode, audioMasterEndEdit);
    EXPECT_EQ(edits.back().index, 4);
    // Every edit between the first and the last is an automate of parameter 4.
    for (std::size_t k = 1; k + 1 < edits.size(); ++k) {
        EXPECT_EQ(edits[k].opcode, audioMasterAutomate);
        EXPECT_EQ(edits[k].index, 4);
    }
    EXPECT_LT(knob->getValue(), 1.0f);
    // The plug-in's parameter ends at the value the knob shows.
    EXPECT_FLOAT_EQ(e.plugin().getParameter(4), knob->getValue());
}

TEST(EditorMapping, EveryParameterMovesItsControl)
{
    OpenEditor e;
    struct Case {
        int index;
        float value;
        MainControl control;
        float shown;  // what the control then holds
    };
    // Displays show scaled numbers: volume 0.5 shows as 50, and Bpm 0.5 shows as 170. Fills at
    // 23/23 holds 1.
    const Case cases[] = {
        {1, 0.4f, kInstrumentSwitch, 0.4f},   {4, 0.5f, kVolumeKnob, 0.5f},    {4, 0.5f, kVolumeDisplay, 50.0f},
        {5, 1.0f, kInternalBpmButton, 1.0f},  {6, 0.5f, kBpmKnob, 0.5f},       {6, 0.5f, kBpmDisplay, 170.0f},
        {7, 1.0f, kPlayStopButton, 1.0f},     {8, 1.0f, kSideStickButton, 1.0f}, {11, 0.25f, kHumanizeKnob, 0.25f},
        {11, 0.25f, kHumanizeDisplay, 25.0f}, {12, 0.8f, kLimiterDisplay, 80.0f}, {13, 0.0f, kLimiterButton, 0.0f},
        {14, 0.1f, kMakeUpKnob, 0.1f},        {15, 0.6f, kReverbDisplay, 60.0f}, {16, 0.0f, kLinkVarFillButton, 0.0f},
        {17, 0.0f, kLinkRhythmInstButton, 0.0f}, {19, 0.0f, kNaturalProcessedButton, 0.0f},
        {2, 9.0f / 23, kVariationsSwitch, 9.0f / 23}, {3, 23.0f / 23, kFillsSwitch, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << ", " << mainControls[c.control].name);
        e.plugin().setParameter(c.index, c.value);
        EXPECT_NEAR(e.control(c.control)->getValue(), c.shown, 1e-4);
    }
    // The labels take whole indices: 9/23 gives 9 and 23/23 gives 23.
    EXPECT_EQ(static_cast<BNDragLabel*>(e.control(kVariationLabel))->getIndex(), 9);
    EXPECT_EQ(static_cast<BNDragLabel*>(e.control(kFillLabel))->getIndex(), 23);

    e.plugin().setParameter(31, 0.2f);  // Snare Reverb
    EXPECT_FLOAT_EQ(e.editor().getStripControl(1, kReverbColumn)->getValue(), 0.2f);
    // An Out parameter of 5/7 puts its menu on entry 5.
    e.plugin().setParameter(75, 5.0f / 7);  // Perc2 Out: entry 5
    EXPECT_FLOAT_EQ(e.editor().getStripControl(7, kOutColumn)->getValue(), 5.0f);
    e.plugin().setParameter(76, 1.0f);
    EXPECT_FLOAT_EQ(e.editor().getMappingMenu()->getValue(), 1.0f);
}

TEST(EditorMapping, ARhythmFromTheHostUpdatesLabelsAndDragLabels)
{
    OpenEditor e;
    // The link is switched off so that the rhythm does not also move the drum set.
    e.control(kLinkRhythmInstButton)->setValue(0.0f);
    const int row = 26;  // "Samai Thakil"
    e.plugin().setParameter(0, row / 35.0f);
    // Again with the same value: the labels follow even when the switch already shows it.
    e.plugin().setParameter(0, row / 35.0f);
    EXPECT_STREQ(static_cast<GUI::CTextLabel*>(e.control(kTempoRangeLabel))->getText(), "100-140");
    EXPECT_STREQ(static_cast<GUI::CTextLabel*>(e.control(kMetreLabel))->getText(), "10/4 (3+2+2+3)");
    EXPECT_EQ(static_cast<BNDragLabel*>(e.control(kVariationLabel))->getRhythm(), row);
    EXPECT_EQ(static_cast<BNDragLabel*>(e.control(kFillLabel))->getRhythm(), row);
    // The rhythm switch keeps the value row/35.
    EXPECT_NEAR(e.control(kRhythmSwitch)->getValue(), row / 35.0f, 1e-6);
}

TEST(EditorMapping, AFillAskedForByTheHostLocksTheFillButton)
{
    OpenEditor e;
    GUI::CControl* fill = e.control(kFillButton);
    e.plugin().setParameter(10, 1.0f);
    // A fill asked for by the host disables the button straight away, with no idle.
    EXPECT_FALSE(fill->getMouseEnabled());
    const GUI::CPoint at = editortest::centreOf(fill);
    e.plugin().clearEdits();
    e.click(at.h, at.v);
    // The click on the disabled button reaches no parameter, so no edit is recorded.
    EXPECT_TRUE(e.plugin().edits().empty());
}

} // namespace
