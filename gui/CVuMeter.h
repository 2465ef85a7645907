#pragma once

#include "CControl.h"

namespace GUI {

class COffscreenContext;

// A level meter of ledCount LEDs from an on and an off bitmap: the value is the level, the old
// value the displayed level, which falls by the decrease step at each redraw until it reaches
// the value (so the frame's idle keeps redrawing it until then). Style bit 1: horizontal, lit
// part growing to the right; else vertical, lit part growing upward. Fewer than 1 LED draws as 1.
class CVuMeter : public CControl {
public:
    // Takes a reference on each bitmap given.
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long ledCount, long style = 0);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;

    void draw(CDrawContext* context) override;
    // Only the view's flag: the old value is the falling display.
    void setDirty(bool dirty = true) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    virtual void setDecreaseStepValue(float step) { decreaseStep_ = step; }
    void setUseOffscreen(bool use) { useOffscreen_ = use; }

    bool isTypeOf(const char* name) const override { return isClassName(name, "CVuMeter") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CVuMeter(*this); }
    const char* getClassName() const override { return "CVuMeter"; }

private:
    CRect normalisedSize() const;
    void makeOffscreen();
    void dropOffscreen();

    CBitmap* onBitmap_;    // remembered
    CBitmap* offBitmap_;   // remembered, may be null
    COffscreenContext* offscreen_ = nullptr;   // owned
    long ledCount_;
    long style_;
    float decreaseStep_ = 0.1f;
    bool useOffscreen_ = false;
    CRect onRect_;
    CRect offRect_;
};

} // namespace GUI
