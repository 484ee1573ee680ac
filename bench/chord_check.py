#!/usr/bin/python3
"""The chord check on strums of sampled real guitars.

  chord_check.py FRETWISE_BENCH_CHORD_CHECK [--quick] [--keep FOLDER] [--table]

fluidsynth renders FluidR3_GM's guitars (General MIDI programs 25 nylon, 26 steel, 27 jazz, 28 clean
electric; --quick: steel and jazz) strumming a set of open and barre chords string by string: each
string its own MIDI channel, the strings plucked 10 to 30 ms apart (drawn at random), down (low
string first) and up, at velocities 80 to 110, dry. Each chord is also strummed with one string a
fret off (a sounding string moved a fret up or down, at random). The conditions of each strum: clean;
white noise 20 and 10 dB under the strum's RMS (its first second); sox's reverb; every string 15
cents out (a pitch bend on its channel, sharp or flat at random); and the chord before still ringing
(strummed 0.8 s before and held through the new strum, on channels of its own).

Each strum's file (1.2 s before it, 1 s after) goes through the chord check (bench/chord_check_bench)
against the chord strummed (a reject is a false reject), against other chords of other roots and
other pitch classes (six at random; an accept is a false accept), against the chords of the same root (C for Cmaj7, C7, Cm and
back) and, for the strum with a string a fret off, against the chord it should have been. Detected:
the check gave a verdict for the strum; time: from the first string's note-on to the verdict.

Prints lines "result KEY VALUE UNIT [WHERE]" for bench/run_table.py; --table prints the rows too.
"""

import argparse
import concurrent.futures
import os
import pathlib
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from real_guitars import read_wav, write_wav  # noqa: E402  the sampled guitars' own wave files

RATE = 44100
SOUNDFONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
GUITARS = {"nylon": 25, "steel": 26, "jazz": 27, "electric": 28}
OPEN = [40, 45, 50, 55, 59, 64]  # standard tuning, low E first
X = None
# Frets from the low E string, None muted; root pitch class and type.
CHORDS = {
    "C": ([X, 3, 2, 0, 1, 0], 0, "maj"), "Cmaj7": ([X, 3, 2, 0, 0, 0], 0, "maj7"),
    "C7": ([X, 3, 2, 3, 1, 0], 0, "7"), "Cm": ([X, 3, 5, 5, 4, 3], 0, "m"),
    "G": ([3, 2, 0, 0, 0, 3], 7, "maj"), "G7": ([3, 2, 0, 0, 0, 1], 7, "7"),
    "Gm": ([3, 5, 5, 3, 3, 3], 7, "m"), "D": ([X, X, 0, 2, 3, 2], 2, "maj"),
    "Dm": ([X, X, 0, 2, 3, 1], 2, "m"), "D7": ([X, X, 0, 2, 1, 2], 2, "7"),
    "A": ([X, 0, 2, 2, 2, 0], 9, "maj"), "Am": ([X, 0, 2, 2, 1, 0], 9, "m"),
    "A7": ([X, 0, 2, 0, 2, 0], 9, "7"), "Am7": ([X, 0, 2, 0, 1, 0], 9, "m7"),
    "E": ([0, 2, 2, 1, 0, 0], 4, "maj"), "Em": ([0, 2, 2, 0, 0, 0], 4, "m"),
    "E7": ([0, 2, 0, 1, 0, 0], 4, "7"), "F": ([1, 3, 3, 2, 1, 1], 5, "maj"),
    "Fmaj7": ([X, X, 3, 2, 1, 0], 5, "maj7"), "Bm": ([X, 2, 4, 4, 3, 2], 11, "m"),
    "Bb": ([X, 1, 3, 3, 3, 1], 10, "maj"), "Asus4": ([X, 0, 2, 2, 3, 0], 9, "sus4"),
    "Dsus2": ([X, X, 0, 2, 3, 0], 2, "sus2"),
}
CONDITIONS = ["clean", "white20", "white10", "reverb", "cents15", "ringing"]
SPACING = 3.0  # seconds between strums in a rendering
BEFORE, AFTER = 1.2, 1.0  # each strum's file around it
RING_LEAD = 0.8  # the chord before, this long before the strum


