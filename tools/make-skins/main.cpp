// make-skins: draws the editor's 26 skins.
//   make-skins OUT        writes the PNGs into the folder OUT (made if missing)
//   make-skins --layout   prints the skins and the controls' places as JSON, for the checks
// Text comes from DejaVu through fontconfig; run it with FONTCONFIG_FILE naming a configuration
// that holds only DejaVu to get the same bytes on every machine.
#include "Skins.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace paint {

using namespace editorlayout;

// Each skin goes to its painter, and painters that serve several skins get the skin itself to tell
// them apart; only kSkinCount, or a value outside the enum, gets null, and main's loop never
// passes either.
std::unique_ptr<Canvas> drawSkin(Skin skin)
{
    const SkinInfo& info = skins[skin];
    switch (skin) {
    case kSkinBackground: return drawBackground(info);
    case kSkinVarFillSlider:
    case kSkinRhythmSlider:
    case kSkinInstSlider: return drawSwitch(skin, info);
    case kSkinButtonLink:
    case kSkinButtonSnareSideStick:
    case kSkinButtonAccent:
    case kSkinButtonFill:
    case kSkinPlayStop:
    case kSkinOnOff:
    case kSkinMixerPlay:
    case kSkinMixerMute:
    case kSkinMixerSolo:
    case kSkinNaturalProcessed:
    case kSkinLimiterOnOff: return drawButton(skin, info);
    // The flag chooses the big or the small knob here, and for the two meter skins below it
    // chooses the lit or the unlit meter.
    case kSkinBigKnob: return drawKnob(info, true);
    case kSkinSmallKnob: return drawKnob(info, false);
    case kSkinVuMeterOn: return drawMeter(info, true);
    case kSkinVuMeterOff: return drawMeter(info, false);
    case kSkinNumberDisplay:
    case kSkinMixerOut:
    case kSkinBackRangeMemory:
    case kSkinMappingSkin: return drawGlass(skin, info);
    case kSkinAbout: return drawAbout(info);
    case kSkinVariations: return drawDragLabel(info, "VARIATION");
    case kSkinFills: return drawDragLabel(info, "FILL");
    case kSkinCount: break;
    }
    return nullptr;
}

} // namespace paint

namespace {

using namespace editorlayout;

// Gives the JSON name of a kind; Kind::switchEx prints as "switch", and a value outside the enum
// prints as "?".
const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::knob: return "knob";
    case Kind::display: return "display";
    case Kind::onOff: return "onOff";
    case Kind::kick: return "kick";
    case Kind::switchEx: return "switch";
    case Kind::dragLabel: return "dragLabel";
    case Kind::meter: return "meter";
    case Kind::splash: return "splash";
    case Kind::textLabel: return "textLabel";
    case Kind::menu: return "menu";
    }
    return "?";
}

// Only the three slider skins carry a band, so printControl adds the "band" object for those
// controls alone.
const SwitchBand* bandOf(Skin skin)
{
    switch (skin) {
    case kSkinVarFillSlider: return &varFillBand;
    case kSkinRhythmSlider: return &rhythmBand;
    case kSkinInstSlider: return &instrumentBand;
    default: return nullptr;
    }
}

// `first` decides whether a comma goes before the object, and it is cleared afterwards; one flag
// runs across the main controls, the strip controls and the mapping menu, so they form one
// comma-separated array.
void printControl(const Place& p, const Rect& r, bool& first)
{
    // Controls with a listener, and the drag labels, take the mouse; displays, meters and
    // text labels only show.
    const bool mouse = p.tag != 0 || p.kind == Kind::dragLabel;
    std::printf("%s\n    {\"name\": \"%s\", \"tag\": %d, \"kind\": \"%s\", \"skin\": \"%s\", \"rect\": [%d, %d, %d, %d], "
                "\"mouse\": %s",
                first ? "" : ",", p.name, p.tag, kindName(p.kind), skins[p.skin].file, r.left, r.top, r.right,
                r.bottom, mouse ? "true" : "false");
    if (const SwitchBand* band = bandOf(p.skin))
        std::printf(", \"band\": {\"hotHeight\": %d, \"topMargin\": %d, \"positions\": %d}", band->hotHeight,
                    band->topMargin, band->positions);
    std::printf("}");
    first = false;
}

