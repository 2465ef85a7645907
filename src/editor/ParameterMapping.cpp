// Controls to parameters (valueChanged, the gestures) and parameters to controls (setParameter).
#include "CommonEditor.h"

#include "BNDragLabel.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "CParamDisplay.h"
#include "PluginAudioData.h"
#include "PluginProcess.h"
#include "RhythmInfo.h"

#include <boost/thread/lock_guard.hpp>

#include <cmath>

using namespace editorlayout;

namespace {

// A link or on/off control counts as on only above this, so a stored 1 is on and 0 is off.
constexpr float linkThreshold = 0.9f;
// Strip controls carry tags 21..76 and drive the parameter one below: tag 21 sets parameter 20,
// and tag 76 sets parameter 75.
constexpr long firstStripTag = 21;
constexpr long lastStripTag = 76;
constexpr int firstStripParameter = 20;
constexpr int lastStripParameter = 75;
constexpr int outColumn = kOutColumn;
constexpr float outSteps = 7.0f;  // an Out menu's entry k writes k / 7

// Clamps a rhythm number to a row of g_rhythmInfo, so an out-of-range parameter reads row 0 or the
// last row instead of past the table.
int rowOf(int value)
{
    return value < 0 ? 0 : value >= kRhythmCount ? kRhythmCount - 1 : value;
}

} // namespace

// Tags 0..20 go through the table, strip tags subtract one, and the mapping menu's tag gives 76.
// The table is checked first, so a mapping tag inside 0..20 would read the table instead. Any
// other tag gives -1, which valueChanged ignores.
int CommonEditor::parameterOfTag(long tag)
{
    static const int mainTags[] = {
        -1,  // 0: displays, meters, labels
        4, 5, 6, 7, 8, 9,  // Volume, Internal Bpm On/Off, Internal Bpm, Play, Side Stick, Accent
        2, 3,              // Variations, Fills
        16, 10,            // LinkVarFill, Fill
        11, 15, 12, 13, 14,  // Humanize, Reverb, Limiter, Limiter On/Off, Make Up
        0, 19, 1, 17,      // Rhythm, Natural / Processed, Instrument Setup, LinkRhythmInst
        -1,                // 20: the About screen
    };
    if (tag >= 0 && tag < long(sizeof mainTags / sizeof mainTags[0]))
        return mainTags[tag];
    if (tag >= firstStripTag && tag <= lastStripTag)
        return int(tag) - 1;
    if (tag == mappingMenu.tag)
        return 76;
    return -1;
}

// False while the button does not exist, so a missing link button never links.
bool CommonEditor::linked(MainControl button) const
{
    return main_[button] && main_[button]->getValue() > linkThreshold;
}

void CommonEditor::valueChanged(GUI::CControl* control)
{
    const long tag = control->getTag();
    const float v = control->getValue();
    // Linked pairs write the follower's parameter first and the moved control's own parameter
    // last.
    switch (tag) {
    case 7:  // Variations: the fill follows while linked
        if (linked(kLinkVarFillButton))
            setParamValue(3, v);
        setParamValue(2, v);
        break;
    case 8:  // Fills: the variation follows while linked
        if (linked(kLinkVarFillButton))
            setParamValue(2, v);
        setParamValue(3, v);
        break;
    case 9:  // LinkVarFill: switching it on brings the fill to the variation
        if (v > linkThreshold && main_[kVariationsSwitch])
            setParamValue(3, main_[kVariationsSwitch]->getValue());
        setParamValue(16, v);
        break;
    case 10:
        fillRequest(control);
        break;
    case 19:  // LinkRhythmInst: switching it on brings the drum set to the rhythm's
        setParamValue(17, v);
        // Instrument parameter 1 is normalised over its 0..5 range, so the rhythm's group is
        // divided by 5: group 2 writes 0.4.
        if (v > linkThreshold)
            setParamValue(1, float(g_rhythmInfo[rowOf(parameterInt(0))].group / 5.0));
        break;
    default: {
        const int index = parameterOfTag(tag);
        // Displays, labels and the About screen map to -1 and write nothing.
        if (index < 0)
            break;
        // An Out menu entry k is a whole number but the parameter is normalised, so entry 3 writes
        // 3/7, about 0.429. showParameter gives the menu the integer back.
        const bool out = tag >= firstStripTag && tag <= lastStripTag && (tag - firstStripTag) % kStripColumnCount == outColumn;
        setParamValue(index, out ? v / outSteps : v);
        break;
    }
    }
}

// The Fill button asks for a fill only while the rhythm runs; otherwise it springs back.
void CommonEditor::fillRequest(GUI::CControl* fill)
{
    if (engine_ && engine_->updatePlayFlags()) {
        setParamValue(10, fill->getValue());
        return;
    }
    // This is the same lock the Fill button is disabled under in showParameter, so the spring-back
    // and that disabling do not interleave.
    const boost::lock_guard<boost::mutex> hold(fillLock_);
    fill->setValue(0.0f);
    fill->setDirty(true);
    fill->invalid();
}