def run(command, **kwargs):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


def notes_of(frets):
    return [None if f is None else OPEN[s] + f for s, f in enumerate(frets)]


def classes(name):
    return {n % 12 for n in notes_of(CHORDS[name][0]) if n is not None}


def target_text(notes):
    return ",".join("x" if n is None else str(n) for n in notes)


def midi_file(path, program, events, seconds):
    """events: (seconds, channel, kind, value, extra): kind 'on' (note, velocity), 'off' (note), 'bend' (value)."""
    def length(value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.insert(0, (value & 0x7F) | 0x80)
            value >>= 7
        return bytes(out)

    track = bytearray()
    for channel in range(16):
        if channel != 9:
            track += length(0) + bytes([0xC0 | channel, program - 1])
    timeline = sorted((round(t * 960), {"bend": 0, "off": 1, "on": 2}[kind], channel, kind, value, extra)
                      for t, channel, kind, value, extra in events)
    now = 0
    for tick, _, channel, kind, value, extra in timeline:
        track += length(tick - now)
        now = tick
        if kind == "on":
            track += bytes([0x90 | channel, value, extra])
        elif kind == "off":
            track += bytes([0x80 | channel, value, 0])
        else:
            track += bytes([0xE0 | channel, value & 0x7F, value >> 7])
    track += length(max(0, round(seconds * 960) - now)) + bytes([0xFF, 0x2F, 0])
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) +
                     bytes(track))


STRING_CHANNELS = [0, 1, 2, 3, 4, 5]
RING_CHANNELS = [10, 11, 12, 13, 14, 15]


def strum_events(notes, start, up, rng, channels, hold):
    order = list(range(6))[::-1] if up else list(range(6))
    at, events = start, []
    for s in order:
        if notes[s] is None:
            continue
        events.append((at, channels[s], "on", notes[s], rng.randint(80, 110)))
        events.append((start + hold, channels[s], "off", notes[s], 0))
        at += rng.uniform(0.010, 0.030)
    return events


def render(work, name, program, strums, ringing, cents):
    """strums: list of (notes, up, before_notes); one file, a strum every SPACING s from 1.5 s."""
    # The same strums every run: Python's own hash of a text changes from run to run.
    rng = random.Random(zlib.crc32(f"{name} {ringing} {cents}".encode()))
    events = []
    for channel in STRING_CHANNELS + RING_CHANNELS:
        bend = 8192
        if cents:
            bend += round(rng.choice((-1, 1)) * cents / 200 * 8192)
        events.append((0, channel, "bend", bend, 0))
    starts = []
    for k, (notes, up, before) in enumerate(strums):
        start = 1.5 + k * SPACING
        starts.append(start)
        if ringing:
            events += strum_events(before, start - RING_LEAD, rng.random() < 0.5, rng, RING_CHANNELS, RING_LEAD + 0.6)
        events += strum_events(notes, start, up, rng, STRING_CHANNELS, 1.6)
    seconds = 1.5 + len(strums) * SPACING
    midi = work / f"{name}.mid"
    sound = work / f"{name}.render.wav"
    midi_file(midi, program, events, seconds)
    run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(RATE), "-O", "s16", "-T", "wav",
         "-F", str(sound), str(SOUNDFONT), str(midi)])
    samples = read_wav(sound)
    return samples, starts


