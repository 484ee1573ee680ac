#!/usr/bin/env python3
"""Runs every measurement of the program in one go and prints one table: each figure beside the
reference it must beat, and whether it does.

  bench/run_table.py [--quick]

The two long real-time runs (1000 notes on the window program's host, ten minutes of the
metronome) go side by side in the background, each on an X server of its own, while the short
ones run one after the other, and then the metronome on a real sound server, beside gtick, with the
machine loaded for three minutes of it (sound_server_bench.py); the tuner on sampled guitars
(real_guitars.py) takes about six minutes of the short ones, and the whole about fourteen. --quick (or
FRETWISE_BENCH_QUICK=1) runs everything shorter, in about three minutes, and says so above the
table.
Build first (make bench does both). Every program's whole output is kept in BUILD_DIR/bench/logs;
the measuring programs print their figures as lines "result KEY VALUE UNIT [WHERE]".
"""

import datetime
import json
import os
import pathlib
import re
import subprocess
import sys
import textwrap

from latency_rows import LATENCY_NOTE, latency_rows
from chord_check_rows import CHORD_CHECK_NOTE, chord_check_rows
from real_guitar_rows import REAL_GUITARS_NOTE, real_guitar_rows
from web_page_rows import WEB_PAGE_NOTE, web_page_rows

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = (ROOT / os.environ.get("BUILD_DIR", "build")).resolve()
BENCH = BUILD / "bench"
LOGS = BENCH / "logs"
RATE = 48000

TEMPO = 97
QUARTER_AT_240_MS = 250.0
FRAME_MS = 1000.0 / 60

FULL = {"notes": 1000, "metronome_seconds": 600, "starts_window": 10, "starts_full_screen": 3, "seconds": 10}
QUICK = {"notes": 80, "metronome_seconds": 50, "starts_window": 3, "starts_full_screen": 3, "seconds": 3}

# First X server numbers to try, one apart from the next by more than runs could take, so that the
# runs side by side never race for the same display.
SERVERS = {"notes": 310, "metronome": 320, "window": 330, "full_screen": 340, "sound_server": 350, "latency": 360}

RESULT = re.compile(r"^result (\S+) (\S+) (\S+)(?: (.*))?$")


class Step:
    """One measuring program: its command, its log and, once it has ended, its results."""

    def __init__(self, name, command, environment=None, stderr_apart=False):
        self.name = name
        self.stderr_apart = stderr_apart
        self.command = command
        self.environment = dict(os.environ, **(environment or {}))
        self.log = LOGS / f"{name}.txt"
        self.process = None
        self.results = {}
        self.failed = False

    def start(self):
        # Google Benchmark's JSON goes to the log alone, its warnings beside it.
        errors = open(self.log.with_suffix(".stderr.txt"), "w") if self.stderr_apart else subprocess.STDOUT
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(self.command, cwd=ROOT, env=self.environment, stdout=log,
                                            stderr=errors, stdin=subprocess.DEVNULL)
        if self.stderr_apart:
            errors.close()
        return self

    def finish(self):
        self.failed = self.process.wait() != 0
        text = self.log.read_text(errors="replace")
        for line in text.splitlines():
            match = RESULT.match(line)
            if match:
                key, value, unit, where = match.groups()
                self.results[key] = (float(value), unit, where or "")
        return self

    def run(self):
        return self.start().finish()

    def value(self, key):
        return self.results[key][0] if key in self.results else None

    def where(self, key):
        return self.results[key][2] if key in self.results else ""


def drawing_results(step):
    """Google Benchmark's own JSON, turned into results in ms of wall time per call."""
    try:
        report = json.loads(step.log.read_text())
    except (OSError, ValueError):
        step.failed = True
        return
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for run in report.get("benchmarks", []):
        if run.get("run_type") == "iteration":
            step.results[run["name"]] = (run["real_time"] * scale[run["time_unit"]], "ms",
                                         f"{run['iterations']} calls")


