// The Carbon build's side of CDrawContext: a context from a draw event or from the window's port,
// placed on the frame's view (offset, clip, scroll origin), and text measured and drawn through
// the drawing layer's fonts.
#include "CDrawContext.h"

#include "CarbonFrame.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "GraphicsConversions.h"

#include "GraphicsContext.h"
#include "QuickDraw.h"
#include "TextFont.h"
#include "Utf8Text.h"

#include <cmath>

namespace GUI {

namespace {

// Step shared by both kinds of context: the frame's view gives the offset and the clip.
void placeOnFrameView(CFrame* frame, CPoint& offset, CRect& clipRect)
{
    // Without a frame record or a view, offset and clipRect keep whatever values the caller
    // already had.
    CarbonFrame* carbon = carbonFrameOf(frame);
    if (!carbon || !carbon->view)
        return;
    HIRect viewFrame{};
    HIViewGetFrame(carbon->view, &viewFrame);
    // In a compositing window the view frame is converted from its superview into the content
    // view, and the scroll origin is added to the frame's origin before the offset is taken from
    // it.
    if (isCompositingWindow(carbon->window)) {
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(carbon->window), kHIViewWindowContentID, &content);
        HIViewRef super = HIViewGetSuperview(carbon->view);
        if (content && super && super != content)
            HIViewConvertRect(&viewFrame, super, content);
        viewFrame.origin.x += carbon->scrollX;
        viewFrame.origin.y += carbon->scrollY;
    }
    offset = CPoint(long(viewFrame.origin.x), long(viewFrame.origin.y));
    // Negative sizes clamp to zero so the clip never inverts; e.g. in a non-compositing window,
    // frame origin (10, 20), size 100 by 50 and scroll (5, 0) give offset (10, 20) and clip (15,
    // 20, 115, 70).
    const long width = viewFrame.size.width < 0 ? 0 : long(viewFrame.size.width);
    const long height = viewFrame.size.height < 0 ? 0 : long(viewFrame.size.height);
    clipRect = CRect(long(viewFrame.origin.x), long(viewFrame.origin.y), long(viewFrame.origin.x) + width,
                     long(viewFrame.origin.y) + height);
    clipRect.offset(carbon->scrollX, carbon->scrollY);
}

} // namespace

void CDrawContext::beginGraphics()
{
    // These two saves pair with the two restores in endGraphics, so the antialias change is undone
    // there.
    systemContext_->save();
    systemContext_->setShapeAntialias(false);
    systemContext_->save();
    if (frame_)
        placeOnFrameView(frame_, offset, clipRect);
}

void CDrawContext::beginWindowGraphics()
{
    CarbonFrame* carbon = frame_ ? carbonFrameOf(frame_) : nullptr;
    if (carbon && carbon->view)
        placeOnFrameView(frame_, offset, clipRect);
    CGrafPtr port = GetWindowPort(static_cast<WindowRef>(window_));
    CGContextRef cr = nullptr;
    // With no port or a failed QDBeginCGContext the call returns early, and systemContext_ and gc_
    // keep their previous values.
    if (!port || QDBeginCGContext(port, &cr) != 0)
        return;
    windowPort_ = port;
    windowGraphics_ = new CGraphicsContext(cr);
    cairo_t* own = cr;
    QDEndCGContext(port, &own);   // the graphics context keeps its own reference
    systemContext_ = gc_ = windowGraphics_;
    Rect bounds{};
    GetPortBounds(port, &bounds);
    gc_->save();
    // The five transforms together map (x, y) to (x - scrollX, H - y + scrollY) for port height H,
    // and the offset terms cancel; e.g. with H 300 and no scroll, (10, 20) lands at (10, 280).
    gc_->translate(0, bounds.bottom - bounds.top);
    gc_->translate(double(offset.h), double(-offset.v));
    const long scrollX = carbon ? carbon->scrollX : 0;
    const long scrollY = carbon ? carbon->scrollY : 0;
    gc_->translate(double(-scrollX), double(scrollY));
    gc_->setShapeAntialias(false);
    gc_->scale(1, -1);
    // The port's coordinates now run from the frame view's top left; the offset is in them.
    gc_->translate(double(-offset.h), double(-offset.v));
    // The clip and transform sit between the saves, so the two restores in endGraphics unwind
    // them.
    gc_->clipToRect(toDrawRect(clipRect));
    gc_->save();
    // Once registered, drawEvent reuses this context instead of making one from the draw event.
    if (carbon)
        carbon->currentDrawContext = this;
}

void CDrawContext::endGraphics()
{
    systemContext_->restore();
    systemContext_->restore();
    systemContext_->flush();
    // Only a context set up by beginWindowGraphics owns its graphics object, and it is deleted
    // after the restores and the flush, which still use it.
    if (windowGraphics_) {
        delete windowGraphics_;
        windowGraphics_ = nullptr;
        systemContext_ = gc_ = nullptr;
        windowPort_ = nullptr;
    }
    // The registration is cleared only if it still names this context.
    if (CarbonFrame* carbon = frame_ ? carbonFrameOf(frame_) : nullptr)
        if (carbon->currentDrawContext == this)
            carbon->currentDrawContext = nullptr;
}

long CDrawContext::getStringWidthUTF8(const char* text)
{
    // Every failure, including text that is not valid UTF-8 or a missing graphics context, returns
    // -1.
    if (!font_ || !text)
        return -1;
    CPlatformFont* platformFont = font_->getPlatformFont();
    if (!platformFont || !platform::draw::isValidUtf8(text) || !gc_)
        return -1;
    textState_ = 1;
    return static_cast<long>(platformFont->textWidth(text));   // truncated, as the layout's bounds
}

void CDrawContext::drawStringUTF8(const char* text, const CPoint& point, bool antialias)
{
    if (!text || !font_ || !gc_)
        return;
    CPlatformFont* platformFont = font_->getPlatformFont();
    if (!platformFont || !platform::draw::isValidUtf8(text))
        return;
    gc_->save();
    // The save/restore pair keeps this clip and the text antialias setting from outlasting the
    // call; the point is shifted by offset into the context's coordinates.
    gc_->clipToRect(toDrawRect(clipRect));
    gc_->setTextAntialias(antialias);
    gc_->drawText(*platformFont, text, {double(point.h + offset.h), double(point.v + offset.v)},
                  toDrawColor(fontColor_), (font_->getStyle() & kUnderlineFace) != 0);
    gc_->restore();
    needsSynchronize_ = true;
    textState_ = 1;
}

void* CDrawContext::getWindowPort() const
{
    return window_ ? GetWindowPort(static_cast<WindowRef>(window_)) : nullptr;
}

const void* CDrawContext::getPortBitmap() const
{
    return GetPortBitMapForCopyBits(static_cast<CGrafPtr>(getWindowPort()));
}

} // namespace GUI
