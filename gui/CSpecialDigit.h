#pragma once

#include "CControl.h"

namespace GUI {

// A number shown as 1 to 7 digits, each cut from a vertical strip of ten digit images (0 at the
// top). The range is 0 .. 10^digits - 1; a value above shows the maximum, below the minimum.
class CSpecialDigit : public CControl {
public:
    static constexpr long maxDigits = 7;

    // digitCount is kept within 1 .. 7. Without x positions, digit i sits at the size's left plus
    // i times the background's width; without y positions, at the size's top.
    CSpecialDigit(const CRect& size, CControlListener* listener, long tag, long value, long digitCount,
                  const long* xPositions, const long* yPositions, long digitWidth, long digitHeight,
                  CBitmap* background);
    CSpecialDigit(const CSpecialDigit& other) = default;

    void draw(CDrawContext* context) override;
    // value / maximum within [0, 1].
    virtual float getNormValue() const;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CSpecialDigit") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CSpecialDigit(*this); }
    const char* getClassName() const override { return "CSpecialDigit"; }

    // The digits the value shows, most significant first (as draw picks them).
    void digits(long out[maxDigits]) const;

private:
    long digitCount_;
    long xPositions_[maxDigits] = {};
    long yPositions_[maxDigits] = {};
    long digitWidth_;
    long digitHeight_;
};

} // namespace GUI