class Table:
    def __init__(self):
        self.lines = []

    def heading(self, text):
        self.lines.append(("heading", text))

    def row(self, figure, measured, reference, met):
        """met: True, False, or None for a figure with nothing to beat."""
        self.lines.append(("row", figure, measured, reference, {True: "yes", False: "NO", None: ""}[met]))

    def note(self, text):
        self.lines.append(("note", text))

    def print(self):
        rows = [line[1:] for line in self.lines if line[0] == "row"]
        headers = ("Figure", "Measured", "Reference", "Met")
        # Figures are indented under their headings.
        widths = [max(len(headers[i]), *(len(row[i]) + (2 if i == 0 else 0) for row in rows)) for i in range(4)]
        rule = "  ".join("-" * w for w in widths)
        print("  ".join(f"{h:<{w}}" for h, w in zip(headers, widths)).rstrip())
        print(rule)
        for line in self.lines:
            if line[0] == "heading":
                print(line[1])
            elif line[0] == "row":
                cells = ["  " + line[1], *line[2:]]
                print("  ".join(f"{c:<{w}}" for c, w in zip(cells, widths)).rstrip())
        print(rule)
        for line in self.lines:
            if line[0] == "note":
                print(textwrap.fill(line[1], width=max(len(rule), 100), subsequent_indent="    "))


def failed_row(table, figure, step):
    table.row(figure, "not measured", f"see {step.log.relative_to(ROOT)}", False)


def onset_rows(table, step, expected=None):
    """The onsets against their grid: in samples for notes (expected: how many were played), in ms
    for the metronome, whose count follows from how long its sound ran."""
    count = step.value("onsets.count")
    worst = step.value("onsets.worst_error")
    drift = step.value("onsets.drift")
    if step.failed or worst is None or drift is None:
        failed_row(table, "onsets", step)
        return
    if expected is not None:
        complete = count == expected
        table.row("onsets found", f"{count:.0f} of {expected}", f"all {expected}", complete)
        table.row("worst error from the grid", f"{worst:.3f} samples", "half a sample", complete and worst <= 0.5)
        table.row("drift, first to last onset", f"{drift:+.3f} samples", "under half a sample",
                  complete and abs(drift) < 0.5)
    else:
        # A missing or extra tick would put every later one a beat off the grid: the worst error shows it.
        table.row("ticks found", f"{count:.0f} in {step.value('onsets.span'):.1f} s of sound", "", None)
        worst_ms, drift_ms = worst / RATE * 1000, drift / RATE * 1000
        table.row("worst error from the beat grid", f"{worst_ms:.4f} ms ({worst:.3f} samples)", "1 ms",
                  worst_ms < 1)
        table.row("drift over the run", f"{drift_ms:+.4f} ms ({drift:+.3f} samples)",
                  f"none: under 1 sample, {1000 / RATE:.4f} ms", abs(drift) < 1)


def window_rows(table, step, threads_limit=3):
    if step.failed or step.value("start_up.median") is None:
        failed_row(table, "the window program", step)
        return
    start_up = step.value("start_up.median")
    table.row(f"start-up to the first frame, median of {step.where('start_up.median')}",
              f"{start_up:.1f} ms ({step.value('start_up.best'):.1f} to {step.value('start_up.worst'):.1f})",
              "under 100 ms", start_up < 100)
    resident = max(step.value("menu.resident"), step.value("scale.resident"))
    table.row("resident memory, most of menu and scale", f"{resident:.1f} MB", "under 30 MB", resident < 30)
    threads = max(step.value("menu.threads"), step.value("scale.threads"))
    table.row("threads, most of menu and scale", f"{threads:.0f} ({step.where('menu.threads')})",
              f"at most {threads_limit}", threads <= threads_limit)
    idle = step.value("menu.processor")
    table.row("processor waiting in the main menu", f"{idle:.2f} % of a core", "under 1 %", idle < 1)
    playing = step.value("scale.processor")
    table.row("processor while a scale plays", f"{playing:.2f} % of a core", "under 1 %", playing < 1)
    for key, figure in (("listen.processor", "processor while a scale is listened to"),
                        ("tuner.processor", "processor while the tuner listens")):
        share = step.value(key)
        if share is None:
            failed_row(table, figure, step)
        else:
            table.row(figure, f"{share:.2f} % of a core", "2 %", share <= 2)
    apart = step.value("scale.picture_to_sound.worst")
    if apart is None:
        failed_row(table, "a note's picture to its sound", step)
    else:
        table.row(f"a note's picture to its sound, worst of {step.where('scale.picture_to_sound.worst')} (median)",
                  f"{apart:.2f} ms ({step.value('scale.picture_to_sound.median'):.2f} ms)", "5 ms", apart <= 5)
    moves = step.value("swing.moves")
    if moves is None:
        failed_row(table, "the metronome's swing", step)
    else:
        table.row("the metronome's bob, moves seen in a second", f"{moves:.0f}",
                  "40 to 75: each of its 70 steps a second shown", 40 <= moves <= 75)
    median, worst = step.value("key_to_screen.median"), step.value("key_to_screen.worst")
    table.row("key to screen, worst of 20 (median)", f"{worst:.1f} ms ({median:.1f} ms)",
              f"one display frame, {FRAME_MS:.1f} ms", worst <= FRAME_MS)


