#include "NativeTooltip.h"

#include "CFrame.h"
#include "CView.h"

#include "Carbon.h"

// Tooltips of the Carbon build are the system's help tag: one at a time, shown over the view's
// rectangle in global coordinates with the text as its string, and hidden by the Help Manager.
namespace GUI {

void nsViewSetTooltip(CView* view, const char* text)
{
    CFrame* frame = view ? view->getFrame() : nullptr;
    if (!frame || !text)
        return;
    const CRect& size = view->getViewSize();
    CPoint topLeft(size.left, size.top);
    CPoint bottomRight(size.right, size.bottom);
    // A view's rectangle is in its parent's coordinates.
    if (CView* parent = view->getParentView()) {
        parent->localToFrame(topLeft);
        parent->localToFrame(bottomRight);
    }
    long x = 0;
    long y = 0;
    frame->getPosition(x, y);
    HMHelpContentRec content{};
    content.absHotRect = Rect{int16_t(topLeft.v + y), int16_t(topLeft.h + x), int16_t(bottomRight.v + y),
                              int16_t(bottomRight.h + x)};
    content.tagSide = kHMDefaultSide;
    content.content[0].contentType = kHMStringContent;
    content.content[0].text = text;
    HMDisplayTag(&content);
}

void nsViewRemoveTooltip(CView*, bool)
{
    HMHideTag();
}

} // namespace GUI