def make_files(work, guitar, program, strums, kind, rng):
    """Each strum's file in every condition; returns {(index, condition): (path, strum_seconds)}."""
    out = {}
    renders = {"plain": render(work, f"{guitar}-{kind}", program, strums, False, 0),
               "cents15": render(work, f"{guitar}-{kind}-cents", program, strums, False, 15),
               "ringing": render(work, f"{guitar}-{kind}-ringing", program, strums, True, 0)}
    for index in range(len(strums)):
        for condition in CONDITIONS:
            samples, starts = renders[condition if condition in ("cents15", "ringing") else "plain"]
            start = starts[index]
            first, last = round((start - BEFORE) * RATE), round((start + AFTER) * RATE)
            piece = np.concatenate([samples, np.zeros(max(0, last - len(samples)))])[first:last].copy()
            peak = np.max(np.abs(piece)) or 1.0
            piece = piece / peak * 10 ** (-6 / 20)
            if condition.startswith("white"):
                below = int(condition[5:])
                strum_rms = np.sqrt(np.mean(piece[round(BEFORE * RATE):] ** 2))
                piece = piece + np.random.default_rng(rng.randrange(1 << 30)).normal(
                    0, strum_rms * 10 ** (-below / 20), len(piece))
                piece = piece / max(1.0, np.max(np.abs(piece)))
            path = work / f"{guitar}-{kind}-{index}-{condition}.wav"
            if condition == "reverb":
                dry = work / f"{guitar}-{kind}-{index}-dry.wav"
                write_wav(dry, piece)
                run(["sox", str(dry), str(path), "reverb", "50", "50", "100", "gain", "-n", "-6"])
            else:
                write_wav(path, piece)
            out[(index, condition)] = (path, BEFORE)
    return out


def fret_off(frets, rng):
    sounding = [s for s, f in enumerate(frets) if f is not None]
    s = rng.choice(sounding)
    step = 1 if frets[s] == 0 else rng.choice((-1, 1))
    moved = list(frets)
    moved[s] = frets[s] + step
    return moved, s, step


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--keep")
    parser.add_argument("--table", action="store_true")
    arguments = parser.parse_args()
    quick = arguments.quick or os.environ.get("FRETWISE_BENCH_QUICK", "") not in ("", "0")
    for tool in ("fluidsynth", "sox"):
        if shutil.which(tool) is None:
            print(f"chord_check: {tool} is missing (scripts/install-deps --bench)", file=sys.stderr)
            return 1
    if not SOUNDFONT.exists():
        print(f"chord_check: {SOUNDFONT} is missing (scripts/install-deps --bench)", file=sys.stderr)
        return 1
    guitars = dict(list(GUITARS.items())[1:3]) if quick else GUITARS
    work = pathlib.Path(arguments.keep) if arguments.keep else pathlib.Path(tempfile.mkdtemp(prefix="chord-check-"))
    if arguments.keep:
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
    rng = random.Random(37)
    names = list(CHORDS)
    try:
        jobs = []  # (id, path, strum, target notes, group, condition, guitar, extra)
        for guitar, program in guitars.items():
            played, offs = [], []
            for name in names:
                for up in (False, True):
                    played.append((name, up))
                    offs.append(fret_off(CHORDS[name][0], rng))
            strums = [(notes_of(CHORDS[n][0]), up, notes_of(CHORDS[rng.choice(names)][0])) for n, up in played]
            off_strums = [(notes_of(moved), up, notes_of(CHORDS[rng.choice(names)][0]))
                          for (moved, _, _), (_, up) in zip(offs, played)]
            files = make_files(work, guitar, program, strums, "right", rng)
            off_files = make_files(work, guitar, program, off_strums, "off", rng)
            for index, (name, up) in enumerate(played):
                frets, root, _ = CHORDS[name]
                for condition in CONDITIONS:
                    path, strum = files[(index, condition)]
                    tag = f"{guitar}.{name}.{'up' if up else 'down'}.{condition}"
                    jobs.append((f"{tag}.right", path, strum, notes_of(frets), "right", condition))
                    # Of other roots and other pitch classes (Asus4 and Dsus2 sound the same three).
                    others = [n for n in names if CHORDS[n][1] != root and classes(n) != classes(name)]
                    for other in rng.sample(others, 6 if not quick else 3):
                        jobs.append((f"{tag}.other.{other}", path, strum, notes_of(CHORDS[other][0]), "other",
                                     condition))
                    for same in (n for n in names if CHORDS[n][1] == root and n != name):
                        jobs.append((f"{tag}.same.{same}", path, strum, notes_of(CHORDS[same][0]), "same", condition))
                    path, strum = off_files[(index, condition)]
                    _, string, step = offs[index]
                    jobs.append((f"{tag}.off.{string}.{step}", path, strum, notes_of(frets), "off", condition))
        # The jobs in a few lists, each through its own bench process.
        parts = 4
        lists = []
        for part in range(parts):
            listed = work / f"list{part}.txt"
            listed.write_text("".join(f"{j[0]} {j[1]} {j[2]:.6f} {target_text(j[3])}\n"
                                      for j in jobs[part::parts]))
            lists.append(listed)
        with concurrent.futures.ThreadPoolExecutor(max_workers=parts) as pool:
            outputs = list(pool.map(lambda listed: run([arguments.bench, str(listed)]).stdout, lists))
        verdicts, processor = {}, []
        for out in outputs:
            for line in out.splitlines():
                fields = line.split()
                if fields[0] == "verdict":
                    verdicts[fields[1]] = fields[2:]
                elif fields[0] == "result":
                    processor.append(float(fields[2]))
                print(line)
        emit_results(jobs, verdicts, processor, len(guitars))
        if arguments.table:
            print_table()
        return 0
    finally:
        if not arguments.keep:
            shutil.rmtree(work, ignore_errors=True)


