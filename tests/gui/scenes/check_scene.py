#!/usr/bin/python3
"""Checks a picture written by gui-scene: check_scene.py SCENE FILE prints "ok" when the picture
shows what the scene must show, else what is wrong (exit status 1).

The scenes lay their views out at fixed places (tools/gui-scene); each check reads the picture
by colour at and around those places."""

import sys

from PIL import Image


def near(pixel, colour, tolerance):
    return all(abs(int(a) - int(b)) <= tolerance for a, b in zip(pixel[:3], colour))


def dark(pixel, limit=100):
    return max(pixel[:3]) < limit


def bounds(image, test, box=None):
    """The smallest rectangle (left, top, right, bottom; right and bottom outside) holding every
    pixel for which test is true, inside box; None when there is none."""
    left, top, right, bottom = box or (0, 0, image.width, image.height)
    px = image.load()
    found = None
    for y in range(top, bottom):
        for x in range(left, right):
            if test(px[x, y]):
                if found is None:
                    found = [x, y, x + 1, y + 1]
                else:
                    found[0] = min(found[0], x)
                    found[1] = min(found[1], y)
                    found[2] = max(found[2], x + 1)
                    found[3] = max(found[3], y + 1)
    return found


class Problems:
    def __init__(self):
        self.list = []

    def check(self, condition, text):
        if not condition:
            self.list.append(text)
        return condition


TOOLTIP_BOX = (60, 40, 180, 70)   # the labelled box, in the frame
BOX_BLUE = (40, 90, 200)
TOOLTIP_YELLOW = (255, 245, 194)


def check_tooltip(image, problems):
    box = bounds(image, lambda p: near(p, BOX_BLUE, 3))
    if not problems.check(box is not None, "no blue box"):
        return
    problems.check(tuple(box) == (61, 41, 179, 69), "blue box inside %s, not (61, 41, 179, 69)" % (box,))
    # The yellow window: below the box.
    tip = bounds(image, lambda p: near(p, TOOLTIP_YELLOW, 8), (0, TOOLTIP_BOX[3], image.width, image.height))
    if not problems.check(tip is not None, "no pale yellow window under the box"):
        return
    problems.check(tip[1] == TOOLTIP_BOX[3] + 4, "window top at %d, not %d" % (tip[1], TOOLTIP_BOX[3] + 4))
    box_centre = (TOOLTIP_BOX[0] + TOOLTIP_BOX[2]) / 2
    tip_centre = (tip[0] + tip[2]) / 2
    problems.check(abs(box_centre - tip_centre) <= 1,
                   "window centred at %.1f, the box at %.1f" % (tip_centre, box_centre))
    text = bounds(image, dark, tuple(tip))
    problems.check(text is not None, "no dark text in the window")
    if text:
        problems.check(text[0] > tip[0] and text[2] < tip[2] and text[1] > tip[1] and text[3] <= tip[3],
                       "text %s not inside the window %s" % (text, tip))


def strip_colour(i):
    return (8 * i, 100, 200)


def strip_image(px, h, v):
    """The strip image whose colour is at (h, v); None for another colour."""
    r, g, b = px[h, v][:3]
    if abs(g - 100) > 2 or abs(b - 200) > 2:
        return None
    return int(round(r / 8.0))


# Top-left corners of the strip controls (tools/gui-scene/ControlsScene.cpp) and the image each
# must show; the kick button only while it is held (the "controls" scene).
STRIP_CONTROLS = [("off button", (20, 26), 0), ("on button", (80, 26), 1), ("switch at 2/3", (140, 26), 2),
                  ("rocker at -1", (200, 26), 0), ("31-frame knob at 0.5", (400, 26), 15)]
KICK = ("held kick button", (470, 26), 1)
DIGITS_X = [240, 258, 276, 294, 312]
DIGITS_TOP = 114
METER = (20, 114, 212, 126)   # 192 pixels, 48 LEDs
HALF_KNOB_CENTRE = (285, 51)
ZERO_KNOB_CENTRE = (355, 51)
SPLASH_AREA = (200, 160, 520, 280)
SPLASH_COLOUR = (200, 60, 160)


