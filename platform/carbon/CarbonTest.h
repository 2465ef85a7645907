#pragma once

// Not Mac calls: what a host program or a test does with the Carbon stand-in. It makes host
// windows, injects events into them, draws them (the draw events their views answer), reads
// their pixels and writes PNGs, scripts the pop-up menu answers and reads back what the plug-in
// showed: the popped-up menu, help tags, cursors and drags.

#include "Carbon.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Windows ----
// A window of width x height content pixels whose content's top-left lies at (left, top) in
// global coordinates; a compositing window (kWindowCompositingAttribute) gets a root view and
// its content view (kHIViewWindowContentID) filling it. The port is white. The window starts
// active. Offscreen always; also shown in an X11 window once CarbonShowWindow is called.
CARBON_EXPORT WindowRef CarbonNewWindow(WindowAttributes attributes, int16_t left, int16_t top, int16_t width,
                                        int16_t height, const char* title);
// Removes every view (and their handlers) and the window's handlers, then the port.
CARBON_EXPORT void CarbonDisposeWindow(WindowRef window);
// Shows the window in a top-level X window of its size at its place, titled with its title, on
// the display of DISPLAY; false without one. From then on the window's drawing is copied there,
// the X input becomes its events (read while RunCurrentEventLoop and ReceiveNextEvent turn the
// run loop, which then also draw what needs display), pop-up menus open as X menu windows and
// theme cursors show over it. Disposing the window takes it off the display; the last one
// closes the connection. A second call answers true and changes nothing.
CARBON_EXPORT Boolean CarbonShowWindow(WindowRef window);
// The X window of a shown window, 0 for one not shown; the display connection's descriptor, -1
// while no window is shown.
CARBON_EXPORT uint32_t CarbonWindowXid(WindowRef window);
CARBON_EXPORT int CarbonDisplayFd(void);
CARBON_EXPORT void CarbonSetWindowActive(WindowRef window, Boolean active);
CARBON_EXPORT const char* CarbonWindowTitle(WindowRef window);
// Draws what needs display: each view of the tree (superviews first) with a needs-display area
// gets 'cntl' 4 with 'rgnh' (the area: view coordinates in a compositing window, the port's in
// another) and 'cntx', a cairo context over the port's surface with the window content's top-left
// as origin, y down, clipped to the view. In a window without compositing the port's update list
// (InvalWindowRect) is taken first: each view gets the part of it that it covers, and the list
// is emptied. Answers how many views were sent a draw event.
CARBON_EXPORT int32_t CarbonDrawWindow(WindowRef window);
// A draw event for one view with the given rectangles (their union is 'rgnh'), sent at once;
// count 0 sends no 'rgnh'; withContext false sends no 'cntx'. Answers the handlers' result.
CARBON_EXPORT OSStatus CarbonDrawView(HIViewRef view, const Rect* rects, int32_t count, Boolean withContext);
// The view's needs-display area (view coordinates) as a bounding box; false when empty.
CARBON_EXPORT Boolean CarbonViewNeedsDisplayBounds(HIViewRef view, HIRect* bounds);
CARBON_EXPORT uint32_t CarbonWindowPixel(WindowRef window, int16_t x, int16_t y);
CARBON_EXPORT int32_t CarbonWriteWindowPng(WindowRef window, const char* path);

// ---- Input ----
// Mouse events into the window: kind 1 down, 2 up, 5 moved, 6 dragged. The event carries
// 'wmou' (window coordinates, HIPoint), 'mous' (global, HIPoint), 'mbtn' (button, 16 bits),
// 'ccnt' (click count, 32 bits) and 'kmod' (modifiers); it first updates the tracking areas
// (enter/exit events), then goes to the window. Answers the window's result.
CARBON_EXPORT OSStatus CarbonSendMouse(WindowRef window, UInt32 kind, double x, double y, uint16_t button,
                                       UInt32 clickCount, UInt32 modifiers);
// A wheel event ('mous' 10: 'mwax' 16 bits, 'mwdl' 32 bits, 'wmou', 'kmod') to the deepest view
// under the point, climbing to the window.
CARBON_EXPORT OSStatus CarbonSendWheel(WindowRef window, double x, double y, uint16_t axis, int32_t delta,
                                       UInt32 modifiers);
// A raw key event ('keyb' kind: 'kchr' char, 'kcod' 32 bits, 'kmod') with one reference for the
// caller, and the text-input event made for it ('text' 2 with the key event in 'tske'; key null:
// none).
CARBON_EXPORT EventRef CarbonNewKeyEvent(UInt32 kind, char character, UInt32 keyCode, UInt32 modifiers);
CARBON_EXPORT EventRef CarbonNewTextInputEvent(EventRef keyEvent);

