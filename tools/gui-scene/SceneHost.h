#pragma once

#include "Scenes.h"

#include "VstHost.h"

#include "Clock.h"
#include "HostView.h"
#include "HostWindow.h"

#include <memory>
#include <string>

namespace GUI {
class CFrame;
}

namespace scene {

// A host for one scene: a small plug-in whose editor builds the scene's frame (with a tooltip
// support of 1000 ms, as the plug-in's editor has), opened through the editor opcode into a
// headless host view, on a fake clock that only the scene moves.
class SceneHost {
public:
    explicit SceneHost(const Scene& scene);
    ~SceneHost();
    SceneHost(const SceneHost&) = delete;
    SceneHost& operator=(const SceneHost&) = delete;

    GUI::CFrame* frame() const;
    // The editor's idle (opcode 19) every 10 ms for ms milliseconds of the fake clock, each
    // followed by the display of what it asked to redraw, as a window system would.
    void idleFor(long ms);
    // Native mouse events at a point of the frame.
    void moveMouse(long h, long v);
    void click(long h, long v, bool right = false);
    // A left press that stays held.
    void press(long h, long v);

    // The frame drawn whole, with the tooltip windows on screen pasted where they show; false
    // when the file cannot be written.
    bool writePicture(const std::string& path) const;

private:
    void post(int type, long button, long h, long v);

    platform::runloop::ScopedFakeClock clock_;
    platform::headless::HostWindow window_;
    platform::headless::HostView hostView_;
    std::unique_ptr<rdx::vsthost::HostedPlugin> plugin_;
};

} // namespace scene
