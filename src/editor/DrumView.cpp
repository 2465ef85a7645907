// The drum view: every control of the editor, built in the order of the layout's tables and
// released under the four locks.
#include "CommonEditor.h"

#include "BNDragLabel.h"
#include "BNKickButton.h"
#include "CAnimKnob.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "CMemorySizeLabel.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "CParamDisplay.h"
#include "CSplashScreen.h"
#include "CParamDisplay.h"
#include "CVerticalSwitchEx.h"
#include "CViewContainer.h"
#include "CVuMeter.h"
#include "PluginAudioData.h"
#include "RhythmInfo.h"
#include "ToolkitGlobals.h"

#include <boost/thread/lock_guard.hpp>

#include <cstdio>
#include <cstring>

using namespace editorlayout;

namespace {

// One colour serves the number displays, the text labels and the Out menus' text.
const GUI::CColor displayColour = {102, 255, 246, 255};
// An alpha of 0 makes the labels' background and frame invisible, so the skin behind them shows
// through.
const GUI::CColor labelBackColour = {255, 255, 255, 0};
const GUI::CColor mappingTextColour = {13, 55, 74, 255};
// The blink interval is handed to the memory label's start() once the label is in the view.
constexpr int memoryBlinkMs = 500;
constexpr float meterDecreaseStep = 0.01f;
constexpr long meterHorizontal = 1;  // the meter's style bit: lit part grows to the right
// The Out menus pop up on their current entry, marked (pop-up style and mark-current bits); the
// Midi Mapping menu carries only the 3D-in edge bit, so it pulls down.
constexpr long outMenuStyle = 0x600;
constexpr long mappingMenuStyle = 0x80;
// Entry n (counting from 0) is the one selected by the value n, since each Out menu is set from
// parameterInt of its parameter.
const char* const outEntries[] = {"1-2", "3-4", "5-6", "7-8", "9-10", "11-12", "13-14", "15-16"};

// The displays of Bpm, Humanize, Reverb and Limiter: whole numbers.
void stringConvert(float value, char* text)
{
    // The value is rounded to a whole number at least two characters wide: 119.6 becomes "120".
    // The call writes at most 32 bytes, terminator included.
    std::snprintf(text, 32, "%2.0f", value);
}

void setTooltip(GUI::CView* view, const char* text)
{
    // The length passed counts the terminating null, so the stored attribute is a complete C
    // string.
    view->setAttribute(GUI::kCViewTooltipAttribute, long(std::strlen(text) + 1), text);
}

int rhythmRow(int value)
{
    // Clamps into 0 .. kRhythmCount - 1, so -3 gives 0 and kRhythmCount gives kRhythmCount - 1.
    // The result indexes g_rhythmInfo and the drag labels' rhythm.
    return value < 0 ? 0 : value >= kRhythmCount ? kRhythmCount - 1 : value;
}

} // namespace

void CommonEditor::addControl(GUI::CControl* control, MainControl slot)
{
    // Slots whose mainTooltips entry is null get no tooltip attribute.
    if (const char* tooltip = mainTooltips[slot])
        setTooltip(control, tooltip);
    drumView_->addView(control);
    // main_ keeps each control by its slot so other methods can reach it later; unloadDrumView
    // resets the slots to null.
    main_[slot] = control;
}

