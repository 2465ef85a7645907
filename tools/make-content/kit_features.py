#!/usr/bin/python3
"""Sound features of the generated kits, measured on single hits rendered through the engine.

For every kit it writes a MIDI file that strikes each mapped note alone at velocities 40, 80 and
120, renders it with rdx-render's direct engine path (engine defaults: every strip on output pair
1, the limiter on) and measures each hit: peak and RMS, attack, decay to -40 dB, spectral centroid,
spectral flatness in 2-16 kHz, noise-to-tone ratio, the share of energy in a few bands, pitch drop
of the membranes, and the correlation of left and right. Per sound it adds the level rise and the
brightening from velocity 40 to 120.

Beside them it measures the mono sum of each hit as recordings of acoustic kits are measured, so the
two compare (the "300 ms" features, times from the onset 30 dB under the peak): centroid and spread,
the power-weighted mean and standard deviation of the spectrum of the first 300 ms; flatness in
2-16 kHz over 23 ms frames of the first 300 ms, weighted by each frame's energy in that band;
noise-to-tone in the same 300 ms spectrum between 40 Hz and 16 kHz, where a bin more than 10 dB
above the median of its +-60 Hz neighbourhood is tone and the rest noise; attack, 10 % to 90 % of
the maximum of the analytic signal's envelope; and the brightening of that centroid from velocity
40 to 120.

The hits for RANGES and RECORDED are measured dry: the tool renders from a copy of the kit description without the "Reverb"
channels (the samples are the same files), so a decay is the instrument's, not the room's.

The table of recorded ranges (TABLE below) is held on renders at rdx-render's defaults, the
default reverb send and the limiter in, as a user hears the kit: per class, from the velocity-120
stroke, decay (from the top of the 10 ms RMS envelope to its last frame above top - 40 dB), attack
(10 % to 90 % of the analytic envelope's maximum), centroid, spread, flatness and noise-to-tone of
the first 300 ms as above, width (L/R correlation of the first 300 ms), f0 (the strongest low mode
40-300 ms after the onset), glide (semitones of the first 30 ms over f0), and against velocity 40
the rise of the first 300 ms' RMS (vlev) and of the centroid (vbri). --table prints, per class and
feature, the values over the kits against those ranges and the share outside.

With --check it asserts the ranges an acoustic kit keeps (RANGES below), the ranges of recorded hits
of the same classes (RECORDED below) and that no hit clips (rdx-render counts no clipped sample,
every hit peaks below MAX_PEAK_DB), and exits 1 on a miss.

    tools/make-content/kit_features.py --render build/bin/rdx-render --data build/rdx-render-content
"""
import argparse
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import tempfile
import wave

import mido
import numpy as np

RATE = 44100
VELOCITIES = (40, 80, 120)
BPM = 60          # one beat is one second
TICKS = 480       # per beat

# Note -> (class, slot seconds). A slot holds one hit and its silence before the next.
CLASSES = {
    36: ("kick", 2.0), 38: ("snare", 2.0), 37: ("sidestick", 1.0),
    41: ("tom", 2.0), 43: ("tom", 2.0), 45: ("tom", 2.0), 47: ("tom", 2.0), 48: ("tom", 2.0), 50: ("tom", 2.0),
    42: ("hat-closed", 1.0), 44: ("hat-pedal", 1.0), 46: ("hat-open", 3.5),
    51: ("ride", 6.0), 53: ("bell", 6.0), 49: ("crash", 8.5), 52: ("china", 8.5), 55: ("splash", 6.0),
    61: ("dum", 2.0), 56: ("tek", 1.0), 60: ("ka", 1.0), 63: ("frame-dum", 2.0), 64: ("frame-tek", 1.0),
    54: ("tambourine", 1.5), 58: ("finger-cymbals", 5.0),
}

METALS = {"hat-closed", "hat-pedal", "hat-open", "ride", "bell", "crash", "china", "splash"}

