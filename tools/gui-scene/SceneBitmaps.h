#pragma once

#include "CColor.h"

#include <string>

namespace GUI {
class CBitmap;
}

// Bitmaps drawn at run time for the scenes (nothing is read from disk). The images of a strip
// are flat colours that encode their index, so tests/gui/scenes/check_scene.py can tell which
// image a control shows by the colour at a known place: image i of a strip is stripColour(i).
namespace scene {

// Red 8 × i (i in 0 .. 31), green 100, blue 200.
GUI::CColor stripColour(long i);

// count images of width × height stacked downwards, image i in stripColour(i) with its number
// written in its lower right corner.
GUI::CBitmap* stripBitmap(long width, long height, long count);
// count square knob frames of side size: stripColour(i) with a white pointer from the centre at
// the frame's angle (225 degrees at frame 0, clockwise to -45 at the last).
GUI::CBitmap* knobFrames(long size, long count);
// A dark disc (40, 40, 40) on the frame's grey: the background of a handle knob.
GUI::CBitmap* knobBackground(long size);
// ledCount LEDs across width × height: lit (0, 220, 0) or unlit (0, 60, 0), a dark line between.
GUI::CBitmap* ledStrip(long width, long height, long ledCount, bool lit);
// Ten digit images 0 .. 9 of width × height: digit d on the colour (20 × d, 50, 150), its glyph
// in white on the lower part.
GUI::CBitmap* digitStrip(long width, long height);
// A slider handle of width × height in orange (250, 170, 0) with a dark grip line across its
// middle, and the groove it travels: dark grey (70, 70, 70) with a lighter line along its middle.
GUI::CBitmap* sliderHandle(long width, long height);
GUI::CBitmap* sliderTrack(long width, long height);
// A picture of width × height in (200, 60, 160) with a white title.
GUI::CBitmap* splashPicture(long width, long height, const std::string& title);

} // namespace scene
