#pragma once
// The editor rectangle the host reads through effEditGetRect, in pixels.

#include <cstddef>
#include <cstdint>

struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

static_assert(sizeof(ERect) == 8, "ERect size");
static_assert(offsetof(ERect, top) == 0 && offsetof(ERect, left) == 2, "ERect layout");
static_assert(offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6, "ERect layout");
