// The frame in a Carbon window: a user-pane view in the host's window, fed with the Carbon events
// that reach it (draw, mouse, wheel, keys, focus, drags, scrolling), and the frame's platform
// requests (position, size, mouse, cursor, invalidation, scrolling) answered through that view.
#include "FrameNative.h"

#include "CarbonFrame.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "DebugPrint.h"
#include "MacDragContainer.h"

#include "GraphicsContext.h"
#include "MacCore.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace GUI {

// Set by createNSView from Gestalt; while it is still 0, each version test in nsViewSetMouseCursor
// takes its second value.
int32_t gCarbonSystemVersion = 0;
// When false, focusEvent answers no focus events and leaves them unhandled.
bool gCarbonKeyboardFocusEnabled = true;

namespace {

// Packs four characters with the first in the top byte, so fcc("cntl") has the same value as the
// four-character OSType literal 'cntl'.
constexpr OSType fcc(const char (&s)[5])
{
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

// Filled by createNSView and erased by destroyNSView; carbonFrameOf looks frames up here.
std::map<const CFrame*, CarbonFrame*> frames;
// One drag for the whole process. It is made on drag enter and released on drop or when a new
// enter replaces it. A drag leave keeps it until then.
MacDragContainer* currentDrag = nullptr;
// Carried from one KeyTranslate call to the next by keyEvent, shared by all frames.
UInt32 keyTranslationState = 0;

// Registered on the view's own target; frameHandler's switch handles these pairs, and any pair it
// does not match returns eventNotHandledErr.
const EventTypeSpec kViewEvents[] = {
    {fcc("cntl"), 4},  {fcc("cntl"), 3},  {fcc("cntl"), 13},   {fcc("keyb"), 1},    {fcc("keyb"), 2},
    {fcc("mous"), 10}, {fcc("cntl"), 18}, {fcc("cntl"), 19},   {fcc("cntl"), 20},   {fcc("cntl"), 21},
    {fcc("cntl"), 1000}, {fcc("cntl"), 17}, {fcc("cntl"), 1003}, {fcc("scrl"), 1}, {fcc("scrl"), 10},
    {fcc("cntl"), 7},  {fcc("cntl"), 8},  {fcc("cntl"), 24},
};
// Installed on the window's target, so frameHandler also sees text events meant for other views in
// the window.
const EventTypeSpec kTextEvents[] = {{fcc("text"), 2}};
// Installed on the window's target with windowMouseHandler, which itself decides whether the event
// belongs to this frame's view.
const EventTypeSpec kMouseEvents[] = {{fcc("mous"), 1}, {fcc("mous"), 2}, {fcc("mous"), 5}, {fcc("mous"), 6}};

struct KeyRow {
    uint8_t mac;
    uint8_t vst;
};
// keyEvent scans every row; a row whose mac code equals the event's key code supplies the virtual
// key.
const KeyRow kKeyTable[] = {
    {51, 1},   {48, 2},   {36, 4},   {113, 5},  {53, 6},   {49, 7},   {119, 9},  {115, 10}, {123, 11}, {126, 12},
    {124, 13}, {125, 14}, {116, 15}, {121, 16}, {105, 18}, {76, 19},  {114, 23}, {117, 22}, {82, 24},  {83, 25},
    {84, 26},  {85, 27},  {86, 28},  {87, 29},  {88, 30},  {89, 31},  {91, 32},  {92, 33},  {67, 34},  {69, 35},
    {78, 37},  {65, 38},  {75, 39},  {122, 40}, {120, 41}, {99, 42},  {118, 43}, {96, 44},  {97, 45},  {98, 46},
    {100, 47}, {101, 48}, {109, 49}, {103, 50}, {111, 51}, {71, 52},  {81, 57},
};
// Catches a row added or lost by accident.
static_assert(sizeof kKeyTable / sizeof kKeyTable[0] == 47, "the key table has 47 rows");

// True only when GetEventParameter returns 0. On failure value is left as it was, so callers
// zero-initialise their variables to get a default.
template <typename T>
bool param(EventRef event, const char (&name)[5], const char (&type)[5], T& value)
{
    return GetEventParameter(event, fcc(name), fcc(type), nullptr, sizeof value, nullptr, &value) == 0;
}

// The status of SetEventParameter is not checked.
template <typename T>
void setParam(EventRef event, const char (&name)[5], const char (&type)[5], const T& value)
{
    SetEventParameter(event, fcc(name), fcc(type), sizeof value, &value);
}

// Maps the modifier bits independently; e.g. 0x300 gives kModifierCommand | kModifierShift, and
// bits not tested here are dropped.
long modifierButtons(UInt32 modifiers)
{
    long buttons = 0;
    if (modifiers & 0x100)
        buttons |= kModifierCommand;
    if (modifiers & 0x200)
        buttons |= kModifierShift;
    if (modifiers & 0x800)
        buttons |= kModifierOption;
    if (modifiers & 0x1000)
        buttons |= kModifierControl;
    return buttons;
}

long mouseButtons(EventRef event)
{
    UInt32 modifiers = 0;
    param(event, "kmod", "magn", modifiers);
    long buttons = modifierButtons(modifiers);
    uint16_t button = 0;
    param(event, "mbtn", "mbtn", button);
    // Button numbers outside 1 to 5, including a missing parameter, add no button bit.
    switch (button) {
    case 1: buttons |= kButtonLeft; break;
    case 2: buttons |= kButtonRight; break;
    case 3: buttons |= kButtonMiddle; break;
    case 4: buttons |= kButtonFourth; break;
    case 5: buttons |= kButtonFifth; break;
    default: break;
    }
    UInt32 clicks = 0;
    param(event, "ccnt", "magn", clicks);
    // Any click count of 2 or more counts as a double click.
    if (clicks >= 2)
        buttons |= kClickDouble;
    return buttons;
}

// A window point in the frame view's coordinates.
CPoint windowPointInView(const CarbonFrame& carbon, HIPoint where)
{
    HIViewConvertPoint(&where, nullptr, carbon.view);
    // Fractional view coordinates are truncated toward zero.
    return CPoint(long(where.x), long(where.y));
}

OSStatus drawEvent(CarbonFrame& carbon, EventRef event)
{
    // A context registered by beginWindowGraphics is reused; remember() balances the forget() at
    // the end so the registered context survives this event.
    CDrawContext* context = carbon.currentDrawContext;
    CGraphicsContext* graphics = nullptr;
    if (context) {
        context->remember();
        DebugPrint("This should not happen anymore\n");
    } else {
        cairo_t* cr = nullptr;
        param(event, "cntx", "cntx", cr);
        // Without a cntx parameter, graphics stays null and the new context is made with a null
        // graphics object.
        if (cr)
            graphics = new CGraphicsContext(cr);
        context = new CDrawContext(carbon.frame, graphics, carbon.window);
    }
    RgnHandle region = nullptr;
    // Each rectangle of the update region is drawn separately. In a non-compositing window the
    // rectangles are shifted by the context's offset into the frame's own coordinates.
    if (param(event, "rgnh", "rgnh", region) && region) {
        const bool compositing = isCompositingWindow(carbon.window);
        for (int32_t i = 0; i < CountRegionRects(region); ++i) {
            Rect r{};
            GetRegionRect(region, i, &r);
            CRect update(r.left, r.top, r.right, r.bottom);
            if (!compositing)
                update.offset(-context->offset.h, -context->offset.v);
            carbon.frame->drawRect(context, update);
        }
    } else {
        // With no region, the whole frame view is drawn.
        carbon.frame->drawRect(context, carbon.frame->getViewSize());
    }
    context->forget();
    delete graphics;   // the context that drew through it is gone (or was not ours)
    return 0;
}

OSStatus focusEvent(CarbonFrame& carbon, EventRef event, bool set)
{
    if (!gCarbonKeyboardFocusEnabled)
        return eventNotHandledErr;
    // Kind 8 arrives with set false and only reports the current state: part 127 while the frame
    // has keyboard focus, else 0.
    if (!set) {
        const ControlPartCode part = carbon.keyboardFocus ? 127 : 0;
        setParam(event, "cprt", "cprt", part);
        return 0;
    }
    ControlPartCode part = 0;
    param(event, "cprt", "cprt", part);
    // Parts -1 and -2 move focus to the next view, with -2 passed as true. Any other part drops
    // focus. The part written back tells whether the frame now holds focus.
    if (part == -1 || part == -2) {
        carbon.keyboardFocus = carbon.frame->advanceNextFocusView(carbon.frame->getFocusView(), part == -2);
        part = carbon.keyboardFocus ? 127 : 0;
    } else {
        carbon.keyboardFocus = false;
        part = 0;
    }
    setParam(event, "cprt", "cprt", part);
    return 0;
}

CPoint dragPoint(const CarbonFrame& carbon, DragRef drag)
{
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    Rect content{};
    GetWindowBounds(carbon.window, kWindowContentRgn, &content);
    // The global mouse position minus the content region's top left gives window-content
    // coordinates, which are then converted into the view.
    return windowPointInView(carbon, HIPoint{double(mouse.h - content.left), double(mouse.v - content.top)});
}

OSStatus keyEvent(CarbonFrame& carbon, EventRef event)
{
    // Without keyboard focus, keys are left for other handlers.
    if (!carbon.keyboardFocus)
        return eventNotHandledErr;
    char character = 0;
    UInt32 code = 0, modifiers = 0;
    param(event, "kchr", "TEXT", character);
    param(event, "kcod", "magn", code);
    param(event, "kmod", "magn", modifiers);
    KeyboardLayoutRef layout = nullptr;
    const void* data = nullptr;
    KLGetCurrentKeyboardLayout(&layout);
    KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &data);
    // The shift and caps-lock state goes into the translation, so shifted digits and signs give
    // their own characters.
    const uint16_t keyModifiers = uint16_t(((modifiers >> 8) & 0x06) << 8);
    // Only the low seven bits of the key code are used, and only the low byte of the translation
    // is kept.
    long translated = long(KeyTranslate(data, uint16_t((code & 0x7F) | keyModifiers), &keyTranslationState) & 0xFF);
    // With shift held, the character is also upper-cased by toupper.
    if (modifiers & 0x200)
        translated = std::toupper(int(translated));
    VstKeyCode key{};
    key.character = translated;
    // The loop does not stop at a match; a matching key gives a virtual key and clears the
    // character, so it is not also delivered as text.
    for (const KeyRow& row : kKeyTable)
        if (row.mac == code) {
            key.virt = row.vst;
            key.character = 0;
        }
    if (modifiers & 0x100)
        key.modifier |= 8;
    if (modifiers & 0x200)
        key.modifier |= 1;
    if (modifiers & 0x800)
        key.modifier |= 2;
    if (modifiers & 0x1000)
        key.modifier |= 4;
    // onKeyDown returning -1 means the frame did not use the key, so the event goes on to other
    // handlers.
    return carbon.frame->onKeyDown(key) == -1 ? eventNotHandledErr : 0;
}

OSStatus frameHandler(EventHandlerCallRef, EventRef event, void* data)
{
    CarbonFrame& carbon = *static_cast<CarbonFrame*>(data);
    CFrame* frame = carbon.frame;
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == fcc("cntl")) {
        switch (kind) {
        case 4:
            return drawEvent(carbon, event);
        case 3: {
            const ControlPartCode part = -2;
            setParam(event, "cprt", "cprt", part);
            return 0;
        }
        case 13:
            return 0;
        case 17: {
            const UInt32 activation = 3;
            setParam(event, "clac", "clac", activation);
            return 0;
        }
        case 7:
        case 8:
            return focusEvent(carbon, event, kind == 7);
        // A new drag enter releases any leftover drag first. The cursor is set to not-allowed
        // until the frame's handlers change it, and the drag is always accepted.
        case 18: {
            DragRef drag = nullptr;
            if (!param(event, "drag", "drag", drag) || !drag)
                return 0;
            if (currentDrag)
                currentDrag->forget();
            currentDrag = new MacDragContainer(drag);
            CPoint where = dragPoint(carbon, drag);
            frame->setCursor(kCursorNotAllowed);
            frame->onDragEnter(currentDrag, where);
            const Boolean accept = true;
            setParam(event, "cldg", "bool", accept);
            return 0;
        }
        case 19:
        case 20:
        case 21: {
            // Move, leave and drop events with no drag in progress are ignored but reported as
            // handled.
            if (!currentDrag)
                return 0;
            DragRef drag = nullptr;
            param(event, "drag", "drag", drag);
            // If the drag parameter is missing, the point falls back to a default CPoint.
            const CPoint where = drag ? dragPoint(carbon, drag) : CPoint();
            if (kind == 19) {
                frame->onDragMove(currentDrag, where);
            } else if (kind == 20) {
                frame->onDragLeave(currentDrag, where);
                frame->setCursor(kCursorDefault);
            } else {
                frame->onDrop(currentDrag, where);
                frame->setCursor(kCursorDefault);
                // Only a drop releases the drag here; after a leave, currentDrag stays set until
                // the next enter replaces it.
                currentDrag->forget();
                currentDrag = nullptr;
            }
            return 0;
        }
        case 24: {
            HIPoint where{};
            param(event, "mloc", "hipt", where);
            // In a non-compositing window the location is made view-relative by subtracting the
            // view frame's origin.
            if (!isCompositingWindow(carbon.window)) {
                HIRect viewFrame{};
                HIViewGetFrame(carbon.view, &viewFrame);
                where.x -= viewFrame.origin.x;
                where.y -= viewFrame.origin.y;
            }
            CPoint point(long(where.x), long(where.y));
            frame->onMouseExited(point, 0);
            // Reported as not handled after notifying the frame, so other handlers also get the
            // event.
            return eventNotHandledErr;
        }
        case 1000: {
            const UInt32 features = 0x02001126;
            setParam(event, "cftr", "magn", features);
            return 0;
        }
        case 1003: {
            const CRect& size = frame->getViewSize();
            // The reported bounds always start at (0, 0) and have the frame's view size.
            const HIRect bounds{{0, 0}, {double(size.width()), double(size.height())}};
            setParam(event, "cobn", "hir ", bounds);
            return 0;
        }
        default:
            return eventNotHandledErr;
        }
    }
    // Both registered keyboard kinds go to keyEvent.
    if (eventClass == fcc("keyb"))
        return keyEvent(carbon, event);
    if (eventClass == fcc("mous") && kind == 10) {
        uint16_t axis = 0;
        int32_t delta = 0;
        HIPoint where{};
        UInt32 modifiers = 0;
        param(event, "mwax", "mwax", axis);
        param(event, "mwdl", "long", delta);
        param(event, "wmou", "hipt", where);
        param(event, "kmod", "magn", modifiers);
        const CPoint point = windowPointInView(carbon, where);
        // A nonzero axis is passed as vertical and zero as horizontal; the delta is passed as a
        // float.
        frame->onWheel(point, axis ? kWheelVertical : kWheelHorizontal, float(delta), modifierButtons(modifiers));
        return 0;
    }
    if (eventClass == fcc("scrl") && kind == 1) {
        const CRect& size = frame->getViewSize();
        HIRect bounds{};
        HIViewGetBounds(carbon.view, &bounds);
        // The scrollable image has the frame's size, the origin is the stored scroll position, one
        // line is 50 by 20, and the visible size is the view's current bounds.
        setParam(event, "imsz", "hisz", HISize{double(size.width()), double(size.height())});
        setParam(event, "orgn", "hipt", HIPoint{double(carbon.scrollX), double(carbon.scrollY)});
        setParam(event, "lsiz", "hisz", HISize{50, 20});
        setParam(event, "vsiz", "hisz", bounds.size);
        return 0;
    }
    if (eventClass == fcc("scrl") && kind == 10) {
        HIPoint origin{};
        param(event, "orgn", "hipt", origin);
        // The new origin is truncated to whole units and stored; placeOnFrameView, the draw
        // contexts and nativeViewGetPosition read it back.
        carbon.scrollX = int32_t(origin.x);
        carbon.scrollY = int32_t(origin.y);
        HIViewSetBoundsOrigin(carbon.view, carbon.scrollX, carbon.scrollY);
        HIViewSetNeedsDisplay(carbon.view, true);
        return 0;
    }
    if (eventClass == fcc("text") && kind == 2) {
        EventRef keyEvent = nullptr;
        if (!param(event, "tske", "evrf", keyEvent) || !keyEvent)
            return eventPassToNextTargetErr;
        UInt32 code = 0;
        param(keyEvent, "kcod", "magn", code);
        // Key code 48 is left unhandled here; every other key, and an event with no key event
        // inside, is passed to the next target.
        return code == 48 ? eventNotHandledErr : eventPassToNextTargetErr;
    }
    return eventNotHandledErr;
}

