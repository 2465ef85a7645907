/*
 * Passes a modifier click to a control's listener, casting on the caller's word that the view is a
 * control.
 */
#include "ControlLinks.h"

#include "CControl.h"

namespace GUI {

long controlModifierClicked(CView* control, long buttons)
{
    CControlListener* listener = static_cast<CControl*>(control)->getListener();
    return listener ? listener->controlModifierClicked(static_cast<CControl*>(control), buttons) : 0;
}

} // namespace GUI
