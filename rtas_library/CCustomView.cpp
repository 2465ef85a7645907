/*
 * Implements the plate look and the shared resources of custom views. Constructing or describing a
 * view loads the two shared background patterns and counts the view as a holder, and the last
 * holder's destruction disposes them. While the plate flag is set, the background colour, pattern
 * and drawing come from the plate table row chosen by the frame style, which hilite and the host
 * highlight colour override; without it each call passes on to CPlugInView. The first view that
 * gets a port builds the shade ramp from its own background colour, and every view reads that same
 * ramp afterwards.
 */
#include "CCustomView.h"

#include "CDescriptionParser.h"
#include "DAEError.h"
#include "PluginResourceFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Plate colours per style, lightest edge (c0) to darkest edge (c5); c2 is the face.
const RGBColor kPlateColors[CCustomView::kPlateStyles][6] = {
    {{0xDDDD, 0xDDDD, 0xDDDD}, {0xBBBB, 0xBBBB, 0xBBBB}, {0xAAAA, 0xAAAA, 0xAAAA}, {0x8888, 0x8888, 0x8888},
     {0x5555, 0x5555, 0x5555}, {0x2222, 0x2222, 0x2222}}, // grey
    {{0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}, {0xEEEE, 0xEEEE, 0xEEEE}, {0xCCCC, 0xCCCC, 0xCCCC},
     {0x8888, 0x8888, 0x8888}, {0x3333, 0x3333, 0x3333}}, // white (hilited)
    {{0xFFFF, 0xCCCC, 0xCCCC}, {0xFFFF, 0x9999, 0x9999}, {0xFFFF, 0x9999, 0x9999}, {0xFFFF, 0x6666, 0x6666},
     {0xFFFF, 0x3333, 0x3333}, {0x6666, 0x0000, 0x0000}}, // red
    {{0xCCCC, 0xFFFF, 0xCCCC}, {0xCCCC, 0xFFFF, 0x9999}, {0x9999, 0xCCCC, 0x9999}, {0x6666, 0x9999, 0x6666},
     {0x3333, 0x6666, 0x3333}, {0x0000, 0x3333, 0x0000}}, // green
    {{0xEEEE, 0xEEEE, 0xEEEE}, {0xEEEE, 0xEEEE, 0xEEEE}, {0xDDDD, 0xDDDD, 0xDDDD}, {0xBBBB, 0xBBBB, 0xBBBB},
     {0x7777, 0x7777, 0x7777}, {0x3333, 0x3333, 0x3333}}, // light grey
    {{0xFFFF, 0xFFFF, 0xFFFF}, {0xCCCC, 0xFFFF, 0xFFFF}, {0x9999, 0xCCCC, 0xFFFF}, {0x6666, 0x9999, 0xCCCC},
     {0x3333, 0x6666, 0x9999}, {0x0000, 0x3333, 0x6666}}, // blue
    {{0xFFFF, 0xFFFF, 0xCCCC}, {0xFFFF, 0xFFFF, 0x9999}, {0xCCCC, 0xCCCC, 0x6666}, {0x9999, 0x9999, 0x3333},
     {0x6666, 0x6666, 0x0000}, {0x3333, 0x3333, 0x0000}}, // yellow
};

// Host highlight colours 0..3 as plate styles: red, blue, green, yellow.
const int16_t kHighlightStyles[4] = {2, 5, 3, 6};

// Shared by every custom view of the plug-in; main thread only.
PixPatHandle gPlatePattern = nullptr;        // 'ppat' 1001
PixPatHandle gColoredPlatePattern = nullptr; // 'ppat' 1002
// Counts the views whose holdsPatterns_ is set; only such views decrement it, so the patterns live
// exactly as long as one holder does.
int gPatternHolders = 0;
// Filled once by the first SetPort with a port and never rebuilt, even when a later view has a
// different background colour.
RGBColor gShadeRamp[12];
bool gShadeRampMade = false;

