#!/usr/bin/env bash
# The drum screen through the RTAS bundle (rtas_host editor, drawn by the toolkit's Carbon build
# in a window of the Carbon stand-in) against the VST 2 plug-in's (editor-snapshot, the Cocoa
# build on the headless back-end), both after the kit's pre-roll and under the same fonts.
#   editors-agree.sh EDITOR_SNAPSHOT RTAS_HOST RTAS_BUNDLE FONTCONFIG_FILE OUT_DIR
# Both read the installed data folder: without one the test is skipped (status 77), except
# under CI, where it fails.
set -euo pipefail
snapshot=$1 rtas_host=$2 bundle=$3 fonts=$4 out=$5
source "$(dirname "$0")/data-folder.sh"
mkdir -p "$out"
export FONTCONFIG_FILE=$fonts
"$snapshot" --out "$out/vst.png"
"$rtas_host" --bundle "$bundle" editor --snapshot "$out/rtas.png"
/usr/bin/python3 - "$out/vst.png" "$out/rtas.png" <<'PY'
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
too_big = [p for p in places if p[2] - p[0] > 80 or p[3] - p[1] > 14]
if too_big or len(places) > 6 or differing > diff.size // 400:
    sys.exit("the two editors differ beyond the placing of a few text lines")
PY