// row indexes g_rhythmInfo unchecked; showParameter passes it through rowOf first.
void CommonEditor::showRhythm(int row)
{
    if (auto* range = static_cast<GUI::CTextLabel*>(main_[kTempoRangeLabel]))
        range->setText(g_rhythmInfo[row].tempoRange.c_str());
    if (auto* metre = static_cast<GUI::CTextLabel*>(main_[kMetreLabel]))
        metre->setText(g_rhythmInfo[row].metre.c_str());
    for (MainControl c : {kVariationLabel, kFillLabel})
        if (auto* drag = static_cast<BNDragLabel*>(main_[c]))
            drag->setRhythm(row);
}

void CommonEditor::setParameter(int32_t hostIndex, float value)
{
    // Host indices start at firstParamIndex, so the index is shifted down. Off the GUI thread the
    // value is only recorded in news_, and no control is touched.
    const int index = int(hostIndex) - firstParamIndex;
    if (!onGuiThread())
        news_.recordParameter(index, value);
    else
        showParameter(index, value);
}

void CommonEditor::showParameter(int index, float value)
{
    // There is nothing to show without a frame or audio data, or for an index outside news_'s
    // parameter range.
    if (!frame || !audioData_ || index < 0 || index >= EditorNews::parameterCount)
        return;
    // Drops any value recorded for this index, because this call shows it now.
    news_.dropParameter(index);
    const auto set = [](GUI::CControl* control, float v) {
        if (control)
            control->setValue(v);
    };
    // The knob takes the normalised value, and its display takes the value read from the table.
    const auto setBoth = [&](MainControl knob, MainControl display, float displayValue) {
        set(main_[knob], value);
        set(main_[display], displayValue);
    };
    switch (index) {
    case 0: {
        const int row = rowOf(parameterInt(0));
        showRhythm(row);
        set(main_[kRhythmSwitch], value);
        // This is the same link as valueChanged's case 19: while linked, a rhythm change also
        // moves the drum set to the rhythm's group.
        if (linked(kLinkRhythmInstButton))
            setParamValue(1, float(g_rhythmInfo[row].group / 5.0));
        break;
    }
    case 1: set(main_[kInstrumentSwitch], value); break;
    case 2:
    case 3: {
        const bool fills = index == 3;
        set(main_[fills ? kFillsSwitch : kVariationsSwitch], value);
        if (auto* drag = static_cast<BNDragLabel*>(main_[fills ? kFillLabel : kVariationLabel]))
            drag->setIndex(parameterInt(index));
        break;
    }
    case 4: setBoth(kVolumeKnob, kVolumeDisplay, float(parameterData(4))); break;
    case 5: set(main_[kInternalBpmButton], float(parameterData(5))); break;
    case 6: setBoth(kBpmKnob, kBpmDisplay, float(parameterInt(6))); break;
    case 7: set(main_[kPlayStopButton], value); break;
    case 8: set(main_[kSideStickButton], value); break;
    case 9: set(main_[kAccentButton], value); break;
    case 10:
        // A fill asked for: the button takes no clicks until the fill has played.
        if (std::fabs(value - 1.0f) < 1e-8f) {
            // Only a value of exactly 1 disables the button; 0 leaves it as it is.
            const boost::lock_guard<boost::mutex> hold(fillLock_);
            if (main_[kFillButton])
                main_[kFillButton]->setMouseEnabled(false);
        }
        break;
    case 11: setBoth(kHumanizeKnob, kHumanizeDisplay, float(parameterInt(11))); break;
    case 12: setBoth(kLimiterKnob, kLimiterDisplay, float(parameterInt(12))); break;
    case 13: set(main_[kLimiterButton], value); break;
    case 14: set(main_[kMakeUpKnob], value); break;
    case 15: setBoth(kReverbKnob, kReverbDisplay, float(parameterInt(15))); break;
    case 16: set(main_[kLinkVarFillButton], value); break;
    case 17: set(main_[kLinkRhythmInstButton], value); break;
    // About has no control to update.
    case 18: break;
    case 19: set(main_[kNaturalProcessedButton], value); break;
    case 76: set(mappingMenu_, float(parameterInt(76))); break;
    default:
        if (index >= firstStripParameter && index <= lastStripParameter) {
            // Strip parameters run strip by strip: parameter 20 is strip 0, column 0, and each
            // further kStripColumnCount parameters start the next strip. The Out column shows the
            // integer entry, not the normalised value.
            const int strip = (index - firstStripParameter) / kStripColumnCount;
            const int column = (index - firstStripParameter) % kStripColumnCount;
            set(strips_[strip][column], column == outColumn ? float(parameterInt(index)) : value);
        }
        break;
    }
    // Redraws the whole frame after every index handled here.
    frame->invalid();
}
