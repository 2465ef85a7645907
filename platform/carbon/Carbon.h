#pragma once

// The Carbon calls that the toolkit's Carbon layer and the RTAS editor make, over Linux:
// windows with their views (HIViews), events with typed parameters and handler chains per
// target, the event queue on the process's run loop, pop-up menus, help tags, drags and
// pasteboards, keyboard translation (a US layout), theme cursors, Gestalt's system version and
// the double-click time.
//
// One shared library, one copy per process, as the system's framework: the host makes the
// windows and the plug-in installs its handlers in them. Only C types and cairo handles cross
// it. Main thread only; nothing here locks.
//
// Where the Mac passes CoreFoundation strings (menu item titles, help tag texts) this layer takes
// UTF-8 C strings; pasteboard flavours are named by their four-character OS type tags.

#include "QuickDraw.h" /* WindowRef, CGrafPtr, RgnHandle, CGContextRef */
#include "MacCore.h"   /* EventRecord */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CARBON_EXPORT __attribute__((visibility("default")))

typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef uint32_t UInt32;
typedef double EventTime;

enum {
    eventInternalErr = -9868,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventLoopTimedOutErr = -9875,
    eventPassToNextTargetErr = -9880,
    errUnknownControl = -30584,
    gestaltUndefSelectorErr = -5551,
    paramErr = -50,
};

// ---- Geometry ----
typedef struct HIPoint {
    double x;
    double y;
} HIPoint;
typedef struct HISize {
    double width;
    double height;
} HISize;
typedef struct HIRect {
    HIPoint origin;
    HISize size;
} HIRect;

// ---- Events ----
typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef next, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;

typedef struct EventTypeSpec {
    OSType eventClass;
    UInt32 eventKind;
} EventTypeSpec;

CARBON_EXPORT EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
CARBON_EXPORT void DisposeEventHandlerUPP(EventHandlerUPP upp);

// An event of a class and kind with no parameters, one reference for the caller.
CARBON_EXPORT OSStatus CreateEvent(void* allocator, OSType eventClass, UInt32 kind, EventTime when, UInt32 flags,
                                   EventRef* event);
CARBON_EXPORT EventRef RetainEvent(EventRef event);
CARBON_EXPORT void ReleaseEvent(EventRef event);
CARBON_EXPORT OSType GetEventClass(EventRef event);
CARBON_EXPORT UInt32 GetEventKind(EventRef event);
// Parameters are typed byte blocks by name; setting one again replaces it.
CARBON_EXPORT OSStatus SetEventParameter(EventRef event, OSType name, OSType type, UInt32 size, const void* data);
// desiredType '****' (typeWildCard) takes the parameter as stored; another type must equal the
// stored one. At most bufferSize bytes are copied; actualSize gets the stored size.
// eventParameterNotFoundErr when absent or of another type.
CARBON_EXPORT OSStatus GetEventParameter(EventRef event, OSType name, OSType desiredType, OSType* actualType,
                                         UInt32 bufferSize, UInt32* actualSize, void* data);

// Handlers of a target run newest first. A handler answering eventNotHandledErr lets the next
// one run, and after the last the target's parent (view, its superview, ..., the window, the
// application) gets the event; eventPassToNextTargetErr skips the rest of this target's chain.
// Anything else ends the dispatch and is its result; when nothing handles the event the sender
// gets eventPassToNextTargetErr if a handler answered it, else eventNotHandledErr.
CARBON_EXPORT OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                                           const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
CARBON_EXPORT OSStatus RemoveEventHandler(EventHandlerRef handler);
// Runs the handlers after the calling one (and the parent targets), answering their result.
CARBON_EXPORT OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event);
CARBON_EXPORT OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
CARBON_EXPORT EventTargetRef GetApplicationEventTarget(void);
// The dispatcher sends a window's events ('wind' class, or any with a window in 'wind'/typeWindowRef
// under the direct object '----') to that window, everything else to the application.
CARBON_EXPORT EventTargetRef GetEventDispatcherTarget(void);
CARBON_EXPORT EventTargetRef GetWindowEventTarget(WindowRef window);
// The event being dispatched (innermost), or null.
CARBON_EXPORT EventRef GetCurrentEvent(void);
// A mouse or key event as an old event record (what, where from 'mous'/'wmou', modifiers,
// message from the key's character and code); false for other events.
CARBON_EXPORT Boolean ConvertEventRefToEventRecord(EventRef event, EventRecord* record);

