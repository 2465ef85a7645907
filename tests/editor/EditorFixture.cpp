/*
 * Opens a plug-in's editor the way a host would and drives it with native mouse events for the
 * editor tests. The constructor points the skins at the built bundle, makes the plug-in with edit
 * recording on, finds its editor through the effect's object and opens it on the place's host
 * view. The destructor closes the editor before it releases the plug-in. Every mouse helper goes
 * through post, which needs an open frame because it posts to the frame's native view. idle runs
 * the editor's idle and then draws the headless view.
 */
#include "EditorFixture.h"

#include "AudioEffect.h"
#include "BundleLink.h"
#include "PluginFixture.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

namespace editortest {

using platform::headless::EventType;

CommonEditor* editorOf(rdx::vsthost::HostedPlugin& plugin)
{
    // The effect's object is taken to be an AudioEffect, and its editor to be a CommonEditor; the
    // result is null when the plug-in has no editor.
    auto* object = static_cast<AudioEffect*>(plugin.effect().object);
    return static_cast<CommonEditor*>(object->getEditor());
}

GUI::CPoint centreOf(const GUI::CControl* control)
{
    const GUI::CRect& r = control->getViewSize();
    // Integer division truncates, so a control from left 699 to right 727 has its centre at h 713.
    return GUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

OpenEditor::OpenEditor()
{
    GUI::overrideBundleFolder(RDX_VST_BUNDLE);
    plugin_ = vsttest::makePlugin();
    // Turned on before the editor opens, so that every later host call is kept for the tests to
    // read.
    plugin_->recordEdits = true;
    editor_ = editorOf(*plugin_);
    // A missing editor or a failed open only records a failure; construction still finishes.
    if (!editor_ || plugin_->dispatch(effEditOpen, 0, 0, &place_.host) == 0)
        ADD_FAILURE() << "the editor did not open";
}

OpenEditor::~OpenEditor()
{
    // The editor is closed while the plug-in still exists, and only then is the plug-in released.
    plugin_->dispatch(effEditClose);
    plugin_.reset();
}

GUI::CFrame* OpenEditor::frame() const
{
    return editor_->getFrame();
}

void OpenEditor::post(EventType type, long h, long v, std::uint64_t modifiers)
{
    // Right-button events carry button number 1, and every other event carries 0.
    const bool right = type == EventType::rightMouseDown || type == EventType::rightMouseUp;
    platform::headless::postEvent(GUI::nativeViewOf(frame()),
                                  GUI::mouseEvent(type, right ? 1 : 0, modifiers, place_.windowPoint(0, 0, h, v)));
}

void OpenEditor::press(long h, long v, std::uint64_t modifiers)
{
    post(EventType::leftMouseDown, h, v, modifiers);
}

void OpenEditor::drag(long h, long v)
{
    post(EventType::leftMouseDragged, h, v);
}

void OpenEditor::release(long h, long v)
{
    post(EventType::leftMouseUp, h, v);
}

void OpenEditor::pressRight(long h, long v)
{
    post(EventType::rightMouseDown, h, v);
}

void OpenEditor::releaseRight(long h, long v)
{
    post(EventType::rightMouseUp, h, v);
}

void OpenEditor::idle()
{
    plugin_->dispatch(effEditIdle);
    // The window system's part: the headless view draws what the frame marked.
    if (editor_->getFrame())
        platform::headless::display(GUI::nativeViewOf(frame()));
}

} // namespace editortest
