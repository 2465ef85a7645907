#pragma once

#include "CColor.h"

#include <cstdint>
#include <list>

// Process-wide constants and bookkeeping of the toolkit. All of it lives in ToolkitGlobals.cpp,
// built at load time in this order: colours, messages and counters, the live-view list, then
// the standard fonts (destroyed in reverse at unload). GUI thread only; nothing here is locked.
namespace GUI {

class CView;

extern const CColor kTransparentCColor;
extern const CColor kBlackCColor;
extern const CColor kWhiteCColor;
extern const CColor kGreyCColor;
extern const CColor kRedCColor;
extern const CColor kGreenCColor;
extern const CColor kBlueCColor;
extern const CColor kYellowCColor;
extern const CColor kMagentaCColor;
extern const CColor kCyanCColor;

// Messages sent through CBaseObject::notify; receivers compare the pointer, not the text.
extern const char* const kMsgCheckIfViewContainer;
extern const char* const kMsgNewFocusView;
extern const char* const kMsgOldFocusView;
extern const char* const kMsgLooseFocus;

extern const char* const kDegreeSymbol;   // "°" in UTF-8, for value displays

// View attribute identifiers: four characters, the first in the highest byte.
using CViewAttributeID = std::uint32_t;
constexpr CViewAttributeID makeAttributeID(char a, char b, char c, char d)
{
    return (CViewAttributeID(std::uint8_t(a)) << 24) | (CViewAttributeID(std::uint8_t(b)) << 16) |
           (CViewAttributeID(std::uint8_t(c)) << 8) | CViewAttributeID(std::uint8_t(d));
}
constexpr CViewAttributeID kCViewAttributeReferencePointer = makeAttributeID('c', 'v', 'r', 'p');
constexpr CViewAttributeID kCViewTooltipAttribute = makeAttributeID('c', 'v', 't', 't');

// Live-object counters for the leak report; only debug output reads them.
extern long gNbCView;              // views
extern long gNbCBitmap;            // bitmaps
extern long gNbCDrawContext;       // drawing contexts, offscreen ones included
extern long gNbCOffscreenContext;  // offscreen contexts
extern long gBitmapAllocation;     // sum of width x height of live bitmaps and offscreen contexts
extern long gNbDC;                 // kept beside the others; nothing changes it

// Every live view, appended by each view constructor and unlinked by the view destructor.
extern std::list<CView*> gViewList;
// One line per live view, its class name, to standard error.
void dumpAllocatedViews();

// The plug-in's own bundle: null until the bundle layer sets it at load, cleared at unload.
extern void* gBundleRef;
void* getBundleRef();

} // namespace GUI