OSStatus windowMouseHandler(EventHandlerCallRef next, EventRef event, void* data)
{
    CarbonFrame& carbon = *static_cast<CarbonFrame*>(data);
    CFrame* frame = carbon.frame;
    const UInt32 kind = GetEventKind(event);
    HIViewRef hit = nullptr;
    HIViewGetViewForMouseEvent(HIViewGetRoot(carbon.window), event, &hit);
    // Events hitting another view are ignored. The exception is kinds 2 and 6 while the frame has
    // a mouse-down view, so release and drag still reach the frame after the pointer leaves it.
    if (hit != carbon.view && !((kind == 2 || kind == 6) && frame->getMouseDownView()))
        return eventNotHandledErr;
    HIPoint where{};
    param(event, "wmou", "hipt", where);
    CPoint point = windowPointInView(carbon, where);
    const long buttons = mouseButtons(event);
    CMouseEventResult result = 0;
    switch (kind) {
    case 1: {
        // For kind 1 the next handler runs first. Its status is returned only when the frame
        // reports a zero result.
        const OSStatus below = CallNextEventHandler(next, event);
        result = frame->onMouseDown(point, buttons);
        return result != 0 ? 0 : below;
    }
    case 2:
        result = frame->onMouseUp(point, buttons);
        break;
    case 6:
        result = frame->onMouseMoved(point, buttons);
        break;
    case 5:
        // Kind 5 reaches the frame only while the window is active.
        if (IsWindowActive(carbon.window))
            result = frame->onMouseMoved(point, buttons);
        break;
    default:
        break;
    }
    return result != 0 ? 0 : eventNotHandledErr;
}

} // namespace

