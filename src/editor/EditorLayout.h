#pragma once
// Where everything sits in the editor window, and the skins it is drawn from. The drum view
// places its controls from these tables, and the skin generator (tools/make-skins) draws the
// background's captions and the switches' lists around the same places, so both read one copy.
// Coordinates are pixels from the window's top left; right and bottom are exclusive.

namespace editorlayout {

// The skins in the order the editor loads them. The sizes are what the generator draws: the
// width, the height of one image and the number of images stacked in the file.
enum Skin {
    kSkinBackground,
    kSkinVarFillSlider,
    kSkinRhythmSlider,
    kSkinInstSlider,
    kSkinButtonLink,
    kSkinButtonSnareSideStick,
    kSkinButtonAccent,
    kSkinButtonFill,
    kSkinBigKnob,
    kSkinSmallKnob,
    kSkinVuMeterOn,
    kSkinVuMeterOff,
    kSkinPlayStop,
    kSkinNumberDisplay,
    kSkinOnOff,
    kSkinMixerPlay,
    kSkinMixerMute,
    kSkinMixerSolo,
    kSkinMixerOut,
    kSkinBackRangeMemory,
    kSkinAbout,
    kSkinVariations,
    kSkinFills,
    kSkinNaturalProcessed,
    kSkinLimiterOnOff,
    kSkinMappingSkin,
    kSkinCount
};

struct SkinInfo {
    const char* file;
    int width;
    int imageHeight;
    int images;
};

constexpr SkinInfo skins[kSkinCount] = {
    {"Background.png", 780, 600, 1},
    {"VarFillSlider.png", 72, 306, 24},
    {"RhythmSlider.png", 90, 550, 36},
    {"InstSlider.png", 150, 166, 6},
    {"ButtonLink.png", 40, 24, 2},
    {"ButtonSnareSideStick.png", 96, 30, 2},
    {"ButtonAccent.png", 96, 30, 2},
    {"ButtonFill.png", 96, 30, 2},
    {"BigKnob.png", 28, 28, 100},
    {"SmallKnob.png", 18, 18, 150},
    {"VuMeterOn2.png", 96, 12, 1},
    {"VuMeterOff2.png", 96, 12, 1},
    {"PlayStop.png", 96, 32, 2},
    {"NumberDisplay.png", 36, 20, 1},
    {"OnOff2.png", 40, 20, 2},
    {"MixerPlay.png", 24, 24, 2},
    {"MixerMute.png", 22, 22, 2},
    {"MixerSolo.png", 22, 22, 2},
    {"MixerOut.png", 60, 41, 1},
    {"BackRangeMemory.png", 104, 18, 1},
    {"About.png", 400, 300, 1},
    {"Variations.png", 76, 20, 1},
    {"Fills.png", 76, 20, 1},
    {"NaturalProcessed.png", 40, 24, 2},
    {"LimiterOnOff.png", 40, 16, 2},
    {"MappingSkin.png", 96, 22, 1},
};

constexpr int kWindowWidth = 780;
constexpr int kWindowHeight = 600;

// The Out menu shows only the top of its skin: the skin's height less this.
constexpr int kMixerOutHiddenRows = 19;
constexpr int kVuMeterLeds = 48;

// A multi-position switch spreads its positions over a band of its own inside the control:
// `positions` equal slices of `hotHeight` pixels in all, starting `topMargin` below its top.
struct SwitchBand {
    int hotHeight;
    int topMargin;
    int positions;
};
constexpr SwitchBand varFillBand{296, 10, 24};
constexpr SwitchBand rhythmBand{526, 18, 36};
constexpr SwitchBand instrumentBand{150, 14, 6};

enum class Kind { knob, display, onOff, kick, switchEx, dragLabel, meter, splash, textLabel, menu };

// One control of the drum view. Controls placed by their top left take the skin's width and
// the height of one image (an Out menu less its hidden rows); the text labels and the About
// control's click area give their own right and bottom.
struct Place {
    const char* name;  // what the control is, for tests and layout dumps
    int tag;           // the control's tag; 0 for displays, meters, labels and drag labels
    Kind kind;
    Skin skin;
    int left;
    int top;
    int right = 0;     // 0: from the skin
    int bottom = 0;
};

// The main controls in creation order.
enum MainControl {
    kVolumeKnob, kVolumeDisplay, kInternalBpmButton, kBpmKnob, kBpmDisplay, kPlayStopButton,
    kSideStickButton, kAccentButton, kVariationsSwitch, kFillsSwitch, kVariationLabel, kFillLabel,
    kLinkVarFillButton, kFillButton, kHumanizeKnob, kHumanizeDisplay, kReverbKnob, kReverbDisplay,
    kLimiterKnob, kLimiterDisplay, kLimiterButton, kMakeUpKnob, kMeterLeft, kMeterRight,
    kRhythmSwitch, kNaturalProcessedButton, kInstrumentSwitch, kLinkRhythmInstButton, kAbout,
    kTempoRangeLabel, kMemoryLabel, kTempoLabel, kMetreLabel, kMainControlCount
};

constexpr Place mainControls[kMainControlCount] = {
    {"Volume", 1, Kind::knob, kSkinBigKnob, 699, 33},
    {"Volume display", 0, Kind::display, kSkinNumberDisplay, 661, 39},
    {"Internal Bpm On/Off", 2, Kind::onOff, kSkinOnOff, 650, 222},
    {"Internal Bpm", 3, Kind::knob, kSkinBigKnob, 699, 187},
    {"Bpm display", 0, Kind::display, kSkinNumberDisplay, 661, 195},
    {"Play/Stop", 4, Kind::onOff, kSkinPlayStop, 659, 64},
    {"Snare Side Stick", 5, Kind::onOff, kSkinButtonSnareSideStick, 663, 280},
    {"Accent", 6, Kind::kick, kSkinButtonAccent, 663, 316},
    {"Variations", 7, Kind::switchEx, kSkinVarFillSlider, 133, 55},
    {"Fills", 8, Kind::switchEx, kSkinVarFillSlider, 213, 55},
    {"Variation drag label", 0, Kind::dragLabel, kSkinVariations, 125, 31},
    {"Fill drag label", 0, Kind::dragLabel, kSkinFills, 206, 31},
    {"LinkVarFill", 9, Kind::onOff, kSkinButtonLink, 166, 361},
    {"Fill", 10, Kind::onOff, kSkinButtonFill, 663, 352},
    {"Humanize Percent", 11, Kind::knob, kSkinBigKnob, 318, 509},
    {"Humanize display", 0, Kind::display, kSkinNumberDisplay, 347, 501},
    {"Reverb", 12, Kind::knob, kSkinBigKnob, 514, 509},
    {"Reverb display", 0, Kind::display, kSkinNumberDisplay, 543, 501},
    {"Limiter", 13, Kind::knob, kSkinBigKnob, 416, 509},
    {"Limiter display", 0, Kind::display, kSkinNumberDisplay, 446, 501},
    {"Limiter On/Off", 14, Kind::onOff, kSkinLimiterOnOff, 435, 482},
    {"Make Up", 15, Kind::knob, kSkinSmallKnob, 494, 515},
    {"Vu Meter left", 0, Kind::meter, kSkinVuMeterOff, 670, 140},
    {"Vu Meter right", 0, Kind::meter, kSkinVuMeterOff, 670, 164},
    {"Rhythm", 16, Kind::switchEx, kSkinRhythmSlider, 5, 44},
    {"Natural / Processed", 17, Kind::onOff, kSkinNaturalProcessed, 113, 447},
    {"Instrument Setup", 18, Kind::switchEx, kSkinInstSlider, 159, 434},
    {"LinkRhythmInst", 19, Kind::onOff, kSkinButtonLink, 99, 543},
    {"About", 20, Kind::splash, kSkinAbout, 674, 554, 764, 584},
    {"Tempo range label", 0, Kind::textLabel, kSkinBackRangeMemory, 355, 411, 459, 429},
    {"Memory label", 0, Kind::textLabel, kSkinBackRangeMemory, 469, 411, 573, 429},
    {"Tempo label", 0, Kind::textLabel, kSkinBackRangeMemory, 355, 447, 459, 465},
    {"Metre label", 0, Kind::textLabel, kSkinBackRangeMemory, 469, 447, 573, 465},
};

// The main controls' tooltips, in the same order; null for none.
constexpr const char* mainTooltips[kMainControlCount] = {
    "Volume", nullptr, "Internal Bpm On/Off", "Internal Bpm", nullptr, "Play/Stop",
    "Snare Side Stick", "Accent", "Variations", "Fills", nullptr, nullptr,
    "Link", "Fill", "Humanize Percent", nullptr, "Reverb", nullptr,
    "Limiter", nullptr, "Limiter On/Off", "Make Up", "Vu Meter", "Vu Meter",
    "Rhythm", "Natural / Processed", "Instrument Setup", "Link", nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

constexpr Place mappingMenu{"Midi Mapping", 77, Kind::menu, kSkinMappingSkin, 663, 410};

// The eight channel strips: instrument i has its row at stripTop(i); column j of it has the
// tag 21 + 7 i + j and moves the parameter 20 + 7 i + j.
constexpr int kStripCount = 8;
constexpr int kStripColumnCount = 7;
constexpr const char* stripNames[kStripCount] = {"Kick", "Snare", "Tom", "HiHat", "Ride", "Crash", "Perc1", "Perc2"};
constexpr int stripTop(int instrument) { return 57 + 42 * instrument; }
constexpr int stripTag(int instrument, int column) { return 21 + 7 * instrument + column; }

enum StripColumn { kPlayColumn, kMuteColumn, kSoloColumn, kVelocityColumn, kReverbColumn, kVolumeColumn, kOutColumn };

struct StripColumnPlace {
    const char* name;  // also the control's tooltip
    Kind kind;
    Skin skin;
    int left;
};
constexpr StripColumnPlace stripColumns[kStripColumnCount] = {
    {"Play", Kind::kick, kSkinMixerPlay, 312},
    {"Mute", Kind::onOff, kSkinMixerMute, 408},
    {"Solo", Kind::onOff, kSkinMixerSolo, 432},
    {"Velocity", Kind::knob, kSkinSmallKnob, 462},
    {"Reverb", Kind::knob, kSkinSmallKnob, 500},
    {"Volume", Kind::knob, kSkinSmallKnob, 538},
    {"Out", Kind::menu, kSkinMixerOut, 564},
};

// The strip names are engraved on the background between the Play and Mute columns.
constexpr int kStripNameLeft = 340;
constexpr int kStripNameRight = 404;

struct Rect {
    int left;
    int top;
    int right;
    int bottom;
};

// A control's rectangle when its skin has the designed size.
constexpr Rect placeRect(const Place& p)
{
    if (p.right != 0)
        return {p.left, p.top, p.right, p.bottom};
    const SkinInfo& s = skins[p.skin];
    const int height = p.skin == kSkinMixerOut ? s.imageHeight - kMixerOutHiddenRows : s.imageHeight;
    return {p.left, p.top, p.left + s.width, p.top + height};
}

constexpr Rect stripRect(int instrument, int column)
{
    const StripColumnPlace& c = stripColumns[column];
    return placeRect(Place{c.name, stripTag(instrument, column), c.kind, c.skin, c.left, stripTop(instrument)});
}

// The About screen is shown centred across the window, 2 pixels below its top.
constexpr Rect aboutDisplayArea(int windowWidth, int aboutWidth, int aboutHeight)
{
    const int left = windowWidth / 2 - aboutWidth / 2;
    return {left, 2, left + aboutWidth, aboutHeight + 2};
}

} // namespace editorlayout