def pitch_tracker_rows(table, step):
    """The hearing: the tracker on sox's plucked tones, every semitone E2 to E6."""
    median = step.value("clean.median_error")
    if step.failed or median is None:
        failed_row(table, "the pitch tracker", step)
        return
    worst = step.value("clean.worst_error")
    table.row("median error, clean tones", f"{median:.3f} cents", "0.3 cent", median <= 0.3)
    table.row("worst error, clean tones", f"{worst:.3f} cents ({step.where('clean.worst_error')})", "1 cent",
              worst <= 1)
    for key, figure in (("noisy.octave_errors", "octave errors, noise 18 dB below"),
                        ("weak.octave_errors", "octave errors, fundamental 20 dB down")):
        count = step.value(key)
        table.row(figure, f"{count:.0f} of {step.where(key).split('_')[0]} readings", "none", count == 0)
    settle = step.value("plucks.worst_settle")
    table.row("within 5 cents after an onset, worst of 8 plucks", f"{settle:.1f} ms", "30 ms", settle <= 30)
    found, false = step.value("plucks.onsets_found"), step.value("plucks.false_onsets")
    table.row("onsets in the run of 8 plucks", f"{found:.0f} found, {false:.0f} false", "8, none false",
              found == 8 and false == 0)
    share = step.value("cpu.share")
    table.row("processor while listening", f"{share:.2f} % of a core", "2 %", share <= 2)


def practice_log_rows(table, step):
    table.heading("The practice log (Google Benchmark), a year of daily practice made by the benchmark")
    append = step.value("BM_AppendRecord")
    if append is None:
        failed_row(table, "appending a record", step)
    else:
        table.row("appending a record", f"{append:.3f} ms", "under 1 ms", append < 1)
    read = step.value("BM_ReadMadeLog")
    if read is None:
        failed_row(table, "reading a made log", step)
    else:
        table.row("reading a made log of 100,000 records", f"{read:.0f} ms", "", None)
    try:
        year = next(b for b in json.loads(step.log.read_text())["benchmarks"] if b["name"].startswith("BM_AppendAYear"))
        table.row("the log after 100,000 appends", f"{year['log_MB']:.2f} MB", "under 5 MB", year["log_MB"] < 5)
    except (OSError, ValueError, KeyError, StopIteration):
        failed_row(table, "the log after 100,000 appends", step)


