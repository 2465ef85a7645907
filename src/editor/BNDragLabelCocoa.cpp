#include "BNDragLabel.h"

#include "CFrame.h"
#include "DragFile.h"
#include "FileHelpers.h"

// The drag of the Cocoa build: the rhythm file itself goes to the native view's file drag.
GUI::CMouseEventResult BNDragLabel::onMouseMoved(GUI::CPoint&, const long&)
{
    if (!armed_)
        return GUI::kMouseHandled;
    armed_ = false;
    // A file that cannot be read is not offered: the drop would find nothing.
    const std::string path = filePath();
    GUI::CFrame* frame = getFrame();
    if (frame && bn::checkFileReadable(path))
        GUI::DragFile(frame->getNativeView(), path.c_str());
    return GUI::kMouseHandled;
}