CarbonFrame* carbonFrameOf(const CFrame* frame)
{
    auto it = frames.find(frame);
    return it == frames.end() ? nullptr : it->second;
}

bool isCompositingWindow(WindowRef window)
{
    WindowAttributes attributes = 0;
    return GetWindowAttributes(window, &attributes) == 0 && (attributes & kWindowCompositingAttribute) != 0;
}

void* createNSView(CFrame* frame, const CRect& size)
{
    int32_t version = 0;
    // If Gestalt fails, the previous value of gCarbonSystemVersion is kept.
    if (Gestalt(fcc("sysv"), &version) == 0)
        gCarbonSystemVersion = version;
    auto window = static_cast<WindowRef>(frame->getSystemWindow());
    WindowAttributes attributes = 0;
    if (!window || GetWindowAttributes(window, &attributes) != 0)
        return nullptr;
    // Rect takes top, left, bottom, right, each narrowed to 16 bits.
    const Rect bounds{int16_t(size.top), int16_t(size.left), int16_t(size.bottom), int16_t(size.right)};
    ControlRef view = nullptr;
    const OSStatus status = CreateUserPaneControl(window, &bounds, 0x12001026, &view);
    if (status != 0) {
        std::fprintf(stderr, "Could not create Control : %d\n", int(status));
        return nullptr;
    }
    // The record is owned by the caller through the returned pointer and freed by destroyNSView.
    auto* carbon = new CarbonFrame;
    carbon->frame = frame;
    carbon->window = window;
    carbon->view = view;
    // All three handlers get the record as user data, so they must be removed before the record is
    // deleted.
    InstallEventHandler(GetControlEventTarget(view), frameHandler, sizeof kViewEvents / sizeof kViewEvents[0],
                        kViewEvents, carbon, &carbon->viewHandler);
    InstallEventHandler(GetWindowEventTarget(window), frameHandler, 1, kTextEvents, carbon,
                        &carbon->windowTextHandler);
    InstallEventHandler(GetWindowEventTarget(window), windowMouseHandler, 4, kMouseEvents, carbon,
                        &carbon->windowMouseHandler);
    SetControlDragTrackingEnabled(view, true);
    SetAutomaticControlDragTrackingEnabledForWindow(window, true);
    // In a compositing window the view goes under the content view, or under the root view if
    // there is none. Otherwise it is embedded in the root control, which is created if the window
    // lacks one.
    if (attributes & kWindowCompositingAttribute) {
        HIViewRef root = HIViewGetRoot(window);
        HIViewRef content = nullptr;
        if (HIViewFindByID(root, kHIViewWindowContentID, &content) != 0 || !content)
            content = root;
        HIViewAddSubview(content, view);
    } else {
        ControlRef root = nullptr;
        if (GetRootControl(window, &root) != 0 || !root)
            CreateRootControl(window, &root);
        EmbedControl(view, root);
    }
    HIViewNewTrackingArea(view, nullptr, 0, nullptr);
    // The frame is registered last, so carbonFrameOf stays null for a frame whose creation failed.
    frames[frame] = carbon;
    return carbon;
}

