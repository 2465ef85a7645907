#pragma once

#include "Box.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
namespace headless {
class TooltipWindow;
}

namespace x11 {

class Connection;

// The back-end's tooltip windows (headless::tooltipWindows) shown on the X server: for each one
// on screen an override-redirect window of the tooltip type that takes no input, at the
// window's frame in root coordinates kept on its monitor (placeTooltip), showing its picture,
// its alpha as _NET_WM_WINDOW_OPACITY (seen where a compositor runs). A window taken off screen
// is unmapped, one destroyed goes. GUI thread only.
// Where a tooltip of frame `tip` shows on `monitor`: moved left or right onto it; one that
// would pass the monitor's bottom goes above `subject` (what it tells about, empty when not
// known: then onto the bottom edge) at the gap it had below it; never above the monitor's top.
Box placeTooltip(const Box& tip, const Box& subject, const Box& monitor);

class TooltipWindows {
public:
    explicit TooltipWindows(Connection& connection);
    ~TooltipWindows();
    TooltipWindows(const TooltipWindows&) = delete;
    TooltipWindows& operator=(const TooltipWindows&) = delete;

    // Brings the X windows in line with the tooltip windows now.
    void update();
    // The X windows shown now, for tests.
    std::vector<std::uint32_t> shown() const;

private:
    struct Shown {
        const headless::TooltipWindow* source = nullptr;
        Box requested;   // the source's frame when last placed
        std::uint32_t window = 0;
        cairo_surface_t* target = nullptr;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        double alpha = -1;
        bool mapped = false;
    };
    void create(Shown& shown);
    void place(Shown& shown);
    // The source's frame as shown on its monitor.
    Box placed(const headless::TooltipWindow& source);
    void paint(Shown& shown);
    void destroy(Shown& shown);

    Connection& connection_;
    std::vector<Shown> windows_;
    std::uint32_t opacityAtom_ = 0;
};

} // namespace x11
} // namespace platform
