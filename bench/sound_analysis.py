#!/usr/bin/env python3
"""Measures what the window program sounded, from the raw file SDL's disk audio driver writes
(signed 16-bit mono samples at 48 kHz, as the host opens the device).

  sound_analysis.py onsets RAW SPEED [FLASHES]  onsets against the beat grid of 60 / SPEED s
                                                 (the metronome's ticks, or quarter notes at tempo
                                                 SPEED); FLASHES: the metronome harness's output,
                                                 to compare each flash with its tick ("ticks" is
                                                 the same command)
  sound_analysis.py pitches RAW                  the pitch of every tone, against equal temperament

Besides its lines for people, each command prints its figures as lines
"result KEY VALUE UNIT [WHERE]" for the benchmark table (bench/run_table.py).
"""

import array
import math
import re
import sys

RATE = 48000
# A run of this many zero samples counts as silence; single zeros occur where the wave crosses.
GAP = 64


def samples(path):
    data = array.array("h")
    with open(path, "rb") as file:
        data.frombytes(file.read())
    if sys.byteorder != "little":
        data.byteswap()
    return data


def silences(data):
    """(first, end) sample ranges of silence at least GAP long."""
    raw = data.tobytes()
    runs = []
    for match in re.finditer(rb"(?:\x00\x00){%d,}" % GAP, raw):
        # The byte search may start on the high byte of a sample and so stop a byte short: widen
        # the run to the whole zero samples around it.
        first = (match.start() + 1) // 2
        end = match.end() // 2
        while end < len(data) and data[end] == 0:
            end += 1
        while first > 0 and data[first - 1] == 0:
            first -= 1
        if end - first >= GAP and (not runs or first > runs[-1][1]):
            runs.append((first, end))
    return runs


def tones(data):
    """(onset, end) sample ranges of sound between silences."""
    runs = silences(data)
    found = []
    start = 0 if not runs or runs[0][0] > 0 else None
    for first, end in runs:
        if start is not None and first > start:
            found.append((start, first))
        start = end
    # A tone still sounding at the end of the file was cut off by the end of the run: not counted.
    return found


def frequency(data, first, end):
    """Frequency from the rising zero crossings in the middle of a tone, each placed between its two
    samples; the period is the slope of the line fitted through all of them, so that the small error
    of each placing averages out instead of resting on the first and the last."""
    margin = (end - first) // 10
    crossings = []
    for i in range(first + margin, end - margin - 1):
        a, b = data[i], data[i + 1]
        if a < 0 <= b:
            crossings.append(i + a / (a - b))
    if len(crossings) < 3:
        return None
    n = len(crossings)
    mean_k = (n - 1) / 2
    mean_x = sum(crossings) / n
    period = sum((k - mean_k) * (x - mean_x) for k, x in enumerate(crossings)) / sum(
        (k - mean_k) ** 2 for k in range(n))
    return RATE / period


def result(key, value, unit, where=""):
    print(f"result {key} {value} {unit}{' ' + where if where else ''}")


def onsets_on_grid(path, speed, flashes_path=None):
    data = samples(path)
    found = tones(data)
    onsets = [first for first, _ in found]
    beat = 60.0 / speed * RATE
    print(f"{len(data)} samples = {len(data) / RATE:.3f} s; {len(onsets)} onsets")
    result("onsets.count", len(onsets), "onsets")
    if len(onsets) < 2:
        return
    # Each onset against the exact grid k x beat, the grid placed where it fits best (an onset can
    # only fall on a whole sample, so half a sample either way is exact).
    residuals = [onsets[k] - k * beat for k in range(len(onsets))]
    offset = (max(residuals) + min(residuals)) / 2
    worst = max(abs(r - offset) for r in residuals)
    n = len(residuals)
    mean_k = (n - 1) / 2
    mean_r = sum(residuals) / n
    slope = sum((k - mean_k) * (r - mean_r) for k, r in enumerate(residuals)) / sum(
        (k - mean_k) ** 2 for k in range(n))
    drift = slope * (n - 1)
    span = (onsets[-1] - onsets[0]) / RATE
    print(f"beat {60.0 / speed:.6f} s; onsets span {span:.3f} s")
    print(f"worst error from the grid: {worst:.3f} samples ({worst / RATE * 1000:.4f} ms); "
          f"drift over the {n - 1} beats: {drift:+.3f} samples ({drift / RATE * 1000:+.4f} ms)")
    result("onsets.span", f"{span:.3f}", "s")
    result("onsets.worst_error", f"{worst:.3f}", "samples")
    result("onsets.drift", f"{drift:+.3f}", "samples")
    lengths = sorted((end - first) / RATE * 1000 for first, end in found[:-1])
    print(f"tone lengths {lengths[0]:.2f} to {lengths[-1]:.2f} ms; "
          f"pitch {frequency(data, *found[len(found) // 2]):.2f} Hz")
    if flashes_path:
        flashes = []
        with open(flashes_path) as file:
            for line in file:
                if line.startswith("flash "):
                    flashes.append(float(line.split()[1]) * RATE)
        step = 2 * beat / (math.floor(3590 / (speed / 2.3)) + 1)
        lags = []
        for onset in onsets:
            after = [f - onset for f in flashes if -step <= f - onset <= 4 * step]
            lags.append(min(after, key=abs) if after else None)
        missing = sum(lag is None for lag in lags)
        present = [lag for lag in lags if lag is not None]
        print(f"{len(flashes)} flashes; one step is {step / RATE * 1000:.2f} ms; flash minus tick from "
              f"{min(present) / RATE * 1000:.2f} to {max(present) / RATE * 1000:.2f} ms, median "
              f"{sorted(present)[len(present) // 2] / RATE * 1000:.2f} ms; ticks without a flash near: {missing}")


NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def pitches(path):
    data = samples(path)
    measured = 0
    names = set()
    worst, worst_at = 0.0, ""
    for first, end in tones(data):
        hz = frequency(data, first, end)
        if hz is None:
            continue
        semitones = 12 * math.log2(hz / 440.0)
        nearest = round(semitones)
        reference = 440.0 * 2 ** (nearest / 12)
        cents = 1200 * math.log2(hz / reference)
        name = NAMES[(nearest + 9) % 12] + str(4 + (nearest + 9) // 12)
        print(f"{first / RATE:9.3f} s  {(end - first) / RATE * 1000:7.1f} ms  {hz:9.3f} Hz  "
              f"{name:4} {reference:9.3f} Hz  {cents:+.4f} cents")
        measured += 1
        names.add(name)
        if abs(cents) >= abs(worst):
            worst, worst_at = cents, name
    print(f"{measured} tones of {len(names)} pitches; worst {worst:+.4f} cents ({worst_at})")
    result("pitches.tones", measured, "tones")
    result("pitches.pitches", len(names), "pitches")
    result("pitches.worst_error", f"{abs(worst):.4f}", "cents", worst_at)


def main():
    if len(sys.argv) >= 4 and sys.argv[1] in ("onsets", "ticks"):
        onsets_on_grid(sys.argv[2], float(sys.argv[3]), sys.argv[4] if len(sys.argv) > 4 else None)
    elif len(sys.argv) == 3 and sys.argv[1] == "pitches":
        pitches(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
