#pragma once
// The key record of every key event, from the host (effEditKeyDown / effEditKeyUp) or from the
// native window layer, down to the GUI toolkit's views.

#include <cstddef>
#include <cstdint>

struct VstKeyCode {
    int64_t character;  // the character (a UTF-16 code unit), 0 when virt names the key
    uint8_t virt;       // virtual key number, 0 for a plain character
    uint8_t modifier;   // bits: 1 shift, 2 alternate (Option), 4 command, 8 control
};

static_assert(sizeof(VstKeyCode) == 16, "VstKeyCode size");
static_assert(offsetof(VstKeyCode, character) == 0, "VstKeyCode layout");
static_assert(offsetof(VstKeyCode, virt) == 8, "VstKeyCode layout");
static_assert(offsetof(VstKeyCode, modifier) == 9, "VstKeyCode layout");