def white(pixel):
    return min(pixel[:3]) >= 180


def check_controls_common(image, problems):
    px = image.load()
    for name, (left, top), expected in STRIP_CONTROLS:
        shown = strip_image(px, left + 4, top + 4)
        problems.check(shown == expected, "%s shows image %s, not %d" % (name, shown, expected))
    shown = []
    for x in DIGITS_X:
        r, g, b = px[x + 13, DIGITS_TOP + 2][:3]
        shown.append(int(round(r / 20.0)) if abs(g - 50) <= 2 and abs(b - 150) <= 2 else None)
    problems.check(shown == [0, 0, 1, 2, 3], "digits show %s, not 0 0 1 2 3" % (shown,))
    # The meter: the first unlit LED pixel (green 60) of its middle row; LEDs are 4 pixels wide
    # with a black one between.
    left, top, right, bottom = METER
    y = (top + bottom) // 2
    first_unlit = next((x for x in range(left, right) if 40 <= px[x, y][1] <= 80), right)
    expected = left + (right - left) * 25 / 48
    problems.check(abs(first_unlit - expected) <= 1, "meter lit up to %d, not %.1f" % (first_unlit, expected))
    problems.check(all(px[x, y][1] >= 200 or px[x, y][1] < 20 for x in range(left, first_unlit)),
                   "meter's lit part is not all lit LEDs")
    # Handles: straight above the 0.5 knob's centre, toward the 0 knob's lower left.
    cx, cy = HALF_KNOB_CENTRE
    problems.check(any(white(px[x, y]) for x in range(cx - 2, cx + 3) for y in range(cy - 20, cy - 8)),
                   "no handle above the 0.5 knob's centre")
    problems.check(not any(white(px[x, y]) for x in range(cx - 15, cx - 8) for y in range(cy + 8, cy + 15)),
                   "the 0.5 knob has a handle toward its lower left")
    cx, cy = ZERO_KNOB_CENTRE
    problems.check(any(white(px[x, y]) for x in range(cx - 15, cx - 8) for y in range(cy + 8, cy + 15)),
                   "no handle toward the 0 knob's lower left")
    problems.check(not any(white(px[x, y]) for x in range(cx - 2, cx + 3) for y in range(cy - 20, cy - 8)),
                   "the 0 knob has a handle above its centre")
    return px


