#pragma once

#include "CControl.h"

namespace GUI {

// The film-strip controls: each draws one frame of a vertical strip of equal images. Short
// constructors take the image height from the control and count the frames from the background
// (a zero height counts as 1: no division by zero).

// The frame for the value: 0 .. 1 over the frames; above 1 the value becomes 1.
class CMovieBitmap : public CControl, public IMultiBitmapControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                 CBitmap* background, const CPoint& offset);

    void draw(CDrawContext* context) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CMovieBitmap") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CMovieBitmap(*this); }
    const char* getClassName() const override { return "CMovieBitmap"; }

private:
    CPoint offset_;
    long imageCount_;
};

// A two-frame push-on/push-off button that follows the mouse while pressed: a click toggles,
// dragging out before the release undoes the toggle.
class CMovieButton : public CControl, public IMultiBitmapControl {
public:
    CMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CMovieButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
                 const CPoint& offset);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;

    bool isTypeOf(const char* name) const override { return isClassName(name, "CMovieButton") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CMovieButton(*this); }
    const char* getClassName() const override { return "CMovieButton"; }

private:
    CPoint offset_;
    float drawnValue_ = 0.0f;
    float pressValue_ = 0.0f;
};

// Frames stepped by its owner once a click has opened it; its value is a pixel offset into the
// strip, always a whole number of frames. Every frame is in the cycle: nextPixmap goes from the
// last frame to the first, previousPixmap from the first to the last. Closed, it draws nothing.
class CAutoAnimation : public CControl, public IMultiBitmapControl {
public:
    CAutoAnimation(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset);
    CAutoAnimation(const CRect& size, CControlListener* listener, long tag, long imageCount, long heightOfOneImage,
                   CBitmap* background, const CPoint& offset);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    virtual void openWindow() { windowOpened_ = true; }
    virtual void closeWindow() { windowOpened_ = false; }
    virtual void nextPixmap();
    virtual void previousPixmap();
    bool isWindowOpened() const { return windowOpened_; }

    bool isTypeOf(const char* name) const override { return isClassName(name, "CAutoAnimation") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CAutoAnimation(*this); }
    const char* getClassName() const override { return "CAutoAnimation"; }

private:
    CPoint offset_;
    long imageCount_;
    long stripHeight_;
    bool windowOpened_ = false;
};

} // namespace GUI
