#pragma once

// A listener and an editor that log what controls tell them, strip bitmaps whose images are
// flat colours, and pictures of a frame for reading which image a control shows.

#include "CBitmap.h"
#include "CControl.h"
#include "CFrame.h"
#include "FramePng.h"
#include "GUIEditorInterface.h"

#include "ImageSurface.h"

#include <sstream>
#include <string>
#include <vector>

namespace GUI {

using ControlLog = std::vector<std::string>;

// Logs "begin", "changed V" and "end" (V the control's value), and answers modifier clicks with
// modifierAnswer.
struct RecordingListener : CControlListener {
    explicit RecordingListener(ControlLog& log) : log(log) {}
    void valueChanged(CControl* control) override
    {
        std::ostringstream s;
        s << "changed " << control->getValue();
        log.push_back(s.str());
    }
    long controlModifierClicked(CControl*, long buttons) override
    {
        log.push_back("modifier " + std::to_string(buttons));
        return modifierAnswer;
    }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
    ControlLog& log;
    long modifierAnswer = 0;
};

// Logs the frame's edit brackets and idle work; answers the knob mode set on it.
struct RecordingEditor : GUIEditorInterface {
    explicit RecordingEditor(ControlLog& log) : log(log) {}
    void doIdleStuff() override { log.push_back("idle"); }
    long getKnobMode() const override { return knobMode; }
    void beginEdit(long index) override { log.push_back("frame begin " + std::to_string(index)); }
    void endEdit(long index) override { log.push_back("frame end " + std::to_string(index)); }
    ControlLog& log;
    long knobMode = 0;
};

// The colour of image i (0 .. 31) of a strip: red i * 8, green 100, blue 200.
inline CColor stripColour(long i)
{
    return CColor{std::uint8_t(i * 8), 100, 200, 255};
}

// A pixel bitmap of count images of width x height stacked downwards, image i in stripColour(i).
inline CBitmap* stripBitmap(CFrame& frame, long width, long height, long count)
{
    auto* bitmap = new CBitmap(frame, width, height * count);
    std::uint8_t* p = bitmap->getHandle();
    for (long y = 0; y < height * count; ++y)
        for (long x = 0; x < width; ++x, p += 4) {
            const CColor c = stripColour(y / height);
            p[0] = 255;
            p[1] = c.red;
            p[2] = c.green;
            p[3] = c.blue;
        }
    bitmap->setBitsDirty();
    return bitmap;
}

// Which strip image the frame shows at (h, v): the index from the red level, -1 for any other
// colour.
inline long shownImage(CFrame* frame, long h, long v)
{
    const auto picture = rdx::renderFrame(frame);
    const auto p = picture->pixel(int(h), int(v));
    if (p.green != 100 || p.blue != 200 || p.red % 8 != 0)
        return -1;
    return p.red / 8;
}

} // namespace GUI
