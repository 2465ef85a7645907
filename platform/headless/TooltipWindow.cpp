/*
 * Keeps a process-wide list of live tooltip windows and redraws a window's picture whenever its
 * text or background colour is set. The constructor adds each window to the list and the
 * destructor takes it out, so the list holds the windows not yet destroyed. Each redraw creates
 * the font anew, sizes the picture to the text, fills it with the background and then draws the
 * text; setting the frame does not redraw.
 */
#include "TooltipWindow.h"

#include "GraphicsContext.h"
#include "ImageSurface.h"
#include "TextFont.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace headless {

namespace {

// The system font of this back-end, resolved by name like the toolkit's own.
constexpr const char* systemFontName = "Lucida Grande";
constexpr double systemFontSize = 12;
constexpr double textInset = 2;   // pixels each side of the text, as a text field's cell keeps

// A function-local static, so the list exists before any window is built, whatever the order of
// static initialisation.
std::vector<TooltipWindow*>& liveWindows()
{
    static std::vector<TooltipWindow*> windows;
    return windows;
}

} // namespace

const std::vector<TooltipWindow*>& tooltipWindows()
{
    return liveWindows();
}

TooltipWindow::TooltipWindow()
{
    liveWindows().push_back(this);
}

TooltipWindow::~TooltipWindow()
{
    auto& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void TooltipWindow::setBackgroundColor(double red, double green, double blue, double alpha)
{
    background_[0] = red;
    background_[1] = green;
    background_[2] = blue;
    background_[3] = alpha;
    render();
}

void TooltipWindow::setText(const std::string& utf8)
{
    text_ = draw::replaceMalformedUtf8(utf8);
    render();
}

void TooltipWindow::setFrame(Rect onScreen)
{
    frame_ = onScreen;
}

void TooltipWindow::render()
{
    const std::unique_ptr<draw::TextFont> font = draw::TextFont::create(systemFontName, systemFontSize, false, false);
    // With no font the width is 0, and a negative measure is clamped to 0.
    const double width = font ? std::max(0.0, font->textWidth(text_.c_str())) : 0;
    // A text 50.3 px wide gives 51 + 4 = 55 px; the height is always ceil(15) + 2 = 17 px.
    fitting_ = Rect{0, 0, std::ceil(width) + 2 * textInset, std::ceil(systemFontSize * 1.25) + 2};
    image_ = draw::ImageSurface::create(std::int64_t(fitting_.width), std::int64_t(fitting_.height));
    // A failed surface leaves image_ null and nothing is drawn.
    if (!image_)
        return;
    draw::GraphicsContext gc(*image_);
    gc.setFillColor({background_[0], background_[1], background_[2], background_[3]});
    gc.beginPath();
    gc.addRect(fitting_);
    gc.drawPath(draw::PathMode::fill);
    if (font)
        gc.drawText(*font, text_.c_str(), {textInset, 1 + systemFontSize}, {0, 0, 0, 1}, false);
    gc.flush();
}

} // namespace headless
} // namespace platform
