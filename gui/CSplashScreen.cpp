/*
 * Runs a splash screen. A click on the control makes the frame show a second view as its modal
 * view. A click on that view reaches valueChanged, which takes the view off the frame and reports
 * 0. Value 1 means the view was put up. The splash screen listens to its own view and holds the
 * only reference on it. The destructor drops that reference after removing the view from any frame
 * still showing it.
 */
#include "CSplashScreen.h"

#include "CFrame.h"

namespace GUI {

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             CRect& displayArea, CPoint& offset)
    : CControl(size, listener, tag, background), displayArea_(displayArea), offset_(offset),
      modalView_(new CDefaultSplashScreenView(displayArea, this, background, offset))
{
}

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CView* view)
    : CControl(size, listener, tag, nullptr), modalView_(view)
{
}

CSplashScreen::CSplashScreen(const CSplashScreen& other)
    : CControl(other), CControlListener(other), displayArea_(other.displayArea_), offset_(other.offset_),
      modalView_(other.modalView_ ? other.modalView_->newCopy() : nullptr)
{
    // The copied default view still reports to the original splash screen.
    if (auto* control = dynamic_cast<CControl*>(modalView_))
        if (control->getListener() == &other)
            control->setListener(this);
}

// A view still shown leaves the frame it is in (this splash screen may have left that frame
// already), and a view another reference keeps alive no longer reports here.
CSplashScreen::~CSplashScreen()
{
    if (!modalView_)
        return;
    if (CFrame* frame = modalView_->getFrame(); frame && frame->getModalView() == modalView_) {
        modalView_->invalid();
        frame->setModalView(nullptr);
    }
    if (auto* control = dynamic_cast<CControl*>(modalView_); control && control->getListener() == this)
        control->setListener(nullptr);
    // Drops the one reference this splash screen holds on the view.
    modalView_->forget();
}

void CSplashScreen::draw(CDrawContext*)
{
    // The control draws nothing of its own; only the dirty flag is cleared.
    setDirty(false);
}

bool CSplashScreen::hitTest(const CPoint& where, long buttons)
{
    const CRect& area = mouseableArea_;
    // Points on the edges of the mouseable area count as inside. Only a press of the left button
    // hits.
    return where.h >= area.left && where.h <= area.right && where.v >= area.top && where.v <= area.bottom &&
           (buttons & kButtonLeft);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    const bool wasOn = value_ != 0.0f;
    value_ = wasOn ? 0.0f : 1.0f;
    // A click while on only resets the value to 0. It leaves the frame alone and tells no
    // listener.
    if (wasOn)
        return kMouseHandledNoTracking;
    // The listener is told only when there is a frame and it takes the view; otherwise the value
    // stays 1.
    if (modalView_ && parentFrame_ && parentFrame_->setModalView(modalView_))
        tellListener();
    return kMouseHandledNoTracking;
}

void CSplashScreen::valueChanged(CControl* control)
{
    // Only a report from its own modal view takes the splash screen down.
    if (control != modalView_)
        return;
    unSplash();
    tellListener();
}

void CSplashScreen::unSplash()
{
    value_ = 0.0f;
    if (parentFrame_ && parentFrame_->getModalView() == modalView_ && modalView_) {
        // The view's area is invalidated before the view leaves the frame, so what it covered gets
        // redrawn.
        modalView_->invalid();
        parentFrame_->setModalView(nullptr);
    }
}

CDefaultSplashScreenView::CDefaultSplashScreenView(const CRect& size, CControlListener* listener,
                                                   CBitmap* background, const CPoint& offset)
    : CControl(size, listener, 0, background), offset_(offset)
{
}

void CDefaultSplashScreenView::draw(CDrawContext* context)
{
    drawBackground(context, size_, offset_);
    setDirty(false);
}

CMouseEventResult CDefaultSplashScreenView::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kButtonLeft))
        return kMouseNotHandled;
    // The listener, normally the splash screen, then removes this view in valueChanged.
    tellListener();
    return kMouseHandledNoTracking;
}

} // namespace GUI
