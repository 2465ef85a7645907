#pragma once
// The editor as a host opens it: the plug-in made through its linked entry by the host library
// (on the fixture data folder), the skins read from the built bundle, and the editor opened
// through the editor opcodes on a headless host view. Clicks and drags go in as native events.
#include "CommonEditor.h"
#include "EditorLayout.h"
#include "NativeSupport.h"
#include "VstHost.h"

#include <memory>

namespace editortest {

class OpenEditor {
public:
    OpenEditor();
    ~OpenEditor();

    rdx::vsthost::HostedPlugin& plugin() { return *plugin_; }
    CommonEditor& editor() { return *editor_; }
    GUI::CFrame* frame() const;
    GUI::CControl* control(editorlayout::MainControl c) const { return editor_->getControl(c); }

    // Left-button events at frame points.
    void press(long h, long v, std::uint64_t modifiers = 0);
    void drag(long h, long v);
    void release(long h, long v);
    void click(long h, long v) { press(h, v); release(h, v); }
    void pressRight(long h, long v);
    void releaseRight(long h, long v);
    // The editor's idle (opcode 19), then the view's display as a window system would.
    void idle();

private:
    void post(platform::headless::EventType type, long h, long v, std::uint64_t modifiers = 0);

    GUI::HostPlace place_;
    std::unique_ptr<rdx::vsthost::HostedPlugin> plugin_;
    CommonEditor* editor_ = nullptr;
};

// The plug-in's editor behind a hosted plug-in's record; null when it has none.
CommonEditor* editorOf(rdx::vsthost::HostedPlugin& plugin);

// The frame point at the centre of a control.
GUI::CPoint centreOf(const GUI::CControl* control);

} // namespace editortest
