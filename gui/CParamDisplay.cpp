/*
 * Draws a control's value, or a fixed label text, as a string over a bitmap or a filled
 * background. Setters change a field and mark the view dirty only when the new value differs. draw
 * turns the value into text and hands it to drawText, which paints the background, an optional 3D
 * edge, then the shadow and text clipped to the view. The font is held through remember and
 * forget: each constructor and setFont take one reference, and the destructor gives one back.
 * CTextLabel reuses drawText with its own stored string in place of the value.
 */
#include "CParamDisplay.h"

#include "CBitmap.h"
#include "CFontDesc.h"


#include <cstdio>

namespace GUI {

namespace {

constexpr std::size_t textBufferSize = 256;

// Compares all four channels, so a change of alpha alone still counts as a change.
bool sameColour(CColor a, CColor b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, long style)
    : CControl(size, nullptr, 0, background), style_(style), font_(kNormalFont)
{
    // Takes the reference that the destructor's forget gives back.
    font_->remember();
    // A view that never draws starts clean, so it is not queued for redrawing.
    if (style_ & kNoDrawStyle)
        setDirty(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), stringConvert_(other.stringConvert_), stringConvert2_(other.stringConvert2_),
      string2FloatConvert_(other.string2FloatConvert_), userData_(other.userData_), horiAlign_(other.horiAlign_),
      style_(other.style_), font_(other.font_), fontColor_(other.fontColor_), backColor_(other.backColor_),
      frameColor_(other.frameColor_), shadowColor_(other.shadowColor_), textTransparency_(other.textTransparency_),
      antialias_(other.antialias_)
{
    // The copy shares the same font pointer, so it takes its own reference to match its own
    // destructor.
    font_->remember();
}

CParamDisplay::~CParamDisplay()
{
    font_->forget();
}

void CParamDisplay::setFont(CFontDesc* font)
{
    if (!font)
        return;
    // Taking the new reference before dropping the old one keeps the font alive when the same font
    // is set again.
    font->remember();
    font_->forget();
    font_ = font;
    setDirty(true);
}

void CParamDisplay::setFontColor(CColor color)
{
    if (!sameColour(color, fontColor_)) {
        fontColor_ = color;
        setDirty(true);
    }
}

void CParamDisplay::setBackColor(CColor color)
{
    if (!sameColour(color, backColor_)) {
        backColor_ = color;
        setDirty(true);
    }
}

void CParamDisplay::setFrameColor(CColor color)
{
    if (!sameColour(color, frameColor_)) {
        frameColor_ = color;
        setDirty(true);
    }
}

void CParamDisplay::setShadowColor(CColor color)
{
    if (!sameColour(color, shadowColor_)) {
        shadowColor_ = color;
        setDirty(true);
    }
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    if (align != horiAlign_) {
        horiAlign_ = align;
        setDirty(true);
    }
}

void CParamDisplay::setStyle(long style)
{
    if (style != style_) {
        style_ = style;
        setDirty(true);
    }
}

void CParamDisplay::draw(CDrawContext* context)
{
    // Zero-filled, so a converter that writes nothing leaves an empty string, which drawText
    // treats as no text.
    char text[textBufferSize] = {};
    // stringConvert2_ wins over stringConvert_; without either, the value prints with two
    // decimals, so 0.5 becomes 0.50.
    if (stringConvert2_)
        stringConvert2_(value_, text, userData_);
    else if (stringConvert_)
        stringConvert_(value_, text);
    else
        std::snprintf(text, sizeof text, "%2.2f", double(value_));
    // The converters get no buffer size, so the last byte is forced to end the string whatever
    // they wrote.
    text[textBufferSize - 1] = 0;
    drawText(context, text);
}

void CParamDisplay::drawText(CDrawContext* context, const char* string, CBitmap* newBackground)
{
    // Cleared first, so even a kNoDrawStyle display reports itself clean after a draw call.
    setDirty(false);
    if (style_ & kNoDrawStyle)
        return;
    // A replacement bitmap covers this call only; the view's own background_ is left as is.
    CBitmap* bitmap = newBackground ? newBackground : background_;
    if (bitmap) {
        CRect r = size_;
        if (transparency_)
            bitmap->drawTransparent(context, r, backOffset_);
        else
            bitmap->draw(context, r, backOffset_);
    } else if (!transparency_) {
        context->setFillColor(backColor_);
        context->drawRect(size_, kDrawFilled);
        // The plain frame is skipped when a 3D edge will be drawn or kNoFrame is set.
        if (!(style_ & (k3DIn | k3DOut | kNoFrame))) {
            context->setLineWidth(1);
            context->setFrameColor(frameColor_);
            context->drawRect(size_, kDrawStroked);
        }
    }
    if (style_ & (k3DIn | k3DOut)) {
        context->setLineWidth(1);
        const CRect& r = size_;
        // k3DIn draws the top and left edges in the back colour and the bottom and right edges in
        // the frame colour; k3DOut swaps them. The edge runs one pixel inside the top and right
        // sides.
        context->setFrameColor((style_ & k3DIn) ? backColor_ : frameColor_);
        context->moveTo(CPoint(r.left, r.bottom));
        context->lineTo(CPoint(r.left, r.top + 1));
        context->lineTo(CPoint(r.right - 1, r.top + 1));
        context->setFrameColor((style_ & k3DIn) ? frameColor_ : backColor_);
        context->moveTo(CPoint(r.right - 1, r.top + 1));
        context->lineTo(CPoint(r.right - 1, r.bottom));
        context->lineTo(CPoint(r.left, r.bottom));
    }
    if ((style_ & kNoTextStyle) || !string || !*string)
        return;

    const CRect savedClip = context->clipRect;
    // The view rectangle is moved into the context's offset space, cut to the current clip and
    // moved back, so the text never draws outside either; the old clip is restored at the end.
    CRect clip = size_;
    clip.offset(context->offset.h, context->offset.v);
    clip.bound(savedClip);
    clip.offset(-context->offset.h, -context->offset.v);
    context->setClipRect(clip);
    context->setFont(font_, font_->getSize(), font_->getStyle());
    if (style_ & kShadowText) {
        // The shadow is drawn one pixel right and down first, so the main text lands over it.
        CRect shadow = size_;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor_);
        context->drawStringUTF8(string, shadow, horiAlign_, antialias_);
    }
    context->setFontColor(fontColor_);
    context->drawStringUTF8(string, size_, horiAlign_, antialias_);
    context->clipRect = savedClip;
}

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, long style)
    : CParamDisplay(size, background, style)
{
    setText(text);
}

CTextLabel::CTextLabel(const CTextLabel& other) : CParamDisplay(other)
{
    // The base copy brings no text, so the label text is copied here; a null text stays null.
    setText(other.getText());
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, getText());
    setDirty(false);
}

void CTextLabel::setText(const char* text)
{
    const char* old = getText();
    // Two nulls, or two equal strings, change nothing and leave the view clean.
    if (!text && !old)
        return;
    if (text && old && text_ == text)
        return;
    // A null text is stored as empty with hasText_ false, so getText returns null again; an empty
    // string keeps hasText_ true and comes back as empty.
    text_ = text ? text : "";
    hasText_ = text != nullptr;
    setDirty(true);
}

} // namespace GUI