void CommonEditor::loadDrumView()
{
    GUI::CPoint origin(0, 0);
    const GUI::CRect size(0, 0, skinWidth(kSkinBackground), skinHeight(kSkinBackground));
    drumView_ = new GUI::CViewContainer(size, frame, skin(kSkinBackground));
    // Both helpers read mainControls by slot. The tag is widened to long for the control
    // constructors.
    const auto place = [&](MainControl c) { return placeOf(mainControls[c]); };
    const auto tag = [](MainControl c) { return long(mainControls[c].tag); };

    const auto knob = [&](MainControl c, int index) {
        // Each knob starts at parameter(index), so the editor opens showing the current state.
        auto* k = new GUI::CAnimKnob(place(c), this, tag(c), skin(mainControls[c].skin), origin);
        k->setValue(parameter(index));
        addControl(k, c);
    };
    const auto display = [&](MainControl c, float minimum, float maximum, bool wholeNumbers, float value) {
        // Displays get no listener; they only show values.
        auto* d = new GUI::CParamDisplay(place(c), skin(mainControls[c].skin), 0);
        d->setFontColor(displayColour);
        d->setMin(minimum);
        d->setMax(maximum);
        // Only the whole-number displays get stringConvert. The volume display keeps the toolkit's
        // own format.
        if (wholeNumbers)
            d->setStringConvert(stringConvert);
        d->setValue(value);
        addControl(d, c);
    };
    const auto onOff = [&](MainControl c, int index) {
        auto* b = new GUI::COnOffButton(place(c), this, tag(c), skin(mainControls[c].skin), 0);
        b->setValue(parameter(index));
        addControl(b, c);
    };
    const auto listSwitch = [&](MainControl c, const SwitchBand& band, int index) {
        const GUI::CRect r = place(c);
        // The switch takes its positions and hot band from the SwitchBand. For example,
        // varFillBand spreads 24 positions over 296 pixels starting 10 pixels down, about 12.3
        // pixels each.
        auto* s = new CVerticalSwitchEx(r, this, tag(c), band.positions, r.height(), band.positions,
                                        skin(mainControls[c].skin), origin, band.hotHeight, band.topMargin);
        s->setValue(parameter(index));
        addControl(s, c);
    };
    const auto label = [&](GUI::CTextLabel* l, MainControl c, const std::string& text) {
        l->setBackColor(labelBackColour);
        l->setFrameColor(labelBackColour);
        l->setFontColor(displayColour);
        l->setFont(font_);
        l->setText(text.c_str());
        addControl(l, c);
    };

    // The second arguments are parameter indices, not tags. The Volume knob has tag 1 but shows
    // parameter 4.
    knob(kVolumeKnob, 4);
    display(kVolumeDisplay, 0, 100, false, float(parameterData(4)));
    // The toolkit's "%2.2f" gives up to six characters ("100.00"): in the window's 36 pixels
    // only the toolkit's smaller face shows them whole.
    static_cast<GUI::CParamDisplay*>(main_[kVolumeDisplay])->setFont(GUI::kNormalFontSmaller);
    onOff(kInternalBpmButton, 5);
    knob(kBpmKnob, 6);
    // The Bpm display spans 20 to 320 and shows the whole-number value of parameter 6.
    display(kBpmDisplay, 20, 320, true, float(parameterInt(6)));
    onOff(kPlayStopButton, 7);
    onOff(kSideStickButton, 8);
    {
        // Accent is a kick button, which none of the helper lambdas build, so it is made here.
        auto* accent = new BNKickButton(place(kAccentButton), this, tag(kAccentButton),
                                        skin(mainControls[kAccentButton].skin), origin);
        accent->setValue(parameter(9));
        addControl(accent, kAccentButton);
    }
    listSwitch(kVariationsSwitch, varFillBand, 2);
    listSwitch(kFillsSwitch, varFillBand, 3);
    // The row is clamped so that the g_rhythmInfo lookups below stay inside the table whatever
    // parameter 0 holds.
    const int row = rhythmRow(parameterInt(0));
    for (MainControl c : {kVariationLabel, kFillLabel}) {
        auto* drag = new BNDragLabel(place(c), "", skin(mainControls[c].skin), 0);
        // setFill tells the two drag labels apart. Their index comes from parameter 3 for the fill
        // and 2 for the variation, the same parameters as the Fills and Variations switches.
        drag->setFill(c == kFillLabel ? 1 : 0);
        drag->setRhythm(row);
        drag->setIndex(parameterInt(c == kFillLabel ? 3 : 2));
        addControl(drag, c);
    }
    onOff(kLinkVarFillButton, 16);
    {
        // The fill button, the meters, the memory label and the tempo label are each created and
        // stored in main_ while their own lock is held.
        const boost::lock_guard<boost::mutex> hold(fillLock_);
        onOff(kFillButton, 10);
    }
    knob(kHumanizeKnob, 11);
    display(kHumanizeDisplay, 0, 100, true, float(parameterInt(11)));
    knob(kReverbKnob, 15);
    display(kReverbDisplay, 0, 100, true, float(parameterInt(15)));
    knob(kLimiterKnob, 12);
    display(kLimiterDisplay, 0, 100, true, float(parameterInt(12)));
    onOff(kLimiterButton, 13);
    knob(kMakeUpKnob, 14);
    {
        const boost::lock_guard<boost::mutex> hold(meterLock_);
        for (MainControl c : {kMeterLeft, kMeterRight}) {
            // Each meter draws kVuMeterLeds (48) segments from the on and off skins, growing to
            // the right.
            auto* meter = new GUI::CVuMeter(place(c), skin(kSkinVuMeterOn), skin(kSkinVuMeterOff), kVuMeterLeds,
                                            meterHorizontal);
            meter->setDecreaseStepValue(meterDecreaseStep);
            addControl(meter, c);
        }
    }
    listSwitch(kRhythmSwitch, rhythmBand, 0);
    onOff(kNaturalProcessedButton, 19);
    listSwitch(kInstrumentSwitch, instrumentBand, 1);
    onOff(kLinkRhythmInstButton, 17);
    {
        // With the window 780 pixels wide and About 400 wide, left is 390 - 200 = 190, giving a
        // display area of (190, 2) to (590, 302).
        const Rect area = aboutDisplayArea(skinWidth(kSkinBackground), skinWidth(kSkinAbout), skinHeight(kSkinAbout));
        GUI::CRect display(area.left, area.top, area.right, area.bottom);
        // The clickable area is place(kAbout), from (674, 554) to (764, 584). The splash itself is
        // drawn in the centred display area.
        addControl(new GUI::CSplashScreen(place(kAbout), this, tag(kAbout), skin(kSkinAbout), display, origin), kAbout);
    }
    // The tempo range and metre labels read the clamped row's entry and are built without a lock.
    label(new GUI::CTextLabel(place(kTempoRangeLabel), "", skin(kSkinBackRangeMemory), 0), kTempoRangeLabel,
          g_rhythmInfo[row].tempoRange);
    {
        const boost::lock_guard<boost::mutex> hold(memoryLock_);
        auto* memory = new CMemorySizeLabel(place(kMemoryLabel), "", skin(kSkinBackRangeMemory), 0);
        label(memory, kMemoryLabel, memoryText_);
        memory->start(memoryBlinkMs);
    }
    {
        const boost::lock_guard<boost::mutex> hold(tempoLock_);
        label(new GUI::CTextLabel(place(kTempoLabel), "", skin(kSkinBackRangeMemory), 0), kTempoLabel, tempoText_);
    }
    label(new GUI::CTextLabel(place(kMetreLabel), "", skin(kSkinBackRangeMemory), 0), kMetreLabel,
          g_rhythmInfo[row].metre);

    // Strips are added after every main control, in instrument order.
    for (int i = 0; i < kStripCount; ++i)
        addStrip(i);

    // The mapping menu lives outside main_ and is kept in mappingMenu_, with tag 77.
    auto* mapping = new GUI::COptionMenu(placeOf(mappingMenu), this, mappingMenu.tag, skin(mappingMenu.skin), nullptr,
                                         mappingMenuStyle);
    mapping->addEntry("Standard");
    mapping->addEntry("V-Drums");
    mapping->setFontColor(mappingTextColour);
    mapping->setBackColor(GUI::kTransparentCColor);
    mapping->setFrameColor(GUI::kTransparentCColor);
    // Parameter 76 selects the entry: 0 for Standard, 1 for V-Drums.
    mapping->setValue(float(parameterInt(76)));
    setTooltip(mapping, mappingMenu.name);
    drumView_->addView(mapping);
    mappingMenu_ = mapping;

    // The container joins the frame only after all of its children are in place.
    frame->addView(drumView_);
    frame->invalid();
}

