#pragma once

#include "CKnob.h"

namespace GUI {

// A knob without a handle that draws one frame of a vertical film strip by its value: frame 0 at
// the minimum, the last at 1.0, or the reverse with inverse order. A value change too small to
// move the handle's point by a whole pixel does not redraw. An image height of 0 draws the first
// frame.
class CAnimKnob : public CKnob, public IMultiBitmapControl {
public:
    // Frames as high as the control, counted from the background's height.
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
              CBitmap* background, const CPoint& offset);
    CAnimKnob(const CAnimKnob& other);

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    // Also recounts the frames from the background (for a height other than 0).
    void setHeightOfOneImage(const long& height) override;

    virtual void setInverseBitmap(bool inverse) { inverseOrder_ = inverse; }
    virtual bool getInverseBitmap() const { return inverseOrder_; }
    long getImageCount() const { return imageCount_; }

    bool isTypeOf(const char* name) const override { return isClassName(name, "CAnimKnob") || CKnob::isTypeOf(name); }
    CView* newCopy() const override { return new CAnimKnob(*this); }
    const char* getClassName() const override { return "CAnimKnob"; }

private:
    void countImages();

    long imageCount_ = 0;   // always within a signed 16-bit number
    bool inverseOrder_ = false;
    CPoint drawnHandlePoint_;
};

} // namespace GUI
