#pragma once
// The 26 skins. Each function draws one file's whole picture, every image of a strip stacked
// from the top, at the size the editor layout gives it.

#include "Canvas.h"
#include "EditorLayout.h"

#include <cstdint>
#include <memory>

namespace paint {

// The raised plates of the background, each laid out around its section's controls at least a
// pixel clear of them (knobs with their rings). The bottom row runs off the window's bottom edge:
// the Drum Set list ends two pixels above it, on its plate.
// Rows of the Drum Set list's images that show its glass (the rest, below its last row, is
// transparent).
constexpr int instrumentGlassHeight = editorlayout::instrumentBand.topMargin + editorlayout::instrumentBand.hotHeight;

struct Plate {
    const char* name;
    double left;
    double top;
    double right;
    double bottom;
    std::uint32_t seed;   // of the brushed grain
};
constexpr Plate plates[] = {
    {"rhythm", 1.5, 27, 96.5, 602, 11},
    {"variations and fills", 103, 27, 304, 392, 12},
    {"mixer", 308, 27, 637, 392, 13},
    {"kit", 97.5, 396, 311.5, 602, 14},
    {"displays and master", 314, 396, 637, 602, 15},
    {"transport, tempo, perform, mapping", 642, 27, 777, 602, 16},
};

std::unique_ptr<Canvas> drawSkin(editorlayout::Skin skin);

// By family (ControlSkins.cpp, SwitchSkins.cpp, PanelSkins.cpp).
std::unique_ptr<Canvas> drawKnob(const editorlayout::SkinInfo& info, bool big);
std::unique_ptr<Canvas> drawButton(editorlayout::Skin skin, const editorlayout::SkinInfo& info);
std::unique_ptr<Canvas> drawGlass(editorlayout::Skin skin, const editorlayout::SkinInfo& info);
std::unique_ptr<Canvas> drawMeter(const editorlayout::SkinInfo& info, bool lit);
std::unique_ptr<Canvas> drawDragLabel(const editorlayout::SkinInfo& info, const char* word);
std::unique_ptr<Canvas> drawSwitch(editorlayout::Skin skin, const editorlayout::SkinInfo& info);
std::unique_ptr<Canvas> drawBackground(const editorlayout::SkinInfo& info);
std::unique_ptr<Canvas> drawAbout(const editorlayout::SkinInfo& info);

} // namespace paint