def sound_server_rows(table, step):
    loaded = step.value("real.loaded_seconds")
    table.heading(f"Metronome at speed 150 on a real sound server (PulseAudio), beside gtick in the same run; "
                  f"{loaded or 0:.0f} s of it with {step.where('real.loaded_seconds') or 'a load'} (h)")
    ours = {k.split(".", 2)[2]: v for k, v in step.results.items() if k.startswith("real.fretwise.")}
    theirs = {k.split(".", 2)[2]: v for k, v in step.results.items() if k.startswith("real.gtick.")}
    if step.failed or "loaded_slips" not in ours:
        failed_row(table, "the metronome on a sound server", step)
        return

    def figure(values, key, default=float("nan")):
        return values[key][0] if key in values else default

    slips, intervals = figure(ours, "loaded_slips"), ours["loaded_slips"][2]
    table.row(f"slips under load", f"{slips:.0f} {intervals}",
              f"0; gtick {figure(theirs, 'loaded_slips'):.0f} {theirs.get('loaded_slips', (0, '', ''))[2]}", slips == 0)
    table.row("slips in the whole run", f"{figure(ours, 'slips'):.0f} {ours['slips'][2]}",
              f"0; gtick {figure(theirs, 'slips'):.0f} {theirs.get('slips', (0, '', ''))[2]}", figure(ours, "slips") == 0)
    table.row("worst tick from the grid of the first", f"{figure(ours, 'worst_error'):.0f} samples",
              f"gtick {figure(theirs, 'worst_error'):.0f} samples", None)
    first = figure(ours, "first_interval_error")
    table.row("first tick after the idle device, to the next", f"{first:+.0f} samples from 60/S", "within 1 sample",
              abs(first) <= 1)
    table.row("server's underruns (its log)", f"{figure(ours, 'underruns'):.0f}",
              f"gtick {figure(theirs, 'underruns'):.0f}", None)
    idle, their_idle = figure(ours, "idle_processor"), figure(theirs, "idle_processor")
    table.row("processor waiting in the main menu", f"{idle:.2f} % of a core",
              f"under 0.3 %; gtick stopped {their_idle:.2f} %", idle < 0.3)
    ticking, their_ticking = figure(ours, "ticking_processor"), figure(theirs, "ticking_processor")
    table.row("processor while ticking", f"{ticking:.2f} % of a core", f"under 1 %; gtick {their_ticking:.2f} %",
              ticking < 1)
    wakeups, their_wakeups = figure(ours, "ticking_wakeups"), figure(theirs, "ticking_wakeups")

    def each(share, rate):
        return f"{10000 * share / rate:.0f} us of processor each" if rate > 0 else "none"

    table.row("wake-ups of its threads while ticking", f"{wakeups:.0f} a second, {each(ticking, wakeups)}",
              f"gtick {their_wakeups:.0f}, {each(their_ticking, their_wakeups)}", None)
    server, their_server = figure(ours, "server_ticking_processor"), figure(theirs, "server_ticking_processor")
    table.row("its server's wake-ups while ticking", f"{figure(ours, 'server_ticking_wakeups'):.0f} a second",
              f"gtick's {figure(theirs, 'server_ticking_wakeups'):.0f}", None)
    both, their_both = ticking + server, their_ticking + their_server
    table.row("processor while ticking, program and its server", f"{both:.2f} % ({ticking:.2f} + {server:.2f})",
              f"gtick and its: {their_both:.2f} % ({their_ticking:.2f} + {their_server:.2f})", both <= their_both)
    start_up, their_start_up = figure(ours, "start_up.median", None), figure(theirs, "start_up.median", None)
    if start_up is None or their_start_up is None:
        failed_row(table, "start-up to the first frame on the server", step)
    else:
        table.row(f"start-up to the first frame, median of {ours['start_up.median'][2]} each",
                  f"{start_up:.1f} ms ({figure(ours, 'start_up.best'):.1f} to {figure(ours, 'start_up.worst'):.1f})",
                  f"gtick {their_start_up:.1f} ms ({figure(theirs, 'start_up.best'):.1f} to "
                  f"{figure(theirs, 'start_up.worst'):.1f})", start_up <= their_start_up)


def practice_rows(table, step):
    """The trained scale's speeds pass by pass, and the count-in's ticks and first note (i)."""
    table.heading(f"Practice tools: a trained scale (80 by 20 to 160), and ten count-ins at speed {TEMPO} "
                  "from SDL's disk audio (i)")
    speeds = [step.value(f"trainer.pass{n}") for n in range(1, 7)]
    if None in speeds:
        failed_row(table, "trained scale", step)
    else:
        wanted = [80, 100, 120, 140, 160, 160]
        table.row("speed of each pass, from its notes", " ".join(f"{v:.1f}" for v in speeds),
                  " ".join(map(str, wanted)), all(abs(v - w) < 0.01 for v, w in zip(speeds, wanted)))
    tick, note = step.value("count_in.worst_tick_error"), step.value("count_in.worst_first_note_error")
    if step.failed or tick is None or note is None:
        failed_row(table, "count-in", step)
        return
    table.row("ticks, worst error from their beat grid", f"{tick:.3f} samples", "half a sample", tick <= 0.5)
    table.row("first note, from one beat after the last tick", f"{note:.3f} samples", "half a sample",
              note <= 0.5)


