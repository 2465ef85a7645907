#!/usr/bin/env bash
# The drum screen through the RTAS bundle (rtas_host editor, drawn by the toolkit's Carbon build
# in a window of the Carbon stand-in) against the VST 2 plug-in's (editor-snapshot, the Cocoa
# build on the headless back-end), both after the kit's pre-roll and under the same fonts.
#   editors-agree.sh EDITOR_SNAPSHOT RTAS_HOST RTAS_BUNDLE FONTCONFIG_FILE OUT_DIR
# Both read the installed data folder: without one the test is skipped (status 77), except
# under CI, where it fails.
# Then once more under the same fonts without their aliases, where the Carbon build, which finds
# fonts only by their own names, draws no text in the labels: the comparison must see that.
set -euo pipefail
snapshot=$1 rtas_host=$2 bundle=$3 fonts=$4 out=$5
source "$(dirname "$0")/data-folder.sh"
mkdir -p "$out"

# Pictures both editors under the font configuration $1 into the folder $2, and compares them.
pictures_agree() {
  mkdir -p "$2"
  FONTCONFIG_FILE=$1 "$snapshot" --out "$2/vst.png"
  FONTCONFIG_FILE=$1 "$rtas_host" --bundle "$bundle" editor --snapshot "$2/rtas.png"
  /usr/bin/python3 - "$2/vst.png" "$2/rtas.png" <<'PY'
import sys
import numpy as np
from PIL import Image
vst = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
rtas = np.asarray(Image.open(sys.argv[2]).convert("RGB")).astype(int)
print("sizes", vst.shape[1::-1], rtas.shape[1::-1])
if vst.shape != rtas.shape:
    sys.exit("the two editors differ in size")
diff = np.abs(vst - rtas).max(axis=2) > 0
differing = int(diff.sum())
print("pixels that differ:", differing, "of", diff.size)
# The Carbon build measures text in whole pixels, so centred text may sit a fraction of a pixel
# apart: differences are allowed in a few places of one line of text each, nowhere else.
places = []
rows = np.nonzero(diff.any(axis=1))[0]
bands = []
for r in rows:
    if bands and r - bands[-1][1] <= 2:
        bands[-1][1] = r
    else:
        bands.append([r, r])
for top, bottom in bands:
    cols = np.nonzero(diff[top:bottom + 1].any(axis=0))[0]
    start = prev = cols[0]
    for c in list(cols[1:]) + [None]:
        if c is None or c - prev > 8:
            places.append((start, top, prev, bottom))
            if c is not None:
                start = c
        if c is not None:
            prev = c
for left, top, right, bottom in places:
    print("differs within x %d..%d, y %d..%d" % (left, right, top, bottom))
# Text moved a fraction of a pixel keeps its ink: in each place (and 2 pixels around), as many
# pixels stand off the place's most common colour in one picture as in the other.
for left, top, right, bottom in places:
    box = (slice(max(top - 2, 0), bottom + 3), slice(max(left - 2, 0), right + 3))
    colours, counts = np.unique(vst[box].reshape(-1, 3), axis=0, return_counts=True)
    ground = colours[counts.argmax()]
    ink = [int((np.abs(picture[box] - ground).max(axis=2) > 40).sum()) for picture in (vst, rtas)]
    print("ink within x %d..%d, y %d..%d: %d and %d" % (left, right, top, bottom, ink[0], ink[1]))
    if min(ink) < 0.8 * max(ink):
        sys.exit("the two editors show different text within x %d..%d, y %d..%d" % (left, right, top, bottom))
too_big = [p for p in places if p[2] - p[0] > 80 or p[3] - p[1] > 14]
if too_big or len(places) > 6 or differing > diff.size // 400:
    sys.exit("the two editors differ beyond the placing of a few text lines")
PY
}

pictures_agree "$fonts" "$out"

# The same fonts without any alias.
plain="$out/plain-fonts"
mkdir -p "$plain/cache"
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  sed -n 's|^ *\(<dir>.*</dir>\)$|  \1|p' "$fonts"
  echo "  <cachedir>$plain/cache</cachedir>"
  echo '</fontconfig>'
} > "$plain/fonts.conf"
if pictures_agree "$plain/fonts.conf" "$plain" > "$plain/comparison.txt" 2>&1 ||
   ! grep -q "show different text" "$plain/comparison.txt"; then
  cat "$plain/comparison.txt"
  echo "without the font aliases the labels lose their text in the RTAS picture, and the comparison did not see it"
  exit 1
fi
echo "without the font aliases the comparison sees the missing text, as it should:"
tail -n 1 "$plain/comparison.txt"
