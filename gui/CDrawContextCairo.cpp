// The build-specific side of CDrawContext for the cairo drawing layer: setting up the system
// context and measuring and drawing text. Another build (the Carbon layer) supplies these
// functions in a file of its own. Colour spaces and the text matrix have no counterpart here:
// the layer has one colour space and draws text upright in its y-down space.
#include "CDrawContext.h"

#include "CFontDesc.h"
#include "GraphicsConversions.h"

#include "GraphicsContext.h"
#include "TextFont.h"
#include "Utf8Text.h"

#include <cmath>

namespace GUI {

void CDrawContext::beginGraphics()
{
    systemContext_->save();
    systemContext_->setShapeAntialias(false);
    systemContext_->save();
}

// This build draws only into the contexts it is given.
void CDrawContext::beginWindowGraphics() {}

void CDrawContext::endGraphics()
{
    systemContext_->restore();
    systemContext_->restore();
    systemContext_->flush();
}

long CDrawContext::getStringWidthUTF8(const char* text)
{
    if (!font_ || !text)
        return -1;
    CPlatformFont* platformFont = font_->getPlatformFont();
    if (!platformFont || !platform::draw::isValidUtf8(text) || !gc_)
        return -1;
    textState_ = 1;
    return static_cast<long>(std::floor(platformFont->textWidth(text) + 0.5));
}

void CDrawContext::drawStringUTF8(const char* text, const CPoint& point, bool antialias)
{
    if (!text || !font_ || !gc_)
        return;
    CPlatformFont* platformFont = font_->getPlatformFont();
    if (!platformFont || !platform::draw::isValidUtf8(text))
        return;
    gc_->save();
    gc_->clipToRect(toDrawRect(clipRect));
    gc_->setTextAntialias(antialias);
    gc_->drawText(*platformFont, text, {double(point.h + offset.h), double(point.v + offset.v)},
                  toDrawColor(fontColor_),
                  (font_->getStyle() & kUnderlineFace) != 0);
    gc_->restore();
    needsSynchronize_ = true;
    textState_ = 1;
}

// No QuickDraw ports in this build.
void* CDrawContext::getWindowPort() const
{
    return nullptr;
}

const void* CDrawContext::getPortBitmap() const
{
    return nullptr;
}

} // namespace GUI