def main():
    quick = "--quick" in sys.argv[1:] or os.environ.get("FRETWISE_BENCH_QUICK", "") not in ("", "0")
    unknown = [a for a in sys.argv[1:] if a != "--quick"]
    if unknown:
        print(__doc__, file=sys.stderr)
        return 2
    plan = QUICK if quick else FULL
    needed = ["fretwise_note_timing", "fretwise_metronome_timing", "fretwise_bench_synth", "fretwise_bench_drawing",
              "fretwise_bench_window", "fretwise_bench_first_frame", "fretwise_bench_pitch_tracker",
              "fretwise_practice_timing", "fretwise_bench_chord_check", "fretwise_bench_practice_log"]
    app = BUILD / "fretwise"
    missing = [n for n in needed if not (BENCH / n).exists()]
    if missing:
        print(f"run_table: build first (make bench); missing {', '.join(missing)}", file=sys.stderr)
        return 1
    LOGS.mkdir(parents=True, exist_ok=True)
    for old in LOGS.glob("*.txt"):
        old.unlink()

    started = datetime.datetime.now()
    load_before = os.getloadavg()[0]
    print(f"Fretwise benchmark, {'QUICK run (shorter runs, figures less sure)' if quick else 'full run'}: "
          f"about {'three minutes' if quick else 'fourteen minutes'}; each program's output in "
          f"{LOGS.relative_to(ROOT)}", flush=True)

    environment = {"BUILD_DIR": str(BUILD)}
    notes = Step("notes", ["bench/note_timing.sh", str(TEMPO), str(plan["notes"])],
                 dict(environment, FRETWISE_XVFB_SERVER=str(SERVERS["notes"]))).start()
    metronome = Step("metronome", ["bench/metronome_timing.sh", str(TEMPO), str(plan["metronome_seconds"])],
                     dict(environment, FRETWISE_XVFB_SERVER=str(SERVERS["metronome"]))).start()

    synth = Step("synth", [str(BENCH / "fretwise_bench_synth")]).run()
    pitch_tracker = Step("pitch_tracker", [str(BENCH / "fretwise_bench_pitch_tracker")]).run()
    real_guitars = Step("real_guitars", [str(ROOT / "bench" / "real_guitars.py"), str(BUILD / "fretwise-headless")] +
                        (["--quick"] if quick else [])).run()
    chord_check = Step("chord_check", [str(ROOT / "bench" / "chord_check.py"), str(BENCH / "fretwise_bench_chord_check")] +
                       (["--quick"] if quick else [])).run()
    practice = Step("practice", [str(BENCH / "fretwise_practice_timing"), str(TEMPO)]).run()
    drawing = Step("drawing", [str(BENCH / "fretwise_bench_drawing"), "--benchmark_format=json"],
                   stderr_apart=True).run()
    drawing_results(drawing)
    practice_log = Step("practice_log", [str(BENCH / "fretwise_bench_practice_log"), "--benchmark_format=json"],
                        stderr_apart=True).run()
    drawing_results(practice_log)
    seconds = ["--seconds", str(plan["seconds"])]
    window = Step("window_1920x1080", [
        "xvfb-run", "-a", "-n", str(SERVERS["window"]), "-s", "-screen 0 1920x1080x24",
        str(BENCH / "fretwise_bench_window"), "--starts", str(plan["starts_window"])] + seconds).run()
    full_screen = Step("window_3840x2160", [
        "xvfb-run", "-a", "-n", str(SERVERS["full_screen"]), "-s", "-screen 0 3840x2160x24",
        str(BENCH / "fretwise_bench_window"), "--full-screen", "--starts", str(plan["starts_full_screen"])] +
        seconds).run()
    web_page = Step("web_page", ["node", "bench/web_page.mjs", "--loads", str(plan["starts_window"]),
                                 "--seconds", str(plan["seconds"])]).run()
    # The real sound path last, as it loads the machine for most of its run: the figures above are
    # taken without that load; the two disk-audio runs still going count their samples, whatever
    # the load.
    latency = Step("latency_calibration", [
        "xvfb-run", "-a", "-n", str(SERVERS["latency"]), "-s", "-screen 0 1920x1080x24",
        str(ROOT / "bench" / "latency_calibration.py"), str(app)]).run()
    sound_server = Step("sound_server", [
        "xvfb-run", "-a", "-n", str(SERVERS["sound_server"]), "-s", "-screen 0 1920x1080x24",
        str(ROOT / "bench" / "sound_server_bench.py"), str(app), "--first-frame",
        str(BENCH / "fretwise_bench_first_frame")] + (["--quick"] if quick else [])).run()
    notes.finish()
    metronome.finish()
    load_after = os.getloadavg()[0]
    minutes = (datetime.datetime.now() - started).total_seconds() / 60

    table = Table()
    table.heading(f"Note onsets: {plan['notes']} quarter notes at tempo {TEMPO}, on the window program's "
                  f"host, from SDL's disk audio (a)")
    onset_rows(table, notes, plan["notes"])
    table.heading(f"Metronome ticks: {plan['metronome_seconds']} s at speed {TEMPO}, from SDL's disk audio (a)")
    onset_rows(table, metronome)

    table.heading("Pitch: every note 1 to 37, from the synthesiser's output in the same disk audio (b)")
    cents = notes.value("pitches.worst_error")
    if cents is None:
        failed_row(table, "pitch", notes)
    else:
        pitches = notes.value("pitches.pitches")
        table.row("notes measured", f"{pitches:.0f} of 37", "all 37", pitches == 37)
        table.row("worst error from equal temperament", f"{cents:.4f} cents ({notes.where('pitches.worst_error')})",
                  "0.1 cent", pitches == 37 and cents <= 0.1)

    table.heading("Aliasing: strongest line not at an odd harmonic, worst of notes 1 to 37 (c)")
    synth_db, naive_db, ideal_db = (synth.value(k) for k in ("aliasing.synth", "aliasing.naive", "aliasing.ideal"))
    if None in (synth_db, naive_db, ideal_db):
        failed_row(table, "aliasing", synth)
    else:
        measured = f"{synth_db:.1f} dB ({synth.where('aliasing.synth')})"
        table.row("synthesiser, beside a naive square", measured,
                  f"naive {naive_db:.1f} dB ({synth.where('aliasing.naive')})", synth_db < naive_db)
        table.row("synthesiser, beside the ideal 16-bit square", measured,
                  f"ideal {ideal_db:.1f} dB, within 3 dB", synth_db <= ideal_db + 3)

    for step, screen, shown in ((window, "1920x1080", "in a window"), (full_screen, "3840x2160", "full screen")):
        scale = step.value("window.scale")
        size = f" of {step.where('window.scale')}, the picture at {scale:.0f} times its size" if scale else ""
        table.heading(f"Window program on a {screen} screen under Xvfb, {shown}{size} (d)")
        window_rows(table, step)

    table.heading("Hearing: the pitch and onset tracker on sox's plucked tones, E2 to E6 every semitone (f)")
    pitch_tracker_rows(table, pitch_tracker)
    real_guitar_rows(table, real_guitars, failed_row)
    chord_check_rows(table, chord_check, failed_row)

    sound_server_rows(table, sound_server)
    latency_rows(table, latency, failed_row)

    table.heading("Drawing, wall time a call (Google Benchmark), beside a quarter note at speed 240 (e)")
    for key, figure in (("BM_ShowNote", "showNote"), ("BM_DrawPracticeScreen", "the whole practice screen")):
        value = drawing.value(key)
        if value is None:
            failed_row(table, figure, drawing)
        else:
            table.row(figure, f"{value:.3f} ms", f"{QUARTER_AT_240_MS:.0f} ms", value < QUARTER_AT_240_MS)

    practice_log_rows(table, practice_log)

    table.heading("The page (build-web/) in headless Chromium (g)")
    web_page_rows(table, web_page, failed_row, window.value("scale.processor"), window.value("menu.processor"))
    practice_rows(table, practice)

    key_resolution = max((w.value("key_to_screen.resolution") or 0) for w in (window, full_screen))
    start_resolution = max((w.value("start_up.resolution") or 0) for w in (window, full_screen))
    table.note("(a) SDL's disk audio driver writes what the device was given (48 kHz, 16 bits). An onset is the "
               "first sound after 64 or more silent samples. The grid of 60/97 s is placed where it fits best; "
               "onsets lie on whole samples, so a grid held exactly is off by at most half a sample. Drift: the "
               "line fitted through the errors, from the first onset to the last.")
    table.note("(b) The rising zero crossings of the middle 80 % of each tone, each placed between its two "
               "samples, and a line fitted through them; on an exact 16-bit square of the same length this is "
               "off by under 0.001 cent.")
    table.note("(c) In dB below the fundamental, from an FFT of 32768 samples (16-bit) through a Kaiser window. "
               "The naive square has every edge on a sample; the ideal one is every odd harmonic up to 20 kHz "
               "summed exactly, then rounded to 16 bits; both rendered in this run.")
    table.note("(d) Read from outside, as a desktop sees it: the picture from the X server, polled; memory, "
               "threads and processor from /proc. Start-up: from starting the process to the title's first "
               f"picture in the window (polls at most {start_resolution:.1f} ms apart). Key to screen: from the "
               "key sent through XTest to the poll that sees the changed picture (polls at most "
               f"{key_resolution:.1f} ms apart). Processor: {plan['seconds']} s each, as a share of one core. "
               "Sound goes to SDL's disk driver, which takes it at a sound card's pace; while listening the "
               "driver's capture hears the open A string plucked once a second.")
    table.note("(e) The drawing between two notes, on the headless host; the sound itself is not in it.")
    table.note("(f) Window 2048, hop 256, 44100 Hz. A tone's error: its median reading from 0.1 to 1 s against "
               "the note; an octave error: a reading half an octave or more off. Processor: a minute of plucks "
               "through the tracker, as a share of one core.")
    table.note(WEB_PAGE_NOTE)
    table.note("(h) Each program plays into a PulseAudio server of its own (a null sink at 48 kHz, mono), run by "
               "the benchmark and stopped after, and is recorded with parec from the sink's monitor. A tick is "
               "the first sound after 64 silent samples; a slip is an interval between two ticks that is not a "
               "whole number of beats (60/150 s, 19,200 samples) to within one sample. The processor of each is "
               "measured over the same seconds: waiting in the first screen (Fretwise's main menu, past the two "
               "seconds after which it closes its idle sound device; gtick stopped), then ticking; then stress-ng "
               "keeps every core but one busy while both tick on. The first tick is the first sound after the "
               "device was closed. Wake-ups: how often the threads of each went to sleep while ticking (their "
               "voluntary context switches, from /proc), and its processor shared among them; its server's, the "
               "same of the server's threads. Start-up: each program started on its server and ended, one after "
               "the other, round by round, before the rest; from the start of its process to the first poll of "
               "the X server that sees its first frame on its window's middle row (Fretwise: the title's red "
               "point; gtick: its buttons' grey border), polls 0.1 ms apart besides the server's answers.")
    table.note("(i) The speeds from the notes' start times on the headless host's exact clock, 8 notes a pass. "
               "The count-in's onsets found as in (a), each round's grid from its first tick.")
    table.note(REAL_GUITARS_NOTE)
    table.note(LATENCY_NOTE)
    table.note(CHORD_CHECK_NOTE)
    table.note(f"Measured {started:%Y-%m-%d %H:%M} in {minutes:.1f} min on {os.cpu_count()} cores; load average "
               f"{load_before:.1f} at the start, {load_after:.1f} at the end (other work on the machine shows "
               "there).")
    table.print()
    failed = [s.name for s in (notes, metronome, latency, practice_log, synth, pitch_tracker, real_guitars, chord_check, practice, drawing, window,
                               full_screen, web_page, sound_server) if s.failed]
    if failed:
        print(f"failed: {', '.join(failed)} (see {LOGS.relative_to(ROOT)})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