void CommonEditor::addStrip(int i)
{
    GUI::CPoint origin(0, 0);
    for (int j = 0; j < kStripColumnCount; ++j) {
        const StripColumnPlace& column = stripColumns[j];
        // A Place is built per cell so that placeOf sizes strip controls as it does main controls.
        // For instrument 2, column 3 (Velocity), the tag is 21 + 14 + 3 = 38, the top is 57 + 84 =
        // 141 and the left is 462.
        const Place p{column.name, stripTag(i, j), column.kind, column.skin, column.left, stripTop(i)};
        const GUI::CRect r = placeOf(p);
        // The parameter index is the tag less one: tag 38 moves parameter 37, matching 20 + 7 i +
        // j.
        const int index = stripTag(i, j) - 1;
        GUI::CControl* control = nullptr;
        switch (column.kind) {
        case Kind::kick:
            control = new BNKickButton(r, this, p.tag, skin(p.skin), origin);
            control->setValue(parameter(index));
            break;
        case Kind::onOff:
            control = new GUI::COnOffButton(r, this, p.tag, skin(p.skin), 0);
            control->setValue(parameter(index));
            break;
        case Kind::knob:
            control = new GUI::CAnimKnob(r, this, p.tag, skin(p.skin), origin);
            control->setValue(parameter(index));
            break;
        // In stripColumns only the Out column has a kind that reaches this branch.
        default: {
            auto* out = new GUI::COptionMenu(r, this, p.tag, skin(p.skin), nullptr, outMenuStyle);
            for (const char* entry : outEntries)
                out->addEntry(entry);
            out->setFontColor(displayColour);
            // The value n selects entry n, so a value of 2 shows "5-6".
            out->setValue(float(parameterInt(index)));
            control = out;
            break;
        }
        }
        // The tooltip is the column's name, so all eight strips share the same tooltips.
        setTooltip(control, column.name);
        drumView_->addView(control);
        strips_[i][j] = control;
    }
}

void CommonEditor::unloadDrumView()
{
    // LockAll is held over the whole teardown, covering the controls that were created under the
    // locks.
    const LockAll hold(*this);
    if (drumView_)
        drumView_->forget();
    drumView_ = nullptr;
    main_.fill(nullptr);
    for (auto& row : strips_)
        row.fill(nullptr);
    mappingMenu_ = nullptr;
}
