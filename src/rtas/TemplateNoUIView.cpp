/*
 * Forwards the view tree's drawing requests and events to the custom UI once one is set, and
 * creates the view for its registered type.
 */
#include "TemplateNoUIView.h"

#include "TemplateCustomUI.h"

void CTemplateNoUIView::DrawContent(const Rect* rect)
{
    if (customUI_ && rect)
        customUI_->Draw(rect->left, rect->top, rect->right, rect->bottom);
}

void CTemplateNoUIView::HandleEvent(const EventRecord* event)
{
    if (customUI_ && event)
        customUI_->Redraw(event->where.h, event->where.v);
}

CCustomView* createNoUIView()
{
    return new CTemplateNoUIView;
}
