#include "DragFile.h"
#include "SystemWindow.h"

#include "Desktop.h"
#include "EventInjection.h"
#include "HeadlessView.h"

#include <string>

namespace GUI {

void DragFile(void* nsView, const char* path)
{
    const platform::headless::Event* event = platform::headless::currentEvent();
    if (!nsView || !path || !event)
        return;
    auto* view = static_cast<platform::objc::Object*>(nsView);

    platform::headless::Pasteboard& pasteboard = platform::headless::dragPasteboard();
    pasteboard.declareTypes({platform::headless::PasteboardType::url, platform::headless::PasteboardType::fileNames});
    pasteboard.setFileNames({std::string(path)});

    const platform::headless::Point at = platform::headless::convertFromWindow(view, event->locationInWindow);
    // The icon's top left, 16 points up and left of the pointer; the drag slides back when no
    // target takes it.
    startSystemDrag(view, {at.x - 16, at.y - 16}, *event, pasteboard);
}

} // namespace GUI
