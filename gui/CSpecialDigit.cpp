/*
 * Shows a whole number as a row of digit images. The constructor fixes how many digits there are
 * and where each one sits. digits clamps the value and splits it into decimal places. draw cuts
 * one image per place from the background strip by moving the source down digitHeight per unit of
 * the digit.
 */
#include "CSpecialDigit.h"

#include "CBitmap.h"

#include <algorithm>

namespace GUI {

CSpecialDigit::CSpecialDigit(const CRect& size, CControlListener* listener, long tag, long value, long digitCount,
                             const long* xPositions, const long* yPositions, long digitWidth, long digitHeight,
                             CBitmap* background)
    : CControl(size, listener, tag, background), digitCount_(std::clamp(digitCount, 1L, maxDigits)),
      digitWidth_(digitWidth), digitHeight_(digitHeight)
{
    value_ = float(value);
    const long stepX = background ? background->getWidth() : 0;
    for (long i = 0; i < digitCount_; ++i) {
        xPositions_[i] = xPositions ? xPositions[i] : size.left + i * stepX;
        yPositions_[i] = (xPositions && yPositions) ? yPositions[i] : size.top;
    }
    long maximum = 1;
    for (long i = 0; i < digitCount_; ++i)
        maximum *= 10;
    // The maximum is 10^digitCount - 1: with 3 digits the loop reaches 1000, so the range is 0 ..
    // 999.
    setMax(float(maximum - 1));
    setMin(0.0f);
}

void CSpecialDigit::digits(long out[maxDigits]) const
{
    const long whole = truncateToLong(value_);
    const long top = truncateToLong(maxValue_);
    long n = whole >= top ? top : (minValue_ > float(whole) ? truncateToLong(minValue_) : whole);
    // t starts at 10^digitCount. With 3 digits and value 42, t becomes 100, 10 and 1, giving the
    // digits 0, 4 and 2.
    long t = top + 1;
    for (long i = 0; i < digitCount_; ++i) {
        t /= 10;
        out[i] = t > 0 ? n / t : 0;
        n -= out[i] * t;
    }
}

void CSpecialDigit::draw(CDrawContext* context)
{
    long shown[maxDigits];
    digits(shown);
    for (long i = 0; i < digitCount_; ++i) {
        CRect r(xPositions_[i], yPositions_[i], xPositions_[i] + digitWidth_, yPositions_[i] + digitHeight_);
        // The clamp keeps the source offset within the ten images of the strip.
        drawBackground(context, r, CPoint(0, digitHeight_ * std::clamp(shown[i], 0L, 9L)));
    }
    setDirty(false);
}

float CSpecialDigit::getNormValue() const
{
    const float norm = maxValue_ != 0.0f ? value_ / maxValue_ : 0.0f;
    return std::clamp(norm, 0.0f, 1.0f);
}

} // namespace GUI
