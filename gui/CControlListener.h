#pragma once

namespace GUI {
class CControl;
}

// What a control tells its owner (the editor): a value the user changed, a click with the right
// button or a modifier that the owner may take before the control sees it, and the brackets of an
// edit gesture. Not owned by the controls; it must outlive them or be taken off. GUI thread only.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(GUI::CControl* control) = 0;
    // Non-zero takes the click: the control never sees it.
    virtual long controlModifierClicked(GUI::CControl*, long /*button*/) { return 0; }
    virtual void controlBeginEdit(GUI::CControl*) {}
    virtual void controlEndEdit(GUI::CControl*) {}
};