# The ranges --check asserts: class -> [(feature, velocity or None for every velocity, low, high)].
# Feature names are those of measure() and of the per-sound rise ("rise_db", "brighten").
RANGES = {
    "hat-closed": [("decay40", None, 0.08, 0.25), ("flatness", None, 0.2, 1), ("corr", 120, 0.5, 0.8)],
    "hat-pedal": [("attack_ms", None, 5, 15), ("decay40", None, 0.06, 0.3), ("flatness", None, 0.2, 1),
                  ("corr", 120, 0.5, 0.8)],
    "hat-open": [("attack_ms", 120, 10, 40), ("decay40", 120, 1.0, 2.0), ("flatness", None, 0.2, 1),
                 ("corr", 120, 0.5, 0.8)],
    "crash": [("attack_ms", 120, 10, 50), ("decay40", 120, 3.0, 8.0), ("flatness", 120, 0.2, 1),
              ("corr", 120, 0.5, 0.8)],
    "china": [("attack_ms", 120, 10, 50), ("decay40", 120, 2.0, 8.0), ("flatness", 120, 0.2, 1),
              ("corr", 120, 0.5, 0.8)],
    "splash": [("attack_ms", 120, 5, 50), ("decay40", 120, 1.0, 4.0), ("corr", 120, 0.5, 0.8)],
    "ride": [("attack_ms", 120, 0, 10), ("decay40", 120, 2.0, 8.0), ("corr", 120, 0.5, 0.8)],
    "bell": [("decay40", 120, 2.0, 5.0), ("ntr_db", 120, -40, 0), ("corr", 120, 0.5, 0.8)],
    "snare": [("wires_decay40", None, 0.15, 0.3), ("wires_share", None, 0.1, 1), ("air_to_wires", 120, 0, 0.35)],
    "sidestick": [("decay40", 120, 0.03, 0.25), ("attack_ms", 120, 0, 5)],
    "kick": [("pitch_drop", 120, 2, 5)],
    "tom": [("pitch_drop", 120, 2, 4)],
    "dum": [("mode_top_hz", 120, 1000, 2500)],
    "tek": [("attack_ms", None, 1, 3), ("decay40", None, 0.06, 0.15)],
    "ka": [("attack_ms", None, 1, 3), ("decay40", None, 0.06, 0.15)],
    "frame-dum": [("centroid", 120, 0, 600)],
    "tambourine": [("band_share_4_12k", 120, 0.5, 1), ("ntr_db", 120, 0, 60)],
    "finger-cymbals": [("decay40", 120, 1.0, 6.0), ("ntr_db", 120, -60, 0)],
}

# Recorded acoustic hits of the same classes, on the 300 ms features: class -> [(feature, velocity
# or None, low, high)]. The timbre is that of the hard (velocity 120) stroke. --check asserts each
# range widened by a quarter of its span (an eighth at either end): a synthetic kit need not sit
# inside the few kits recorded, only among them.
RECORDED = {
    "sidestick": [("centroid300", 120, 720, 2400), ("spread300", 120, 1000, 2400)],
    "ride": [("flatness300", 120, 0.05, 0.19), ("spread300", 120, 2100, 5600)],
    "bell": [("ntr300_db", 120, -7, 1), ("centroid300", 120, 2400, 7500)],
    "dum": [("flatness300", 120, 0.04, 0.09), ("centroid300", 120, 330, 840)],
    "frame-tek": [("attack10_90_ms", 120, 2.4, 6.3)],
    "ka": [("attack10_90_ms", 120, 2.6, 6.3), ("flatness300", 120, 0.010, 0.034)],
    "tambourine": [("brighten300", 120, 0.97, 1.04), ("ntr300_db", 120, 17, 25)],
    "hat-closed": [("brighten300", 120, 0.70, 1.07)],
    "snare": [("brighten300", 120, 0.58, 1.21)],
}
RECORDED_SLACK = 0.125


def widened(low, high):
    slack = RECORDED_SLACK * (high - low)
    return low - slack, high + slack


