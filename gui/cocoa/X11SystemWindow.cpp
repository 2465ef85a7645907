// The frame's system window in a Linux host: the handle is the id of the host's X11 window, and
// the X11 back-end shows the frame's view in a child of it (platform/x11).
#include "SystemWindow.h"

#include "CFontDesc.h"
#include "PopUpMenus.h"
#include "X11Windows.h"

#include <cstdint>

namespace GUI {

bool joinSystemWindow(platform::objc::Object* view, void* systemWindow)
{
    const auto parent = reinterpret_cast<std::uintptr_t>(systemWindow);
    if (!view || parent == 0 || parent > 0xFFFFFFFFu)
        return false;
    return platform::x11::attachView(view, std::uint32_t(parent));
}

void leaveSystemWindow(platform::objc::Object* view)
{
    platform::x11::detachView(view);
}

void readSystemWindowEvents()
{
    platform::x11::readEvents();
}

void presentSystemWindows()
{
    platform::x11::presentViews();
}

bool runSystemPopUpMenu(platform::objc::Object* menu, const platform::headless::PopUpCell& cell,
                        const platform::objc::Object* view)
{
    return platform::x11::runPopUpMenu(menu, cell, view, kSystemFont->getName() ? kSystemFont->getName() : "",
                                        double(kSystemFont->getSize()));
}

} // namespace GUI