OUTPUT = []


def emit(line):
    OUTPUT.append(line)
    print(line, flush=True)


def emit_results(jobs, verdicts, processor, guitars):
    emit(f"result chord.strums {sum(1 for j in jobs if j[4] == 'right')} strums {guitars}_guitars")
    latencies = []
    for condition in CONDITIONS:
        rows = [(j, verdicts[j[0]]) for j in jobs if j[5] == condition]
        right = [v for j, v in rows if j[4] == "right"]
        detected = sum(1 for v in right if v[0] == "1")
        emit(f"result chord.{condition}.detected {detected} strums of_{len(right)}")
        rejects = sum(1 for v in right if v[0] == "1" and v[1] == "0")
        emit(f"result chord.{condition}.false_rejects {100 * rejects / max(1, detected):.2f} % {rejects}_of_{detected}")
        for group in ("other", "same", "off"):
            judged = [(j, v) for j, v in rows if j[4] == group and v[0] == "1"]
            accepts = sum(1 for _, v in judged if v[1] == "1")
            emit(f"result chord.{condition}.false_accepts_{group} {100 * accepts / max(1, len(judged)):.2f} % "
                 f"{accepts}_of_{len(judged)}")
        offs = [(j, v) for j, v in rows if j[4] == "off" and v[0] == "1"]
        hinted = sum(1 for j, v in offs if v[5] == j[0].split(".")[-2] and v[6] == j[0].split(".")[-1])
        emit(f"result chord.{condition}.off_string_named {hinted} strums of_{len(offs)}")
        extra = sum(int(v[7]) for j, v in rows if j[4] == "right")
        emit(f"result chord.{condition}.extra_verdicts {extra} verdicts of_{len(right)}_files")
        latencies += [float(v[2]) for v in right if v[0] == "1"]
    if latencies:
        emit(f"result chord.latency_median {np.median(latencies):.0f} ms")
        emit(f"result chord.latency_p95 {np.percentile(latencies, 95):.0f} ms")
        emit(f"result chord.latency_worst {max(latencies):.0f} ms")
    if processor:
        emit(f"result chord.processor {max(processor):.3f} % of_a_core")


def print_table():
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    import run_table
    from chord_check_rows import CHORD_CHECK_NOTE, chord_check_rows

    step = run_table.step_of_lines("chord_check", OUTPUT)
    table = run_table.Table()
    chord_check_rows(table, step, run_table.failed_row)
    table.note(CHORD_CHECK_NOTE)
    table.print()


if __name__ == "__main__":
    sys.exit(main())