// Moves the pen and draws; the LineTo calls that follow it continue from (h2, v2).
void Line(int h1, int v1, int h2, int v2)
{
    MoveTo(int16_t(h1), int16_t(v1));
    LineTo(int16_t(h2), int16_t(v2));
}

} // namespace

CCustomView::CCustomView()
{
    // A view whose patterns fail to load here is not counted, and InitFromDescription tries again.
    LoadSharedPatterns();
}

CCustomView::~CCustomView()
{
    // A view that never became a holder must not decrement the count, or the patterns would go
    // while other holders still draw with them.
    if (!holdsPatterns_)
        return;
    if (--gPatternHolders == 0) {
        // Both handles are disposed and nulled together, so the next view created loads them
        // afresh.
        DisposePixPat(gPlatePattern);
        DisposePixPat(gColoredPlatePattern);
        gPlatePattern = nullptr;
        gColoredPlatePattern = nullptr;
    }
}

void CCustomView::LoadSharedPatterns()
{
    // The resource scope is opened only when a pattern is actually missing.
    if (!gPlatePattern || !gColoredPlatePattern) {
        CPluginResourceScope scope;
        if (!gPlatePattern)
            gPlatePattern = GetPixPat(kPlatePattern);
        if (!gColoredPlatePattern)
            gColoredPlatePattern = GetPixPat(kColoredPlatePattern);
    }
    // Counts a view once even though both the constructor and InitFromDescription call this; a
    // view that found neither pattern can still become a holder on a later call.
    if (!holdsPatterns_ && (gPlatePattern || gColoredPlatePattern)) {
        holdsPatterns_ = true;
        ++gPatternHolders;
    }
}

void CCustomView::InitFromDescription(CDescriptionParser& parser)
{
    // The group must start with a four-character code, or NextGroupStartingWith throws; after it,
    // a style 9 clamps to 6, and any node other than an integer or the two plate words throws,
    // with the settings read before it already applied.
    const SDescriptionNode* node = parser.NextGroupStartingWith(SDescriptionNode::kCode);
    SetID(uint32_t(node->value));
    for (node = node->next; node; node = node->next) {
        if (node->kind == SDescriptionNode::kInteger)
            style_ = int16_t(std::clamp<int32_t>(node->value, 0, kPlateStyles - 1));
        else if (node->kind == SDescriptionNode::kWord && node->value == kPlateWord)
            plate_ = 1;
        else if (node->kind == SDescriptionNode::kWord && node->value == kInversePlateWord)
            plate_ = inverse_ = 1;
        else
            throw CDAEError(DAEErr::CheckFailed);
    }
    LoadSharedPatterns();
}

void CCustomView::SetPlate(bool plate, int16_t style, int16_t marks)
{
    plate_ = plate ? 1 : 0;
    // Out-of-range styles clamp, so -1 gives 0 and 12 gives 6.
    style_ = int16_t(std::clamp<int>(style, 0, kPlateStyles - 1));
    marks_ = marks;
    // Without a port there is nothing to redraw; the settings show at the next draw.
    if (port_)
        Update(nullptr);
}

int16_t CCustomView::GetFrameStyle()
{
    // Hilite wins over the host highlight and selects row 1, the white plate.
    if (IsHilited())
        return 1;
    if (GetHighlight()) {
        int16_t color = 0;
        int32_t value = 0;
        unsigned char text[256];
        GetHighlightInfo(&color, &value, text);
        // Host colours outside 0..3 fall back to the stored style.
        if (color >= 0 && color < 4)
            return kHighlightStyles[color];
    }
    return style_;
}

