#!/usr/bin/env python3
"""The whole rdx-render job on MIDI input, as a real-time factor: a generated 6-minute dense drum
MIDI file rendered with --direct into a stereo WAV file, timed from start to exit (reading the
content and the file, the render, writing the WAV file).

    bench/rdx_render_midi.py --data build/rdx-render-content build/bin/rdx-render [OTHER-RDX-RENDER ...]

Several programs (say, this tree's and main's) run in turn, --runs times each, and the best and
median of each are printed side by side, so that they share the machine's load alike.
"""
import argparse
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import time

DIVISION = 480
BPM = 120
MINUTES = 6


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def dense_midi():
    """Sixteenths on kick, snare and hi-hat with ghost notes, toms and cymbals between, on
    channel 10 at 120 BPM: about 24 notes a second."""
    rng = random.Random(40)
    events = []  # (tick, bytes)
    sixteenth = DIVISION // 4
    steps = MINUTES * 60 * BPM // 60 * 4
    for step in range(steps):
        tick = step * sixteenth
        notes = [(42, 60 + rng.randrange(60))]
        if step % 4 == 0:
            notes.append((36, 100 + rng.randrange(27)))
        if step % 8 == 4:
            notes.append((38, 110 + rng.randrange(17)))
        elif rng.random() < 0.5:
            notes.append((38, 20 + rng.randrange(30)))
        if rng.random() < 0.4:
            notes.append((rng.choice([41, 43, 45, 47, 48, 50]), 50 + rng.randrange(77)))
        if step % 16 == 0 or rng.random() < 0.15:
            notes.append((rng.choice([49, 51, 53, 57]), 60 + rng.randrange(67)))
        if rng.random() < 0.3:
            notes.append((rng.choice([37, 39, 54, 56, 60, 61, 62, 63, 64]), 40 + rng.randrange(87)))
        for note, velocity in notes:
            offset = rng.randrange(-8, 9) if step else rng.randrange(0, 9)
            events.append((tick + offset, bytes([0x99, note, velocity])))
            events.append((tick + offset + 30, bytes([0x89, note, 0])))
    events.sort(key=lambda e: e[0])
    track = bytearray()
    track += b"\x00\xff\x51\x03" + (60_000_000 // BPM).to_bytes(3, "big")
    track += b"\x00\xff\x58\x04\x04\x02\x18\x08"
    last = 0
    for tick, data in events:
        track += var_len(tick - last) + data
        last = tick
    track += b"\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION) + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data", required=True, help="the content folder (build/rdx-render-content)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        midi = os.path.join(folder, "dense.mid")
        with open(midi, "wb") as f:
            f.write(dense_midi())
        seconds = MINUTES * 60
        times = {p: [] for p in args.programs}
        outputs = {}
        for run in range(args.runs):
            for i, program in enumerate(args.programs):
                out = os.path.join(folder, f"out{i}.wav")
                command = [program, "--direct", "--data", args.data, "--midi", midi, "--humanize", "0",
                           "--quiet", "--out", out]
                start = time.monotonic()
                done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                elapsed = time.monotonic() - start
                if done.returncode != 0:
                    sys.exit(f"{program} failed:\n{done.stdout}")
                times[program].append(elapsed)
                with open(out, "rb") as f:
                    outputs[program] = f.read()
        print(f"rdx-render --direct --midi, {MINUTES} minutes of dense MIDI, whole job, {args.runs} runs each:")
        for program in args.programs:
            best = min(times[program])
            median = statistics.median(times[program])
            print(f"  {program}: best {best:.3f} s ({seconds / best:.0f} x real time), "
                  f"median {median:.3f} s ({seconds / median:.0f} x real time)")
        files = list(outputs.values())
        print("  the WAV files are " + ("identical" if all(f == files[0] for f in files) else "DIFFERENT"))


if __name__ == "__main__":
    main()
