#!/usr/bin/env python3
"""Draws the treble clef of the staff screens and writes it as a table of horizontal runs.

The clef is drawn as one pen stroke: a smooth centreline through hand-placed points, each with the
width of the stroke there, and a ball at the end of the tail. Every pixel whose centre lies under
the pen is set. A few rows are then set to their fixed runs (the tip, the two rows where the
diagonal passes the stem, the foot of the tail), and the result is checked against the fixed
counts before anything is written.

  make_clef_table.py                  writes src/screen/clef_points.cpp
  make_clef_table.py --check          only prints the figures and any fault
  make_clef_table.py --preview F.pgm  also writes a picture of the clef on the staff

Standard library only. Change the pen, run --preview, look at the picture (for instance after
`convert F.pgm -scale 400% F.png`), and repeat until it looks right and the figures hold.
"""

import argparse
import math
import os
import sys

# Offsets are (dx, dy) from the drawing origin. Drawn at its usual origin (340, 208), the staff
# lines lie at these rows, from this dx to that one.
STAFF_ROWS = (32, 52, 72, 92, 112)
STAFF_FIRST_DX, STAFF_LAST_DX = -10, 220

# The pen's path, (dx, dy, width), in the order a hand would draw it: from the inner end of the
# curl on the G line up over the stem, round the right of the body, along the bottom and up the
# left side, then as the thick diagonal across the stem into the top loop, over the tip, and down
# as the thin stem into the tail, which bends left into the ball.
PEN_PATH = [
    (30.0, 95.5, 3.0),
    (27.6, 92.6, 7.0),
    (25.0, 88.0, 5.5),
    (24.5, 81.0, 4.5),
    (27.5, 75.0, 4.0),
    (33.0, 71.0, 4.0),
    (41.0, 71.0, 5.0),
    (47.5, 76.0, 7.0),
    (50.8, 85.0, 7.1),
    (50.3, 95.0, 7.3),
    (47.5, 106.0, 7.0),
    (42.0, 114.0, 4.6),
    (32.0, 118.0, 3.6),
    (20.0, 117.0, 3.6),
    (10.0, 110.0, 5.0),
    (5.8, 98.0, 6.6),
    (6.8, 86.0, 7.6),
    (9.5, 73.0, 9.0),
    (16.0, 63.5, 9.0),
    (24.0, 55.0, 8.0),
    (31.0, 47.0, 7.0),
    (38.5, 39.0, 6.0),
    (43.0, 30.0, 5.0),
    (43.2, 21.5, 4.8),
    (41.2, 14.0, 4.8),
    (37.8, 8.6, 5.5),
    (33.3, 6.9, 8.4),
    (29.8, 9.8, 4.5),
    (28.6, 15.0, 3.5),
    (28.0, 22.0, 2.5),
    (28.0, 35.0, 2.0),
    (29.0, 50.0, 2.0),
    (29.6, 63.5, 1.8),
    (31.0, 90.0, 2.2),
    (32.8, 115.0, 2.6),
    (34.2, 133.0, 3.4),
    (34.0, 139.0, 3.4),
    (31.5, 142.0, 2.0),
    (28.0, 142.4, 2.0),
    (25.0, 142.0, 2.2),
]

# The ball at the end of the tail: centre and radius.

# The ball at the end of the tail: centre dx, centre dy, radius.
TAIL_BALL = (24.5, 136.0, 6.0)

# Rows whose runs are fixed, dy: [(first dx, last dx), ...].
FIXED_ROWS = {
    3: [(32, 35)],
    4: [(30, 36)],
    5: [(29, 37)],
    63: [(11, 22), (29, 30)],
    64: [(10, 21), (30, 30)],
    141: [(22, 27), (32, 35)],
    142: [(23, 33)],
    143: [(26, 30)],
}

EXPECTED_POINTS = 1916
EXPECTED_RUNS = 301
EXPECTED_BOX = (3, 54, 3, 143)  # first dx, last dx, first dy, last dy
MAX_RUNS_PER_ROW = 4

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE_FILE = os.path.join(REPOSITORY, "src", "screen", "clef_points.cpp")


