// The editor view's parent in the shipped bundle: an X11 window made on the plug-in's own
// connection, which the editor's view joins as it joins a host's window; the host reparents it
// into a window of its own and never destroys it. It counts as one of the plug-in's windows: the
// connection stays open until the view lets it go.
#include "AUWrapViewParent.h"

#include "X11Windows.h"

#include <cstdint>

namespace auwrap {

namespace {

class X11ViewParent : public ViewParent {
public:
    X11ViewParent(int width, int height) : window_(platform::x11::createHostedWindow(width, height)) {}
    ~X11ViewParent() override { platform::x11::destroyHostedWindow(window_); }
    void* handle() const override { return reinterpret_cast<void*>(std::uintptr_t(window_)); }
    std::uint32_t nativeWindow() const override { return window_; }
    void resize(int width, int height) override { platform::x11::resizeHostedWindow(window_, width, height); }

private:
    std::uint32_t window_;
};

} // namespace

std::unique_ptr<ViewParent> makeViewParent(int width, int height)
{
    return std::make_unique<X11ViewParent>(width, height);
}

} // namespace auwrap
