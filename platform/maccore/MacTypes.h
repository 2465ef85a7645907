#pragma once
// The Mac's basic value types shared by the stand-ins (maccore, quickdraw): one definition each.
// Plain C, no code.

#include <stdint.h>

typedef int16_t OSErr;
typedef uint8_t Boolean;

typedef struct Point {
    int16_t v;
    int16_t h;
} Point;

typedef struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} Rect;