// The main queue and the run loop (platform/runloop's, shared with the host).
CARBON_EXPORT EventQueueRef GetMainEventQueue(void);
CARBON_EXPORT OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, int16_t priority);
// Dispatches the queued events, then runs the run loop's timers until seconds have passed on the
// process clock. Answers eventLoopTimedOutErr.
CARBON_EXPORT OSStatus RunCurrentEventLoop(EventTime seconds);
// Gives the run loop a turn and answers the first queued event of one of the types (all types
// when numTypes is 0), removed from the queue when pull is set (the caller then owns one
// reference). A timeout above 0 keeps turning the loop until that much time passed on the
// process clock. eventLoopTimedOutErr when none came.
CARBON_EXPORT OSStatus ReceiveNextEvent(UInt32 numTypes, const EventTypeSpec* list, EventTime timeout, Boolean pull,
                                        EventRef* event);

// ---- Windows ----
typedef UInt32 WindowAttributes;
enum { kWindowCompositingAttribute = 0x80000 };
enum { kWindowStructureRgn = 32, kWindowContentRgn = 33 };
CARBON_EXPORT OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
// Global coordinates; structure and content are the same rectangle here (no title bar).
CARBON_EXPORT OSStatus GetWindowBounds(WindowRef window, UInt32 region, Rect* bounds);
CARBON_EXPORT Boolean IsWindowActive(WindowRef window);
// Gives the window's port width x height pixels (the content's top-left stays).
CARBON_EXPORT void SizeWindow(WindowRef window, int16_t width, int16_t height, Boolean update);
CARBON_EXPORT OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes set, WindowAttributes clear);

// ---- Views (controls) ----
typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef HIViewRef;
typedef struct HIViewID {
    OSType signature;
    int32_t id;
} HIViewID;
typedef struct OpaqueHIViewTrackingAreaRef* HIViewTrackingAreaRef;
typedef int16_t ControlPartCode;
// The content view of a compositing window: kHIViewWindowContentID.
CARBON_EXPORT extern const HIViewID kHIViewWindowContentID;
enum { kHIViewFeatureAllowsSubviews = 0x1 };