void destroyNSView(void* native)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    if (!carbon)
        return;
    carbon->frame->setCursor(kCursorDefault);
    // Only the registration is dropped; the draw context itself is not deleted here.
    if (carbon->currentDrawContext) {
        carbon->currentDrawContext = nullptr;
    }
    // Handlers go first, since they hold the record that is deleted at the end.
    RemoveEventHandler(carbon->viewHandler);
    RemoveEventHandler(carbon->windowTextHandler);
    RemoveEventHandler(carbon->windowMouseHandler);
    HIViewRemoveFromSuperview(carbon->view);
    DisposeControl(carbon->view);
    frames.erase(carbon->frame);
    delete carbon;
}

void invalidNSViewRect(void* native, const CRect& rect)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    // In a compositing window the rectangle is used as given, in view coordinates.
    if (isCompositingWindow(carbon->window)) {
        const HIRect area{{double(rect.left), double(rect.top)}, {double(rect.width()), double(rect.height())}};
        HIViewSetNeedsDisplayInRect(carbon->view, &area, true);
        return;
    }
    HIRect viewFrame{};
    HIViewGetFrame(carbon->view, &viewFrame);
    const CRect& size = carbon->frame->getViewSize();
    CRect shifted = rect;
    // Otherwise it is moved into window coordinates. For example, a rect of (0, 0, 10, 10), a view
    // size starting at (0, 0) and a view frame at (20, 30) invalidate (20, 30, 30, 40).
    shifted.offset(size.left + long(viewFrame.origin.x), size.top + long(viewFrame.origin.y));
    const Rect r{int16_t(shifted.top), int16_t(shifted.left), int16_t(shifted.bottom), int16_t(shifted.right)};
    InvalWindowRect(carbon->window, &r);
}

