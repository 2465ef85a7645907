/*
 * Two plain views and a helper for the scenes. LabelBox and Caption draw only from the colour and
 * text they store. placeWithCaption adds a Caption above a view, then the view itself, to a frame.
 */
#include "SceneViews.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "CFontDesc.h"

namespace scene {

using namespace GUI;

void placeWithCaption(CFrame* frame, CView* view, const char* caption, long captionWidth)
{
    const CRect& r = view->getViewSize();
    // The caption spans from 18 to 4 pixels above the view's top, so a view at top 26 gets a
    // caption from y 8 to 22. It starts at the view's left edge.
    frame->addView(new Caption(CRect(r.left, r.top - 18, r.left + captionWidth, r.top - 4), caption));
    frame->addView(view);
}

LabelBox::LabelBox(const CRect& size, CColor colour, std::string label)
    : CView(size), colour_(colour), label_(std::move(label))
{
}

void LabelBox::draw(CDrawContext* context)
{
    context->setFillColor(colour_);
    // The fill is painted first, then the dark frame and the label are drawn over it.
    context->drawRect(size_, kDrawFilled);
    context->setFrameColor(CColor{60, 60, 60, 255});
    context->drawRect(size_, kDrawStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(kBlackCColor);
    context->drawStringUTF8(label_.c_str(), size_, kCenterText);
    setDirty(false);
}

Caption::Caption(const CRect& size, std::string text) : CView(size), text_(std::move(text)) {}

void Caption::draw(CDrawContext* context)
{
    context->setFont(kNormalFontSmaller);
    context->setFontColor(kBlackCColor);
    context->drawStringUTF8(text_.c_str(), size_, kLeftText);
    setDirty(false);
}

} // namespace scene