# The ranges of recorded acoustic hits, each already widened by a quarter of its span, on the
# features of hits rendered at rdx-render's defaults (the default reverb send and the limiter in):
# row title -> (note, {feature: (low, high)}). Timbre and time are those of the velocity-120 stroke;
# vlev and vbri compare it with the velocity-40 one. A class with too few recordings of a feature
# has no range for it.
TABLE_FEATURES = ("decay", "attack", "cent", "spread", "flat", "ntr", "width", "f0", "glide", "vlev", "vbri")
TABLE = {
    "kick": (36, {"decay": (0.25, 0.48), "attack": (2.9, 16.7), "cent": (43, 266), "spread": (36, 1086),
                  "flat": (-0.030, 0.162), "ntr": (-15.2, 39.0), "f0": (33, 150), "glide": (-4.0, 10.7),
                  "vlev": (5.1, 34.1), "vbri": (1.01, 1.59)}),
    "snare": (38, {"decay": (0.12, 0.73), "attack": (0.8, 14.2), "cent": (137, 3048), "spread": (131, 4715),
                   "flat": (-0.022, 0.227), "ntr": (-14.1, 14.7), "vlev": (7.6, 31.3), "vbri": (0.49, 1.45)}),
    "side stick": (37, {"decay": (0.14, 0.40), "attack": (0.4, 22.6), "cent": (532, 3238), "spread": (801, 3047),
                        "flat": (0.016, 0.105), "ntr": (-6.3, 37.3), "vlev": (7.9, 33.0), "vbri": (0.61, 1.49)}),
    "tom low": (41, {"attack": (1.6, 19.5), "cent": (76, 789), "spread": (128, 2161), "flat": (0.004, 0.040),
                     "ntr": (-12.9, 15.8), "f0": (53, 181), "glide": (1.8, 4.2), "vlev": (6.3, 20.1),
                     "vbri": (1.04, 1.99)}),
    "tom mid": (47, {"decay": (0.34, 2.49), "attack": (0.6, 7.9), "cent": (102, 723), "spread": (75, 2123),
                     "flat": (0.001, 0.077), "ntr": (-19.0, 39.8), "f0": (63, 135), "glide": (1.2, 6.1),
                     "vlev": (9.1, 17.9), "vbri": (1.06, 2.02)}),
    "tom high": (50, {"decay": (0.36, 2.25), "attack": (0.6, 11.9), "cent": (125, 694), "spread": (80, 1719),
                      "flat": (-0.006, 0.078), "ntr": (-21.7, 40.3), "f0": (77, 161), "glide": (1.2, 5.5),
                      "vlev": (9.4, 18.8), "vbri": (0.93, 2.46)}),
    "closed hat": (42, {"attack": (0.4, 50.9), "cent": (2771, 17158), "spread": (2295, 6581),
                        "flat": (0.125, 0.445), "ntr": (3.8, 14.8), "vlev": (14.2, 27.6), "vbri": (0.62, 1.20)}),
    "pedal hat": (44, {"attack": (3.1, 27.6), "cent": (1900, 17698), "spread": (3547, 7384), "flat": (0.220, 0.426),
                       "ntr": (10.0, 23.4)}),
    "open hat": (46, {"decay": (0.48, 8.43), "attack": (0.9, 90.7), "cent": (861, 12275), "spread": (1676, 6316),
                      "flat": (0.018, 0.426), "ntr": (1.6, 11.1), "vlev": (9.5, 27.0), "vbri": (0.55, 2.16)}),
    "crash": (49, {"attack": (0.1, 389.4), "cent": (2083, 8971), "spread": (1883, 3486), "flat": (-0.039, 0.319),
                   "ntr": (-2.7, 11.4), "width": (-0.19, 0.65), "vlev": (12.6, 20.4), "vbri": (0.42, 4.14)}),
    "china": (52, {"attack": (0.1, 389.4), "cent": (2083, 8971), "spread": (1773, 3529), "flat": (-0.039, 0.319),
                   "ntr": (-3.0, 12.8), "width": (-0.19, 0.65), "vlev": (12.6, 20.4), "vbri": (0.42, 4.14)}),
    "ride": (51, {"attack": (0.1, 320.1), "cent": (823, 18562), "spread": (1623, 7125), "flat": (0.012, 0.223),
                  "ntr": (-9.8, 6.4), "width": (-0.25, 0.43), "vlev": (9.4, 26.0), "vbri": (0.29, 9.46)}),
    "ride bell": (53, {"attack": (0.4, 64.2), "cent": (1799, 9993), "spread": (1026, 5008), "flat": (-0.016, 0.105),
                       "ntr": (-9.0, 3.0), "width": (-0.37, 0.50), "vlev": (9.7, 20.3), "vbri": (0.70, 1.43)}),
    "goblet dum": (61, {"decay": (0.19, 0.84), "attack": (0.5, 18.7), "cent": (264, 1059), "spread": (625, 1484),
                        "flat": (0.027, 0.106), "ntr": (-5.9, 24.1), "width": (0.92, 0.99), "f0": (62, 81)}),
    "goblet tek": (56, {"decay": (0.24, 0.34), "attack": (1.9, 8.1), "cent": (304, 1202), "spread": (260, 918),
                        "flat": (0.002, 0.048), "ntr": (-4.4, 3.8), "width": (0.90, 0.96)}),
    "goblet ka": (60, {"decay": (0.14, 0.38), "attack": (2.1, 7.9), "cent": (339, 1176), "spread": (378, 852),
                       "flat": (0.004, 0.039), "ntr": (-10.7, 34.0), "width": (0.78, 1.02)}),
    "frame dum": (63, {"decay": (0.13, 1.37), "attack": (0.5, 19.5), "cent": (62, 1415), "spread": (52, 2439),
                       "flat": (-0.007, 0.140), "ntr": (-20.5, 40.1), "width": (0.92, 0.99), "f0": (55, 147)}),
    "frame tek": (64, {"decay": (0.14, 0.38), "attack": (1.9, 8.1), "cent": (284, 1672), "spread": (188, 4661),
                       "flat": (-0.120, 0.660), "ntr": (-11.3, 38.1), "width": (0.90, 0.96)}),
    "tambourine": (54, {"decay": (0.22, 0.44), "attack": (2.1, 33.0), "cent": (5137, 11042), "spread": (1115, 4942),
                        "flat": (0.009, 0.189), "ntr": (14.9, 26.8), "vlev": (10.5, 19.9), "vbri": (0.95, 1.05)}),
    # Compared with struck bells, which ring shorter than finger cymbals: their decay is not held.
    "finger cymbals": (58, {"attack": (0.6, 12.4), "cent": (283, 18727), "spread": (531, 5127),
                            "flat": (0.007, 0.075), "ntr": (-17.0, 18.4), "width": (0.07, 1.07),
                            "vlev": (12.8, 19.1), "vbri": (0.80, 3.10)}),
}
TABLE_NOTES = {note: title for title, (note, _) in TABLE.items()}


