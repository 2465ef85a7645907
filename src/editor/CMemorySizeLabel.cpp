/*
 * Blinks the label's font colour while its text changes between timer ticks. Each tick compares
 * the text with the last one seen. While it differs, the colour alternates red and the display
 * colour; once it holds, the display colour comes back.
 */
#include "CMemorySizeLabel.h"

#include "CGUITimer.h"

const GUI::CColor CMemorySizeLabel::displayColour = {102, 255, 246, 255};
const GUI::CColor CMemorySizeLabel::blinkColour = {255, 0, 0, 255};

namespace {

std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

CMemorySizeLabel::~CMemorySizeLabel()
{
    if (timer_)
        timer_->stop();
    timer_.reset();
}

void CMemorySizeLabel::start(int periodMs)
{
    if (timer_)
        timer_->stop();
    // The deleter calls forget() instead of delete, so the timer's reference is released.
    timer_.reset(new GUI::CGUITimer(this, periodMs), [](GUI::CGUITimer* timer) { timer->forget(); });
    timer_->start();
    // Seeds the comparison, so the first tick after start does not count as a change.
    lastText_ = textOf(getText());
    blinkPhase_ = true;
}

GUI::CMessageResult CMemorySizeLabel::notify(GUI::CBaseObject* sender, const char* message)
{
    // Only the timer's ticks: answering every message as handled would also answer the
    // toolkit's "are you a view container?" with yes.
    if (message != GUI::CGUITimer::kMsgTimer)
        return GUI::CTextLabel::notify(sender, message);
    const std::string text = textOf(getText());
    if (text != lastText_) {
        lastText_ = text;
        const bool wasOn = blinkPhase_;
        blinkPhase_ = !blinkPhase_;
        setFontColor(wasOn ? blinkColour : displayColour);
    } else {
        setFontColor(displayColour);
        blinkPhase_ = true;
    }
    return GUI::kMessageNotified;
}
