#!/usr/bin/env python3
"""The ticks of a metronome run with a meter or a subdivision, as the sound device was given them.

usage: metronome_accents.py RAW SPEED METER SUBDIVISION   (METER "6/8", SUBDIVISION "Triplets", "-"
                                                           for none; RAW 16-bit mono at 48000 Hz)

Every tick, on the beats and between them, against the grid first + k x interval (interval the
beat over the ticks a beat, first the first tick's sample): as a tick starts on a whole sample, half
a sample either way is exact. Then each tick's kind by its place in the bar: the bar's first beat
and the groups' first beats an octave up (the group's shorter), plain beats and the ticks between
them an octave lower (those between shorter). Prints the figures as "result KEY VALUE UNIT" lines.
"""

import statistics
import sys

from sound_analysis import RATE, frequency, result, samples, tones

METERS = {"-": (0, []), "2/4": (2, []), "3/4": (3, []), "4/4": (4, []), "5/4": (5, []), "6/8": (6, [3]),
          "7/8": (7, [2, 4]), "9/8": (9, [3, 6]), "12/8": (12, [3, 6, 9])}
SUBDIVISIONS = {"-": 1, "Eighths": 2, "Triplets": 3, "Sixteenths": 4}
# Between the two octaves of the ticks of the harness's note, C: 2093 Hz in octave 5, 4186 Hz in 6.
HIGH_HZ = 2960


def kind(k, per_beat, beats, groups):
    if k % per_beat:
        return "between"
    beat = k // per_beat
    if beats and beat % beats == 0:
        return "bar"
    if beats and beat % beats in groups:
        return "group"
    return "beat"


def main(path, speed, meter, subdivision):
    beats, groups = METERS[meter]
    per_beat = SUBDIVISIONS[subdivision]
    data = samples(path)
    found = tones(data)
    onsets = [first for first, _ in found]
    interval = 60.0 / speed * RATE / per_beat
    print(f"{len(data) / RATE:.3f} s of sound; {len(onsets)} ticks; meter {meter}, subdivision {subdivision}, "
          f"speed {speed}: a tick every {interval:.4f} samples")
    result("ticks.count", len(onsets), "ticks")
    if len(onsets) < 2:
        return
    errors = [abs(onsets[k] - onsets[0] - k * interval) for k in range(len(onsets))]
    worst = max(errors)
    at = errors.index(worst)
    span = (onsets[-1] - onsets[0]) / RATE
    print(f"worst distance from first + k x interval: {worst:.3f} samples over {span:.3f} s "
          f"(tick {at}, {onsets[at] / RATE:.3f} s into the sound)")
    result("ticks.worst_error", f"{worst:.3f}", "samples")
    result("ticks.span", f"{span:.3f}", "s")
    wrong = 0
    lengths = {}
    for k, (first, end) in enumerate(found):
        expected = kind(k, per_beat, beats, groups)
        hz = frequency(data, first, end)
        high = hz is not None and hz > HIGH_HZ
        if high != (expected in ("bar", "group")):
            wrong += 1
        lengths.setdefault(expected, []).append(end - first)
    medians = {name: statistics.median(values) for name, values in lengths.items()}
    shorter = [("group", "bar"), ("between", "beat")]
    order_wrong = sum(1 for a, b in shorter if a in medians and b in medians and not medians[a] < medians[b])
    print("median tick lengths: " + ", ".join(f"{name} {value / RATE * 1000:.1f} ms"
                                              for name, value in sorted(medians.items())))
    print(f"ticks of the wrong octave: {wrong}; softer ticks not shorter: {order_wrong}")
    result("ticks.wrong_accent", wrong, "ticks")
    result("ticks.softer_not_shorter", order_wrong, "kinds")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4])
