#pragma once
// The 26 skins. Each function draws one file's whole picture, every image of a strip stacked
// from the top, at the size the editor layout gives it.

#include "Canvas.h"
#include "EditorLayout.h"

#include <memory>

namespace paint {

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