// Writes the window size, then the skins in enum order, then every control, then the plates, as
// one JSON object on stdout.
void printLayout()
{
    std::printf("{\n  \"window\": [%d, %d],\n  \"skins\": [", kWindowWidth, kWindowHeight);
    for (int k = 0; k < kSkinCount; ++k)
        std::printf("%s\n    {\"file\": \"%s\", \"width\": %d, \"imageHeight\": %d, \"images\": %d}", k ? "," : "",
                    skins[k].file, skins[k].width, skins[k].imageHeight, skins[k].images);
    std::printf("\n  ],\n  \"controls\": [");
    bool first = true;
    for (const Place& p : mainControls)
        printControl(p, placeRect(p), first);
    // Strip controls come from a table of columns, one set for each strip: for each strip and
    // column a Place is built on the spot, with its tag from stripTag, its top from stripTop and
    // its rect from stripRect.
    for (int i = 0; i < kStripCount; ++i)
        for (int j = 0; j < kStripColumnCount; ++j) {
            const StripColumnPlace& c = stripColumns[j];
            // A strip control's name is the strip's name and the column's name, joined by a space;
            // `name` stays in scope through printControl, so the c_str pointer that p holds
            // remains valid there.
            const std::string name = std::string(stripNames[i]) + " " + c.name;
            const Place p{name.c_str(), stripTag(i, j), c.kind, c.skin, c.left, stripTop(i)};
            printControl(p, stripRect(i, j), first);
        }
    printControl(mappingMenu, placeRect(mappingMenu), first);
    std::printf("\n  ],\n  \"plates\": [");
    // The plates are a new array, so its first object needs no comma.
    first = true;
    for (const paint::Plate& p : paint::plates) {
        // The plate edges print with %g, which takes doubles, so these fields are floating-point
        // rather than whole pixels.
        std::printf("%s\n    {\"name\": \"%s\", \"rect\": [%g, %g, %g, %g]}", first ? "" : ",", p.name, p.left, p.top,
                    p.right, p.bottom);
        first = false;
    }
    std::printf("\n  ]\n}\n");
}

} // namespace

int main(int argc, char** argv)
{
    const char* const usageText =
        "usage: make-skins OUT\n"
        "       make-skins --layout\n"
        "Draws the editor's 26 skins and writes them as PNG files into the folder OUT (made if\n"
        "missing), replacing files of the same names.\n"
        "  --layout  prints the skins and the controls' places as JSON; writes nothing\n"
        "  --help    this text\n"
        "Text comes from DejaVu through fontconfig: with FONTCONFIG_FILE naming a configuration that\n"
        "holds only DejaVu every machine draws the same bytes.\n";
    // Any count of arguments other than one leaves the argument empty, which prints the usage on
    // stderr and exits 2.
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "--help") {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argument == "--layout") {
        printLayout();
        return 0;
    }
    // An option it does not know is no folder to fill.
    if (argument.empty() || argument[0] == '-') {
        std::fputs(usageText, stderr);
        return 2;
    }
    try {
        // A folder that cannot be made, or an exception thrown while drawing or writing, ends the
        // run with exit 1, and the files written before it stay.
        std::filesystem::create_directories(argument);
        for (int k = 0; k < kSkinCount; ++k) {
            const auto skin = static_cast<Skin>(k);
            // Each canvas is a temporary, so it is gone before the next skin is drawn and before
            // the caches are reset below.
            paint::drawSkin(skin)->writePng(argument + "/" + skins[k].file);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-skins: %s\n", e.what());
        return 1;
    }
    // The font caches of cairo's text and of fontconfig go with the program.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
