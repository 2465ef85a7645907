#pragma once

#include "CRect.h"

namespace GUI {
class CFrame;
}

namespace scene {

class SceneHost;

// A picture: the frame's size, what goes into the frame when the editor opens, then what is done
// to it before the picture is taken (mouse, idle passes on the fake clock).
struct Scene {
    const char* name;
    GUI::CRect size;
    void (*build)(GUI::CFrame* frame);
    void (*act)(SceneHost& host);
};

// Every scene, in the order listed by --help.
extern const Scene tooltipScene;
extern const Scene controlsScene;
extern const Scene controlsSplashScene;
extern const Scene peripheryScene;
extern const Scene textMenusScene;

} // namespace scene
