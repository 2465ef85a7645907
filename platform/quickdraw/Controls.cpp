// The Control Manager's simple controls.

#include "PortState.h"

#include <algorithm>
#include <string>

// The whole state of a control. NewControl and SetControlValue keep value between minimum and
// maximum, whichever of the two is larger.
struct OpaqueControlRef {
    WindowRef window = nullptr;
    Rect bounds{};
    std::string title;
    bool visible = false;
    int16_t value = 0;
    int16_t minimum = 0;
    int16_t maximum = 1;
    int16_t procID = pushButProc;
    int32_t refCon = 0;
};

namespace {

// Reads a big-endian signed 16-bit value. For example, bytes 0xFF 0xFE give -2.
int16_t big16(const uint8_t* p)
{
    return int16_t(uint16_t((p[0] << 8) | p[1]));
}

// Draws in the current port's font. The baseline centres the text's ascent and descent in the
// band. For example, top 10, bottom 30, ascent 12 and descent 3 give 10 + (20 + 9) / 2 = 24.
void drawTitle(const std::string& title, int16_t left, int16_t right, int16_t top, int16_t bottom, bool centred)
{
    if (title.empty())
        return;
    FontInfo info;
    GetFontInfo(&info);
    const int16_t width = TextWidth(title.data(), 0, int16_t(title.size()));
    const int16_t h = centred ? int16_t(left + (right - left - width) / 2) : left;
    const int16_t v = int16_t(top + (bottom - top + info.ascent - info.descent) / 2);
    MoveTo(h, v);
    DrawText(title.data(), 0, int16_t(title.size()));
}

} // namespace

ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title, Boolean visible, int16_t value,
                      int16_t minimum, int16_t maximum, int16_t procID, int32_t refCon)
{
    if (!bounds)
        return nullptr;
    auto* control = new OpaqueControlRef;
    control->window = window;
    control->bounds = *bounds;
    // title is a length-prefixed string: the first byte is the count and the characters follow.
    if (title)
        control->title.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    control->visible = visible != 0;
    control->minimum = minimum;
    control->maximum = maximum;
    // The bounds are ordered before clamping. For example, minimum 10, maximum 0 and value 20
    // store 10.
    control->value = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    control->procID = procID;
    control->refCon = refCon;
    return control;
}

ControlRef GetNewControl(int16_t resourceId, WindowRef window)
{
    Handle resource = Get1Resource(0x434E544Cu, resourceId);   // 'CNTL'
    if (!resource || !*resource)
        return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*resource);
    const Size size = GetHandleSize(resource);
    // The resource needs its 22 fixed bytes plus the title's length byte, and then that many title
    // bytes.
    if (size < 23 || size < 23 + p[22]) {
        ReleaseResource(resource);
        return nullptr;
    }
    const Rect bounds{big16(p), big16(p + 2), big16(p + 4), big16(p + 6)};
    // The resource holds bounds at 0, value at 8, the visible byte at 10, maximum at 12, minimum
    // at 14, procID at 16, and refCon as high and low halves at 18 and 20.
    ControlRef control = NewControl(window, &bounds, p + 22, p[10], big16(p + 8), big16(p + 14), big16(p + 12),
                                    big16(p + 16), int32_t((uint32_t(uint16_t(big16(p + 18))) << 16) |
                                                           uint16_t(big16(p + 20))));
    ReleaseResource(resource);
    return control;
}

void QDDisposeControl(ControlRef control)
{
    delete control;
}

void ShowControl(ControlRef control)
{
    // A control that is already visible is not redrawn.
    if (!control || control->visible)
        return;
    control->visible = true;
    Draw1Control(control);
}

// Only clears the flag; nothing already drawn is erased.
void HideControl(ControlRef control)
{
    if (control)
        control->visible = false;
}

void Draw1Control(ControlRef control)
{
    // Drawing needs a current port; without one this does nothing.
    if (!control || !control->visible || !quickdraw::currentPort())
        return;
    const Rect r = control->bounds;
    PenNormal();
    switch (control->procID) {
    case checkBoxProc:
    case radioButProc: {
        // The box is 12 pixels square, or as tall as the control if that is shorter, and is
        // centred vertically at the left edge.
        const int16_t side = int16_t(std::min(12, r.bottom - r.top));
        const int16_t top = int16_t(r.top + (r.bottom - r.top - side) / 2);
        Rect box{top, r.left, int16_t(top + side), int16_t(r.left + side)};
        EraseRect(&box);
        if (control->procID == checkBoxProc) {
            FrameRect(&box);
            if (control->value != 0) {
                MoveTo(box.left, box.top);
                LineTo(int16_t(box.right - 1), int16_t(box.bottom - 1));
                MoveTo(int16_t(box.right - 1), box.top);
                LineTo(box.left, int16_t(box.bottom - 1));
            }
        } else {
            FrameOval(&box);
            if (control->value != 0) {
                Rect dot = box;
                InsetRect(&dot, 3, 3);
                PaintOval(&dot);
            }
        }
        drawTitle(control->title, int16_t(box.right + 4), r.right, r.top, r.bottom, false);
        break;
    }
    // Any procID other than the check box and radio button is drawn as a framed button with a
    // centred title.
    default: {
        Rect face = r;
        EraseRect(&face);
        FrameRect(&face);
        drawTitle(control->title, r.left, r.right, r.top, r.bottom, true);
        break;
    }
    }
}

void MoveControl(ControlRef control, int16_t h, int16_t v)
{
    if (!control)
        return;
    // Moves the top-left corner to (h, v) and keeps the size.
    OffsetRect(&control->bounds, int16_t(h - control->bounds.left), int16_t(v - control->bounds.top));
}

Rect* GetControlBounds(ControlRef control, Rect* bounds)
{
    if (control && bounds)
        *bounds = control->bounds;
    return bounds;
}

int16_t GetControlValue(ControlRef control)
{
    return control ? control->value : 0;
}

void SetControlValue(ControlRef control, int16_t value)
{
    if (!control)
        return;
    control->value = std::clamp(value, std::min(control->minimum, control->maximum),
                                std::max(control->minimum, control->maximum));
    // Redraws even when the clamped value is unchanged.
    Draw1Control(control);
}

int32_t GetControlReference(ControlRef control)
{
    return control ? control->refCon : 0;
}

uint8_t IsControlVisible(ControlRef control)
{
    return control && control->visible ? 1 : 0;
}

// Waits while the button stays down, then answers a part only if the release point is inside the
// bounds. The third argument is ignored. Any procID other than the push button answers the check
// box part.
int16_t TrackControl(ControlRef control, Point start, void*)
{
    if (!control || !PtInRect(start, &control->bounds))
        return 0;
    Point where = start;
    while (StillDown())
        GetMouse(&where);
    if (!PtInRect(where, &control->bounds))
        return 0;
    return control->procID == pushButProc ? int16_t(kControlButtonPart) : int16_t(kControlCheckBoxPart);
}