def catmull_rom(points, steps_per_span=40):
    """Samples a uniform Catmull-Rom curve through the points; the widths are interpolated alike."""
    padded = [points[0]] + points + [points[-1]]
    samples = []
    for i in range(1, len(padded) - 2):
        p0, p1, p2, p3 = padded[i - 1], padded[i], padded[i + 1], padded[i + 2]
        for step in range(steps_per_span):
            t = step / steps_per_span
            samples.append(tuple(
                0.5 * (2 * p1[k] + (p2[k] - p0[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t * t +
                       (3 * p1[k] - p0[k] - 3 * p2[k] + p3[k]) * t * t * t) for k in range(3)))
    samples.append(points[-1])
    return samples


def pixels_under_pen():
    """Every (dx, dy) whose pixel centre lies under the pen or the ball."""
    discs = [(x, y, width / 2) for x, y, width in catmull_rom(PEN_PATH)]
    discs.append(TAIL_BALL)
    pixels = set()
    for cx, cy, radius in discs:
        for y in range(math.floor(cy - radius), math.ceil(cy + radius) + 1):
            for x in range(math.floor(cx - radius), math.ceil(cx + radius) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                    pixels.add((x, y))
    return pixels


def runs_of(pixels):
    """(dy, first dx, last dx) row by row, dy ascending, each row's runs left to right."""
    rows = {}
    for x, y in pixels:
        rows.setdefault(y, []).append(x)
    runs = []
    for y in sorted(rows):
        xs = sorted(rows[y])
        first = previous = xs[0]
        for x in xs[1:]:
            if x != previous + 1:
                runs.append((y, first, previous))
                first = x
            previous = x
        runs.append((y, first, previous))
    return runs


def with_fixed_rows(runs):
    kept = [run for run in runs if run[0] not in FIXED_ROWS]
    for dy, row in FIXED_ROWS.items():
        kept.extend((dy, first, last) for first, last in row)
    return sorted(kept)


def build_runs():
    return with_fixed_rows(runs_of(pixels_under_pen()))


def point_count(runs):
    return sum(last - first + 1 for _, first, last in runs)


def faults(runs):
    found = []
    if point_count(runs) != EXPECTED_POINTS:
        found.append(f"{point_count(runs)} points, want {EXPECTED_POINTS}")
    if len(runs) != EXPECTED_RUNS:
        found.append(f"{len(runs)} runs, want {EXPECTED_RUNS}")
    box = (min(r[1] for r in runs), max(r[2] for r in runs), min(r[0] for r in runs), max(r[0] for r in runs))
    if box != EXPECTED_BOX:
        found.append(f"box (dx {box[0]}..{box[1]}, dy {box[2]}..{box[3]}), want {EXPECTED_BOX}")
    per_row = {}
    for dy, _, _ in runs:
        per_row[dy] = per_row.get(dy, 0) + 1
    for dy in range(EXPECTED_BOX[2], EXPECTED_BOX[3] + 1):
        if not 1 <= per_row.get(dy, 0) <= MAX_RUNS_PER_ROW:
            found.append(f"row {dy} has {per_row.get(dy, 0)} runs")
    return found


def write_preview(runs, path):
    """The clef on the staff, white on black, as a PGM picture at 1:1."""
    left, top, width, height = -30, -10, 270, 165
    image = [[0] * width for _ in range(height)]
    for dy in STAFF_ROWS:
        for dx in range(STAFF_FIRST_DX, STAFF_LAST_DX + 1):
            image[dy - top][dx - left] = 255
    for dy, first, last in runs:
        for dx in range(first, last + 1):
            image[dy - top][dx - left] = 255
    with open(path, "w") as out:
        out.write(f"P2\n{width} {height}\n255\n")
        for row in image:
            out.write(" ".join(str(value) for value in row) + "\n")


def table_source(runs):
    lines = [
        "// Generated by tools/clef/make_clef_table.py; do not edit by hand. Change the pen in the",
        "// script and run it again.",
        "",
        '#include "screen/clef.h"',
        "",
        "namespace fw {",
        "",
        "namespace {",
        "",
        "// One entry per horizontal run {dy, first dx, last dx}, row by row, left to right.",
        "// clang-format off",
        "constexpr ClefRun kRuns[] = {",
    ]
    rows = {}
    for dy, first, last in runs:
        rows.setdefault(dy, []).append(f"{{{dy}, {first}, {last}}}")
    for dy in sorted(rows):
        lines.append("    " + ", ".join(rows[dy]) + ",")
    lines += ["};", "// clang-format on", "", "}  // namespace", "",
              "const std::span<const ClefRun> clefRuns = kRuns;", "", "}  // namespace fw", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description="Builds the treble clef table.")
    parser.add_argument("--check", action="store_true", help="print the figures, write nothing")
    parser.add_argument("--verify", action="store_true",
                        help="fail unless the committed table is exactly what the pen gives")
    parser.add_argument("--preview", metavar="PGM", help="also write the clef on the staff as a picture")
    parser.add_argument("--output", default=TABLE_FILE, help="where the C++ table goes")
    args = parser.parse_args()

    runs = build_runs()
    print(f"{point_count(runs)} points in {len(runs)} runs")
    if args.preview:
        write_preview(runs, args.preview)
    found = faults(runs)
    for fault in found:
        print("fault:", fault, file=sys.stderr)
    if found:
        return 1
    if args.verify:
        with open(args.output) as committed:
            if committed.read() != table_source(runs):
                print(f"{args.output} differs from what the pen gives; run {sys.argv[0]} again",
                      file=sys.stderr)
                return 1
        print(args.output, "is up to date")
        return 0
    if not args.check:
        with open(args.output, "w") as out:
            out.write(table_source(runs))
        print("wrote", args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
