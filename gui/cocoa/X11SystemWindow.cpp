// The frame's system window in a Linux host: the handle is the id of the host's X11 window, and
// the X11 back-end shows the frame's view in a child of it (platform/x11).
#include "SystemWindow.h"

#include "CFontDesc.h"
#include "PopUpMenus.h"
#include "DesktopFileDialog.h"
#include "X11Windows.h"

#include "EventInjection.h"
#include "HeadlessView.h"

#include <cmath>

#include <cstdint>

namespace GUI {

bool joinSystemWindow(platform::objc::Object* view, void* systemWindow)
{
    const auto parent = reinterpret_cast<std::uintptr_t>(systemWindow);
    if (!view || parent == 0 || parent > 0xFFFFFFFFu)
        return false;
    if (!platform::x11::attachView(view, std::uint32_t(parent)))
        return false;
    // With windows on the X server, file panels are the desktop's file dialog.
    platform::headless::setFilePanelDialogStarter(
        [](const platform::headless::FilePanelSettings& settings, const platform::headless::HostWindow* window) {
            return platform::x11::startDesktopFileDialog(settings, platform::x11::hostWindowOf(window),
                                                         &platform::x11::repaintViews);
        });
    return true;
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

void startSystemDrag(platform::objc::Object* view, platform::draw::Point imageLocation,
                     const platform::headless::Event& event, const platform::headless::Pasteboard& pasteboard)
{
    const std::vector<std::string>* files = pasteboard.fileNames();
    if (!files || files->empty())
        return;
    const platform::draw::Point at = platform::headless::convertFromWindow(view, event.locationInWindow);
    platform::x11::startFileDrag(view, files->front(), int(std::lround(imageLocation.x - at.x)),
                                 int(std::lround(imageLocation.y - at.y)));
}

bool runSystemPopUpMenu(platform::objc::Object* menu, const platform::headless::PopUpCell& cell,
                        const platform::objc::Object* view)
{
    return platform::x11::runPopUpMenu(menu, cell, view, kSystemFont->getName() ? kSystemFont->getName() : "",
                                        double(kSystemFont->getSize()));
}

} // namespace GUI
