#!/usr/bin/env python3
"""The metronome on a real sound server, beside a Debian metronome (gtick) in the same run: each
program plays into a PulseAudio server of its own with a null sink, recorded with parec, under one
X server (run this under xvfb-run).

  sound_server_bench.py FRETWISE_BINARY [--quick] [--first-frame FIRST_FRAME_BINARY]

First each is started and ended again a few times, one after the other, on its server, and timed
from its start to its first frame (with fretwise_bench_first_frame). Then both wait in their first screen (processor measured), then tick at 150 (processor measured), then
go on ticking while stress-ng keeps every core but one busy, for three minutes (--quick: 40 s). Every
interval between two ticks of the recording is compared with 60/150 s; one that is not a whole
number of beats to within a sample is a slip. The processor and wake-ups while ticking are counted
for each program and for its server apart: what the program's sound costs the machine is both. Prints lines "result KEY VALUE UNIT [WHERE]" for
bench/run_table.py, and keeps the recordings and the servers' logs in --keep FOLDER if given.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "support"))
import sound_server  # noqa: E402

SPEED = 150
BEAT = 60 / SPEED * sound_server.RATE
# Start-ups of each, one after the other, not counting the first of each, which fills the caches.
STARTS, QUICK_STARTS = 10, 4
# What each program's first frame has on its window's middle row, which its background has not: the
# title's first picture is one red point in the middle; gtick's buttons have their light grey
# border there (GTK's default theme), where an undrawn window shows black and white.
FIRST_FRAME = {"fretwise": ("Fretwise", "AA0000"), "gtick": ("GTick", "DCDAD5")}
# In the main menu this long before its processor is measured: past the two seconds of nothing to
# play after which the window program closes its sound device.
MENU_SETTLE_SECONDS = 4
GTICK_SETTINGS = f"""SampleFilename = <default>
SoundDevice = <pulseaudio>
Speed = {SPEED}
Volume = 100
Meter = 1
Accents = 1
VisualTick = 0
"""


def result(key, value, unit, where=""):
    print(f"result {key} {value} {unit}{' ' + where if where else ''}", flush=True)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=60).stdout.strip()


def window_of(pattern):
    return xdotool("search", "--sync", "--onlyvisible", "--name", pattern).splitlines()[0]


def keys(window, *names):
    xdotool("windowfocus", "--sync", window, "key", "--delay", "150", *names)


class Player:
    """One metronome program on a sound server of its own, recorded from the start."""

    def __init__(self, name, folder):
        self.name = name
        self.folder = folder
        self.server = sound_server.PulseServer(folder / "server")
        self.recorder = sound_server.Recorder(self.server, folder / "sound.raw")
        self.process = None
        self.window = None

    def start(self, command, environment):
        if not self.server.process:
            self.server.start()
        self.recorder.start()
        env = dict(os.environ, **self.server.environment(), **environment)
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=open(self.folder / "stdout.txt", "w"), stderr=subprocess.STDOUT)

    def first_frame(self, timer, command, environment):
        """Milliseconds from starting the program on its server to its first frame, or None."""
        name, colour = FIRST_FRAME[self.name]
        env = dict(os.environ, **self.server.environment(), **environment)
        found = subprocess.run([timer, name, colour, *command], env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, text=True, timeout=60)
        for line in found.stdout.splitlines():
            if line.startswith("result first_frame.ms "):
                return float(line.split()[2])
        return None


    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.recorder.stop()
        self.server.stop()

    def report(self, idle, ticking_activity, loaded_from_tick, start_ups):
        ticking, wakeups, server_ticking, server_wakeups = ticking_activity
        ticks = []
        for onset in sound_server.onsets(self.recorder.samples()):
            # A tick that a gap cut through starts again after its hole: one tick, not two.
            if not ticks or onset - ticks[-1] > BEAT / 2:
                ticks.append(onset)
        prefix = f"real.{self.name}"
        result(f"{prefix}.idle_processor", f"{idle:.3f}", "%")
        result(f"{prefix}.ticking_processor", f"{ticking:.3f}", "%")
        # A process pays for every wake-up of a thread of its own, whatever it then does: on a
        # virtual machine each costs tens of microseconds.
        result(f"{prefix}.ticking_wakeups", f"{wakeups:.1f}", "/s", "its threads' sleeps, together")
        result(f"{prefix}.server_ticking_processor", f"{server_ticking:.3f}", "%")
        result(f"{prefix}.server_ticking_wakeups", f"{server_wakeups:.1f}", "/s", "its server's threads' sleeps")
        if start_ups:
            ordered = sorted(start_ups)
            result(f"{prefix}.start_up.median", f"{ordered[len(ordered) // 2]:.1f}", "ms", f"{len(ordered)} starts")
            result(f"{prefix}.start_up.best", f"{ordered[0]:.1f}", "ms")
            result(f"{prefix}.start_up.worst", f"{ordered[-1]:.1f}", "ms")
        result(f"{prefix}.underruns", self.server.underruns(), "underruns", "in the server's log")
        result(f"{prefix}.ticks", len(ticks), "ticks")
        if len(ticks) < 3:
            return
        errors, slips = sound_server.grid(ticks, BEAT)
        loaded = [t for t in ticks if t >= loaded_from_tick(ticks)]
        _, loaded_slips = sound_server.grid(loaded, BEAT) if len(loaded) > 1 else ([], 0)
        result(f"{prefix}.slips", slips, "slips", f"of {len(ticks) - 1} intervals")
        result(f"{prefix}.loaded_slips", loaded_slips, "slips", f"of {max(0, len(loaded) - 1)} intervals")
        result(f"{prefix}.loaded_span", f"{(loaded[-1] - loaded[0]) / sound_server.RATE:.1f}" if loaded else "0", "s")
        result(f"{prefix}.worst_error", f"{max(abs(e) for e in errors):.0f}", "samples", "from the grid of the first tick")
        result(f"{prefix}.first_interval_error", f"{ticks[1] - ticks[0] - BEAT:+.0f}", "samples",
               "first tick to second, against 60/S")


def processor(players, seconds):
    """Each player's share of one core over the next `seconds`, in %, all measured at once."""
    return {name: shares[0] for name, shares in activity(players, seconds).items()}


