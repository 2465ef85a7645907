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


CHECKS = {
    "tooltip": check_tooltip,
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