# Every sound: the level rises 15-20 dB from velocity 40 to 120 (a dB of slack each way) and the
# hard stroke is the brighter one (a higher spectral centroid).
RISE = ("rise_db", 14.0, 21.0)
BRIGHTEN = ("brighten", 1.0, 100.0)
# No hit, even the hardest, comes near full scale: the headroom the level sweep asks of a groove.
MAX_PEAK_DB = -1.0
LEVELS = re.compile(r"rdx-render: peak (-?inf|-?[0-9.]+) dBFS, RMS (-?inf|-?[0-9.]+) dBFS(?:, ([0-9]+) samples clipped)?")


def kit_maps(data):
    """{kit name: [notes]} and the kit names in table order, from the kit description."""
    with open(os.path.join(data, "data", "SetupData.xml"), encoding="utf-8") as f:
        xml = f.read()
    maps = {}
    for name, body in re.findall(r"<Map>\s*<Name>([^<]*)</Name>(.*?)</Map>", xml, re.S):
        maps[name] = [int(n) for n in re.findall(r"<Number>([0-9]+)</Number>", body)]
    kits = re.findall(r"<Kit>\s*<Name>([^<]*)</Name>", xml)
    return kits, maps


def dry_copy(data, into):
    """A data folder beside `into` whose kit description plays no "Reverb" channel."""
    os.makedirs(os.path.join(into, "data"))
    os.symlink(os.path.abspath(os.path.join(data, "samples")), os.path.join(into, "samples"))
    for name in os.listdir(os.path.join(data, "data")):
        if name != "SetupData.xml":
            os.symlink(os.path.abspath(os.path.join(data, "data", name)), os.path.join(into, "data", name))
    with open(os.path.join(data, "data", "SetupData.xml"), encoding="utf-8") as f:
        xml = f.read()
    xml = re.sub(r"\s*<Channel><Name>Reverb</Name><Filename>[^<]*</Filename></Channel>", "", xml)
    with open(os.path.join(into, "data", "SetupData.xml"), "w", encoding="utf-8") as f:
        f.write(xml)


def hit_plan(notes):
    """[(note, velocity, start seconds, slot seconds)] for one kit's notes."""
    plan, at = [], 0.5
    for note in sorted(notes):
        slot = CLASSES[note][1]
        for velocity in VELOCITIES:
            plan.append((note, velocity, at, slot))
            at += slot
    return plan, at


def write_midi(plan, end, path):
    song = mido.MidiFile(ticks_per_beat=TICKS)
    track = mido.MidiTrack()
    song.tracks.append(track)
    now = 0
    for note, velocity, start, _ in plan:
        tick = round(start * TICKS * BPM / 60)
        track.append(mido.Message("note_on", channel=9, note=note, velocity=velocity, time=tick - now))
        track.append(mido.Message("note_off", channel=9, note=note, velocity=0, time=1))
        now = tick + 1
    track.append(mido.MetaMessage("end_of_track", time=round(end * TICKS * BPM / 60) - now))
    song.save(path)


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 3 or w.getnchannels() != 2:
            sys.exit(f"kit_features: {path}: expected 24-bit stereo")
        raw = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8).reshape(-1, 3)
    value = raw[:, 0].astype(np.int32) | (raw[:, 1].astype(np.int32) << 8) | (raw[:, 2].astype(np.int32) << 16)
    value = np.where(value >= 1 << 23, value - (1 << 24), value)
    return (value / 8388608.0).reshape(-1, 2).T


def db(x):
    return 10 * math.log10(max(x, 1e-30))


def envelope(power, width):
    """Mean power in windows of `width` frames, one value per frame (centred)."""
    kernel = np.ones(width) / width
    return np.convolve(power, kernel, mode="same")


def welch(x, size, hop):
    """Mean power spectrum of Hann windows; x shorter than one window is zero-padded."""
    if len(x) < size:
        x = np.concatenate([x, np.zeros(size - len(x))])
    window = np.hanning(size)
    count = 1 + (len(x) - size) // hop
    frames = np.stack([x[i * hop:i * hop + size] * window for i in range(count)])
    return np.mean(np.abs(np.fft.rfft(frames, axis=1)) ** 2, axis=0), np.fft.rfftfreq(size, 1 / RATE)


def lowpass(x, hz):
    """Causal second-order Butterworth low-pass (bilinear transform), run twice."""
    w = math.tan(math.pi * hz / RATE)
    norm = 1 / (1 + math.sqrt(2) * w + w * w)
    b0 = w * w * norm
    a1, a2 = 2 * (w * w - 1) * norm, (1 - math.sqrt(2) * w + w * w) * norm
    for _ in range(2):
        y = np.empty_like(x)
        x1 = x2 = y1 = y2 = 0.0
        for i, v in enumerate(x.tolist()):
            out = b0 * (v + 2 * x1 + x2) - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, out
            y[i] = out
        x = y
    return x


def band_envelope(left, right, low, high):
    """Power in low..high Hz per frame (256-frame Hann windows, hop 64), one value per hop."""
    size, hop = 256, 64
    window = np.hanning(size)
    freqs = np.fft.rfftfreq(size, 1 / RATE)
    band = (freqs >= low) & (freqs < high)
    total = 0
    for x in (left, right):
        frames = np.lib.stride_tricks.sliding_window_view(x, size)[::hop] * window
        total = total + np.sum(np.abs(np.fft.rfft(frames, axis=1)[:, band]) ** 2, axis=1)
    return total, hop


