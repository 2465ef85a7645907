#!/usr/bin/python3
"""Level sweep of the generated kits as a user first hears them.

Renders every rhythm at variations 0, 14 and 23 (or its last), with fills, at the top of its
tempo range, on all 12 kits, with the engine's default mixer and limiter settings (every strip on
output pair 1, "Limiter" 30 %, "Make Up" 40 %), through rdx-render's direct engine path on a data
folder that make-content wrote. Lists the loudest and the quietest renders and fails when the
stereo sum of a render peaks at --max-peak dBFS or above, clips, or has an RMS below --min-rms.

Each humanize value is a sweep of its own. At 0 every stroke that shares a tick lands on one frame:
the same result on every run. At 10, the engine's default, each run draws its timing from the
clock, and a render's peak scatters by a dB or two from run to run.

    tools/make-content/level_sweep.py --render build-x/bin/rdx-render --data build-x/content
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

KIT_COUNT = 12
VARIATIONS = (0, 14, 23)
BARS = 8
FILL_BARS = (3, 7)

LEVELS = re.compile(r"rdx-render: peak (-?inf|-?[0-9.]+) dBFS, RMS (-?inf|-?[0-9.]+) dBFS(?:, ([0-9]+) samples clipped)?")
VARIATION_COUNT = re.compile(r"variation [0-9]+ of ([0-9]+)")
# A row of the rhythm table: {"Maksum", "115", "110-150", ...
RHYTHM_ROW = re.compile(r'\{"([^"]+)", "1[0-9][0-9]", "([0-9]+)-([0-9]+)"')


def rhythm_table(source_root):
    """(name, top of the tempo range) of every row of the rhythm table, in row order."""
    with open(os.path.join(source_root, "src", "engine", "RhythmInfo.cpp"), encoding="utf-8") as f:
        rows = RHYTHM_ROW.findall(f.read())
    if len(rows) != 36:
        sys.exit(f"level_sweep: expected 36 rows in the rhythm table of src/engine/RhythmInfo.cpp, found {len(rows)}")
    return [(name, int(top)) for name, _, top in rows]


def decibels(text):
    return float("-inf") if text.endswith("inf") else float(text)


def render(options, out_dir, humanize, rhythm, bpm, variation, kit):
    """(peak dBFS, RMS dBFS, clipped samples), or None and rdx-render's output when it failed."""
    out = os.path.join(out_dir, f"{rhythm}-{variation}-{kit}-{humanize}.wav".replace(" ", "_"))
    command = [options.render, "--data", options.data, "--rhythm", rhythm, "--variation", str(variation),
               "--kit", str(kit), "--bpm", str(bpm), "--bars", str(BARS), "--humanize", str(humanize),
               "--quiet", "--out", out]
    for bar in FILL_BARS:
        command += ["--fill-at", str(bar)]
    result = subprocess.run(command, capture_output=True, text=True)
    if os.path.exists(out):
        os.remove(out)
    match = LEVELS.search(result.stdout)
    if result.returncode != 0 or not match:
        return None, result.stdout + result.stderr
    return (decibels(match.group(1)), decibels(match.group(2)), int(match.group(3) or 0)), result.stdout


def variation_count(options, out_dir, rhythm):
    _, text = render(options, out_dir, 0, rhythm, 120, 0, 0)
    match = VARIATION_COUNT.search(text)
    if not match:
        sys.exit(f"level_sweep: cannot render {rhythm}:\n{text}")
    return int(match.group(1))


def describe(case, levels):
    rhythm, bpm, variation, kit, humanize = case
    peak, rms, clipped = levels
    return (f"  {rhythm:<15} {bpm:3d} BPM  var {variation:2d}  kit {kit:2d}  humanize {humanize:2d}:  "
            f"peak {peak:6.1f} dBFS  RMS {rms:6.1f} dBFS" + (f"  {clipped} samples clipped" if clipped else ""))


