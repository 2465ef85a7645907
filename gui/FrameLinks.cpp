/*
 * Gives files that only declare CFrame its view base and its editor; a null frame gives a null
 * editor.
 */
#include "FrameLinks.h"

#include "CFrame.h"

namespace GUI {

CView* frameAsView(CFrame* frame)
{
    return frame;
}

GUIEditorInterface* frameEditor(CFrame* frame)
{
    return frame ? frame->getEditor() : nullptr;
}

} // namespace GUI
