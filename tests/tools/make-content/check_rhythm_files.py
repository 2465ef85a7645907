"""Checks a data folder's rhythm files with a reader independent of the plug-in (mido).

usage: check_rhythm_files.py DATA_FOLDER TABLE

TABLE is a text file the test writes: one line "rhythm<TAB>identifier<TAB>name<TAB>metre<TAB>tempo range"
per row of the rhythm table, and one line "notes<TAB>n n n ..." with the notes the kits map.
Prints one line per rhythm file, "problem: ..." for each fault, and a closing count; exits 1
when there is a problem.
"""
import math
import os
import re
import struct
import sys

import mido

PATTERNS = 24
VARIATION_CHANNEL = 0  # mido counts channels from 0: the file's channel 1
FILL_CHANNEL = 9       # channel 10

problems = []


def problem(text):
    problems.append(text)
    print("problem: " + text)


def chunk_problems(path):
    """Walks the chunks: a 6-byte MThd, then exactly the announced MTrk chunks, nothing else."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd" or len(data) < 14:
        return ["no MThd header"]
    length, fmt, ntracks, division = struct.unpack(">IHHH", data[4:14])
    found = []
    if length != 6:
        found.append("header length %d" % length)
    if fmt != 1:
        found.append("format %d" % fmt)
    if division == 0 or division & 0x8000:
        found.append("division %d" % division)
    pos, tracks = 8 + length, 0
    while pos < len(data):
        tag, size = data[pos:pos + 4], struct.unpack(">I", data[pos + 4:pos + 8])[0]
        if tag != b"MTrk":
            found.append("chunk %r" % tag)
        tracks += 1
        pos += 8 + size
    if pos != len(data):
        found.append("the last chunk runs past the end of the file")
    if tracks != ntracks:
        found.append("%d track chunks, the header says %d" % (tracks, ntracks))
    return found


def read_file(path, label):
    if not os.path.isfile(path):
        problem("%s: missing" % label)
        return None
    found = chunk_problems(path)
    for text in found:
        problem("%s: %s" % (label, text))
    if found:
        return None
    try:
        return mido.MidiFile(path)
    except Exception as error:  # mido raises several kinds on malformed data
        problem("%s: mido cannot read it: %s" % (label, error))
        return None


def conductor(midi, label, numerator, denominator):
    """The first track: time signature and tempo, no notes. Returns the tempo in BPM."""
    first = midi.tracks[0]
    signatures = [m for m in first if m.type == "time_signature"]
    tempos = [m for m in first if m.type == "set_tempo"]
    if any(m.type in ("note_on", "note_off") for m in first):
        problem("%s: notes in the first track" % label)
    if len(signatures) != 1 or (signatures[0].numerator, signatures[0].denominator) != (numerator, denominator):
        problem("%s: time signature %s, not %d/%d" % (
            label, [(m.numerator, m.denominator) for m in signatures], numerator, denominator))
    if len(tempos) != 1:
        problem("%s: %d tempo events in the first track" % (label, len(tempos)))
        return None
    return mido.tempo2bpm(tempos[0].tempo)


def pattern(track, label, layout):
    """The note-ons of one track as (tick, note, velocity) and the channel of its last note-on."""
    tick, ons, offs, channels = 0, [], [], set()
    for message in track:
        tick += message.time
        if message.type == "note_on":
            channels.add(message.channel)
            ons.append((tick, message.note, message.velocity, message.channel))
            if not 1 <= message.velocity <= 127:
                problem("%s: note-on with velocity %d at tick %d" % (label, message.velocity, tick))
            if message.note not in layout:
                problem("%s: note %d is not mapped by the kits" % (label, message.note))
        elif message.type == "note_off":
            offs.append((tick, message.note))
        elif not message.is_meta:
            problem("%s: %s message" % (label, message.type))
    if not track or track[-1].type != "end_of_track":
        problem("%s: no end-of-track event at its end" % label)
    if not ons:
        problem("%s: no notes" % label)
        return [], None, []
    if len(offs) != len(ons):
        problem("%s: %d note-ons, %d note-offs" % (label, len(ons), len(offs)))
    if len(channels) != 1:
        problem("%s: notes on channels %s" % (label, sorted(channels)))
    return ons, ons[-1][3], offs


def pattern_bars(ons, offs, bar_ticks, label):
    """Bars as the plug-in rounds them: the last note-on must lie strictly inside the final bar."""
    last = max(t for t, _, _, _ in ons)
    if last % bar_ticks == 0:
        problem("%s: its last note-on (tick %d) lies on a bar line" % (label, last))
    bars = max(1, math.ceil(last / bar_ticks))
    late = [t for t, _ in offs if t > bars * bar_ticks]
    if late:
        problem("%s: a note-off at tick %d after the pattern end" % (label, late[0]))
    return bars


def check_rhythm(folder, identifier, name, metre, tempo_range, layout):
    match = re.match(r"(\d+)/(\d+)", metre)
    numerator, denominator = int(match.group(1)), int(match.group(2))
    low, high = (int(x) for x in tempo_range.split("-"))
    label = "%s.mid (%s)" % (identifier, name)
    midi = read_file(os.path.join(folder, identifier + ".mid"), label)
    if midi is None:
        return
    conductor(midi, label, numerator, denominator)
    bar_ticks = numerator * 4 * midi.ticks_per_beat // denominator
    tracks = midi.tracks[1:]
    patterns = []
    for index, track in enumerate(tracks):
        ons, channel, offs = pattern(track, "%s track %d" % (label, index + 2), layout)
        patterns.append((ons, channel, offs))
    kinds = [channel for _, channel, _ in patterns]
    if kinds != [VARIATION_CHANNEL] * PATTERNS + [FILL_CHANNEL] * PATTERNS:
        problem("%s: track kinds %s, not 24 variations on channel 1 then 24 fills on channel 10" % (
            label, [("var" if c == VARIATION_CHANNEL else "ch%s" % (None if c is None else c + 1)) for c in kinds]))
    bars = [pattern_bars(ons, offs, bar_ticks, "%s track %d" % (label, i + 2))
            for i, (ons, _, offs) in enumerate(patterns) if ons]
    variation_bars, fill_bars = set(bars[:PATTERNS]), set(bars[PATTERNS:])
    if len(variation_bars) != 1:
        problem("%s: variations of %s bars" % (label, sorted(variation_bars)))
    if fill_bars != {1}:
        problem("%s: fills of %s bars, not 1" % (label, sorted(fill_bars)))
    print("%s: %d/%d, %d tracks, variations of %s bars, fills of %s bar" % (
        label, numerator, denominator, len(tracks), sorted(variation_bars), sorted(fill_bars)))

    for number in range(1, 2 * PATTERNS + 1):
        drag_label = "%s%02d.mid" % (identifier, number)
        single = read_file(os.path.join(folder, drag_label), drag_label)
        if single is None:
            continue
        bpm = conductor(single, drag_label, numerator, denominator)
        if bpm is not None and abs(bpm - (low + high) / 2) > 0.01:
            problem("%s: tempo %.3f, not the middle of %s" % (drag_label, bpm, tempo_range))
        if len(single.tracks) != 2:
            problem("%s: %d tracks, not a time-signature track and one pattern" % (drag_label, len(single.tracks)))
        elif number - 1 < len(tracks) and list(single.tracks[1]) != list(tracks[number - 1]):
            problem("%s: differs from track %d of %s.mid" % (drag_label, number + 1, identifier))


def main():
    folder, table = sys.argv[1], sys.argv[2]
    rows, layout = [], set()
    for line in open(table, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "rhythm":
            rows.append(fields[1:])
        elif fields[0] == "notes":
            layout = {int(n) for n in fields[1].split()}
    expected = set()
    for identifier, name, metre, tempo_range in rows:
        expected.add(identifier + ".mid")
        expected.update("%s%02d.mid" % (identifier, n) for n in range(1, 2 * PATTERNS + 1))
        check_rhythm(folder, identifier, name, metre, tempo_range, layout)
    extra = sorted(f for f in os.listdir(folder) if f.endswith(".mid") and f not in expected)
    if extra:
        problem("files that belong to no rhythm: %s" % extra[:5])
    print("checked %d rhythm files and %d drag-out files: %d problems" % (
        len(rows), len(rows) * 2 * PATTERNS, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