def report(options, humanize, measured):
    print(f"humanize {humanize}:")
    print("  loudest peaks:")
    for case, levels in sorted(measured, key=lambda m: -m[1][0])[:options.worst]:
        print("  " + describe(case, levels))
    print("  lowest RMS:")
    for case, levels in sorted(measured, key=lambda m: m[1][1])[:options.worst]:
        print("  " + describe(case, levels))
    print("  by kit: highest peak, lowest .. highest RMS")
    for kit in range(KIT_COUNT):
        renders = [m for m in measured if m[0][3] == kit]
        if not renders:
            continue
        loudest = max(renders, key=lambda m: m[1][0])
        quietest = min(renders, key=lambda m: m[1][1])
        print(f"    kit {kit:2d}:  peak {loudest[1][0]:6.1f} dBFS  "
              f"RMS {quietest[1][1]:6.1f} .. {max(m[1][1] for m in renders):6.1f} dBFS  "
              f"(peak: {loudest[0][0]} var {loudest[0][2]}; lowest RMS: {quietest[0][0]} var {quietest[0][2]})")
    print(f"  worst: peak {max(m[1][0] for m in measured):.1f} dBFS, RMS {min(m[1][1] for m in measured):.1f} dBFS; "
          f"{sum(1 for m in measured if m[1][2] > 0)} of {len(measured)} renders clip")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--render", required=True, help="the rdx-render program")
    parser.add_argument("--data", required=True, help="a data folder written by make-content")
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."),
                        help="the source tree, for its rhythm table (default: the one holding this script)")
    parser.add_argument("--max-peak", type=float, default=-1.0, help="peaks must stay below this, dBFS (default -1)")
    parser.add_argument("--min-rms", type=float, default=-24.0, help="lowest RMS allowed, dBFS (default -24)")
    parser.add_argument("--humanize", type=int, action="append",
                        help="timing variation in percent; repeatable (default: 0 and 10)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="renders at a time")
    parser.add_argument("--worst", type=int, default=8, help="how many of the loudest and quietest to list")
    options = parser.parse_args()
    humanizes = options.humanize or [0, 10]

    rhythms = rhythm_table(options.source)
    with tempfile.TemporaryDirectory(prefix="rdx-level-sweep-") as out_dir:
        cases = []
        for name, top in rhythms:
            count = variation_count(options, out_dir, name)
            for humanize in humanizes:
                for variation in sorted({min(v, count - 1) for v in VARIATIONS}):
                    for kit in range(KIT_COUNT):
                        cases.append((name, top, variation, kit, humanize))
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
            results = list(pool.map(lambda c: render(options, out_dir, c[4], *c[:4]), cases))

    print(f"level_sweep: {len(cases)} renders: {len(rhythms)} rhythms x variations {VARIATIONS} x {KIT_COUNT} kits "
          f"x humanize {humanizes}; {BARS} bars, fills at bars {FILL_BARS}, the top of each tempo range")
    failed = []
    measured = []
    for case, (levels, text) in zip(cases, results):
        if levels is None:
            failed.append(f"  {case}: rdx-render failed:\n{text}")
            continue
        measured.append((case, levels))
        peak, rms, clipped = levels
        if peak >= options.max_peak or clipped > 0 or rms < options.min_rms:
            failed.append(describe(case, levels))
    for humanize in humanizes:
        report(options, humanize, [m for m in measured if m[0][4] == humanize])
    if failed:
        print(f"level_sweep: {len(failed)} renders out of bounds (peak below {options.max_peak} dBFS, "
              f"RMS from {options.min_rms} dBFS, nothing clipped):")
        print("\n".join(failed))
        return 1
    print(f"level_sweep: every render peaks below {options.max_peak} dBFS, none clips, "
          f"every RMS is {options.min_rms} dBFS or above")
    return 0


if __name__ == "__main__":
    sys.exit(main())