def decay_time(power, onset, threshold_db):
    """Seconds from the onset to the last moment the 5 ms envelope lies within threshold_db of its top."""
    env = envelope(power, int(0.005 * RATE))
    top = env.max()
    above = np.nonzero(env >= top * 10 ** (threshold_db / 10))[0]
    return (above[-1] - onset) / RATE


def pitch_drop(mid, onset, cls):
    """Semitones from the first cycles of the fundamental to where it settles (after 150 ms)."""
    tail = mid[onset + int(0.12 * RATE):onset + int(0.6 * RATE)]
    spectrum, freqs = welch(tail, 16384, 2048)
    band = (freqs > 25) & (freqs < 400)
    settled = freqs[band][np.argmax(spectrum[band])]
    # Below the second membrane mode (1.59 times the fundamental) for toms; the kicks' second mode
    # is weak, and a wide band follows a wide sweep.
    low = lowpass(mid[onset:onset + int(0.45 * RATE)], settled * (1.3 if cls == "tom" else 2.5))
    ups = np.nonzero((low[:-1] < 0) & (low[1:] >= 0))[0]
    ups = ups[ups > int(0.002 * RATE)]
    if len(ups) < 6:
        return float("nan"), settled
    # Sub-frame crossings by linear interpolation.
    times = ups + low[ups] / (low[ups] - low[ups + 1])
    periods = np.diff(times)
    first = RATE / np.mean(periods[:2])
    late = periods[times[:-1] > 0.15 * RATE]
    end = RATE / np.median(late) if len(late) else settled
    return 12 * math.log2(first / end), end


