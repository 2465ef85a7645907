#pragma once

#include "CCustomView.h"

#include <cstdint>

struct SDialogItem;

// Builds the view that the item's text describes, enabled unless the item type has bit 0x80, with
// the item's rect. ok = false and null when the text is no description or the view refuses its
// description; CDAEError -7053 when the type has no creator or the creator makes no view.
CCustomView* CreateViewFromItem(const SDialogItem* item, bool* ok);

// Adds to parent (fitted into the deepest child that encloses it) the view that text describes,
// or a static text view holding the text. Backquotes in text stand for double quotes. The parent
// owns the view.
CCustomView* AddStaticTextView(CPlugInView* parent, const char* text, int16_t left, int16_t top, int16_t width,
                               int16_t height, bool enabled);

// The view's rect becomes {0, 0, height, width}.
void SetViewSize(CPlugInView* view, int16_t width, int16_t height);