void CCustomView::SetPort(GrafPtr port)
{
    if (port && !gShadeRampMade) {
        RGBColor back;
        GetBackColor(&back);
        const int factors[12] = {14, 12, 11, 10, 8, 7, 5, 4, 2, 1, 0, 0};
        // Each ramp entry is the background colour scaled by factor/11 and clamped to 16 bits: a
        // red of 0xAAAA (43690) gives a step of 3972, so factor 14 yields 55608 and factor 0
        // yields 0; a red of 0xFFFF gives 5958 × 14 = 83412, clamped to 65535.
        const long step[3] = {std::lround(back.red / 11.0), std::lround(back.green / 11.0), std::lround(back.blue / 11.0)};
        for (int i = 0; i < 12; ++i)
            gShadeRamp[i] = {uint16_t(std::clamp<long>(step[0] * factors[i], 0, 65535)),
                             uint16_t(std::clamp<long>(step[1] * factors[i], 0, 65535)),
                             uint16_t(std::clamp<long>(step[2] * factors[i], 0, 65535))};
        gShadeRampMade = true;
    }
    CPlugInView::SetPort(port);
}

void CCustomView::SetHilite(bool flag)
{
    CPlugInView::SetHilite(flag);
}

void CCustomView::GetForeColor(RGBColor* color)
{
    CPlugInView::GetForeColor(color);
}

void CCustomView::GetBackColor(RGBColor* color)
{
    // A plated view's background is its face colour, taken from the frame style so that hilite and
    // the host highlight change it.
    if (plate_)
        *color = PlateColor(GetFrameStyle(), 2);
    else
        CPlugInView::GetBackColor(color);
}

PixPatHandle CCustomView::GetBackPixPat()
{
    // Picks the pattern by the stored style, not the frame style: style 0 takes the grey pattern
    // and styles 1..6 take the coloured one; either handle is null if its load failed.
    if (plate_)
        return style_ == 0 ? gPlatePattern : gColoredPlatePattern;
    return CPlugInView::GetBackPixPat();
}

void CCustomView::DrawBackground(const Rect* rect)
{
    if (plate_) {
        DrawPlate(rect);
        return;
    }
    // Without a plate the background is limited to the view's rect; a null rect draws the whole of
    // it.
    Rect clipped = rect_;
    if (rect)
        SectRect(rect, &rect_, &clipped);
    CPlugInView::DrawBackground(&clipped);
}

void CCustomView::DrawPlate(const Rect*)
{
    // The rect argument is ignored and the whole view rect is drawn. For a rect (0,0,20,40) the
    // face is (2,2,17,37), or (3,3,18,38) when inverse, which also swaps the light and dark edge
    // colours.
    const int t = rect_.top, l = rect_.left, b = rect_.bottom, r = rect_.right;
    const int16_t style = GetFrameStyle();
    auto c = [style](int i) { return &PlateColor(style, i); };
    const bool inverse = inverse_ != 0;
    RGBColor savedFore;
    ::GetForeColor(&savedFore);
    PenNormal();

    RGBForeColor(c(2));
    const Rect face = inverse ? Rect{int16_t(t + 3), int16_t(l + 3), int16_t(b - 2), int16_t(r - 2)}
                              : Rect{int16_t(t + 2), int16_t(l + 2), int16_t(b - 3), int16_t(r - 3)};
    PaintRect(&face);

    RGBForeColor(c(inverse ? 5 : 0)); // outer light edge
    Line(l, b - 2, l, t);
    LineTo(int16_t(r - 2), int16_t(t));
    // Light grip marks go down right after the outer light edge and dark ones after the bevels, so
    // the edge lines drawn later lie over any mark that reaches them.
    if (marks_ & kGripAcross)
        DrawGripMarks(rect_, 0, *c(inverse ? 4 : 1));
    if (marks_ & kGripDown)
        DrawGripMarks(rect_, 2, *c(inverse ? 4 : 1));

    RGBForeColor(c(inverse ? 4 : 1)); // inner light edge
    Line(l + 1, b - 3, l + 1, t + 1);
    LineTo(int16_t(r - 3), int16_t(t + 1));

    // Colour 3 joins the light and dark edges: a diagonal at the bottom-left corner, an inner line
    // along the bottom (or up the left side when inverse), the inner right side, and a diagonal at
    // the top-right corner.
    RGBForeColor(c(3)); // corner bevels
    Line(l, b - 1, l + 2, b - 3);
    if (inverse)
        LineTo(int16_t(l + 2), int16_t(t + 2));
    else
        LineTo(int16_t(r - 3), int16_t(b - 3));
    LineTo(int16_t(r - 3), int16_t(t + 2));
    LineTo(int16_t(r - 1), int16_t(t));

    if (marks_ & kGripAcross)
        DrawGripMarks(rect_, 1, *c(inverse ? 1 : 4));
    if (marks_ & kGripDown)
        DrawGripMarks(rect_, 3, *c(inverse ? 1 : 4));

    RGBForeColor(c(inverse ? 1 : 4)); // inner dark edge
    Line(l + 2, b - 2, r - 2, b - 2);
    LineTo(int16_t(r - 2), int16_t(t + 2));

    RGBForeColor(c(inverse ? 0 : 5)); // outer dark edge
    Line(l + 1, b - 1, r - 1, b - 1);
    LineTo(int16_t(r - 1), int16_t(t + 1));

    RGBForeColor(&savedFore);
}