def splash_shown(px):
    left, top, right, bottom = SPLASH_AREA
    return all(near(px[x, y], SPLASH_COLOUR, 4) for x, y in
               [(left + 5, top + 5), ((left + right) // 2, top + 20), (right - 5, top + 5)])


def check_controls(image, problems):
    px = check_controls_common(image, problems)
    name, (left, top), expected = KICK
    shown = strip_image(px, left + 4, top + 4)
    problems.check(shown == expected, "%s shows image %s, not %d" % (name, shown, expected))
    problems.check(not splash_shown(px), "the splash picture shows before any click")


def check_controls_splash(image, problems):
    px = check_controls_common(image, problems)
    problems.check(splash_shown(px), "no splash picture in the display area")


# The periphery scene (tools/gui-scene/PeripheryScene.cpp): every place below follows from the
# views' sizes by the toolkit's layout rules.
SCROLL_VIEW = (20, 40, 180, 240)     # framed, vertical bar of 16
SCROLL_CONTENT = 400                 # ten bands of 40
BAR_VALUE = 0.5
BROWSER = (200, 40, 390, 240)        # framed, header, both grid lines
ROW_HEIGHT = 20                      # plus a grid line of 1
SELECTED_ROW = 2
SELECTED_BLUE = (150, 190, 250)
TABS = (420, 40, 620, 240)           # top buttons 50 x 20
TAB_WIDTH, TAB_HEIGHT = 50, 20
TAB_COLOURS = [(240, 200, 80), (90, 200, 220), (220, 120, 200)]


def band_colour(i):
    return (20 * i, 200 - 10 * i, 120)


def check_periphery(image, problems):
    if not problems.check(image.size == (640, 260), "picture is %dx%d, not 640x260" % image.size):
        return
    px = image.load()
    # Scroll view: the window is the view less the bar, inset by the 1-pixel frame line.
    left, top, right, bottom = SCROLL_VIEW
    width, height = right - left, bottom - top
    window_top, window_height = top + 1, height - 2
    offset = int(BAR_VALUE * (SCROLL_CONTENT - window_height))
    band = offset // 40
    at_top = px[left + 6, window_top]
    problems.check(near(at_top, band_colour(band), 2),
                   "band at the window's top is %s, not band %d %s" % (at_top[:3], band, band_colour(band)))
    boundary = window_top + (band + 1) * 40 - offset
    below = [y for y in range(boundary - 2, boundary + 3) if near(px[left + 6, y], band_colour(band + 1), 2)]
    problems.check(bool(below) and abs(below[0] - boundary) <= 1,
                   "band %d does not start at y %d (%s)" % (band + 1, boundary, below[:1]))
    # The scroller: length = bar length x bar length / content, inside the bar inset by 2.
    bar_left, area_top, area_length = right - 16, top + 2, height - 4
    length = int(height * (height / SCROLL_CONTENT))
    start = area_top + int((area_length - length) * BAR_VALUE)
    blue = bounds(image, lambda p: near(p, (0, 0, 255), 2), (bar_left, top, right, bottom))
    if problems.check(blue is not None, "no blue scroller in the bar"):
        problems.check(abs(blue[1] - start) <= 1 and abs(blue[3] - (start + length)) <= 1,
                       "scroller spans y %d .. %d, not %d .. %d" % (blue[1], blue[3], start, start + length))

    # Browser: the header row (row height + line) above the rows, both inside the frame line.
    left, top, right, bottom = BROWSER
    header = ROW_HEIGHT + 1
    rows_top = top + 1 + header
    row_top = rows_top + SELECTED_ROW * (ROW_HEIGHT + 1)
    selected = bounds(image, lambda p: near(p, SELECTED_BLUE, 2), (left, top, right, bottom))
    if problems.check(selected is not None, "no selected row"):
        problems.check(abs(selected[1] - row_top) <= 1 and abs(selected[3] - (row_top + ROW_HEIGHT)) <= 1,
                       "selected row spans y %d .. %d, not %d .. %d" %
                       (selected[1], selected[3], row_top, row_top + ROW_HEIGHT))
    problems.check(dark(px[left + 1 + 60, rows_top + 5]), "no column line after column 0")
    problems.check(dark(px[left + 5, rows_top + ROW_HEIGHT]), "no row line under row 0")
    problems.check(near(px[left + 5, top + 3], (190, 190, 190), 2), "no grey header above the rows")

    # Tabs: three buttons centred in the top strip, tab 1's on image and content shown.
    left, top, right, bottom = TABS
    first = left + (right - left - 3 * TAB_WIDTH) // 2
    for i in range(3):
        shown = strip_image(px, first + i * TAB_WIDTH + 3, top + 3)
        expected = 1 if i == 1 else 0
        problems.check(shown == expected, "tab %d's button shows image %s, not %d" % (i, shown, expected))
    problems.check(strip_image(px, first - 3, top + 3) is None, "a button left of the centred strip")
    content = px[left + 6, top + TAB_HEIGHT + 6]
    problems.check(near(content, TAB_COLOURS[1], 2), "tab content is %s, not tab 1's" % (content[:3],))


# The text-menus scene (tools/gui-scene/TextMenusScene.cpp).
PAPER = (250, 250, 250)
EDGE = (60, 60, 140)
HANDLE_ORANGE = (250, 170, 0)
FRAMED_BOX = (20, 26, 110, 46)
IN_EDGE_BOX = (130, 26, 220, 46)
SHADOW_BOX = (240, 26, 330, 46)
NO_TEXT_BOX = (350, 26, 440, 46)
TEXT_BOXES = [("label", (460, 26, 530, 46)), ("text edit", (20, 84, 120, 104)), ("menu", (140, 84, 230, 104))]
FILM_STRIPS = [("11-frame movie at 0.45", (250, 84), 5), ("movie button at 1", (350, 84), 1),
               ("auto-animation on its third frame", (450, 84), 2)]
# (name, slider box, horizontal, drawn fraction): the handle, 20 pixels long, travels the box's
# length less its own; it starts at the box's start plus fraction × travel, truncated.
SLIDERS = [("vertical slider at 0.25", (20, 140, 40, 260), False, 1 - 0.25),
           ("horizontal slider at 0.75", (140, 140, 260, 160), True, 0.75)]


def reddish(pixel):
    return pixel[0] > 150 and pixel[1] < 110 and pixel[2] < 110


def check_text_menus(image, problems):
    px = image.load()
    for name, (left, top), expected in FILM_STRIPS:
        shown = strip_image(px, left + 4, top + 4)
        problems.check(shown == expected, "%s shows image %s, not %d" % (name, shown, expected))

    for name, box, horizontal, fraction in SLIDERS:
        left, top, right, bottom = box
        start = left if horizontal else top
        expected = start + int(fraction * ((right - left if horizontal else bottom - top) - 20))
        found = bounds(image, lambda p: near(p, HANDLE_ORANGE, 10), box)
        if not problems.check(found is not None, "no handle on the %s" % name):
            continue
        first, last = (found[0], found[2]) if horizontal else (found[1], found[3])
        problems.check(abs(first - expected) <= 1 and abs(last - (expected + 20)) <= 1,
                       "%s: handle from %d to %d, not %d to %d" % (name, first, last, expected, expected + 20))

    for name, box in [("framed display", FRAMED_BOX), ("3D display", IN_EDGE_BOX)] + TEXT_BOXES:
        problems.check(bounds(image, dark, box) is not None, "no text in the %s" % name)
    left, top, right, bottom = FRAMED_BOX
    problems.check(near(px[left, (top + bottom) // 2], EDGE, 8), "the framed display has no frame line")
    left, top, right, bottom = IN_EDGE_BOX
    y = (top + bottom) // 2
    problems.check(any(near(px[x, y], EDGE, 8) for x in (right - 2, right - 1)),
                   "the 3D display has no dark right edge")
    problems.check(not any(near(px[x, y], EDGE, 8) for x in (left, left + 1)),
                   "the 3D display has a dark left edge, as a frame")

    text = bounds(image, dark, SHADOW_BOX)
    shadow = bounds(image, reddish, SHADOW_BOX)
    if problems.check(text is not None and shadow is not None, "no text with a red shadow"):
        problems.check(all(0 <= shadow[i] - text[i] <= 2 for i in range(4)),
                       "shadow %s not one pixel right of and below the text %s" % (shadow, text))

    left, top, right, bottom = NO_TEXT_BOX
    problems.check(all(near(px[x, y], PAPER, 3) for x in range(left + 2, right - 2) for y in range(top + 2, bottom - 2)),
                   "the no-text display shows something inside")
    problems.check(near(px[left, (top + bottom) // 2], EDGE, 8), "the no-text display has no frame line")


CHECKS = {
    "text-menus": check_text_menus,
    "tooltip": check_tooltip,
    "controls": check_controls,
    "controls-splash": check_controls_splash,
    "periphery": check_periphery,
}


def main(argv):
    if len(argv) != 3 or argv[1] not in CHECKS:
        print("usage: check_scene.py {%s} FILE" % ",".join(sorted(CHECKS)))
        return 2
    image = Image.open(argv[2]).convert("RGBA")
    problems = Problems()
    CHECKS[argv[1]](image, problems)
    if problems.list:
        for p in problems.list:
            print(argv[1] + ": " + p)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
