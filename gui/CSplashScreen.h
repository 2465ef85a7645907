#pragma once

#include "CControl.h"

namespace GUI {

// A control that, clicked, puts its view over the editor as the frame's modal view and reports
// 1; a click on that view takes it away and reports 0. Given a bitmap, the view is a
// CDefaultSplashScreenView showing the bitmap in the display area. The splash screen holds one
// reference on the view; the frame holds none.
class CSplashScreen : public CControl, public CControlListener {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CRect& displayArea,
                  CPoint& offset);
    // Takes over the creator's reference on view.
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CView* view);
    CSplashScreen(const CSplashScreen& other);
    ~CSplashScreen() override;

    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, long buttons = 0) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

    // Value 0; the view leaves the frame when it is the frame's modal view.
    virtual void unSplash();
    virtual void setDisplayArea(const CRect& area) { displayArea_ = area; }
    virtual CRect& getDisplayArea(CRect& area) const { return area = displayArea_; }
    // As the modal view's listener.
    void valueChanged(CControl* control) override;

    CView* getModalView() const { return modalView_; }

    bool isTypeOf(const char* name) const override { return isClassName(name, "CSplashScreen") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CSplashScreen(*this); }
    const char* getClassName() const override { return "CSplashScreen"; }

private:
    CRect displayArea_;
    CPoint offset_;
    CView* modalView_ = nullptr;   // one reference
};

// The bitmap of a splash screen in its display area; a left click tells the listener.
class CDefaultSplashScreenView : public CControl {
public:
    CDefaultSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* background, const CPoint& offset);
    CDefaultSplashScreenView(const CDefaultSplashScreenView& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

    bool isTypeOf(const char* name) const override
    {
        return isClassName(name, "CDefaultSplashScreenView") || CControl::isTypeOf(name);
    }
    CView* newCopy() const override { return new CDefaultSplashScreenView(*this); }
    const char* getClassName() const override { return "CDefaultSplashScreenView"; }

private:
    CPoint offset_;
};

} // namespace GUI
