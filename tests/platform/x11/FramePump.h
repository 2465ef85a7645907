#pragma once

// The editor's idle for toolkit frames in X windows, as the X11 tests run it on their main
// thread: the host's requests done, the events read into the views, the frames idle, the views
// shown; again and again until done answers true (true) or limit has passed (false).

#include "TestDisplay.h"

#include "CFrame.h"
#include "SystemWindow.h"

#include <chrono>
#include <functional>
#include <vector>

namespace x11test {

inline void pumpFrames(const std::vector<GUI::CFrame*>& frames)
{
    GUI::readSystemWindowEvents();
    for (GUI::CFrame* frame : frames)
        if (frame)
            frame->idle();
    GUI::presentSystemWindows();
}

inline bool pumpFramesUntil(TestDisplay& host, const std::vector<GUI::CFrame*>& frames,
                            const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return pollUntil(
        [&] {
            host.sync();
            pumpFrames(frames);
            return done();
        },
        limit);
}

} // namespace x11test
