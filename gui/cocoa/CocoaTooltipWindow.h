#pragma once

#include "CBaseObject.h"

namespace platform {
namespace headless {
class TooltipWindow;
}
} // namespace platform

namespace GUI {

class CFrame;
class CGUITimer;
class CView;

// The borderless floating window in which a frame's tooltip shows: centred under the view, 4
// pixels below its bottom edge, at alpha 0.95 on the status-window level. One per frame, stored
// as the frame's 'cttw' attribute while it lives. hide() fades it out in steps of 0.05 every
// 10 ms; the last step releases the window object, which then takes itself off the frame.
//
// Created by nsViewSetTooltip with one reference, held by the frame's attribute (not
// remembered): the fade's end or nsViewRemoveTooltip(view, true) releases it. GUI thread only.
class CocoaTooltipWindow : public CBaseObject {
public:
    CocoaTooltipWindow();
    // Releases the fade timer, removes the frame's 'cttw' attribute and takes the window off
    // screen.
    ~CocoaTooltipWindow() override;

    // Shows text (UTF-8) under view; stops a fade under way.
    void set(CView* view, const char* text);
    // Starts the fade unless it runs already.
    void hide();
    bool isFading() const { return fadeTimer_ != nullptr; }
    // The fade's step, on the timer's message only.
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    const platform::headless::TooltipWindow* window() const { return window_; }

private:
    CGUITimer* fadeTimer_ = nullptr;                   // owned while fading
    CFrame* frame_ = nullptr;                          // not remembered
    platform::headless::TooltipWindow* window_ = nullptr;   // owned
};

// The frame attribute that holds a frame's tooltip window: a CocoaTooltipWindow pointer (8 bytes).
constexpr unsigned kTooltipWindowAttribute = ('c' << 24) | ('t' << 16) | ('t' << 8) | 'w';

} // namespace GUI
