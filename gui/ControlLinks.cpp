#include "ControlLinks.h"

// No control class is part of the toolkit yet, so no view answers isTypeOf("CControl") and this
// is never reached. With the control it asks the control's listener.
namespace GUI {

long controlModifierClicked(CView*, long)
{
    return 0;
}

} // namespace GUI
