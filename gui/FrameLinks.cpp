#include "FrameLinks.h"

// No frame class is part of the toolkit yet, so no view can be under a frame: both links lead
// nowhere. With the frame they become a conversion to its view part and its editor.
namespace GUI {

CView* frameAsView(CFrame*)
{
    return nullptr;
}

GUIEditorInterface* frameEditor(CFrame*)
{
    return nullptr;
}

} // namespace GUI
