#!/usr/bin/env python3
"""The latency calibration on a sound card whose output is wired to its input: a PulseAudio server
of our own with a null sink, whose monitor is the source the program hears, so that the program
hears its clicks exactly as it sent them, after the server's buffers. The window program is
started afresh for each run (run this under xvfb-run), calibrated from the practice tools ("o",
"p", "l"), and the setup file it writes ("e", "w", Enter) read for the round trip it kept.

  latency_calibration.py FRETWISE_BINARY [--runs N] [--keep FOLDER]

Prints each run's round trip and lines "result KEY VALUE UNIT [WHERE]" for bench/run_table.py: the
median and the spread (largest less smallest) of the runs, which must stay within 2 ms.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "support"))
import sound_server  # noqa: E402

RUNS = 5
# The calibration's clicks take about three and a half seconds after the input has started (up to three); the rest is room for a loaded machine.
CALIBRATION_SECONDS = 8
LATENCY_LINE = re.compile(rb'^"Latency",(-?\d+)\r?$', re.MULTILINE)


def result(key, value, unit, where=""):
    print(f"result {key} {value} {unit}{' ' + where if where else ''}", flush=True)


def keys(window, *names):
    sound_server.xdotool("windowfocus", "--sync", window, "key", "--delay", "150", *names)


def calibrate_once(binary, folder, server):
    """One start of the program, one calibration, and the round trip it wrote; None if none."""
    run = folder / "run"
    shutil.rmtree(run, ignore_errors=True)
    with sound_server.running_program(binary, folder, server) as (_, window):
        # Past the title to the main menu, then the practice tools of the options.
        time.sleep(1)
        keys(window, "Escape")
        time.sleep(0.5)
        keys(window, "o", "p", "l")
        time.sleep(CALIBRATION_SECONDS)
        keys(window, "e", "w", "Return")
        time.sleep(1)
    setup = run / "fretw.sup"
    found = LATENCY_LINE.search(setup.read_bytes()) if setup.exists() else None
    return int(found.group(1)) if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=RUNS)
    parser.add_argument("--keep", help="a folder to keep the server's log and the runs' folders in")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("latency_calibration.py: no X display; run it under xvfb-run")

    folder = pathlib.Path(args.keep) if args.keep else pathlib.Path(tempfile.mkdtemp(prefix="fw-latency-"))
    folder.mkdir(parents=True, exist_ok=True)
    server = sound_server.PulseServer(folder / "server").start()
    try:
        # The sink's monitor as the source: the output wired to the input.
        subprocess.run(["pactl", "set-default-source", f"{sound_server.SINK}.monitor"],
                       env=dict(os.environ, **server.environment()), check=True)
        trips = []
        for number in range(1, args.runs + 1):
            trip = calibrate_once(args.binary, folder, server)
            print(f"run {number}: {'refused' if trip is None else f'{trip} ms'}", flush=True)
            trips.append(trip)
    finally:
        server.stop()
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    measured = sorted(t for t in trips if t is not None)
    where = "PulseAudio null sink, its monitor as the source"
    result("latency_calibration_refused", len(trips) - len(measured), "runs", where)
    if measured:
        result("latency_calibration_median", measured[len(measured) // 2], "ms", where)
        result("latency_calibration_spread", measured[-1] - measured[0], "ms",
               f"over {len(measured)} runs: " + " ".join(str(t) for t in trips))
    return 0 if len(measured) == len(trips) and measured[-1] - measured[0] <= 2 else 1


if __name__ == "__main__":
    sys.exit(main())
