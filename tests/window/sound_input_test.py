#!/usr/bin/env python3
"""The window program's hearing when its sound server goes away: PulseAudio of the test's own, its
default source a guitar sounding the open A (110 Hz). The listening tuner reads the A; the server is
killed (a crash) or its process stopped (a server that delivers nothing and says nothing), and the
tuner says "No input device" at once; Escape still ends listening at once, and listening again while
the server is gone says so again. With the server back, leaving listening and listening again reads
the A once more; so does listening after the server went and came back meanwhile. Gone once more,
closing the window ends the program at once.

  sound_input_test.py FRETWISE_BINARY PROBE_BINARY [TEST]   (under an X server: DISPLAY set, xdotool)

FRETWISE_SHOTS names a folder for a picture of the window at each step.
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import sound_server  # noqa: E402

BINARY = None
PROBE = None
TONE_HZ = 110  # the A string, exactly: "0 cents"
# Bounds that only stop a broken run from hanging; a working one is far inside them, and the times
# it takes are printed.
BOUND = 15
# The device counts as gone after a second of nothing (a stopped server); the screen looks 25 times
# a second and the window shows a change within a frame.
AT_ONCE = 2.0
# A stopped server is not even connected to: the open counts as failed after 3 s without sound.
STOPPED_OPEN = 5.0


def screen_text(window):
    """The window's 30 text rows, or [] when it cannot be read."""
    found = subprocess.run([PROBE, "text", window], capture_output=True, text=True, timeout=30)
    return found.stdout.split("\n")[:30] if found.returncode == 0 else []


def cents_field(rows):
    """The tuner's reading: row 5, columns 39 to 58."""
    return rows[4][38:58].strip() if len(rows) >= 5 else ""


def wait_for(what, window, bound=BOUND):
    """Seconds until what(rows) holds for the window's text, or None past the bound."""
    start = time.monotonic()
    while time.monotonic() - start < bound:
        if what(screen_text(window)):
            return time.monotonic() - start
        time.sleep(0.05)
    return None


def reads_the_a(rows):
    return cents_field(rows) == "0 cents"


def says_no_input(rows):
    return cents_field(rows) == "No input device"


def tuner_keys(rows):
    # Row 4 of the tuner's own help; while listening it says "e --> Exit".
    return len(rows) >= 4 and rows[3][39:54] == "  s  -->   Stop"


def main_menu(rows):
    return len(rows) >= 13 and "s --> Scales Practice" in rows[12]


class SoundInput(unittest.TestCase):
    def run_case(self, gone, back, open_bound):
        """gone(server) takes the server away, back(server) brings it back; listening again while
        it is gone says so within open_bound seconds."""
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            server = sound_server.PulseServer(folder / "server", tone_hz=TONE_HZ).start()
            shots = os.environ.get("FRETWISE_SHOTS")

            def shot(name):
                if shots:
                    subprocess.run([PROBE, "shot", window, str(pathlib.Path(shots) / f"{self._testMethodName}.{name}.png")])

            def keys(*names):
                sound_server.xdotool("windowfocus", "--sync", window, "key", "--delay", "100", *names)

            try:
                with sound_server.running_program(BINARY, folder, server) as (program, window):
                    started = time.monotonic()
                    while not main_menu(screen_text(window)) and time.monotonic() - started < BOUND:
                        keys("Escape")  # past the title and any message
                        time.sleep(0.5)
                    keys("t", "l")
                    heard = wait_for(reads_the_a, window)
                    shot("1-heard")
                    self.assertIsNotNone(heard, f"the A read; stderr so far in {folder}")

                    gone(server)
                    noticed = wait_for(says_no_input, window)
                    shot("2-gone")
                    keys("Escape")
                    left = wait_for(tuner_keys, window)
                    keys("l")
                    noticed_again = wait_for(says_no_input, window)
                    shot("3-listening-again-while-gone")

                    back(server)
                    keys("l", "l")
                    heard_again = wait_for(reads_the_a, window)
                    shot("4-back")

                    # Gone and back while the tuner does not listen: the next listening hears.
                    keys("Escape")
                    wait_for(tuner_keys, window)
                    gone(server)
                    time.sleep(1.5)
                    back(server)
                    keys("l")
                    first = wait_for(lambda rows: reads_the_a(rows) or says_no_input(rows), window)
                    heard_after_pause = first if first is not None and reads_the_a(screen_text(window)) else None

                    gone(server)
                    wait_for(says_no_input, window)
                    closed_at = time.monotonic()
                    subprocess.run([PROBE, "close", window], check=True)
                    try:
                        status = program.wait(BOUND)
                    except subprocess.TimeoutExpired:
                        status = None
                        program.kill()  # hung on its way out: the assertions below say so
                        program.wait()
                    closed = time.monotonic() - closed_at
            finally:
                server.stop()
            errors = program.stderr.read().decode(errors="replace")  # it has ended, or was killed
            times = dict(heard=heard, noticed=noticed, left=left, noticed_again=noticed_again,
                         heard_again=heard_again, heard_after_pause=heard_after_pause, closed=closed)
            print(f"{self.id()}: seconds {({k: None if v is None else round(v, 2) for k, v in times.items()})}; "
                  f"stderr: {errors!r}", file=sys.stderr)
            self.assertIsNotNone(noticed, "No input device once the server went")
            self.assertLess(noticed, AT_ONCE, "No input device at once")
            self.assertIsNotNone(left, "Escape ended listening")
            self.assertLess(left, AT_ONCE, "Escape at once")
            self.assertIsNotNone(noticed_again, "No input device when listening again while gone")
            self.assertLess(noticed_again, open_bound)
            self.assertIsNotNone(heard_again, "the A read again at the next listening, the server back")
            self.assertIsNotNone(heard_after_pause, "the A read at once, the server gone and back meanwhile")
            self.assertEqual(status, 0, "closing the window ended the program")
            self.assertLess(closed, AT_ONCE, "closing at once")

    def test_a_killed_server_is_no_sound_input_and_the_next_listening_hears_it_again(self):
        self.run_case(sound_server.PulseServer.kill, sound_server.PulseServer.start, AT_ONCE)

    def test_a_stopped_server_is_no_sound_input_and_the_next_listening_hears_it_again(self):
        # Listening again while it is stopped connects to nothing: that open fails by the watchdog.
        self.run_case(sound_server.PulseServer.pause, sound_server.PulseServer.resume, STOPPED_OPEN)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    PROBE = sys.argv.pop(1)
    unittest.main()