// The window's root view (compositing windows always have one; others after CreateRootControl).
CARBON_EXPORT HIViewRef HIViewGetRoot(WindowRef window);
CARBON_EXPORT OSStatus GetRootControl(WindowRef window, ControlRef* root);
CARBON_EXPORT OSStatus CreateRootControl(WindowRef window, ControlRef* root);
CARBON_EXPORT OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* found);
// A user pane with bounds in the window's coordinates, features kept; not yet in any superview.
CARBON_EXPORT OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* control);
CARBON_EXPORT OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
CARBON_EXPORT OSStatus EmbedControl(ControlRef control, ControlRef container);
CARBON_EXPORT OSStatus HIViewRemoveFromSuperview(HIViewRef view);
// Releases a view that is in no superview (its handlers go with it); one in a superview stays.
CARBON_EXPORT void DisposeControl(ControlRef control);
CARBON_EXPORT HIViewRef HIViewGetSuperview(HIViewRef view);
CARBON_EXPORT WindowRef GetControlOwner(ControlRef control);
CARBON_EXPORT EventTargetRef GetControlEventTarget(ControlRef control);
CARBON_EXPORT UInt32 HIViewGetFeatures(HIViewRef view);
// Frames are in the superview's coordinates, bounds in the view's own (origin = bounds origin).
CARBON_EXPORT OSStatus HIViewGetFrame(HIViewRef view, HIRect* frame);
CARBON_EXPORT OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
CARBON_EXPORT OSStatus HIViewMoveBy(HIViewRef view, double dx, double dy);
CARBON_EXPORT OSStatus HIViewGetBounds(HIViewRef view, HIRect* bounds);
CARBON_EXPORT OSStatus HIViewSetBoundsOrigin(HIViewRef view, double x, double y);
// Between two views of one window (null: the window's root).
CARBON_EXPORT OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef from, HIViewRef to);
CARBON_EXPORT OSStatus HIViewConvertRect(HIRect* rect, HIViewRef from, HIViewRef to);
CARBON_EXPORT OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needs);
CARBON_EXPORT OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean needs);
// Moves the pixels of rect (the whole view when null) by (dx, dy) and marks the uncovered part.
CARBON_EXPORT OSStatus HIViewScrollRect(HIViewRef view, const HIRect* rect, double dx, double dy);
// A tracking area of the view (shape null: the whole view): the view is sent 'cntl' 23 when the
// mouse enters it and 'cntl' 24 when it leaves, with the mouse at 'mloc'.
CARBON_EXPORT OSStatus HIViewNewTrackingArea(HIViewRef view, RgnHandle shape, uint64_t id, HIViewTrackingAreaRef* area);
// The deepest visible view of the window's tree under the event's window mouse location ('wmou').
CARBON_EXPORT OSStatus HIViewGetViewForMouseEvent(HIViewRef start, EventRef event, HIViewRef* view);
// The keyboard focus of a window: the view that raw key and text input events go to first.
// Setting it sends the old view 'cntl' 7 with part 0 and the new one 'cntl' 7 with part; the part
// the new view answers in 'cprt' keeps it as the focus unless that is 0. A null view or part 0
// clears the focus.
enum { kControlFocusNoPart = 0, kControlFocusNextPart = -1, kControlFocusPrevPart = -2 };
enum { kControlSupportsFocus = 0x4 };
typedef ControlPartCode ControlFocusPart;
CARBON_EXPORT OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
CARBON_EXPORT OSStatus GetKeyboardFocus(WindowRef window, ControlRef* control);
CARBON_EXPORT OSStatus SetControlDragTrackingEnabled(ControlRef control, Boolean enabled);
CARBON_EXPORT OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled);

// ---- Menus ----
typedef struct OpaqueMenuRef* MenuRef;
typedef int16_t MenuID;
typedef uint16_t MenuItemIndex;
enum {
    kMenuItemAttrDisabled = 1,
    kMenuItemAttrSeparator = 64,
    kMenuItemAttrSectionHeader = 128,
    kMenuItemAttrIgnoreMeta = 0x100,
};
enum { kMenuShiftModifier = 1, kMenuOptionModifier = 2, kMenuControlModifier = 4, kMenuNoCommandModifier = 8 };
enum { kMenuCGImageRefType = 7 };
CARBON_EXPORT int16_t UniqueID(OSType type);
CARBON_EXPORT OSStatus CreateNewMenu(MenuID id, UInt32 attributes, MenuRef* menu);
CARBON_EXPORT MenuID GetMenuID(MenuRef menu);
CARBON_EXPORT uint16_t CountMenuItems(MenuRef menu);
// Inserts after item afterItem (0: at the top; past the end: at the end).
CARBON_EXPORT OSStatus InsertMenuItemTextWithCFString(MenuRef menu, const char* utf8, MenuItemIndex afterItem,
                                                      UInt32 attributes, UInt32 commandID);
CARBON_EXPORT OSStatus AppendMenuItemTextWithCFString(MenuRef menu, const char* utf8, UInt32 attributes,
                                                      UInt32 commandID, MenuItemIndex* newItem);