void nsViewScrollRect(void* native, const CRect& rect, const CPoint& distance)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    const CRect& size = carbon->frame->getViewSize();
    CRect area = rect;
    area.offset(size.left, size.top);
    if (isCompositingWindow(carbon->window)) {
        // The area grows toward the scroll direction; e.g. a distance of (5, -3) adds 5 to right
        // and subtracts 3 from top.
        if (distance.h > 0)
            area.right += distance.h;
        else
            area.left += distance.h;
        if (distance.v > 0)
            area.bottom += distance.v;
        else
            area.top += distance.v;
        const HIRect scrolled{{double(area.left), double(area.top)}, {double(area.width()), double(area.height())}};
        if (HIViewScrollRect(carbon->view, &scrolled, double(distance.h), double(distance.v)) == 0)
            return;
    }
    // Reached when the window is not compositing or HIViewScrollRect fails; the rectangle is then
    // just redrawn.
    carbon->frame->invalidRect(rect);
}

void resizeNSView(void* native, const CRect& newSize)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    const CRect& old = carbon->frame->getViewSize();
    // A non-compositing window is resized by the size change. For example, a 400 by 300 port with
    // old size 200 by 100 and new size 250 by 100 becomes 450 by 300.
    if (!isCompositingWindow(carbon->window)) {
        Rect port{};
        GetPortBounds(GetWindowPort(carbon->window), &port);
        SizeWindow(carbon->window, int16_t(port.right - port.left + newSize.width() - old.width()),
                   int16_t(port.bottom - port.top + newSize.height() - old.height()), true);
    }
    HIRect viewFrame{};
    HIViewGetFrame(carbon->view, &viewFrame);
    viewFrame.size = HISize{double(newSize.width()), double(newSize.height())};
    HIViewSetFrame(carbon->view, &viewFrame);
}

