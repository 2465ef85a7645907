#pragma once

// Views for pictures of frames shown by a native layer.

#include "CDrawContext.h"
#include "CView.h"
#include "MouseEvents.h"

namespace GUI {

// Changes colour on every press.
struct Toggle : CView {
    explicit Toggle(const CRect& size) : CView(size) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(on ? CColor{250, 200, 0, 255} : CColor{0, 90, 200, 255});
        context->drawRect(size_, kDrawFilled);
        context->setFrameColor(CColor{255, 255, 255, 255});
        context->drawRect(size_, kDrawStroked);
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint&, const long&) override
    {
        on = !on;
        setDirty(true);
        return kMouseHandled;
    }
    bool on = false;
};

} // namespace GUI
