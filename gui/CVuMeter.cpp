/*
 * Draws a level meter by splitting the view at the displayed level: the off bitmap fills one side
 * and the on bitmap the other, each read from the matching offset. The displayed level, kept in
 * oldValue_, falls toward value_ by decreaseStep_ at each draw but rises at once. onRect_ and
 * offRect_ are in view coordinates, or measured from the origin once an offscreen exists. Each
 * constructor takes a reference on each bitmap, and the destructor gives them back.
 */
#include "CVuMeter.h"

#include "CBitmap.h"
#include "CFrame.h"
#include "COffscreenContext.h"

#include <algorithm>

namespace GUI {

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long ledCount, long style)
    : CControl(size, nullptr, 0, nullptr), onBitmap_(onBitmap), offBitmap_(offBitmap), ledCount_(ledCount),
      style_(style)
{
    if (onBitmap_)
        onBitmap_->remember();
    if (offBitmap_)
        offBitmap_->remember();
    onRect_ = offRect_ = normalisedSize();
}

// offscreen_ is not copied, so the copy builds its own on attach or on its first draw.
CVuMeter::CVuMeter(const CVuMeter& other)
    : CControl(other), onBitmap_(other.onBitmap_), offBitmap_(other.offBitmap_), ledCount_(other.ledCount_),
      style_(other.style_), decreaseStep_(other.decreaseStep_), useOffscreen_(other.useOffscreen_),
      onRect_(other.onRect_), offRect_(other.offRect_)
{
    if (onBitmap_)
        onBitmap_->remember();
    if (offBitmap_)
        offBitmap_->remember();
}

CVuMeter::~CVuMeter()
{
    dropOffscreen();
    if (onBitmap_)
        onBitmap_->forget();
    if (offBitmap_)
        offBitmap_->forget();
}

CRect CVuMeter::normalisedSize() const
{
    // Example: left 50 and right 10 give left 10 and right 50.
    return CRect(std::min(size_.left, size_.right), std::min(size_.top, size_.bottom), std::max(size_.left, size_.right),
                 std::max(size_.top, size_.bottom));
}

void CVuMeter::makeOffscreen()
{
    dropOffscreen();
    if (parentFrame_)
        offscreen_ = new COffscreenContext(parentFrame_, std::abs(size_.width()), std::abs(size_.height()), kBlackCColor);
    onRect_ = offRect_ = CRect(0, 0, std::abs(size_.width()), std::abs(size_.height()));
}

void CVuMeter::dropOffscreen()
{
    if (offscreen_)
        offscreen_->forget();
    // Nulled so that a later drop, such as removed followed by the destructor, does nothing.
    offscreen_ = nullptr;
}

void CVuMeter::setDirty(bool dirty)
{
    CView::setDirty(dirty);
}

void CVuMeter::draw(CDrawContext* context)
{
    if (!onBitmap_)
        return;
    bounceValue();
    // Example: with old 0.8 and step 0.1, value 0.3 shows 0.7, while value 0.9 shows 0.9.
    const float displayed = std::max(value_, oldValue_ - decreaseStep_);
    oldValue_ = displayed;

    if (useOffscreen_ && !offscreen_)
        makeOffscreen();
    CDrawContext* target = context;
    if (offscreen_) {
        if (transparency_) {
            CRect under = size_;
            offscreen_->copyTo(context, under, CPoint(0, 0));
        }
        target = offscreen_;
    }

    const long leds = std::max(ledCount_, 1L);
    CPoint onSource;
    CPoint offSource;
    if (style_ & 1) {
        // Rounded to whole LEDs: 10 LEDs at displayed 0.46 give trunc(5.1) = 5, so level 0.5; a
        // 200-wide bitmap then splits at x 100, lit to its left.
        const float level = float(truncateToLong(displayed * float(leds) + 0.5f)) / float(leds);
        long x = truncateToLong(float(onBitmap_->getWidth()) * level);
        offSource = CPoint(x, 0);
        if (!offscreen_)
            x += size_.left;
        offRect_.left = x;
        onRect_.right = x;
    } else {
        // Measures the unlit part from the top: 10 LEDs, maxValue_ 1 and displayed 0.46 give
        // trunc(5.9) = 5, so level 0.5, and a 100-high bitmap is lit from y 50 down.
        const float level = float(truncateToLong(float(leds) * (maxValue_ - displayed) + 0.5f)) / float(leds);
        long y = truncateToLong(float(onBitmap_->getHeight()) * level);
        onSource = CPoint(0, y);
        if (!offscreen_)
            y += size_.top;
        offRect_.bottom = y;
        onRect_.top = y;
    }
    if (offBitmap_) {
        if (transparency_)
            offBitmap_->drawTransparent(target, offRect_, offSource);
        else
            offBitmap_->draw(target, offRect_, offSource);
    }
    if (transparency_)
        onBitmap_->drawTransparent(target, onRect_, onSource);
    else
        onBitmap_->draw(target, onRect_, onSource);
    // The offscreen's drawing reaches context only here, placed at size_.
    if (offscreen_)
        offscreen_->copyFrom(context, size_, CPoint(0, 0));
    setDirty(false);
}

bool CVuMeter::attached(CView* parent)
{
    // makeOffscreen runs after the base call, so it reads parentFrame_ as attaching leaves it.
    dropOffscreen();
    const bool result = CControl::attached(parent);
    if (useOffscreen_)
        makeOffscreen();
    else
        onRect_ = offRect_ = normalisedSize();
    return result;
}

bool CVuMeter::removed(CView* parent)
{
    dropOffscreen();
    return CControl::removed(parent);
}

} // namespace GUI