def analytic_envelope(x):
    """|x + i H(x)|: the envelope of the analytic signal, by the FFT."""
    count = len(x)
    spectrum = np.fft.fft(x)
    weights = np.zeros(count)
    weights[0] = 1
    if count % 2 == 0:
        weights[count // 2] = 1
        weights[1:count // 2] = 2
    else:
        weights[1:(count + 1) // 2] = 2
    return np.abs(np.fft.ifft(spectrum * weights))


def recorded_features(mid, onset):
    """The features measured on recordings: the mono sum's first 300 ms from the onset."""
    first = mid[onset:onset + int(0.3 * RATE)]
    if len(first) < int(0.3 * RATE):
        first = np.concatenate([first, np.zeros(int(0.3 * RATE) - len(first))])
    power = np.abs(np.fft.rfft(first)) ** 2
    freqs = np.fft.rfftfreq(len(first), 1 / RATE)
    total = max(float(np.sum(power)), 1e-30)
    centroid = float(np.sum(freqs * power) / total)
    spread = math.sqrt(float(np.sum((freqs - centroid) ** 2 * power) / total))

    size = int(0.023 * RATE)
    frames = np.lib.stride_tricks.sliding_window_view(first, size)[::size // 2] * np.hanning(size)
    frame_power = np.abs(np.fft.rfft(frames, axis=1)) ** 2
    frame_freqs = np.fft.rfftfreq(size, 1 / RATE)
    hi = (frame_freqs >= 2000) & (frame_freqs <= 16000)
    band = frame_power[:, hi] + 1e-30
    flat = np.exp(np.mean(np.log(band), axis=1)) / np.mean(band, axis=1)
    energy = np.sum(band, axis=1)
    flatness = float(np.sum(flat * energy) / max(float(np.sum(energy)), 1e-30))

    keep = (freqs >= 40) & (freqs <= 16000)
    p = power[keep]
    half = int(round(60 / (freqs[1] - freqs[0])))
    padded = np.pad(p, half, mode="edge")
    floor = np.median(np.lib.stride_tricks.sliding_window_view(padded, 2 * half + 1), axis=1)
    tonal = p > floor * 10
    ntr = db(float(np.sum(p[~tonal]))) - db(float(np.sum(p[tonal])))

    env = analytic_envelope(mid)
    top = env.max()
    rise10 = int(np.nonzero(env >= 0.1 * top)[0][0])
    rise90 = int(np.nonzero(env >= 0.9 * top)[0][0])
    return {"centroid300": centroid, "spread300": spread, "flatness300": flatness, "ntr300_db": ntr,
            "attack10_90_ms": 1000 * (rise90 - rise10) / RATE}


def first_pitch(mid, onset, settled, seconds):
    """Hz of the lowest mode over the first `seconds` from the onset: the zero crossings of the hit
    low-passed below the membrane's second mode (1.59 times the first), timed to a fraction of a
    frame, from 2 ms on (past the filter's own start)."""
    low = lowpass(mid[onset:onset + int((seconds + 0.02) * RATE)], settled * 1.45)
    # Both directions: a low kick swings through only one or two cycles in 30 ms.
    cross = np.nonzero(np.signbit(low[:-1]) != np.signbit(low[1:]))[0]
    cross = cross[(cross >= int(0.002 * RATE)) & (cross < int(seconds * RATE))]
    if len(cross) < 2:
        return float("nan")
    times = cross + low[cross] / (low[cross] - low[cross + 1])
    return RATE * (len(times) - 1) / (2 * (times[-1] - times[0]))


def table_measure(left, right):
    """The table's features of one hit rendered at the defaults (the mono sum unless named)."""
    mid = 0.5 * (left + right)
    power = mid ** 2
    fine = envelope(power, int(0.001 * RATE))
    onset = int(np.nonzero(fine >= fine.max() * 1e-3)[0][0])  # 30 dB under the peak
    rms = envelope(power, int(0.010 * RATE))
    top_at = int(np.argmax(rms))
    above = np.nonzero(rms >= rms[top_at] * 1e-4)[0]
    out = recorded_features(mid, onset)
    first = slice(onset, onset + int(0.3 * RATE))
    l, r = left[first], right[first]
    # 40-300 ms: past the stroke's glide and its contact noise, the head's strongest low mode.
    body = mid[onset + int(0.04 * RATE):onset + int(0.3 * RATE)]
    spectrum = np.abs(np.fft.rfft(body * np.hanning(len(body)), 1 << 16)) ** 2
    freqs = np.fft.rfftfreq(1 << 16, 1 / RATE)
    low = (freqs >= 30) & (freqs <= 400)
    f0 = float(freqs[low][np.argmax(spectrum[low])])
    # The attack on the envelope of the hit with the silence before it (as in a recording, not
    # wrapped around by the transform), averaged over 0.5 ms.
    lead = int(0.05 * RATE)
    env = analytic_envelope(np.concatenate([np.zeros(lead), mid]))
    env = np.convolve(env, np.ones(int(0.0005 * RATE)) / int(0.0005 * RATE), mode="same")
    rise10 = int(np.nonzero(env >= 0.1 * env.max())[0][0])
    rise90 = int(np.nonzero(env >= 0.9 * env.max())[0][0])
    out.update({
        "decay": (above[-1] - top_at) / RATE,
        "attack": 1000 * (rise90 - rise10) / RATE,
        "cent": out["centroid300"],
        "spread": out["spread300"],
        "flat": out["flatness300"],
        "ntr": out["ntr300_db"],
        "width": float(np.sum(l * r) / math.sqrt(max(np.sum(l * l) * np.sum(r * r), 1e-30))),
        "f0": f0,
        "glide": 12 * math.log2(first_pitch(mid, onset, f0, 0.03) / f0),
        "rms300_db": db(float(np.mean(mid[first] ** 2))),
    })
    return out


def measure(left, right, cls):
    power = 0.5 * (left ** 2 + right ** 2)
    fine = envelope(power, int(0.001 * RATE))
    top = fine.max()
    onset = int(np.nonzero(fine >= top * 1e-3)[0][0])  # 30 dB under the top
    # The attack ends where the envelope first comes within 1 dB of its top: the arg max of a noisy
    # envelope wanders along a broad bloom.
    peak_at = int(np.nonzero(fine >= top * 10 ** (-0.1))[0][0])
    decay40 = decay_time(power, onset, -40)
    body = slice(onset, onset + max(int(min(decay40, 1.5) * RATE), 2048))
    mid = 0.5 * (left + right)
    pl, freqs = welch(left[body], 1024, 256)
    pr, _ = welch(right[body], 1024, 256)
    spectrum = pl + pr
    centroid = float(np.sum(freqs * spectrum) / np.sum(spectrum))
    hi = (freqs >= 2000) & (freqs <= 16000)
    flatness = float(np.exp(np.mean(np.log(spectrum[hi] + 1e-30))) / np.mean(spectrum[hi]))

    def share(low, high):
        return float(np.sum(spectrum[(freqs >= low) & (freqs < high)]) / np.sum(spectrum))

    # Noise against tone: fine spectrum, each bin's excess over four times the running median.
    fine_spectrum, fine_freqs = welch(mid[body], 4096, 1024)
    keep = (fine_freqs > 100) & (fine_freqs < 16000)
    p = fine_spectrum[keep]
    padded = np.pad(p, 20, mode="edge")
    floor = np.median(np.lib.stride_tricks.sliding_window_view(padded, 41), axis=1)
    tone = float(np.sum(np.maximum(p - 4 * floor, 0)))
    ntr = db((float(np.sum(p)) - tone) / max(tone, 1e-30))
    # The highest mode: the highest bin standing 6 dB over its neighbourhood within 60 dB of the top.
    modes = np.nonzero((p > 4 * floor) & (p > p.max() * 1e-6))[0]
    mode_top = float(fine_freqs[keep][modes[-1]]) if len(modes) else 0.0

    l, r = left[body], right[body]
    corr = float(np.sum(l * r) / math.sqrt(max(np.sum(l * l) * np.sum(r * r), 1e-30)))
    out = {
        "peak_db": 20 * math.log10(max(np.max(np.abs(left)), np.max(np.abs(right)), 1e-15)),
        "rms_db": db(float(np.mean(power[onset:onset + int(0.1 * RATE)]))),
        "attack_ms": 1000 * (peak_at - onset) / RATE,
        "decay40": decay40,
        "centroid": centroid,
        "flatness": flatness,
        "ntr_db": ntr,
        "corr": corr,
        "band_share_4_12k": share(4000, 12000),
        "mid_share": share(500, 2000),
        "mode_top_hz": mode_top,
    }
    out.update(recorded_features(mid, onset))
    if cls == "snare":
        wires, hop = band_envelope(left, right, 2000, 8000)
        above = np.nonzero(wires >= wires.max() * 1e-4)[0]
        out["wires_decay40"] = (above[-1] * hop + 128 - onset) / RATE
        out["wires_share"] = share(2000, 8000)
        out["air_to_wires"] = share(8000, 16000) / max(share(2000, 6000), 1e-12)
    if cls in ("kick", "tom"):
        out["pitch_drop"], out["f0"] = pitch_drop(mid, onset, cls)
    return out


def render(options, data, row, plan, end, path):
    """The hits of `plan` rendered from `data` by rdx-render at humanize 0: (left, right) or an error."""
    midi = path + ".mid"
    out = path + ".wav"
    write_midi(plan, end, midi)
    command = [options.render, "--direct", "--data", data, "--midi", midi, "--kit", str(row), "--bpm", str(BPM),
               "--humanize", "0", "--quiet", "--out", out]
    result = subprocess.run(command, capture_output=True, text=True)
    levels = LEVELS.search(result.stdout)
    if result.returncode != 0 or not levels:
        return None, result.stdout + result.stderr
    if options.check and int(levels.group(3) or 0) > 0:
        return None, f"{levels.group(3)} samples clipped in the render of the single hits"
    audio = read_wav(out)
    os.remove(out)
    # rdx-render starts the MIDI clock at beat 0 of the render.
    hits = {}
    for note, velocity, start, slot in plan:
        a, b = int(start * RATE), int((start + slot) * RATE)
        left, right = audio[0][a:b], audio[1][a:b]
        if len(left) < b - a or np.max(np.abs(left)) + np.max(np.abs(right)) == 0:
            return None, f"note {note} velocity {velocity} is silent or cut off at {start:.1f} s"
        hits[(note, velocity)] = (left, right)
    return hits, ""


def measure_kit(options, dry, row, name, notes, work):
    """(row, name, dry hits' features, default render's table features, error) of one kit."""
    plan, end = hit_plan([n for n in notes if n in CLASSES])
    audio, error = render(options, dry, row, plan, end, os.path.join(work, f"dry-{row}"))
    if audio is None:
        return row, name, None, None, error
    hits = {key: measure(left, right, CLASSES[key[0]][0]) for key, (left, right) in audio.items()}
    for note in {n for n, _ in hits}:
        soft, hard = hits[(note, VELOCITIES[0])], hits[(note, VELOCITIES[-1])]
        hard["rise_db"] = hard["peak_db"] - soft["peak_db"]
        hard["brighten"] = hard["centroid"] / soft["centroid"]
        hard["brighten300"] = hard["centroid300"] / soft["centroid300"]

    # The table's features: the sounds as rdx-render plays them by default, reverb send in.
    plan, end = hit_plan([n for n in notes if n in TABLE_NOTES])
    audio, error = render(options, options.data, row, plan, end, os.path.join(work, f"wet-{row}"))
    if audio is None:
        return row, name, None, None, error
    wet = {}
    for note in {n for n, _ in audio}:
        soft = table_measure(*audio[(note, VELOCITIES[0])])
        hard = table_measure(*audio[(note, VELOCITIES[-1])])
        hard["vlev"] = hard["rms300_db"] - soft["rms300_db"]
        hard["vbri"] = hard["cent"] / soft["cent"]
        wet[TABLE_NOTES[note]] = hard
    return row, name, hits, wet, ""


COLUMNS = [("peak_db", "peak", "{:6.1f}"), ("rms_db", "RMS", "{:6.1f}"), ("attack_ms", "att ms", "{:6.1f}"),
           ("decay40", "dec40 s", "{:7.3f}"), ("centroid", "centroid", "{:8.0f}"), ("flatness", "flat", "{:5.2f}"),
           ("ntr_db", "NTR dB", "{:6.1f}"), ("corr", "L/R", "{:5.2f}"), ("rise_db", "rise", "{:5.1f}"),
           ("brighten", "bright", "{:6.2f}"), ("pitch_drop", "drop st", "{:7.2f}"), ("wires_decay40", "wires s", "{:7.3f}"),
           ("mode_top_hz", "modes Hz", "{:8.0f}"), ("centroid300", "cent300", "{:7.0f}"),
           ("spread300", "sprd300", "{:7.0f}"), ("flatness300", "flat300", "{:7.3f}"),
           ("ntr300_db", "NTR300", "{:6.1f}"), ("attack10_90_ms", "att10-90", "{:8.2f}"),
           ("brighten300", "bri300", "{:6.2f}")]


def table(name, hits):
    lines = [f"{name}:", "  {:<15} {:>3} ".format("sound", "vel") +
             " ".join(f"{title:>{len(fmt.format(0))}}" for _, title, fmt in COLUMNS)]
    for (note, velocity), f in sorted(hits.items()):
        cells = []
        for key, _, fmt in COLUMNS:
            width = len(fmt.format(0))
            cells.append(fmt.format(f[key]) if key in f and not math.isnan(f[key]) else " " * (width - 1) + "-")
        lines.append(f"  {CLASSES[note][0]:<11}{note:4d} {velocity:3d} " + " ".join(cells))
    return "\n".join(lines)


def misses(name, hits):
    found = []
    for (note, velocity), f in sorted(hits.items()):
        cls = CLASSES[note][0]
        checks = list(RANGES.get(cls, [])) + [("peak_db", None, -120.0, MAX_PEAK_DB)]
        checks += [(feature, at, *widened(low, high)) for feature, at, low, high in RECORDED.get(cls, [])]
        if velocity == VELOCITIES[-1]:
            checks += [(RISE[0], velocity, RISE[1], RISE[2]), (BRIGHTEN[0], velocity, BRIGHTEN[1], BRIGHTEN[2])]
        for feature, at, low, high in checks:
            if at is not None and at != velocity:
                continue
            value = f.get(feature, float("nan"))
            if not (low <= value <= high):
                found.append(f"  {name}: {cls} (note {note}) velocity {velocity}: {feature} {value:.3f} "
                             f"outside {low:g}..{high:g}")
    return found


def outside(wet):
    """[(class, feature, kit row, value, low, high)] of every table value outside its range, and the
    count of values scored: wet is {row: {class: features}}."""
    found, scored = [], 0
    for title, (_, ranges) in TABLE.items():
        for feature, (low, high) in ranges.items():
            for row, classes in sorted(wet.items()):
                if title not in classes:
                    continue
                scored += 1
                value = classes[title].get(feature, float("nan"))
                if not (low <= value <= high):
                    found.append((title, feature, row, value, low, high))
    return found, scored


def feature_table(wet):
    """Per class and feature the lowest and highest value over the kits, '*' where some lie outside
    the recorded range, and the share of values outside."""
    found, scored = outside(wet)
    missed = {}
    for title, feature, *_ in found:
        missed[(title, feature)] = missed.get((title, feature), 0) + 1
    lines = ["  {:<15}".format("class") + "".join(f"{f:>18}" for f in TABLE_FEATURES) + "   outside"]
    for title, (note, ranges) in TABLE.items():
        cells, count = [], 0
        for feature in TABLE_FEATURES:
            values = [classes[title][feature] for classes in wet.values() if title in classes]
            if feature not in ranges or not values:
                cells.append(f"{'-':>18}")
                continue
            low, high = min(values), max(values)
            digits = 3 if max(abs(low), abs(high)) < 2 else 1 if max(abs(low), abs(high)) < 100 else 0
            mark = "*" if (title, feature) in missed else " "
            cells.append(f"{low:.{digits}f}..{high:.{digits}f}{mark}".rjust(18))
            count += missed.get((title, feature), 0)
        lines.append(f"  {title + f' ({note})':<15}" + "".join(cells) + f"{count:10d}")
    share = 100.0 * len(found) / max(scored, 1)
    lines.append(f"  {len(found)} of {scored} values outside the recorded ranges ({share:.1f} %), "
                 f"{100 - share:.1f} % inside")
    return "\n".join(lines), found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--render", required=True, help="the rdx-render program")
    parser.add_argument("--data", required=True, help="a data folder written by make-content")
    parser.add_argument("--kits", help="kit rows to measure, e.g. 0,6 (default: every kit)")
    parser.add_argument("--check", action="store_true", help="assert the ranges; exit 1 on a miss")
    parser.add_argument("--table", action="store_true",
                        help="print per class and feature the values over the kits against the recorded ranges "
                             "instead of every hit's features")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="renders at a time")
    options = parser.parse_args()

    kits, maps = kit_maps(options.data)
    rows = [int(r) for r in options.kits.split(",")] if options.kits else list(range(len(kits)))
    with tempfile.TemporaryDirectory(prefix="rdx-kit-features-") as work:
        dry = os.path.join(work, "dry")
        dry_copy(options.data, dry)
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
            results = list(pool.map(lambda r: measure_kit(options, dry, r, kits[r], maps[kits[r]], work), rows))

    failed, wet = [], {}
    for row, name, hits, classes, error in results:
        if hits is None:
            failed.append(f"  kit {row} \"{name}\": {error.strip()}")
            continue
        wet[row] = classes
        if not options.table:
            print(table(f"kit {row} \"{name}\"", hits))
        if options.check:
            failed += misses(f"kit {row} \"{name}\"", hits)
    if options.table:
        print(feature_table(wet)[0])
    if failed:
        print(f"kit_features: {len(failed)} miss(es):")
        print("\n".join(failed))
        return 1
    if options.check:
        print(f"kit_features: every sound of {len(rows)} kit(s) lies in its ranges")
    return 0


if __name__ == "__main__":
    sys.exit(main())
