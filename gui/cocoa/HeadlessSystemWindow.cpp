// The frame's system window on the headless back-end: the handle is a HostView, and events are
// injected and views displayed by the test or tool that made it.
#include "SystemWindow.h"

#include "Desktop.h"
#include "HeadlessView.h"
#include "HostView.h"
#include "Menu.h"

namespace GUI {

bool joinSystemWindow(platform::objc::Object* view, void* systemWindow)
{
    if (!view || !systemWindow)
        return false;
    platform::headless::addSubview(*static_cast<platform::headless::HostView*>(systemWindow), view);
    return true;
}

void leaveSystemWindow(platform::objc::Object* view)
{
    platform::headless::removeFromSuperview(view);
}

void readSystemWindowEvents() {}

void presentSystemWindows() {}

void startSystemDrag(platform::objc::Object* view, platform::draw::Point imageLocation,
                     const platform::headless::Event& event, const platform::headless::Pasteboard& pasteboard)
{
    platform::headless::dragImage(view, imageLocation, event, pasteboard, true);
}

bool runSystemPopUpMenu(platform::objc::Object* menu, const platform::headless::PopUpCell& cell,
                        const platform::objc::Object* view)
{
    return platform::headless::runPopUpMenu(menu, cell, view);
}

} // namespace GUI
