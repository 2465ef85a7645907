/*
 * Defines the constants, counters, view list and bundle pointer that the header declares, plus the
 * standard fonts and the pointers to them.
 */
#include "ToolkitGlobals.h"

#include "CFontDesc.h"

// One translation unit so that the order of construction is the order written here.
namespace GUI {

// Transparent is white with alpha 0.
const CColor kTransparentCColor = {255, 255, 255, 0};
const CColor kBlackCColor = {0, 0, 0, 255};
const CColor kWhiteCColor = {255, 255, 255, 255};
const CColor kGreyCColor = {127, 127, 127, 255};
const CColor kRedCColor = {255, 0, 0, 255};
const CColor kGreenCColor = {0, 255, 0, 255};
const CColor kBlueCColor = {0, 0, 255, 255};
const CColor kYellowCColor = {255, 255, 0, 255};
const CColor kMagentaCColor = {255, 0, 255, 255};
const CColor kCyanCColor = {0, 255, 255, 255};

// Receivers compare pointers, so a string with the same text elsewhere does not match;
// kMsgLooseFocus's text differs from its name.
const char* const kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";
const char* const kMsgNewFocusView = "kMsgNewFocusView";
const char* const kMsgOldFocusView = "kMsgOldFocusView";
const char* const kMsgLooseFocus = "LooseFocus";

const char* const kDegreeSymbol = "\xC2\xB0";

long gNbCView = 0;
long gNbCBitmap = 0;
long gNbCDrawContext = 0;
long gNbCOffscreenContext = 0;
long gBitmapAllocation = 0;
long gNbDC = 0;

std::list<CView*> gViewList;

// InitMachOLibrary fills this only while it is null, and keeps its own reference on what it
// stores.
void* gBundleRef = nullptr;

// Answers the pointer as stored, taking no reference.
void* getBundleRef()
{
    return gBundleRef;
}

// Shared by every editor in the process; users never forget them.
CFontDesc gSystemFont("Lucida Grande", 12, 0);
CFontDesc gNormalFontVeryBig("Helvetica", 18, 0);
CFontDesc gNormalFontBig("Helvetica", 14, 0);
CFontDesc gNormalFont("Helvetica", 12, 0);
CFontDesc gNormalFontSmall("Helvetica", 11, 0);
CFontDesc gNormalFontSmaller("Helvetica", 10, 0);
CFontDesc gNormalFontVerySmall("Helvetica", 9, 0);
// A separate object with the same settings as gNormalFont, so the two pointers differ.
CFontDesc gSymbolFont("Helvetica", 12, 0);

// Addresses of globals are constant expressions, so these pointers are valid even before the fonts
// themselves are constructed.
CFontDesc* const kSystemFont = &gSystemFont;
CFontDesc* const kNormalFontVeryBig = &gNormalFontVeryBig;
CFontDesc* const kNormalFontBig = &gNormalFontBig;
CFontDesc* const kNormalFont = &gNormalFont;
CFontDesc* const kNormalFontSmall = &gNormalFontSmall;
CFontDesc* const kNormalFontSmaller = &gNormalFontSmaller;
CFontDesc* const kNormalFontVerySmall = &gNormalFontVerySmall;
CFontDesc* const kSymbolFont = &gSymbolFont;

} // namespace GUI
