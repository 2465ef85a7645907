// A box with a tooltip, the mouse resting on it for 1100 ms of editor idles: the tooltip window
// shows 4 pixels under the box, centred on it.

#include "SceneHost.h"
#include "SceneViews.h"
#include "Scenes.h"

#include "CFrame.h"

#include <cstring>

namespace scene {

namespace {

using namespace GUI;

void buildTooltip(CFrame* frame)
{
    frame->setBackgroundColor(CColor{230, 230, 230, 255});
    auto* box = new LabelBox(CRect(60, 40, 180, 70), CColor{40, 90, 200, 255}, "Rest here");
    const char* text = "Tooltip under the box";
    box->setAttribute(kCViewTooltipAttribute, long(std::strlen(text) + 1), text);
    frame->addView(box);
}

void actTooltip(SceneHost& host)
{
    host.moveMouse(120, 55);
    host.idleFor(1100);
}

} // namespace

const Scene tooltipScene{"tooltip", CRect(0, 0, 240, 140), &buildTooltip, &actTooltip};

} // namespace scene