CARBON_EXPORT void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
CARBON_EXPORT OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID submenuID);
// The image (a cairo surface for kMenuCGImageRefType) is referenced while the item lives.
CARBON_EXPORT OSStatus SetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, uint8_t type, void* icon);
CARBON_EXPORT void SetItemCmd(MenuRef menu, MenuItemIndex item, uint16_t command);
CARBON_EXPORT OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, uint8_t modifiers);
// Puts the menu in the menu list (beforeID -1: as a hierarchical menu); DeleteMenu takes it out.
CARBON_EXPORT void InsertMenu(MenuRef menu, MenuID beforeID);
CARBON_EXPORT void DeleteMenu(MenuID id);
CARBON_EXPORT MenuRef GetMenuHandle(MenuID id);
CARBON_EXPORT void DisposeMenu(MenuRef menu);
// Shows the menu with item popUpItem at (left, top), global coordinates, and answers
// (menu id << 16) | item of the choice, 0 when none. Offscreen: the next answer of the scripted
// queue; X11: the layer's menu window.
CARBON_EXPORT int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem);
// Custom menu definitions: the messages a definition answers, the menu, its rect, the point and
// the item in and out. PopUpMenuSelect asks a menu with a definition for its size (2) and its
// place (3) before it answers.
enum {
    kMenuDrawMsg = 0,
    kMenuSizeMsg = 2,
    kMenuPopUpMsg = 3,
    kMenuThemeSavvyMsg = 7,
    kMenuFindItemMsg = 10,
    kMenuHiliteItemMsg = 11
};
enum { kThemeSavvyMenuResponse = 0x7473 };
typedef void (*MenuDefProcPtr)(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt, int16_t* whichItem);
CARBON_EXPORT void SetMenuDefinition(MenuRef menu, MenuDefProcPtr definition);
CARBON_EXPORT void SetMenuWidth(MenuRef menu, int16_t width);
CARBON_EXPORT void SetMenuHeight(MenuRef menu, int16_t height);
CARBON_EXPORT int16_t GetMenuWidth(MenuRef menu);
CARBON_EXPORT int16_t GetMenuHeight(MenuRef menu);
// A machine word per item; item 0 is the menu's own.
CARBON_EXPORT OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, intptr_t refCon);
CARBON_EXPORT OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, intptr_t* refCon);
// The item's title as a Pascal string (cut at 255 bytes); empty for no such item.
CARBON_EXPORT void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 text);
// The system font (family and size) menus draw with: family 0, size 12 at first.
CARBON_EXPORT void GetSystemMenuFont(int16_t* family, int16_t* size);
CARBON_EXPORT void SetSystemMenuFont(int16_t family, int16_t size);
// The one screen's bounds, global coordinates (1280 x 1024).
CARBON_EXPORT void GetScreenBounds(Rect* bounds);

// ---- Help tags ----
enum { kHMStringContent = 0x63667374 /* 'cfst' */, kHMDefaultSide = 0 };
typedef struct HMHelpContent {
    OSType contentType;
    const char* text; // UTF-8
} HMHelpContent;
typedef struct HMHelpContentRec {
    int32_t version;
    Rect absHotRect;
    int16_t tagSide;
    HMHelpContent content[2];
} HMHelpContentRec;
CARBON_EXPORT OSStatus HMDisplayTag(const HMHelpContentRec* content);
CARBON_EXPORT OSStatus HMHideTag(void);

// ---- Drags and pasteboards ----
typedef struct OpaqueDragRef* DragRef;
typedef struct OpaquePasteboardRef* PasteboardRef;
typedef UInt32 DragItemRef;
typedef UInt32 FlavorFlags;
typedef uintptr_t PasteboardItemID;
enum { flavorNotSaved = 4 };
CARBON_EXPORT OSStatus NewDrag(DragRef* drag);
CARBON_EXPORT OSStatus DisposeDrag(DragRef drag);
CARBON_EXPORT OSStatus AddDragItemFlavor(DragRef drag, DragItemRef item, OSType type, const void* data, int32_t size,
                                         FlavorFlags flags);
CARBON_EXPORT OSStatus SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* bounds);
// Offscreen: records the drag (see CarbonTest.h) and answers 0.
CARBON_EXPORT OSStatus TrackDrag(DragRef drag, const EventRecord* event, RgnHandle region);
CARBON_EXPORT OSStatus GetDragPasteboard(DragRef drag, PasteboardRef* pasteboard);
// The mouse in global coordinates (pinned the same here).
CARBON_EXPORT OSStatus GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse);
CARBON_EXPORT OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, UInt32* count);
// 1-based index.
CARBON_EXPORT OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, UInt32 index, PasteboardItemID* item);
// The flavours of an item, by OS type tag, in the order added.
CARBON_EXPORT OSStatus PasteboardGetItemFlavorCount(PasteboardRef pasteboard, PasteboardItemID item, UInt32* count);
CARBON_EXPORT OSStatus PasteboardGetItemFlavorType(PasteboardRef pasteboard, PasteboardItemID item, UInt32 index,
                                                   OSType* type);
