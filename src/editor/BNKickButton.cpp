/*
 * Tells the listener on the press when the base's press leaves a nonzero value, and always on the
 * release, after the value is set to 0.
 */
#include "BNKickButton.h"

GUI::CMouseEventResult BNKickButton::onMouseDown(GUI::CPoint& where, const long& buttons)
{
    const GUI::CMouseEventResult result = GUI::CKickButton::onMouseDown(where, buttons);
    if (result == GUI::kMouseNotHandled)
        return result;
    if (getValue() != 0.0f) {
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
    }
    // The press goes on as a move at the same point.
    return onMouseMoved(where, buttons);
}

GUI::CMouseEventResult BNKickButton::onMouseUp(GUI::CPoint&, const long&)
{
    // The release always sends 0, even when the pointer has left the button.
    setValue(0.0f);
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    if (isDirty())
        invalid();
    endEdit();
    return GUI::kMouseHandled;
}