void getSizeOfNSView(void* native, CRect* size)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    if (!size)
        return;
    HIRect viewFrame{};
    // If the frame cannot be read, the window port's bounds are returned instead.
    if (HIViewGetFrame(carbon->view, &viewFrame) == 0) {
        *size = CRect(long(viewFrame.origin.x), long(viewFrame.origin.y),
                      long(viewFrame.origin.x + viewFrame.size.width), long(viewFrame.origin.y + viewFrame.size.height));
        return;
    }
    Rect port{};
    GetPortBounds(GetWindowPort(carbon->window), &port);
    *size = CRect(port.left, port.top, port.right, port.bottom);
}

bool nsViewGetCurrentMouseLocation(void* native, CPoint& where)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    CGrafPtr old = nullptr;
    // GetMouse reports local coordinates of the current port, so the window's port is swapped in
    // for the call and the old one restored.
    QDSwapPort(GetWindowPort(carbon->window), &old);
    Point mouse{};
    GetMouse(&mouse);
    QDSwapPort(old, nullptr);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(carbon->window), kHIViewWindowContentID, &content);
    HIPoint p{double(mouse.h), double(mouse.v)};
    HIViewConvertPoint(&p, content, carbon->view);
    where = CPoint(long(p.x), long(p.y));
    return true;
}

