#pragma once

// The native side of tooltips: a floating window under a view, one per frame. Each build links
// one definition: the native layer's, else NativeTooltipNone.cpp (nothing to show). GUI thread
// only.
namespace GUI {

class CView;

// Shows text (UTF-8) under view in its frame's tooltip window, made on first use; nothing for a
// view without a frame.
void nsViewSetTooltip(CView* view, const char* text);
// immediately: the frame's tooltip window goes at once; otherwise it starts to fade out (unless
// it fades already). Nothing when the view has no frame or the frame no window.
void nsViewRemoveTooltip(CView* view, bool immediately);

} // namespace GUI
