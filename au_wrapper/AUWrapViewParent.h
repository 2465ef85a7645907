#pragma once

#include <cstdint>
#include <memory>

// What an editor view of the wrapper holds for the plug-in's editor to open in: the parent handle
// effEditOpen takes, of the window back-end the program links (chosen at link time, as the GUI
// layer's system window is): a headless host view (HeadlessViewParent.cpp, tests and tools), or
// an X11 window of the plug-in's own that the host reparents into its window
// (X11ViewParent.cpp, the shipped bundle). Main thread only.
namespace auwrap {

class ViewParent {
public:
    virtual ~ViewParent() = default;
    // effEditOpen's parent: null when the back-end could not make one (no display).
    virtual void* handle() const = 0;
    // The X11 window a host puts into its own window; 0 on the headless back-end.
    virtual std::uint32_t nativeWindow() const = 0;
    virtual void resize(int width, int height) = 0;
};

std::unique_ptr<ViewParent> makeViewParent(int width, int height);

} // namespace auwrap