void nsViewSetMouseCursor(CCursorType type)
{
    ThemeCursor cursor = 0;
    switch (type) {
    case kCursorWait: cursor = 7; break;
    case kCursorResizeHorizontal: cursor = gCarbonSystemVersion >= 0x1030 ? 17 : 5; break;
    case kCursorResizeVertical: cursor = gCarbonSystemVersion >= 0x1030 ? 21 : 5; break;
    case kCursorResizeAll:
    case kCursorResizeNeSw:
    case kCursorResizeNwSe: cursor = 5; break;
    case kCursorCopy: cursor = 1; break;
    case kCursorNotAllowed: cursor = gCarbonSystemVersion >= 0x1020 ? 18 : 0; break;
    case kCursorHand: cursor = 9; break;
    default: cursor = 0; break;
    }
    SetThemeCursor(cursor);
}

bool nativeViewSetPosition(void* native, long x, long y)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    HIRect viewFrame{};
    HIViewGetFrame(carbon->view, &viewFrame);
    // HIViewMoveBy takes a distance, so the difference from the current origin is passed, which
    // places the view at (x, y) in its superview.
    return HIViewMoveBy(carbon->view, double(x) - viewFrame.origin.x, double(y) - viewFrame.origin.y) == 0;
}

bool nativeViewGetPosition(void* native, long& x, long& y)
{
    auto* carbon = static_cast<CarbonFrame*>(native);
    Rect content{};
    GetWindowBounds(carbon->window, kWindowContentRgn, &content);
    HIRect viewFrame{};
    HIViewGetFrame(carbon->view, &viewFrame);
    if (isCompositingWindow(carbon->window)) {
        HIViewRef contentView = nullptr;
        HIViewFindByID(HIViewGetRoot(carbon->window), kHIViewWindowContentID, &contentView);
        HIViewRef super = HIViewGetSuperview(carbon->view);
        if (contentView && super && super != contentView)
            HIViewConvertRect(&viewFrame, super, contentView);
    }
    // Screen position of the content area plus the view's origin, less the scroll. For example,
    // content at (100, 50), origin (10, 20) and scroll (0, 5) give (110, 65).
    x = content.left + long(viewFrame.origin.x) - carbon->scrollX;
    y = content.top + long(viewFrame.origin.y) - carbon->scrollY;
    return true;
}

namespace {

class CarbonInput : public FrameInputSource {
public:
    std::uint32_t tickCount() override { return TickCount(); }
    // Reports 1 while StillDown returns true, else 0; keyModifiers always returns 0.
    std::uint32_t buttonState() override { return StillDown() ? 1 : 0; }
    std::uint32_t keyModifiers() override { return 0; }
};

} // namespace

FrameInputSource& platformFrameInput()
{
    // Made on the first call and returned again on every later call.
    static CarbonInput input;
    return input;
}

} // namespace GUI
