"""A sound server of our own for the window program's tests and benchmarks: PulseAudio with one null
sink, run as a child process in a folder of its own and stopped after, and its sink's sound recorded
with parec, so that what a program sounded is measured as it reached the server, not as the program
believes it sent it. Also the measurements both make of such a recording (the onsets of ticks
against their beat grid) and of a process (its processor time from /proc). A server may also be
given a guitar: a second null sink with a steady tone playing into it, whose monitor is the
server's default source, so that a program listening hears the tone.

The sink is 48 kHz mono 16-bit, the window program's own format, at full volume: the server passes
the program's samples through unchanged, so silence stays exact zeros and an onset lies on the
sample the program put it on.
"""

import array
import contextlib
import os
import pathlib
import signal
import subprocess
import sys
import time

RATE = 48000
SINK = "fretwise_bench"
# The guitar's sink, at the rate the program hears at; its monitor is the source a program hears.
GUITAR = "fretwise_guitar"
GUITAR_RATE = 44100
# A run of this many zero samples counts as silence before an onset; single zeros occur where the
# wave crosses.
GAP = 64


class PulseServer:
    """pulseaudio -n with a null sink and the native protocol on a socket in `folder`; with
    `tone_hz`, a guitar sounding that tone on the default source too. start() again after kill()
    starts the same server afresh."""

    def __init__(self, folder, tone_hz=None):
        self.folder = pathlib.Path(folder)
        self.tone_hz = tone_hz
        self.folder.mkdir(parents=True, exist_ok=True)
        self.socket = self.folder / "native"
        self.log = self.folder / "pulseaudio.txt"
        self.process = None

    def environment(self):
        """What a client needs in its environment to reach this server and only it."""
        return {"PULSE_SERVER": f"unix:{self.socket}", "PULSE_SINK": SINK, "SDL_AUDIODRIVER": "pulseaudio",
                "XDG_RUNTIME_DIR": str(self.folder), "PULSE_COOKIE": str(self.folder / "cookie")}

    def start(self):
        environment = dict(os.environ, HOME=str(self.folder), XDG_RUNTIME_DIR=str(self.folder),
                           XDG_CONFIG_HOME=str(self.folder))
        environment.pop("PULSE_SERVER", None)
        command = ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disallow-exit", "--disable-shm=no", "--log-target=stderr", "--log-level=debug",
                   "-L", f"module-null-sink sink_name={SINK} rate={RATE} channels=1 format=s16le",
                   "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"]
        if self.tone_hz:
            command += ["-L", f"module-null-sink sink_name={GUITAR} rate={GUITAR_RATE} channels=1",
                        "-L", f"module-sine sink={GUITAR} frequency={self.tone_hz}"]
        with open(self.log, "w") as log:
            # A session of its own, as a desktop's sound server runs apart from the programs it serves.
            self.process = subprocess.Popen(command, env=environment, stdout=log, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"pulseaudio ended at once: {self.log.read_text()}")
            probe = subprocess.run(["pactl", "info"], env=dict(os.environ, **self.environment()),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if probe.returncode == 0:
                subprocess.run(["pactl", "set-default-sink", SINK], env=dict(os.environ, **self.environment()),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if self.tone_hz:
                    subprocess.run(["pactl", "set-default-source", f"{GUITAR}.monitor"],
                                   env=dict(os.environ, **self.environment()), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
                return self
            time.sleep(0.05)
        raise RuntimeError("pulseaudio did not come up in 10 s")

    def stop_for(self, seconds):
        """Stops the server's process for a while, as a machine too busy to run it would: every
        stream on it runs dry meanwhile."""
        self.pause()
        time.sleep(seconds)
        self.resume()

    def pause(self):
        """Stops the server's process: it neither answers nor delivers, and says nothing."""
        os.kill(self.process.pid, signal.SIGSTOP)

    def resume(self):
        os.kill(self.process.pid, signal.SIGCONT)

    def kill(self):
        """Ends the server at once, as a crash would; its clients find their connection gone."""
        self.process.kill()
        self.process.wait()

    def streams(self):
        """How many programs' streams play on the server's sink now."""
        listing = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=dict(os.environ, **self.environment()),
                                 capture_output=True, text=True, check=True).stdout
        return len(listing.splitlines())

    def stream_latencies(self):
        """How far behind what is written each stream's sound is heard, in ms: what the server holds
        of it (its buffer's latency and its sink's), as the server says."""
        listing = subprocess.run(["pactl", "list", "sink-inputs"], env=dict(os.environ, **self.environment()),
                                 capture_output=True, text=True, check=True).stdout
        latencies = []
        for line in listing.splitlines():
            words = line.split()
            if line.strip().startswith("Buffer Latency:"):
                latencies.append(float(words[2]) / 1000)
            elif line.strip().startswith("Sink Latency:") and latencies:
                latencies[-1] += float(words[2]) / 1000
        return latencies

    def underruns(self):
        return self.log.read_text(errors="replace").count("nderrun")

    def stop(self):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGCONT)
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True,
                          timeout=30).stdout.strip()