def activity(players, seconds):
    """Each player's share of one core over the next `seconds`, in %, and how often its threads
    woke a second, then the same of its server, all measured at once."""
    def counts(player):
        return [f(pid) for pid in (player.process.pid, player.server.process.pid)
                for f in (sound_server.processor_seconds, sound_server.wakeups)]

    before = {p.name: counts(p) for p in players}
    started = time.monotonic()
    time.sleep(seconds)
    spent = time.monotonic() - started
    shares = {}
    for p in players:
        after = counts(p)
        change = [(a - b) / spent for a, b in zip(after, before[p.name])]
        shares[p.name] = (100 * change[0], change[1], 100 * change[2], change[3])
    return shares


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--keep")
    parser.add_argument("--first-frame", help="fretwise_bench_first_frame, to time the start-ups")
    arguments = parser.parse_args()
    # Three minutes of load hold about 450 intervals to slip: enough to show a metronome that slips
    # under load, without keeping a machine others work on busy for longer.
    idle_seconds, ticking_seconds, loaded_seconds = (6, 10, 40) if arguments.quick else (20, 30, 180)
    if not shutil.which("gtick") or not shutil.which("stress-ng"):
        print("sound_server_bench: needs gtick and stress-ng (scripts/install-deps --bench)", file=sys.stderr)
        return 1
    work = pathlib.Path(arguments.keep or tempfile.mkdtemp())
    work.mkdir(parents=True, exist_ok=True)
    ours = Player("fretwise", work / "fretwise")
    theirs = Player("gtick", work / "gtick")
    stress = None
    try:
        for player in (ours, theirs):
            player.folder.mkdir(parents=True, exist_ok=True)
        (theirs.folder / ".gtickrc").write_text(GTICK_SETTINGS)
        commands = {"fretwise": ([arguments.binary, "--dir", str(ours.folder / "run"), "--seed"], {}),
                    "gtick": (["gtick"], {"HOME": str(theirs.folder)})}
        start_ups = {"fretwise": [], "gtick": []}
        for player in (ours, theirs):
            player.server.start()
        if arguments.first_frame:
            # One after the other, round by round, so that what else the machine does falls on both.
            for round_number in range(1 + (QUICK_STARTS if arguments.quick else STARTS)):
                for player in (ours, theirs):
                    milliseconds = player.first_frame(arguments.first_frame, *commands[player.name])
                    if round_number > 0 and milliseconds is not None:
                        start_ups[player.name].append(milliseconds)
        ours.start(*commands["fretwise"])
        theirs.start(*commands["gtick"])
        ours.window = window_of("^Fretwise$")
        theirs.window = window_of("^GTick")
        time.sleep(1)
        keys(ours.window, "space")  # the title, to the main menu
        time.sleep(MENU_SETTLE_SECONDS)
        idle = processor((ours, theirs), idle_seconds)

        keys(ours.window, "m", "p")
        keys(theirs.window, "ctrl+s")
        time.sleep(2)
        ticking = activity((ours, theirs), ticking_seconds)

        cores = os.cpu_count() or 2
        loaded_at = time.monotonic()
        # In the benchmark's own session: in one of its own, the kernel's sharing between sessions
        # would take the processor from the disk-audio runs still going beside this one instead.
        stress = subprocess.Popen(["stress-ng", "--cpu", str(max(1, cores - 1)), "--timeout", f"{loaded_seconds}s",
                                   "--quiet"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        stress.wait(loaded_seconds + 60)
        loaded_for = time.monotonic() - loaded_at
        time.sleep(1)
    finally:
        if stress and stress.poll() is None:
            stress.kill()
            stress.wait()
        for player in (ours, theirs):
            player.stop()
    result("real.loaded_seconds", f"{loaded_for:.1f}", "s", f"stress-ng on {max(1, cores - 1)} of {cores} cores")
    # The loaded part is the recording's last loaded_for seconds, less the second after the load.
    for player in (ours, theirs):
        player.report(idle[player.name], ticking[player.name],
                      lambda ticks: ticks[-1] - (loaded_for - 1) * sound_server.RATE, start_ups[player.name])
    if not arguments.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