// Copies at most bufferSize bytes; size gets the whole length. -25133 (badPasteboardFlavorErr)
// when the item has no such flavour.
CARBON_EXPORT OSStatus PasteboardCopyItemFlavorBytes(PasteboardRef pasteboard, PasteboardItemID item, OSType type,
                                                     void* buffer, UInt32 bufferSize, UInt32* size);

// ---- File Manager ----
// Files are named by FSRefs made from POSIX paths; an FSSpec names a file by its volume (the
// device number, cut to 16 bits), its parent folder (the parent's inode, cut to 32 bits; 1 for
// the root folder, whose name is "/") and its name (at most 63 bytes). Files carry no type,
// creator or Finder flags here: they read as 0.
enum { fnfErr = -43, bdNamErr = -37, dirNFErr = -120 };
typedef unsigned char Str63[64];
typedef struct FSRef {
    uint8_t hidden[80];
} FSRef;
typedef uint32_t FSCatalogInfoBitmap;
typedef struct FSCatalogInfo FSCatalogInfo;
typedef struct HFSUniStr255 HFSUniStr255;
enum { kFSCatInfoNone = 0 };
// The host's 68k layout: two-byte alignment.
#pragma pack(push, 2)
typedef struct FSSpec {
    int16_t vRefNum;
    int32_t parID;
    Str63 name;
} FSSpec;
typedef struct FInfo {
    OSType fdType;
    OSType fdCreator;
    uint16_t fdFlags;
    Point fdLocation;
    int16_t fdFldr;
} FInfo;
// The Drag Manager's 'hfs ' flavour: 80 bytes.
typedef struct HFSFlavor {
    OSType fileType;
    OSType fileCreator;
    uint16_t fdFlags;
    FSSpec fileSpec;
} HFSFlavor;
#pragma pack(pop)
// A catalog request: in ioVRefNum, ioDirID and ioNamePtr (ioFDirIndex 0); out ioFlAttrib (bit 4
// for a folder), ioFlFndrInfo and ioFlParID (the item's parent folder, 1 for the root).
typedef struct CInfoPBRec {
    OSErr ioResult;
    unsigned char* ioNamePtr;
    int16_t ioVRefNum;
    int16_t ioFDirIndex;
    int8_t ioFlAttrib;
    FInfo ioFlFndrInfo;
    int32_t ioDirID;
    int32_t ioFlParID;
} CInfoPBRec;
enum { kioFlAttribDirMask = 0x10 };
// fnfErr when nothing is at path.
CARBON_EXPORT OSStatus FSPathMakeRef(const uint8_t* path, FSRef* ref, Boolean* isDirectory);
// Only the FSSpec is answered here: catalogInfo, outName and parentRef must be null (paramErr).
CARBON_EXPORT OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                                     HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Finds the item of an FSSpec this process was given (its folder must have been met by
// FSGetCatalogInfo). dirNFErr for an unknown folder, fnfErr when the item is gone.
CARBON_EXPORT OSErr PBGetCatInfoSync(CInfoPBRec* request);

// ---- Keyboard ----
typedef struct OpaqueKeyboardLayoutRef* KeyboardLayoutRef;
enum { kKLKCHRData = 0 };
CARBON_EXPORT OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout);
CARBON_EXPORT OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, UInt32 tag, const void** value);
// keycode: bits 0-6 the Mac virtual key, bit 7 key up, bits 8-15 the modifiers' high byte (shift
// 0x02, caps lock 0x04). Answers the character in the low byte (0 for keys without one).
CARBON_EXPORT UInt32 KeyTranslate(const void* transData, uint16_t keycode, UInt32* state);

// ---- Cursors, Gestalt, time ----
typedef UInt32 ThemeCursor;
CARBON_EXPORT OSStatus SetThemeCursor(ThemeCursor cursor);
// 'sysv' only (see CarbonSetSystemVersion); gestaltUndefSelectorErr for anything else.
CARBON_EXPORT OSErr Gestalt(OSType selector, int32_t* response);
// Ticks (1/60 s).
CARBON_EXPORT UInt32 GetDblTime(void);

#ifdef __cplusplus
}
#endif
