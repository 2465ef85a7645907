#pragma once

// How a container reaches a control's listener without knowing the control class. Private to
// the toolkit.
namespace GUI {

class CView;

// control answers isTypeOf("CControl"). Its listener's answer to a click with the right button
// or a modifier held, asked before the control sees the click; 0 without a listener, and 0 lets
// the click through to the control.
long controlModifierClicked(CView* control, long buttons);

} // namespace GUI
