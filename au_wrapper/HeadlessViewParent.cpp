// The editor view's parent on the headless back-end: a host view of its own window, which the
// test or tool that opened the view reaches through the view's parent handle.
#include "AUWrapViewParent.h"

#include "HostView.h"
#include "HostWindow.h"

namespace auwrap {

namespace {

class HeadlessViewParent : public ViewParent {
public:
    HeadlessViewParent() : view_(window_, platform::headless::Point()) {}
    void* handle() const override { return const_cast<platform::headless::HostView*>(&view_); }
    std::uint32_t nativeWindow() const override { return 0; }
    void resize(int, int) override {}

private:
    platform::headless::HostWindow window_;
    platform::headless::HostView view_;
};

} // namespace

std::unique_ptr<ViewParent> makeViewParent(int, int)
{
    return std::make_unique<HeadlessViewParent>();
}

} // namespace auwrap