// ---- Pop-up menus ----
// Queues the answer of the next PopUpMenuSelect: path lists 1-based items from the top menu down
// through submenus; count 0 dismisses the menu. Without a queued answer the menu is dismissed.
CARBON_EXPORT void CarbonQueueMenuChoice(const int16_t* path, int32_t count);
CARBON_EXPORT void CarbonClearMenuChoices(void);
// Queues a release of the next pop-up at a global point: a menu with a definition is asked for
// the item there (message 10), hilites it (11) and answers it; another menu is dismissed.
CARBON_EXPORT void CarbonQueueMenuPoint(int16_t h, int16_t v);
// The port a menu with a definition was last drawn in (message 0, local coordinates global), at
// the menu's place; it lives until the menu pops up again or is disposed. Null before.
CARBON_EXPORT CGrafPtr CarbonMenuPort(MenuRef menu);
// How many menus were popped up, and the last one as text: "top left popUpItem" on the first
// line, then one line per item, two spaces per submenu level:
// "<title>|attrs=<hex>|mark=<0/1>|cmd=<char or ->|mods=<hex>|icon=<0/1>" and the submenu's items
// under it.
CARBON_EXPORT int32_t CarbonPopUpCount(void);
CARBON_EXPORT const char* CarbonLastPopUp(void);
// The rect the last popped-up menu's definition placed it in (empty without a definition).
CARBON_EXPORT Rect CarbonLastMenuRect(void);
// Menus in the menu list now.
CARBON_EXPORT int32_t CarbonMenuListCount(void);

// ---- Help tags ----
// Whether a tag is shown, its text, its rectangle; how many times one was shown or hidden.
CARBON_EXPORT Boolean CarbonHelpTagShown(void);
CARBON_EXPORT const char* CarbonHelpTagText(void);
CARBON_EXPORT Rect CarbonHelpTagRect(void);
CARBON_EXPORT int32_t CarbonHelpTagShowCount(void);
CARBON_EXPORT int32_t CarbonHelpTagHideCount(void);

// ---- Drags and pasteboards ----
CARBON_EXPORT PasteboardRef CarbonNewPasteboard(void);
CARBON_EXPORT void CarbonReleasePasteboard(PasteboardRef pasteboard);
// Adds an item and answers its 1-based index.
CARBON_EXPORT UInt32 CarbonPasteboardAddItem(PasteboardRef pasteboard);
CARBON_EXPORT void CarbonPasteboardAddFlavor(PasteboardRef pasteboard, UInt32 index, OSType type, const void* bytes,
                                             UInt32 size);
// A drag coming in from elsewhere over the pasteboard (referenced), mouse at global (h, v).
CARBON_EXPORT DragRef CarbonNewIncomingDrag(PasteboardRef pasteboard, int16_t h, int16_t v);
CARBON_EXPORT void CarbonSetDragMouse(DragRef drag, int16_t h, int16_t v);
// Drags tracked by TrackDrag, oldest first.
CARBON_EXPORT int32_t CarbonTrackedDragCount(void);
CARBON_EXPORT int32_t CarbonTrackedDragItemCount(int32_t drag);
CARBON_EXPORT int32_t CarbonTrackedDragFlavorCount(int32_t drag, int32_t item);
// Copies at most bufferSize bytes of flavour index (0-based) of item (0-based); answers the whole
// size, -1 when there is no such flavour.
CARBON_EXPORT int32_t CarbonTrackedDragFlavor(int32_t drag, int32_t item, int32_t flavor, OSType* type,
                                              FlavorFlags* flags, void* buffer, int32_t bufferSize);
CARBON_EXPORT Rect CarbonTrackedDragItemBounds(int32_t drag, int32_t item);
CARBON_EXPORT void CarbonClearTrackedDrags(void);

// ---- Cursors, system values ----
CARBON_EXPORT ThemeCursor CarbonThemeCursor(void);
CARBON_EXPORT void CarbonSetSystemVersion(int32_t version);   // 0x1049 at first
CARBON_EXPORT void CarbonSetDoubleClickTicks(UInt32 ticks);    // 30 at first

// Forgets the recorded menus, tags, drags and cursor and puts the system values back.
CARBON_EXPORT void CarbonResetRecords(void);

#ifdef __cplusplus
}
#endif
