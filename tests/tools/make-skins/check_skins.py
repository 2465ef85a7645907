#!/usr/bin/env python3
"""Checks the editor's skins as make-skins writes them, with nothing but the standard library.

usage: check_skins.py MAKE_SKINS FONTCONFIG_FILE BUILT_RESOURCES

Runs the generator twice into scratch folders and reads every PNG back (struct for the chunks,
zlib for the pixels): sizes and strips against the layout, the same bytes on every run and in the
bundle, the controls' places in the window, and the lit row of every switch image.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

TOOL, FONTS, BUILT = sys.argv[1:4]
del sys.argv[1:4]


def run_tool(*args):
    env = dict(os.environ, FONTCONFIG_FILE=FONTS)
    return subprocess.run([TOOL, *args], env=env, check=True, capture_output=True).stdout


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, "bad CRC in " + kind.decode()
        yield kind, body
        at += 12 + length


def header(data):
    kind, body = next(chunks(data))
    assert kind == b"IHDR"
    return struct.unpack(">IIBBBBB", body)  # width, height, depth, colour type, ..., interlace


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def pixels(data):
    """The RGBA rows of an 8-bit RGBA PNG, as one bytes object per row."""
    width, height, depth, colour, _, _, interlace = header(data)
    assert (depth, colour, interlace) == (8, 6, 0), "expected 8-bit RGBA, not interlaced"
    raw = zlib.decompress(b"".join(body for kind, body in chunks(data) if kind == b"IDAT"))
    stride = width * 4
    rows, previous = [], bytes(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        if kind == 1:
            for i in range(4, stride):
                row[i] = (row[i] + row[i - 4]) & 0xFF
        elif kind == 2:
            row = bytearray((a + b) & 0xFF for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                row[i] = (row[i] + ((row[i - 4] if i >= 4 else 0) + previous[i]) // 2) & 0xFF
        elif kind == 4:
            for i in range(stride):
                row[i] = (row[i] + paeth(row[i - 4] if i >= 4 else 0, previous[i],
                                         previous[i - 4] if i >= 4 else 0)) & 0xFF
        rows.append(bytes(row))
        previous = rows[-1]
    return rows


def row_light(row):
    """Summed light of a row: colour weighted by alpha."""
    return sum((row[i] + row[i + 1] + row[i + 2]) * row[i + 3] for i in range(0, len(row), 4))


class Skins(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.layout = json.loads(run_tool("--layout"))
        cls.scratch = tempfile.TemporaryDirectory()
        cls.first = os.path.join(cls.scratch.name, "first")
        cls.second = os.path.join(cls.scratch.name, "second")
        run_tool(cls.first)
        run_tool(cls.second)
        cls.files = {}
        for skin in cls.layout["skins"]:
            with open(os.path.join(cls.first, skin["file"]), "rb") as f:
                cls.files[skin["file"]] = f.read()
        cls.skins = {skin["file"]: skin for skin in cls.layout["skins"]}

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_twenty_six_skins_at_their_sizes(self):
        self.assertEqual(len(self.layout["skins"]), 26)
        self.assertEqual(sorted(os.listdir(self.first)), sorted(self.skins))
        for name, skin in self.skins.items():
            with self.subTest(skin=name):
                width, height, depth, colour, _, _, _ = header(self.files[name])
                self.assertEqual((width, height), (skin["width"], skin["imageHeight"] * skin["images"]))
                self.assertEqual(height % skin["images"], 0)
                self.assertEqual((depth, colour), (8, 6))

    def test_sizes_the_editor_was_designed_for(self):
        expected = {
            "Background.png": (780, 600, 1), "VarFillSlider.png": (72, 306, 24),
            "RhythmSlider.png": (90, 550, 36), "InstSlider.png": (150, 166, 6),
            "ButtonLink.png": (40, 24, 2), "ButtonSnareSideStick.png": (96, 30, 2),
            "ButtonAccent.png": (96, 30, 2), "ButtonFill.png": (96, 30, 2),
            "BigKnob.png": (28, 28, 100), "SmallKnob.png": (18, 18, 150),
            "VuMeterOn2.png": (96, 12, 1), "VuMeterOff2.png": (96, 12, 1),
            "PlayStop.png": (96, 32, 2), "NumberDisplay.png": (36, 20, 1), "OnOff2.png": (40, 20, 2),
            "MixerPlay.png": (24, 24, 2), "MixerMute.png": (22, 22, 2), "MixerSolo.png": (22, 22, 2),
            "MixerOut.png": (60, 41, 1), "BackRangeMemory.png": (104, 18, 1), "About.png": (400, 300, 1),
            "Variations.png": (76, 20, 1), "Fills.png": (76, 20, 1), "NaturalProcessed.png": (40, 24, 2),
            "LimiterOnOff.png": (40, 16, 2), "MappingSkin.png": (96, 22, 1),
        }
        for name, (width, height, images) in expected.items():
            with self.subTest(skin=name):
                png_width, png_height = header(self.files[name])[:2]
                self.assertEqual((png_width, png_height), (width, height * images))

    def test_meter_skins_are_one_size(self):
        self.assertEqual(header(self.files["VuMeterOn2.png"])[:2], header(self.files["VuMeterOff2.png"])[:2])

    def test_same_bytes_on_every_run_and_in_the_bundle(self):
        for name in self.skins:
            with self.subTest(skin=name):
                with open(os.path.join(self.second, name), "rb") as f:
                    self.assertEqual(f.read(), self.files[name], "second run differs")
                with open(os.path.join(BUILT, name), "rb") as f:
                    self.assertEqual(f.read(), self.files[name], "the bundle's copy differs")

    def test_controls_lie_inside_the_window_without_overlapping(self):
        width, height = self.layout["window"]
        controls = self.layout["controls"]
        self.assertEqual(len(controls), 34 + 8 * 7)
        for c in controls:
            with self.subTest(control=c["name"]):
                left, top, right, bottom = c["rect"]
                self.assertTrue(0 <= left < right <= width and 0 <= top < bottom <= height, c["rect"])
        mouse = [c for c in controls if c["mouse"]]
        for i, a in enumerate(mouse):
            for b in mouse[i + 1:]:
                al, at, ar, ab = a["rect"]
                bl, bt, br, bb = b["rect"]
                overlap = al < br and bl < ar and at < bb and bt < ab
                self.assertFalse(overlap, "%s overlaps %s" % (a["name"], b["name"]))

    def test_controls_take_their_skins_size(self):
        for c in self.layout["controls"]:
            if c["kind"] in ("textLabel", "splash"):
                continue
            with self.subTest(control=c["name"]):
                skin = self.skins[c["skin"]]
                left, top, right, bottom = c["rect"]
                hidden = 19 if c["skin"] == "MixerOut.png" else 0
                self.assertEqual((right - left, bottom - top), (skin["width"], skin["imageHeight"] - hidden))

    def test_switch_image_k_lights_a_row_inside_slice_k(self):
        switches = {c["skin"]: c["band"] for c in self.layout["controls"] if c["kind"] == "switch"}
        self.assertEqual(sorted(switches), ["InstSlider.png", "RhythmSlider.png", "VarFillSlider.png"])
        for name, band in switches.items():
            skin = self.skins[name]
            self.assertEqual(skin["images"], band["positions"])
            rows = pixels(self.files[name])
            h = skin["imageHeight"]
            light = [row_light(r) for r in rows]
            step = band["hotHeight"] / band["positions"]
            for k in range(band["positions"]):
                with self.subTest(skin=name, image=k):
                    other = (k + 1) % band["positions"]
                    # The lit row is where image k is brighter than another image.
                    brighter = [y for y in range(h) if light[k * h + y] > light[other * h + y] * 1.5 + 1000]
                    self.assertTrue(brighter, "no lit row")
                    centre = (brighter[0] + brighter[-1] + 1) / 2
                    low = band["topMargin"] + k * step
                    self.assertTrue(low <= centre < low + step, "lit rows %d..%d outside slice %.1f..%.1f"
                                    % (brighter[0], brighter[-1], low, low + step))
                    self.assertTrue(brighter[-1] - brighter[0] < step + 1, "lit more than one row")

    def test_film_strips_change_image_by_image(self):
        for name, skin in self.skins.items():
            if skin["images"] < 2:
                continue
            with self.subTest(skin=name):
                rows = pixels(self.files[name])
                h = skin["imageHeight"]
                images = [b"".join(rows[k * h:(k + 1) * h]) for k in range(skin["images"])]
                self.assertEqual(len(set(images)), len(images), "two images are the same")
                if skin["images"] == 2:
                    off = sum(row_light(r) for r in rows[:h])
                    on = sum(row_light(r) for r in rows[h:])
                    self.assertGreater(on, off, "the on image is not the lit one")

    def test_plates_hold_their_controls_clear_of_their_edges(self):
        # Each control lies on one plate, a pixel or more inside its edges: knobs with their
        # rings, the Drum Set list as far as its glass shows. A plate's bottom past the window's
        # runs off it: the window's edge counts.
        width, height = self.layout["window"]
        plates = self.layout["plates"]
        rows = pixels(self.files["InstSlider.png"])
        glass = max(y for y in range(self.skins["InstSlider.png"]["imageHeight"])
                    if any(rows[y][i + 3] for i in range(0, len(rows[y]), 4))) + 1
        for c in self.layout["controls"]:
            left, top, right, bottom = c["rect"]
            if c["kind"] == "knob":
                left, top, right, bottom = left - 2, top - 2, right + 2, bottom + 2
            if c["skin"] == "InstSlider.png":
                bottom = top + glass
            holding = [p["name"] for p in plates
                       if p["rect"][0] + 1 <= left and right <= p["rect"][2] - 1
                       and p["rect"][1] + 1 <= top and bottom <= min(p["rect"][3], height) - 1]
            with self.subTest(control=c["name"]):
                self.assertEqual(len(holding), 1, "%s on %s" % ([left, top, right, bottom], holding))

    def test_a_tracked_caption_reads_as_one_word(self):
        # "HUMANIZE", centred under the Humanize knob and its display: between its letters no
        # two columns in a row without ink (which would read as a space), and none where two
        # letters touch.
        controls = {c["name"]: c["rect"] for c in self.layout["controls"]}
        centre = (controls["Humanize Percent"][0] + controls["Humanize display"][2]) // 2
        rows = pixels(self.files["Background.png"])[541:552]   # the caption's line, baseline 549
        ink = [sum(max(0, (r[4 * x] + r[4 * x + 1] + r[4 * x + 2]) // 3 - 60) for r in rows)
               for x in range(centre - 30, centre + 30)]
        faint = max(ink) / 10   # a column this faint is a gap between letters
        inked = [x for x, v in enumerate(ink) if v > faint]
        word = "".join("." if v <= faint else "#" for v in ink[inked[0]:inked[-1] + 1])
        gaps = [g for g in word.split("#") if g]
        self.assertEqual(max(len(g) for g in gaps), 1, word)
        self.assertEqual(len(gaps), len("HUMANIZE") - 1, "letters touch: " + word)

    def test_lit_meter_is_brighter_than_the_dark_one(self):
        lit = sum(row_light(r) for r in pixels(self.files["VuMeterOn2.png"]))
        dark = sum(row_light(r) for r in pixels(self.files["VuMeterOff2.png"]))
        self.assertGreater(lit, 3 * dark)


if __name__ == "__main__":
    unittest.main(verbosity=2)
