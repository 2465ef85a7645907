#pragma once

#include "CKickButton.h"

// A kick button that reports the press as well as the release: its listener hears 1 when the
// button goes down and 0 when it comes up (the editor's Accent and strip Play pads, which are
// one-shot parameters). GUI thread only.
class BNKickButton : public GUI::CKickButton {
public:
    using GUI::CKickButton::CKickButton;

    GUI::CMouseEventResult onMouseDown(GUI::CPoint& where, const long& buttons) override;
    GUI::CMouseEventResult onMouseUp(GUI::CPoint& where, const long& buttons) override;
};
