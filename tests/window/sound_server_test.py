#!/usr/bin/env python3
"""The window program on a real sound server, PulseAudio of the test's own: waiting in the main menu
it has no stream open on the server, and the metronome's ticks keep their grid across an underrun.
The server's process is stopped for 300 ms while the metronome ticks (longer than the 200 ms the
program's stream holds while only the metronome sounds: every stream on it runs dry) and let go
again, and the ticks recorded from the server's sink must lie on the beat grid of the
first one, within a millisecond, before the stop and after it: only what sounded in the moment
after the stop may come late. The first tick is the first sound after the idle device opened again,
so it is on time too, or every other tick would be off its grid. And a stream opened a moment after
the idle one closed, which the server plays only once its sink has caught up, still sounds. The
window shows before the server is reached: one that does not answer yet holds back neither.

  sound_server_test.py FRETWISE_BINARY [TEST]    (under an X server: DISPLAY set, xdotool installed)
"""

import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import sound_server  # noqa: E402

SPEED = 150
BEAT = 60 / SPEED * sound_server.RATE
# A tick may land this far from its beat: the server's clock and the program's are read through
# their wake-ups, which come a fraction of a millisecond apart from the sound itself. A tick that
# slipped by the stop is off by the better part of 300 ms.
TOLERANCE = sound_server.RATE // 1000
BINARY = None


# Bounds that only stop a broken run from hanging; a working one is far inside them.
BOUND = 10


def xdotool(*arguments):
    return sound_server.xdotool(*arguments)


def wait_for(value, holds, bound=BOUND):
    """Polls value() until holds(it), at most for the bound; the last value read."""
    deadline = time.monotonic() + bound
    while True:
        found = value()
        if holds(found) or time.monotonic() > deadline:
            return found
        time.sleep(0.05)


def ticks(samples):
    """The onsets of ticks: a tick the stop cut through starts again after its hole, one tick, not
    two."""
    found = []
    for onset in sound_server.onsets(samples):
        if not found or onset - found[-1] > BEAT / 2:
            found.append(onset)
    return found


def pass_the_title(server, window):
    """Waits for the title's sound to open the stream on the server, then ends the title."""
    wait_for(server.streams, lambda n: n == 1)
    xdotool("windowfocus", "--sync", window, "key", "--delay", "100", "space")


def running_program(folder, server):
    return sound_server.running_program(BINARY, folder, server)


class SoundServer(unittest.TestCase):
    def test_idle_closes_the_stream_and_ticks_keep_their_grid_across_an_underrun(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            server = sound_server.PulseServer(folder / "server").start()
            recorder = sound_server.Recorder(server, folder / "sound.raw")
            try:
                recorder.start()
                with running_program(folder, server) as (program, window):
                    pass_the_title(server, window)
                    # The main menu, past the two seconds of nothing to play.
                    streams_idle = wait_for(server.streams, lambda n: n == 0)
                    xdotool("windowfocus", "--sync", window, "key", "--delay", "100", "m", "p")
                    # Ticking, the stream filled as far as it holds while only the metronome sounds.
                    held_ticking = wait_for(server.stream_latencies, lambda held: held and held[0] >= 120)
                    streams_ticking = server.streams()
                    # A few ticks before the stop, so that the first one is seen to lie on their grid.
                    before = len(wait_for(lambda: ticks(recorder.samples()), lambda found: len(found) >= 4))
                    underruns_before = server.underruns()
                    server.stop_for(0.3)
                    # Enough ticks after it to see them back on the grid once the gap has been found.
                    wait_for(lambda: ticks(recorder.samples()), lambda found: len(found) >= max(12, before + 7))
                    underruns_after = server.underruns()
            finally:
                recorder.stop()
                server.stop()
            self.assertEqual((streams_idle, streams_ticking), (0, 1), "streams on the server: idle, ticking")
            # The ticks are placed far enough ahead for the stream to hold more of them, so that
            # the server wakes less often: its sink renders 67 ms at a time rather than 11. It then
            # holds 133 to 200 ms, as the server has just asked for more or is about to; 85 at most
            # otherwise.
            self.assertGreaterEqual(held_ticking[0], 120, "milliseconds of sound the stream holds while ticking")
            found = ticks(recorder.samples())
            # The ticks of about five seconds at 150.
            self.assertGreaterEqual(len(found), 12, f"ticks at {found}")
            errors, slips = sound_server.grid(found, BEAT)
            print(f"{len(found)} ticks, {slips} slips, errors {[round(e) for e in errors]}; "
                  f"server underruns {server.underruns()}", file=sys.stderr)
            self.assertGreater(underruns_after, underruns_before, "the stop made the server run dry")
            # What sounded while the gap was being found (a quarter of a second after it) may come
            # late: at most the two ticks there, one after the other. Every other tick is on the grid.
            off = [(k, round(e)) for k, e in enumerate(errors) if abs(e) > TOLERANCE]
            late = [k for k, _ in off]
            self.assertTrue(len(off) <= 2 and late == list(range(late[0], late[0] + len(late))) if off else True,
                            f"ticks off their grid (tick, samples) of {len(found)}: {off}; "
                            f"stderr: {program.stderr.read().decode(errors='replace')}")

    def test_a_stream_opened_just_after_the_idle_one_closed_sounds(self):
        # A sink left with nothing to play renders silence as far ahead as its longest latency (with
        # nothing recording from it to keep its latency short); a stream opened within that time is
        # not played until it has passed. The program must wait for it, not take the device for lost
        # and go on without sound.
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            server = sound_server.PulseServer(folder / "server").start()
            try:
                with running_program(folder, server) as (program, window):
                    # The title's sound opened the stream; two seconds after it the program closes it.
                    pass_the_title(server, window)
                    streams_idle = wait_for(server.streams, lambda n: n == 0)
                    xdotool("windowfocus", "--sync", window, "key", "--delay", "100", "m", "p")
                    # Past the 2.5 s the program gives a device just opened to ask for more.
                    time.sleep(4)
                    streams_ticking = server.streams()
            finally:
                server.stop()
            errors = program.stderr.read().decode(errors="replace")
            self.assertNotIn("no sound", errors)
            self.assertEqual((streams_idle, streams_ticking), (0, 1), "streams on the server: idle, ticking")

    def test_the_window_shows_before_the_sound_server_answers(self):
        # Reaching the server comes after the first picture: a server that takes its time (here one
        # whose process is stopped) keeps neither the window nor its title from showing, and once it
        # answers the program has its sound.
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            server = sound_server.PulseServer(folder / "server").start()
            try:
                server.pause()
                try:
                    with running_program(folder, server) as (program, window):
                        server.resume()
                        time.sleep(1)
                        xdotool("windowfocus", "--sync", window, "key", "--delay", "100", "space")
                        time.sleep(1)
                        xdotool("windowfocus", "--sync", window, "key", "--delay", "100", "m", "p")
                        time.sleep(2)
                        streams_ticking = server.streams()
                except subprocess.TimeoutExpired:
                    self.fail("no window while the sound server did not answer")
            finally:
                server.stop()
            errors = program.stderr.read().decode(errors="replace")
            self.assertNotIn("no sound", errors)
            self.assertEqual(streams_ticking, 1, "streams on the server while ticking")


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()