// Grip marks: short lines at a 3-pixel pitch inside the plate inset by 3, centred across it.
// Marks 0 (light) and 1 (dark, one pixel right and down) run across the width as vertical
// strokes; marks 2 and 3 run down the height as horizontal strokes.
void CCustomView::DrawGripMarks(const Rect& r, int mark, const RGBColor& color)
{
    const int top = r.top + 3, left = r.left + 3, bottom = r.bottom - 3, right = r.right - 3;
    const int shift = mark % 2; // the dark pass sits one pixel right and down
    RGBForeColor(&color);
    if (mark < 2) {
        const int middle = (r.top + r.bottom) / 2;
        // For a rect (0,0,20,40), mark 0 draws strokes from v 8 to 11 at h 3, 6, … 33, and mark 1
        // draws them from 9 to 12 at h 4, 7, … 34; when v1 > v2, as in a plate 6 pixels tall, no
        // strokes are drawn.
        const int v1 = std::max(top, middle - 2) + shift, v2 = std::min(bottom - 1, middle + 1 + shift);
        for (int h = left + shift; h < right - 1 + shift && v1 <= v2; h += 3)
            Line(h, v1, h, v2);
    } else {
        const int centre = (r.left + r.right) / 2;
        const int h1 = std::max(left, centre - 2) + shift, h2 = std::min(right - 1, centre + 1 + shift);
        for (int v = top + shift; v < bottom - 1 + shift && h1 <= h2; v += 3)
            Line(h1, v, h2, v);
    }
}

const RGBColor& CCustomView::PlateColor(int16_t style, int index)
{
    // Both indexes clamp, so an out-of-range style or index takes the nearest row or column.
    return kPlateColors[std::clamp<int>(style, 0, kPlateStyles - 1)][std::clamp(index, 0, 5)];
}

const RGBColor* CCustomView::GetShadeRamp()
{
    // Null until some view receives a non-null port.
    return gShadeRampMade ? gShadeRamp : nullptr;
}

int CCustomView::SharedPatternHolders()
{
    return gPatternHolders;
}

CNoResourceView::CNoResourceView() = default;
CNoResourceView::~CNoResourceView() = default;

bool StyledForeColor(CPlugInView& view, int16_t style, RGBColor* color)
{
    // Needs both the hilite and the host highlight; colour 4, the inner dark edge shade, of the
    // style the host colour selects, with host colours outside 0..3 giving grey style 0.
    if (view.IsHilited() && view.GetHighlight()) {
        int16_t hostColor = 0;
        int32_t value = 0;
        unsigned char text[256] = {};
        view.GetHighlightInfo(&hostColor, &value, text);
        static const int16_t styles[4] = {2, 5, 3, 6};
        *color = CCustomView::PlateColor(hostColor >= 0 && hostColor < 4 ? styles[hostColor] : 0, 4);
        return true;
    }
    if (style == 4) {
        *color = {0x0000, 0x0000, 0xAAAA};
        return true;
    }
    if (style == 1) {
        *color = {0x0000, 0x6666, 0xFFFF};
        return true;
    }
    return false;
}
