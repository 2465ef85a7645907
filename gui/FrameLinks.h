#pragma once

// How a view reaches its frame, which is itself a view (a container) and holds the editor.
// Private to the toolkit.
namespace GUI {

class CFrame;
class CView;
class GUIEditorInterface;

CView* frameAsView(CFrame* frame);
GUIEditorInterface* frameEditor(CFrame* frame);

} // namespace GUI