@contextlib.contextmanager
def running_program(binary, folder, server):
    """The window program on the server, in `folder`/run, and its window; ended (killed if need
    be) on the way out. Under an X server: DISPLAY set, xdotool installed."""
    program = subprocess.Popen([binary, "--dir", str(pathlib.Path(folder) / "run"), "--seed"],
                               env=dict(os.environ, **server.environment()), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        yield program, xdotool("search", "--sync", "--onlyvisible", "--name", "^Fretwise$")
        program.terminate()
        program.wait(10)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


class Recorder:
    """parec of the null sink's monitor into a raw file: 48 kHz mono 16-bit little-endian."""

    def __init__(self, server, path):
        self.server = server
        self.path = pathlib.Path(path)
        self.process = None

    def start(self):
        command = ["parec", f"--device={SINK}.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
                   "--raw", "--latency-msec=50", str(self.path)]
        self.process = subprocess.Popen(command, env=dict(os.environ, **self.server.environment()),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def samples(self):
        data = array.array("h")
        data.frombytes(self.path.read_bytes()[: self.path.stat().st_size // 2 * 2])
        if sys.byteorder != "little":
            data.byteswap()
        return data


def onsets(data):
    """Samples where sound starts after at least GAP samples of silence."""
    found = []
    raw = data.tobytes()
    silent = GAP
    i = 0
    n = len(data)
    while i < n:
        if data[i] == 0:
            # Skip the run of zeros in one step: a recording is mostly silence.
            j = i
            while j < n and data[j] == 0:
                j += 1
            silent += j - i
            i = j
            continue
        if silent >= GAP:
            found.append(i)
        silent = 0
        # Skip to the next zero sample: the tone itself.
        nxt = raw.find(b"\x00\x00", 2 * i)
        while nxt != -1 and nxt % 2:
            nxt = raw.find(b"\x00\x00", nxt + 1)
        i = n if nxt == -1 else max(i + 1, nxt // 2)
    return found


def grid(ticks, beat_samples):
    """Each tick against the beat grid laid from the first one: (errors in samples, slips). A slip
    is an interval between two ticks that is not a whole number of beats to within one sample;
    the error is each tick's distance from its own beat of the grid of the first tick."""
    errors = []
    slips = 0
    for k, tick in enumerate(ticks):
        beats = round((tick - ticks[0]) / beat_samples)
        errors.append(tick - ticks[0] - beats * beat_samples)
        if k > 0:
            interval = tick - ticks[k - 1]
            whole = max(1, round(interval / beat_samples))
            if abs(interval - whole * beat_samples) > 1:
                slips += 1
    return errors, slips


def processor_seconds(pid):
    """User and system time of a process so far, from /proc."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    """How often the threads of a process have gone to sleep (and woken) so far, all together."""
    total = 0
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            for line in (task / "status").read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended on the way
    return total


def resident_mb(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0
