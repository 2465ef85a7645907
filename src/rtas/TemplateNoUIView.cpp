#include "TemplateNoUIView.h"

CCustomView* createNoUIView()
{
    return new CTemplateNoUIView;
}
