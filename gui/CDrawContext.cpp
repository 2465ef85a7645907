/*
 * Implements the drawing context: it keeps its own copy of colours, line width and style, draw
 * mode, font, clip and offset, and mirrors the stroke colour, fill colour, line width and
 * antialias setting onto a platform graphics context when there is one. Each shape call adds
 * `offset` to its coordinates and wraps its path in beginPrimitive and endPrimitive, which save
 * the graphics state, clip to clipRect, apply dash and half-pixel shift, then restore and mark
 * drawing as pending. synchronizeCGContext flushes that pending drawing, and forget calls it.
 * beginCGContext and releaseCGContext lend the raw context to other code and must be called in
 * pairs.
 */
#include "CDrawContext.h"

#include "CFontDesc.h"
#include "CView.h"
#include "FrameLinks.h"
#include "GraphicsConversions.h"
#include "ToolkitGlobals.h"

#include "GraphicsContext.h"

#include <cmath>
#include <vector>

namespace GUI {

namespace {

using platform::draw::Point;

// kDrawStroked, and any style not listed, falls back to stroking.
platform::draw::PathMode pathMode(CDrawStyle style)
{
    switch (style) {
    case kDrawFilled:
        return platform::draw::PathMode::fill;
    case kDrawFilledAndStroked:
        return platform::draw::PathMode::fillStroke;
    case kDrawStroked:
        break;
    }
    return platform::draw::PathMode::stroke;
}

} // namespace

CDrawContext::CDrawContext(CFrame* frame, CGraphicsContext* systemContext, void* window)
    : gc_(systemContext), systemContext_(systemContext), window_(window), frame_(frame)
{
    // Counts live contexts; the destructor decrements it.
    ++gNbCDrawContext;
    clipRect = frameSize();
    // A given system context is begun here and ended in the destructor; with only a window, window
    // graphics are begun instead, and the destructor does not end them.
    if (systemContext_)
        beginGraphics();
    else if (window_)
        beginWindowGraphics();
    frameColor_ = kWhiteCColor;
    lineStyle_ = kLineSolid;
    frameWidth_ = 1;
    fillColor_ = kBlackCColor;
    fontColor_ = kWhiteCColor;
    // Size 0 and style -1 keep the system font's own, so setFont remembers it rather than copying
    // it.
    setFont(kSystemFont, 0, -1);
    drawMode_ = kCopyMode;
    // All of it, unconditionally: the setters skip values equal to the stored ones, and the
    // graphics context may come with state of its own.
    applyStateToGraphics();
}

CDrawContext::~CDrawContext()
{
    --gNbCDrawContext;
    // Drops the reference that setFont took or created.
    if (font_)
        font_->forget();
    if (systemContext_)
        endGraphics();
}

void CDrawContext::applyStateToGraphics()
{
    if (!gc_)
        return;
    gc_->setStrokeColor(toDrawColor(frameColor_));
    gc_->setLineWidth(double(frameWidth_));
    gc_->setFillColor(toDrawColor(fillColor_));
    // Only kAntialias turns shape antialiasing on.
    gc_->setShapeAntialias(drawMode_ == kAntialias);
}

// The clip a context starts from and resets to: the frame's view size, or (0, 0, 1000, 1000)
// for a context drawn without a frame.
CRect CDrawContext::frameSize() const
{
    if (const CView* frame = frameAsView(frame_))
        return frame->getViewSize();
    return CRect(0, 0, 1000, 1000);
}

void CDrawContext::forget()
{
    // Pending drawing is flushed before the reference is dropped, since dropping it may destroy
    // the context.
    synchronizeCGContext();
    CBaseObject::forget();
}

void CDrawContext::synchronizeCGContext()
{
    // Set by endPrimitive and releaseCGContext, so one flush covers every primitive drawn since
    // the last one.
    if (needsSynchronize_ && gc_) {
        gc_->flush();
        drawingHandedOver(false);
        needsSynchronize_ = false;
    }
}

platform::draw::RasterImage CDrawContext::getCGImage()
{
    return platform::draw::RasterImage();
}

CGraphicsContext* CDrawContext::beginCGContext(bool swapYAxis)
{
    if (!gc_)
        return nullptr;
    // Saved state is undone only by releaseCGContext; with swapYAxis false, y is flipped by
    // scaling by -1.
    gc_->save();
    gc_->clipToRect(toDrawRect(clipRect));
    if (!swapYAxis)
        gc_->scale(1, -1);
    return gc_;
}

void CDrawContext::releaseCGContext(CGraphicsContext* context)
{
    // A null context, as beginCGContext returns without a graphics context, does nothing.
    if (!context)
        return;
    drawingHandedOver(true);
    context->restore();
    needsSynchronize_ = true;
}

void CDrawContext::setFrameColor(CColor color)
{
    // Skipping equal values is why the constructor pushes every value through
    // applyStateToGraphics.
    if (color == frameColor_)
        return;
    frameColor_ = color;
    if (gc_)
        gc_->setStrokeColor(toDrawColor(color));
}

void CDrawContext::setFillColor(CColor color)
{
    if (color == fillColor_)
        return;
    fillColor_ = color;
    if (gc_)
        gc_->setFillColor(toDrawColor(color));
}

void CDrawContext::setFontColor(CColor color)
{
    // Font colour and line style are only stored; beginPrimitive reads the line style when
    // drawing.
    fontColor_ = color;
}

void CDrawContext::setLineWidth(long width)
{
    if (width == frameWidth_)
        return;
    frameWidth_ = width;
    if (gc_)
        gc_->setLineWidth(double(width));
}

void CDrawContext::setLineStyle(CLineStyle style)
{
    lineStyle_ = style;
}

void CDrawContext::setDrawMode(CDrawMode mode)
{
    if (mode == drawMode_)
        return;
    drawMode_ = mode;
    if (gc_)
        gc_->setShapeAntialias(mode == kAntialias);
}

void CDrawContext::setFont(CFontDesc* font, const long& size, const long& style)
{
    if (!font)
        return;
    CFontDesc* next;
    // Example: for a 12-point font, setFont(font, 0, -1) reuses it, while setFont(font, 14, -1)
    // makes a new font with the same name and style at 14.
    if ((size < 1 || size == font->getSize()) && (style == -1 || style == font->getStyle())) {
        next = font;
        next->remember();
    } else {
        next = new CFontDesc(font->getName(), size < 1 ? font->getSize() : size,
                             style == -1 ? font->getStyle() : style);
    }
    // Only now the old one: it may be the font passed in, or the one it was copied from.
    if (font_)
        font_->forget();
    font_ = next;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // Stored with the current offset added, in the same space as shape coordinates; a later change
    // of offset does not move it.
    clipRect = clip;
    clipRect.offset(offset.h, offset.v);
}

void CDrawContext::resetClipRect()
{
    // Unlike setClipRect, no offset is added here.
    clipRect = frameSize();
}

void CDrawContext::beginPrimitive(bool dash, bool shiftOddWidth)
{
    // Needs gc_; each caller checks it first.
    gc_->save();
    gc_->clipToRect(toDrawRect(clipRect));
    // Dash and gap are each one line width long: width 3 gives 3 on, 3 off.
    if (dash && lineStyle_ == kLineOnOffDash) {
        const double lengths[2] = {double(frameWidth_), double(frameWidth_)};
        gc_->setDash(lengths, 2, 0);
    }
    // Puts one-pixel strokes on pixel centres. With y downwards the shift lands a horizontal
    // line given at row y on row y - 1; drawRect's path is built for it.
    if (shiftOddWidth && frameWidth_ % 2 != 0)
        gc_->translate(0.5, -0.5);
}

void CDrawContext::endPrimitive()
{
    gc_->restore();
    needsSynchronize_ = true;
}

void CDrawContext::drawCurrentPath(CDrawStyle style)
{
    gc_->drawPath(pathMode(style));
}

void CDrawContext::moveTo(const CPoint& point)
{
    // Only stores the pen with the offset added; nothing is drawn.
    penLoc_ = CPoint(point.h + offset.h, point.v + offset.v);
}

void CDrawContext::lineTo(const CPoint& point)
{
    const CPoint to(point.h + offset.h, point.v + offset.v);
    if (gc_) {
        beginPrimitive(true, true);
        gc_->beginPath();
        gc_->moveTo(Point{double(penLoc_.h), double(penLoc_.v)});
        gc_->lineTo(Point{double(to.h), double(to.v)});
        drawCurrentPath(kDrawStroked);
        endPrimitive();
    }
    // The pen moves even without a graphics context.
    penLoc_ = to;
}

void CDrawContext::drawLines(const CPoint* points, const long& count)
{
    // count is a number of segments: count * 2 points are read in start and end pairs, so count 2
    // reads points[0] to points[3].
    if (!gc_ || !points || count < 1)
        return;
    std::vector<Point> ends;
    ends.reserve(static_cast<std::size_t>(count) * 2);
    for (long i = 0; i < count * 2; ++i)
        ends.push_back(Point{double(points[i].h + offset.h), double(points[i].v + offset.v)});
    beginPrimitive(true, true);
    gc_->strokeLineSegments(ends.data(), static_cast<int>(ends.size()));
    endPrimitive();
}

void CDrawContext::drawPolygon(const CPoint* points, long count, CDrawStyle style, bool closePath)
{
    if (!gc_ || !points || count < 1)
        return;
    // Filled shapes take no half-pixel shift.
    beginPrimitive(true, false);
    gc_->beginPath();
    for (long i = 0; i < count; ++i) {
        const Point p{double(points[i].h + offset.h), double(points[i].v + offset.v)};
        if (i == 0)
            gc_->moveTo(p);
        else
            gc_->lineTo(p);
    }
    if (closePath)
        gc_->closePath();
    drawCurrentPath(style);
    endPrimitive();
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    if (!gc_)
        return;
    CRect r = rect;
    r.offset(offset.h, offset.v);
    beginPrimitive(true, true);
    gc_->beginPath();
    // Example: rect (0, 0, 10, 5) with width 1 builds (0,1), (9,1), (9,5), (0,5); the shift in
    // beginPrimitive moves this to x 0.5 to 9.5 and y 0.5 to 4.5.
    gc_->moveTo(Point{double(r.left), double(r.top + 1)});
    gc_->lineTo(Point{double(r.right - 1), double(r.top + 1)});
    gc_->lineTo(Point{double(r.right - 1), double(r.bottom)});
    gc_->lineTo(Point{double(r.left), double(r.bottom)});
    gc_->closePath();
    drawCurrentPath(style);
    endPrimitive();
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    if (!gc_)
        return;
    CRect r = rect;
    r.offset(offset.h, offset.v);
    // A circle is built from a full arc and is never dashed; other ellipses follow the line style.
    const bool circle = r.width() == r.height();
    beginPrimitive(!circle, false);
    gc_->beginPath();
    if (circle) {
        const Point centre{r.left + r.width() / 2.0, r.top + r.height() / 2.0};
        gc_->addArc(centre, r.width() / 2.0, 0, 2 * M_PI, platform::draw::ArcDirection::increasing);
        gc_->closePath();
    } else {
        gc_->addEllipseInRect(toDrawRect(r));
    }
    drawCurrentPath(style);
    endPrimitive();
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    if (!gc_)
        return;
    // Integer semi-axes: an 11-pixel-wide rect gives a = 5.
    const long a = (rect.right - rect.left) / 2;
    const long b = (rect.bottom - rect.top) / 2;
    beginPrimitive(true, false);
    // A unit arc turned so that 0 degrees is at the top; the path keeps its shape in device
    // space when the transform is undone, so the stroke keeps the context's line width.
    gc_->save();
    gc_->translate(double(rect.left + a + offset.h), double(rect.top + b + offset.v));
    gc_->scale(double(a), double(b));
    gc_->rotate(-M_PI / 2);
    gc_->beginPath();
    // Angles arrive in degrees and are negated before conversion to radians.
    gc_->addArc(Point{0, 0}, 1, -startAngle * M_PI / 180, -endAngle * M_PI / 180,
                platform::draw::ArcDirection::decreasing);
    gc_->restore();
    drawCurrentPath(style);
    endPrimitive();
}

void CDrawContext::drawPoint(const CPoint& point, CColor color)
{
    // Restored through the setters, so the graphics context is updated too; the pen stays one
    // pixel right of the point.
    const CColor oldColor = frameColor_;
    const long oldWidth = frameWidth_;
    setFrameColor(color);
    setLineWidth(1);
    moveTo(point);
    lineTo(CPoint(point.h + 1, point.v));
    setFrameColor(oldColor);
    setLineWidth(oldWidth);
}

long CDrawContext::getStringWidth(const char* text)
{
    // The width is measured as UTF-8.
    return getStringWidthUTF8(text);
}

void CDrawContext::drawString(const char* text, const CRect& rect, short, CHoriTxtAlign align)
{
    // The short argument is ignored and text is always antialiased; null text draws nothing.
    if (text)
        drawStringUTF8(text, rect, align, true);
}

void CDrawContext::drawStringUTF8(const char* text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    const long width = getStringWidthUTF8(text);
    long x = rect.left;
    // Example for centring: left 10, width 100, text 40 gives x = 10 + 50 - 20 = 40.
    if (align == kRightText)
        x = rect.right - width;
    else if (align == kCenterText)
        x = static_cast<long>(float(rect.left) + float(rect.width()) * 0.5f - float(width) * 0.5f);
    const long fontSize = font_ ? font_->getSize() : 0;
    // Example: rect top 0, bottom 20, font size 12 gives 20 - 10 + 6 - 1 = 15.
    const long baseline = rect.bottom - rect.height() / 2 + fontSize / 2 - 1;

    const CRect oldClip = clipRect;
    CRect narrowed = rect;
    narrowed.offset(offset.h, offset.v);
    // The clip is limited to the text's rect, offset applied, only for this call and then
    // restored.
    clipRect = narrowed.bound(oldClip);
    drawStringUTF8(text, CPoint(x, baseline), antialias);
    clipRect = oldClip;
}

} // namespace GUI
