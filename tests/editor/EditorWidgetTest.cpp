// The editor's own widgets, worked with native events in the open editor.
#include "EditorFixture.h"

#include "CGUITimer.h"
#include "CMemorySizeLabel.h"
#include "ToolkitGlobals.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace editorlayout;
using editortest::OpenEditor;

// Scales the control's value in 0..1 by positions - 1 and rounds to the nearest step; with 36
// positions a value of 0.5 gives 17.5, which lround takes to 18.
int position(const GUI::CControl* control, int positions)
{
    return int(std::lround(control->getValue() * (positions - 1)));
}

TEST(EditorWidgets, SwitchPositionsShareTheirBand)
{
    OpenEditor e;
    GUI::CControl* rhythm = e.control(kRhythmSwitch);
    const GUI::CRect& r = rhythm->getViewSize();
    // Horizontal middle of the switch, so every click below lands inside it and only the vertical
    // offset varies.
    const long h = (r.left + r.right) / 2;
    struct Case {
        long below;  // pixels below the control's top
        int position;
    };
    // The band is 526 pixels starting 18 below the top, split into 36 slices of about 14.61 pixels
    // each.
    const double slice = 526.0 / 36;
    // Worked cases: 18 is the band's start, so 0; 2 is above the band and clamps to 0; long(32.61)
    // + 1 = 33 is just into the second slice, so 1; 18 + 263 is 263 / 14.61 = 18.0 slices in, so
    // 18; 544 is the band's end and 549 is past it, and both clamp to 35.
    const Case cases[] = {
        {18, 0}, {2, 0}, {long(18 + slice) + 1, 1}, {18 + 526 / 2, 18}, {544, 35}, {549, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        e.click(h, r.top + c.below);
        EXPECT_EQ(position(rhythm, 36), c.position);
    }
    // Dragged above the control: the first position.
    e.press(h, r.top + 300);
    e.drag(h, r.top - 40);
    e.release(h, r.top - 40);
    EXPECT_EQ(rhythm->getValue(), 0.0f);
}

TEST(EditorWidgets, ADefaultValueClickOnVariationsJumpsToTheDefaultAndIgnoresTheDrag)
{
    OpenEditor e;
    GUI::CControl* variations = e.control(kVariationsSwitch);
    const GUI::CPoint at = editortest::centreOf(variations);
    e.click(at.h, variations->getViewSize().top + 12);  // position 0
    // The switch has to start away from the default set next, or the later check could not tell a
    // jump from no change.
    ASSERT_EQ(variations->getValue(), 0.0f);
    variations->setDefaultValue(14.0f / 23);
    // A press with the command modifier is the default-value click, so the drag that follows must
    // not move the switch off the default.
    e.press(at.h, at.v, platform::headless::modifierCommand);
    e.drag(at.h, variations->getViewSize().top + 200);
    e.release(at.h, variations->getViewSize().top + 200);
    EXPECT_FLOAT_EQ(variations->getValue(), 14.0f / 23);
}

TEST(EditorWidgets, AccentTellsThePressAndTheRelease)
{
    OpenEditor e;
    const GUI::CPoint at = editortest::centreOf(e.control(kAccentButton));
    // Edits recorded while the editor opened are cleared, so only this press and release are
    // counted.
    e.plugin().clearEdits();
    e.press(at.h, at.v);
    e.release(at.h, at.v);
    std::vector<float> accent;
    // Only automate calls are compared; any other host calls the button makes are skipped.
    for (const auto& edit : e.plugin().edits())
        if (edit.opcode == audioMasterAutomate) {
            EXPECT_EQ(edit.index, 9);
            accent.push_back(edit.value);
        }
    EXPECT_EQ(accent, (std::vector<float>{1.0f, 0.0f}));
}

TEST(EditorWidgets, TheMemoryLabelBlinksRedForOneTickAfterAChange)
{
    OpenEditor e;
    auto* memory = static_cast<CMemorySizeLabel*>(e.control(kMemoryLabel));
    // A label, not a container, to the toolkit's question.
    EXPECT_NE(memory->notify(memory, GUI::kMsgCheckIfViewContainer), GUI::kMessageNotified);
    // A tick with no text change since the last one keeps the normal colour.
    memory->notify(nullptr, GUI::CGUITimer::kMsgTimer);
    EXPECT_EQ(memory->getFontColor(), CMemorySizeLabel::displayColour);
    memory->setText("12.5 MB");
    memory->notify(nullptr, GUI::CGUITimer::kMsgTimer);
    EXPECT_EQ(memory->getFontColor(), CMemorySizeLabel::blinkColour);
    // The tick after a red one goes back to the normal colour even though no new text came in.
    memory->notify(nullptr, GUI::CGUITimer::kMsgTimer);
    EXPECT_EQ(memory->getFontColor(), CMemorySizeLabel::displayColour);
    // Changing on every tick: red and teal by turns.
    const char* texts[] = {"13 MB", "14 MB", "15 MB", "16 MB"};
    // Text changes before every tick, yet the colour still alternates: k = 0 is red, k = 1 is the
    // normal colour, and so on.
    for (int k = 0; k < 4; ++k) {
        memory->setText(texts[k]);
        memory->notify(nullptr, GUI::CGUITimer::kMsgTimer);
        EXPECT_EQ(memory->getFontColor(), k % 2 == 0 ? CMemorySizeLabel::blinkColour : CMemorySizeLabel::displayColour)
            << k;
    }
}

} // namespace
