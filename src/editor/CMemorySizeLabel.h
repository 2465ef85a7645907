#pragma once

#include "CParamDisplay.h"

#include <memory>
#include <string>

namespace GUI {
class CGUITimer;
}

// The label that shows the kit's sample memory. While its text keeps changing (a kit loading)
// its font colour alternates red and the display colour on every timer tick; one tick after the
// changes stop it is back to the display colour. GUI thread only: the timer compares on the
// GUI thread's run loop.
class CMemorySizeLabel : public GUI::CTextLabel {
public:
    using GUI::CTextLabel::CTextLabel;
    ~CMemorySizeLabel() override;

    // Starts (or restarts) the blink timer with this period.
    void start(int periodMs);
    // Each tick of the timer (CGUITimer::kMsgTimer): answers kMessageNotified. Other messages go
    // to the text label.
    GUI::CMessageResult notify(GUI::CBaseObject* sender, const char* message) override;

    static const GUI::CColor displayColour;
    static const GUI::CColor blinkColour;

private:
    std::shared_ptr<GUI::CGUITimer> timer_;
    std::string lastText_;
    bool blinkPhase_ = true;
};
