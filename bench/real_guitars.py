#!/usr/bin/python3
"""The tuner on sampled real guitars, beside aubio's pitch methods on the same files in the same run.

  real_guitars.py FRETWISE_HEADLESS [--quick] [--keep FOLDER] [--table]

fluidsynth renders four guitars of the General MIDI soundfont FluidR3_GM.sf2 (programs 25 nylon,
26 steel, 27 jazz, 28 clean electric), and timidity two of the freepats sample set (nylon and
steel: other samples, recorded elsewhere), one note at every semitone E2..E6 (--quick: every fifth
semitone, two FluidR3 guitars, aubio's yin and yinfft alone), each note held 2 s, the
synthesisers' own reverb and chorus off. The true pitch of a sampled note is not its MIDI pitch: it is measured from
the file, by a DFT of the whole steady part (0.2 to 1.5 s after the pluck, zero-padded to 2^20
points) whose partials up to the tenth (those within 40 dB of the strongest) each give their
frequency divided by their number; the true pitch is the power-weighted mean of these, and the
spread is how far they lie apart.

sox then makes the conditions of each note: reverb, white and pink noise 20 and 10 dB under the
note, 50 and 60 Hz hum (with its second and third harmonics) 10 dB under it, and the note at -40
and -50 dBFS peak; and, with no note, digital silence, a -70 dBFS noise floor and the hums alone.

Fretwise hears each file through the headless driver, in the tuner's chromatic listening mode,
and its screen is read every 20 ms: the cents as shown (whole cents) and the note, whose octave
comes from the fretboard marker (placed by tones of every note made here first). aubiopitch reads
the same files with each of its methods (hop 256, window 2048). A note's reading is the median of
what is shown 0.3 to 1.5 s after the pluck; its settle time the first moment from which every
reading to 1.5 s is within 5 cents of the true pitch.

Then listening play: the scales menu's first pass, plucked by each guitar at three speeds with each
string ringing 0, 0.1, 0.2 and 0.4 s into the next, one note early and one late, listened to timed.

Prints lines "result KEY VALUE UNIT [WHERE]" for bench/run_table.py; --keep keeps every file;
--table prints this benchmark's rows of make bench's table after them.
"""

import argparse
import concurrent.futures
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 44100
SOUNDFONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
FREEPATS = pathlib.Path("/etc/timidity/freepats.cfg")
# Each guitar's synthesiser and General MIDI program number (from 1).
GUITARS = {"nylon": ("fluidsynth", 25), "steel": ("fluidsynth", 26), "jazz": ("fluidsynth", 27),
           "electric": ("fluidsynth", 28), "freepats-nylon": ("timidity", 25), "freepats-steel": ("timidity", 26)}
LOWEST, HIGHEST = 40, 88  # E2 .. E6
NOTE_SECONDS, HELD_SECONDS = 3.0, 2.0
STEADY_FROM, STEADY_TO = 0.2, 1.5
READ_FROM, READ_TO = 0.3, 1.5
LOOK_EVERY = 0.02
SETTLE_CENTS = 5.0
LISTEN_LEAD = 0.3  # listening is on this long before the note comes
# yinfast reads as yin does to the last digit, and schmitt far worse than the rest: both left out.
AUBIO_METHODS = ["yin", "yinfft", "mcomb", "fcomb"]
NOTE_CONDITIONS = ["clean", "reverb", "white20", "white10", "pink20", "pink10", "hum50", "hum60", "peak40",
                   "peak50"]
ALONE_CONDITIONS = ["silence", "floor70", "hum50", "hum60"]
HUM_BELOW_DB = 10
PLAY_SPEEDS = [120, 60, 200]  # quarters a minute: a note each 0.5, 1 and 0.3 s
RINGS = [0.0, 0.1, 0.2, 0.4]  # seconds each string rings on into the next pluck
LETTERS = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def name(midi):
    return f"{LETTERS[midi % 12]}{midi // 12 - 1}"


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def cents(reference, frequency):
    return 1200 * np.log2(frequency / reference)


def run(command, **kwargs):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


# --- files -------------------------------------------------------------------------------------


def read_wav(path):
    with wave.open(str(path)) as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.readframes(w.getnframes())
    assert width == 2, path
    samples = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768
    return samples[::channels]  # the first channel, as a microphone's input is read


def write_wav(path, samples):
    data = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def midi_file(path, program, notes):
    """A one-track MIDI file: the program, then each note held HELD_SECONDS, one every NOTE_SECONDS."""
    midi_events(path, program, [(index * NOTE_SECONDS, index * NOTE_SECONDS + HELD_SECONDS, note)
                                for index, note in enumerate(notes)], len(notes) * NOTE_SECONDS)


def midi_events(path, program, notes, seconds):
    """A one-track MIDI file of `seconds`: the program, then each note (on, off, number)."""
    division = 480  # ticks a quarter note, at the default 120 a minute: 960 ticks a second

    def length(value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.insert(0, (value & 0x7F) | 0x80)
            value >>= 7
        return bytes(out)

    events = bytearray(length(0) + bytes([0xC0, program - 1]))
    timeline = sorted([(round(on * 960), 1, note) for on, _, note in notes] +
                      [(round(off * 960), 0, note) for _, off, note in notes])
    now = 0
    for tick, on, note in timeline:
        events += length(tick - now) + bytes([0x90 if on else 0x80, note, 100 if on else 0])
        now = tick
    events += length(max(0, round(seconds * 960) - now)) + bytes([0xFF, 0x2F, 0])
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(events)) +
                     bytes(events))


def synthesise(synth, midi, sound):
    """A MIDI file rendered dry to a WAV file: fluidsynth with FluidR3_GM, or timidity with freepats."""
    if synth == "fluidsynth":
        run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(RATE), "-O", "s16", "-T",
             "wav", "-F", str(sound), str(SOUNDFONT), str(midi)])
    else:
        run(["timidity", "-c", str(FREEPATS), "--reverb=d", "--chorus=d", "-OwM", "-s", str(RATE), "-o", str(sound),
             str(midi)])


def render(work, guitar, notes):
    """Each note of one guitar as an array, from its note-on (the pluck) on, NOTE_SECONDS long."""
    synth, program = GUITARS[guitar]
    midi, sound = work / f"{guitar}.mid", work / f"{guitar}.render.wav"
    midi_file(midi, program, notes)
    synthesise(synth, midi, sound)
    samples = read_wav(sound)
    size = round(NOTE_SECONDS * RATE)
    samples = np.concatenate([samples, np.zeros(size * len(notes) + size - len(samples))])
    return [samples[i * size:(i + 1) * size] for i in range(len(notes))]


def true_pitch(samples, nominal):
    """The power-weighted mean of the partials' frequencies over their numbers, and their spread."""
    steady = samples[round(STEADY_FROM * RATE):round(STEADY_TO * RATE)]
    points = 1 << 20
    spectrum = np.abs(np.fft.rfft(steady * np.hanning(len(steady)), points))
    bin_hz = RATE / points
    partials = []
    for k in range(1, 11):
        centre = k * nominal
        if centre > 0.45 * RATE:
            break
        low, high = int(centre * 2 ** (-40 / 1200) / bin_hz), int(centre * 2 ** (40 / 1200) / bin_hz) + 1
        peak = low + int(np.argmax(spectrum[low:high]))
        if peak in (low, high - 1):
            continue  # no peak inside the window: no partial there
        a, b, c = np.log(spectrum[peak - 1:peak + 2] + 1e-30)
        offset = 0.5 * (a - c) / (a - 2 * b + c)
        partials.append((k, (peak + offset) * bin_hz / k, spectrum[peak] ** 2))
    strongest = max(p for _, _, p in partials)
    kept = [(k, f, p) for k, f, p in partials if p >= strongest * 1e-4]
    weights = np.array([p for _, _, p in kept])
    frequencies = np.array([f for _, f, _ in kept])
    mean = float(np.sum(weights * frequencies) / np.sum(weights))
    spread = cents(frequencies.min(), frequencies.max())
    first = next((p for k, _, p in partials if k == 1), 0.0)
    return mean, float(spread), len(kept), 10 * np.log10(max(first, 1e-30) / strongest)


def sox_file(path, *effects, inputs=()):
    run(["sox", "-R", *inputs, "-r", str(RATE), "-c", "1", "-b", "16", str(path), *effects])


def rms(samples):
    return float(np.sqrt(np.mean(samples[round(STEADY_FROM * RATE):round(STEADY_TO * RATE)] ** 2)))


def make_backgrounds(work, seconds):
    """Noise and hum of unit RMS, made once by sox: the same for every note."""
    backgrounds = {}
    for kind in ("whitenoise", "pinknoise"):
        path = work / f"{kind}.wav"
        sox_file(path, "synth", str(seconds), kind, "gain", "-n", "-12", inputs=["-n"])
        backgrounds[kind] = path
    for mains in (50, 60):
        parts = []
        for k, level in ((1, 1.0), (2, 0.5), (3, 0.3)):
            part = work / f"hum{mains}x{k}.wav"
            sox_file(part, "synth", str(seconds), "sine", str(mains * k), "vol", str(level * 0.25), inputs=["-n"])
            parts.append(part)
        path = work / f"hum{mains}.wav"
        sox_file(path, inputs=["-m"] + [item for part in parts for item in ("-v", "1", str(part))])
        backgrounds[f"hum{mains}"] = path
    return {key: (path, float(np.sqrt(np.mean(read_wav(path) ** 2)))) for key, path in backgrounds.items()}


def make_conditions(work, note_id, samples, backgrounds):
    """The note's files, one a condition: sox does the reverb, the mixing and the levels."""
    folder = work / note_id
    folder.mkdir()
    clean = folder / "clean.wav"
    write_wav(clean, samples / np.max(np.abs(samples)) * 10 ** (-6 / 20))
    level = rms(read_wav(clean))
    files = {"clean": clean}
    sox_file(folder / "reverb.wav", "reverb", "50", "50", "100", "gain", "-n", "-6", inputs=[str(clean)])
    files["reverb"] = folder / "reverb.wav"
    for condition, background, below in (("white20", "whitenoise", 20), ("white10", "whitenoise", 10),
                                         ("pink20", "pinknoise", 20), ("pink10", "pinknoise", 10),
                                         ("hum50", "hum50", HUM_BELOW_DB), ("hum60", "hum60", HUM_BELOW_DB)):
        path, background_rms = backgrounds[background]
        gain = level * 10 ** (-below / 20) / background_rms
        out = folder / f"{condition}.wav"
        sox_file(out, "trim", "0", str(NOTE_SECONDS), "gain", "-l", "0",
                 inputs=["-m", "-v", "1", str(clean), "-v", f"{gain:.6f}", str(path)])
        files[condition] = out
    for condition, peak in (("peak40", -40), ("peak50", -50)):
        out = folder / f"{condition}.wav"
        sox_file(out, "gain", "-n", str(peak), inputs=[str(clean)])
        files[condition] = out
    return files


def make_alone(work, backgrounds):
    folder = work / "alone"
    folder.mkdir()
    files = {"silence": folder / "silence.wav", "floor70": folder / "floor70.wav"}
    write_wav(files["silence"], np.zeros(round(NOTE_SECONDS * RATE)))
    sox_file(files["floor70"], "trim", "0", str(NOTE_SECONDS), "gain", "-n", "-70",
             inputs=[str(backgrounds["whitenoise"][0])])
    for mains in ("hum50", "hum60"):
        # At the level it has under a -6 dBFS note, 10 dB down.
        files[mains] = folder / f"{mains}.wav"
        sox_file(files[mains], "trim", "0", str(NOTE_SECONDS), "gain", "-n", "-19",
                 inputs=[str(backgrounds[mains][0])])
    return files


# --- readers -----------------------------------------------------------------------------------

# A setup file with the start-up defaults and a song file of one song: start-up finds both and shows
# no message, so the script goes straight from the title to the main menu.
SETUP = '150\r\n1\r\n0\r\n"forward"\r\n0\r\n1\r\n"N"\r\n0\r\n"Ionian"\r\n'
SONGS = '"Scale study"\r\n' + '""\r\n' * 9 + '0,-8,0\r\n1,9,4\r\n2,11,4\r\n3,13,4\r\n9,-1,0\r\n'


def prepare_folder(folder):
    (folder / "fretw.sup").write_text(SETUP)
    (folder / "fretw.sng").write_text(SONGS)


NOTE_ROW = re.compile(r"Note:\s+([A-G]#?)")
CENTS_ROW = re.compile(r"([+-]?\d+) cents")


def fretwise_readings(headless, folder, sound):
    """(seconds after the pluck, text cents or None, note name, marker) every LOOK_EVERY seconds."""
    looks = round(NOTE_SECONDS / LOOK_EVERY)
    script = (f"key esc\nzero\nkey t\nkey l\nkey c\nwait {LISTEN_LEAD}\nhear {pathlib.Path(sound).resolve()}\n" +
              f"wait {LOOK_EVERY}\ntext\nstate\n" * looks)
    out = subprocess.run([headless, "--dir", str(folder)], input=script, text=True, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, check=True).stdout
    readings, start, current = [], None, None
    for line in out.splitlines():
        parts = line.split(" ", 1)
        if len(parts) == 2 and parts[1] == "text":
            seconds = float(parts[0])
            if start is None:
                start = seconds - LOOK_EVERY
            current = {"seconds": seconds - start, "cents": None, "name": None, "marker": None}
            readings.append(current)
        elif current is not None and line.startswith("05 "):
            match = CENTS_ROW.search(line)
            current["cents"] = int(match.group(1)) if match else None
        elif current is not None and line.startswith("09 "):
            match = NOTE_ROW.search(line)
            current["name"] = match.group(1) if match else None
        elif current is not None and line.startswith("markerX="):
            current["markerX"] = line.split("=")[1]
        elif current is not None and line.startswith("markerY="):
            current["marker"] = (current.pop("markerX", "-1"), line.split("=")[1])
    return readings


def fretwise_frequencies(readings, markers):
    """Each look as a frequency (0: nothing shown): the marked note's number and the cents shown.
    A note shown without a marker (the neck does not reach it) is kept as (name or None, cents),
    for resolve() to place nearest the truth."""
    out = []
    for r in readings:
        if r["cents"] is None:
            out.append((r["seconds"], 0.0, None))
            continue
        midi = markers.get(r["marker"])
        if midi is None:
            # Above the neck's last fret the tuner shows the cents and no name.
            out.append((r["seconds"], None, (LETTERS.index(r["name"]) if r["name"] else None, r["cents"])))
        else:
            out.append((r["seconds"], hz(midi) * 2 ** (r["cents"] / 1200), None))
    return out


def aubio_frequencies(method, sound):
    out = run(["aubiopitch", "-i", str(sound), "-p", method, "-r", str(RATE), "-B", "2048", "-H", "256", "-s", "-100",
               "-u", "Hz"])
    looks = []
    for line in out.stdout.splitlines():
        parts = line.split()
        if len(parts) == 2:
            # aubio dates a frame at its first sample; its reading is of the window that follows.
            looks.append((float(parts[0]) + 2048 / 2 / RATE, float(parts[1]), None))
    return looks


def resolve(looks, truth):
    """Frequencies of looks, a shown name without an octave put in the octave nearest the truth."""
    out = []
    for seconds, frequency, name_cents in looks:
        if name_cents is not None:
            pitch_class, shown = name_cents
            midi_true = 69 + 12 * np.log2(truth / 440)
            if pitch_class is None:
                midi = round(midi_true)
            else:
                midi = pitch_class + 12 * round((midi_true - pitch_class) / 12)
            frequency = hz(midi) * 2 ** (shown / 1200)
        out.append((seconds, frequency))
    return out


def summary(looks, truth):
    """The note's reading (median of READ_FROM..READ_TO), its error in cents, the settle time."""
    steady = [f for s, f in looks if READ_FROM <= s <= READ_TO and f > 0]
    reading = float(np.median(steady)) if steady else 0.0
    error = cents(truth, reading) if reading > 0 else None
    settle = None
    for s, f in reversed([(s, f) for s, f in looks if s <= READ_TO]):
        if f > 0 and abs(cents(truth, f)) <= SETTLE_CENTS:
            settle = s
        else:
            break
    return {"error": error, "settle": settle, "heard": len(steady), "looks": len(looks)}


def calibrate_markers(headless, work, midis):
    """Where the fretboard marker goes for each note: a clean harmonic tone of each, made by sox."""
    folder = work / "markers"
    folder.mkdir()
    prepare_folder(folder)
    markers = {}
    for midi in midis:
        tone = folder / f"{midi}.wav"
        sox_file(tone, "synth", "2", "pluck", f"{hz(midi):.4f}", "gain", "-n", "-6", inputs=["-n"])
        readings = fretwise_readings(headless, folder, tone)
        seen = [r["marker"] for r in readings if READ_FROM <= r["seconds"] <= READ_TO and r["cents"] is not None
                and r["name"] == LETTERS[midi % 12] and r["marker"] != ("-1", "-1")]
        if seen:
            markers[max(set(seen), key=seen.count)] = midi
    return markers


# --- listening play ----------------------------------------------------------------------------

SCALE = [48, 50, 52, 53, 55, 57, 59, 60]  # the scales menu's first pass at its defaults: C major from C3
SHIFTS = {3: -0.025, 5: +0.040}  # the fourth note 25 ms early, the sixth 40 ms late
PLAY_LEAD = 0.5  # the first pluck, this long into the file
TIMING_ROW = re.compile(r"(late (\d+) ms|early (\d+) ms|on the beat)")
REPORT_ROW = re.compile(r"(Notes|Wrong notes):\s+(\d+)")


def play_file(work, guitar, speed, ring):
    """The scale plucked one a quarter at `speed`, each string ringing `ring` s into the next."""
    quarter = 60 / speed
    plucks = [PLAY_LEAD + k * quarter + SHIFTS.get(k, 0) for k in range(len(SCALE))]
    notes = [(on, (plucks[k + 1] if k + 1 < len(plucks) else on + 1.0) + ring, note)
             for k, (on, note) in enumerate(zip(plucks, SCALE))]
    stem = work / f"play-{guitar}-{speed}-ring{round(ring * 1000)}ms"
    seconds = plucks[-1] + 2.0
    synth, program = GUITARS[guitar]
    midi_events(stem.with_suffix(".mid"), program, notes, seconds)
    rendered = stem.with_name(stem.name + ".render.wav")
    synthesise(synth, stem.with_suffix(".mid"), rendered)
    samples = read_wav(rendered)
    path = stem.with_suffix(".wav")
    write_wav(path, samples / np.max(np.abs(samples)) * 10 ** (-6 / 20))
    return path, plucks, seconds


def listen_play(headless, folder, sound, seconds, speed):
    """Timed listening of the scale: the grades as they are shown, and the report's counts."""
    (folder / "fretw.sup").write_text(SETUP.replace("150", str(speed), 1))
    (folder / "fretw.sng").write_text(SONGS)
    looks = round((seconds + 1.0) / 0.01)
    script = (f"key esc\nzero\nkey s\nkey l\nkey t\nwait 0.2\nhear {pathlib.Path(sound).resolve()}\n" +
              "wait 0.01\ntext\n" * looks + "key e\nwait 0.1\ntext\n")
    out = subprocess.run([headless, "--dir", str(folder)], input=script, text=True, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, check=True).stdout
    # A hit shows its grade at once and the next note's name 0.15 s later: the grade shown when the
    # name changes is the grade of the note before; the last note's is the one shown last.
    grades, field, asked, last_graded, report, counts = [], None, None, None, {}, {}
    hits = 0
    for line in out.splitlines():
        if line.endswith(" text"):
            if len(counts) == 2 and not report:
                report = counts
                if field is not None and field != last_graded and len(grades) < hits + 1:
                    grades.append(field)
            counts = {}
        elif line.startswith("08 "):
            match = TIMING_ROW.search(line)
            if match:
                late, early = match.group(2), match.group(3)
                field = (int(late) if late else -int(early) if early else 0, match.group(1))
        elif line.startswith("09 "):
            match = NOTE_ROW.search(line)
            name_now = match.group(1) if match else None
            if name_now and asked and name_now != asked:
                hits += 1
                if hits >= 2:  # the first note is the one the others are timed from
                    grades.append(field)
                    last_graded = field
            if name_now:
                asked = name_now
        elif line.startswith(("12 ", "13 ")):
            match = REPORT_ROW.search(line)
            if match:
                counts[match.group(1)] = int(match.group(2))
    if len(counts) == 2 and not report:
        report = counts
    grades = [g[0] if g is not None else None for g in grades]
    return grades, report.get("Notes", 0), report.get("Wrong notes", 0)


def measure_play(headless, job):
    guitar, speed, ring, path, plucks, seconds = job
    folder = path.with_suffix("")
    folder.mkdir()
    grades, taken, wrong = listen_play(headless, folder, path, seconds, speed)
    quarter = 60 / speed
    # A grade is of the second note on, against the first note's pluck; the true offsets of the plucks.
    truth = [(plucks[k] - plucks[0] - k * quarter) * 1000 for k in range(1, len(plucks))]
    errors = [g - t for g, t in zip(grades, truth) if g is not None]
    return guitar, speed, ring, taken, wrong, errors, len(errors)


# --- the run -----------------------------------------------------------------------------------


def percentile(values, share):
    """The nearest-rank percentile; a value may be infinite (a note that never settled)."""
    if not values:
        return float("nan")
    ordered = sorted(values)
    return float(ordered[min(len(ordered) - 1, max(0, int(np.ceil(share / 100 * len(ordered))) - 1))])


def measure_note(headless, job):
    note_id, midi, truth, files = job
    folder = files["clean"].parent
    prepare_folder(folder)
    out = {}
    for condition, path in files.items():
        out[("fretwise", condition)] = ("fretwise", path)
        for method in AUBIO_METHODS:
            out[(method, condition)] = (method, path)
    results = {}
    for key, (reader, path) in out.items():
        if reader == "fretwise":
            looks = fretwise_frequencies(fretwise_readings(headless, folder, path), MARKERS)
        else:
            looks = aubio_frequencies(reader, path)
        results[key] = summary(resolve(looks, truth), truth)
    return note_id, midi, truth, results


MARKERS = {}


def print_table(quick):
    """This run's rows, as bench/run_table.py makes them from the result lines printed above."""
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    import run_table
    from real_guitar_rows import REAL_GUITARS_NOTE, real_guitar_rows

    step = run_table.Step("real_guitars", [])
    step.results = {}
    for line in OUTPUT:
        match = run_table.RESULT.match(line)
        if match:
            key, value, unit, where = match.groups()
            step.results[key] = (float(value), unit, where or "")
    table = run_table.Table()
    real_guitar_rows(table, step, run_table.failed_row)
    table.note(REAL_GUITARS_NOTE)
    print(f"\n{'QUICK run' if quick else 'Full run'} of bench/real_guitars.py:")
    table.print()


# The result lines printed, kept for --table.
OUTPUT = []


def emit(line):
    OUTPUT.append(line)
    print(line, flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("headless")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--keep")
    parser.add_argument("--table", action="store_true", help="also print these rows as make bench does")
    arguments = parser.parse_args()
    quick = arguments.quick or os.environ.get("FRETWISE_BENCH_QUICK", "") not in ("", "0")
    headless = str(pathlib.Path(arguments.headless).resolve())
    for tool in ("fluidsynth", "timidity", "sox", "aubiopitch"):
        if shutil.which(tool) is None:
            print(f"real_guitars: {tool} is missing (scripts/install-deps --bench)", file=sys.stderr)
            return 1
    for needed in (SOUNDFONT, FREEPATS):
        if not needed.exists():
            print(f"real_guitars: {needed} is missing (scripts/install-deps --bench)", file=sys.stderr)
            return 1
    guitars = dict(list(GUITARS.items())[1:3]) if quick else GUITARS
    if quick:
        del AUBIO_METHODS[2:]
    notes = list(range(LOWEST, HIGHEST + 1, 5 if quick else 1))
    work = pathlib.Path(arguments.keep) if arguments.keep else pathlib.Path(tempfile.mkdtemp(prefix="real-guitars-"))
    if arguments.keep:
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
    try:
        MARKERS.update(calibrate_markers(headless, work, range(LOWEST, HIGHEST + 1)))
        print(f"markers placed for {len(MARKERS)} of {HIGHEST - LOWEST + 1} notes")
        backgrounds = make_backgrounds(work, NOTE_SECONDS + 1)
        jobs, spreads, weak = [], [], []
        for guitar in guitars:
            for midi, samples in zip(notes, render(work, guitar, notes)):
                truth, spread, partials, fundamental_db = true_pitch(samples, hz(midi))
                note_id = f"{guitar}-{name(midi)}"
                print(f"note {note_id} true {truth:.3f} Hz ({cents(hz(midi), truth):+.2f} cents from equal "
                      f"temperament), {partials} partials spread {spread:.2f} cents, fundamental "
                      f"{fundamental_db:.1f} dB from the strongest")
                spreads.append((spread, note_id))
                weak.append((fundamental_db, note_id))
                jobs.append((note_id, midi, truth, make_conditions(work, note_id, samples, backgrounds)))
        plays = []
        for guitar in guitars:
            for speed in PLAY_SPEEDS[:1] if quick else PLAY_SPEEDS:
                for ring in RINGS:
                    plays.append((guitar, speed, ring, *play_file(work, guitar, speed, ring)))
        alone = make_alone(work, backgrounds)
        prepare_folder(alone["silence"].parent)
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            measured = list(pool.map(lambda job: measure_note(headless, job), jobs))
            played = list(pool.map(lambda job: measure_play(headless, job), plays))

        for note_id, midi, truth, results in measured:
            for (reader, condition), result in sorted(results.items()):
                error = "-" if result["error"] is None else f"{result['error']:+.2f}"
                settle = "-" if result["settle"] is None else f"{result['settle']:.2f}"
                print(f"reading {note_id} {condition} {reader} error {error} settle {settle}")
        emit(f"result notes.count {len(jobs)} notes {len(guitars)}_guitars")
        spread_values = [s for s, _ in spreads]
        worst_spread = max(spreads)
        emit(f"result partials.spread_median {np.median(spread_values):.2f} cents")
        emit(f"result partials.spread_worst {worst_spread[0]:.2f} cents {worst_spread[1]}")
        weakest = min(weak)
        emit(f"result partials.weakest_fundamental {weakest[0]:.1f} dB {weakest[1]}")
        for guitar, speed, ring, taken, wrong, errors, grades in played:
            shown = " ".join(f"{e:+.0f}" for e in errors) or "-"
            print(f"play {guitar} speed {speed} ring {ring:.1f}: {taken} of {len(SCALE)} taken, {wrong} wrong, "
                  f"{grades} grades, grade errors ms {shown}")
        for ring in RINGS:
            runs = [p for p in played if p[2] == ring]
            taken = sum(p[3] for p in runs)
            wrong = sum(p[4] for p in runs)
            stalled = sum(1 for p in runs if p[3] < len(SCALE))
            errors = [abs(e) for p in runs for e in p[5]]
            key = f"play.ring{round(ring * 10)}"
            emit(f"result {key}.taken {taken} notes of_{len(runs) * len(SCALE)}")
            emit(f"result {key}.wrong {wrong} notes {len(runs)}_runs")
            emit(f"result {key}.stalled {stalled} runs of_{len(runs)}")
            emit(f"result {key}.grade_median {percentile(errors, 50):.1f} ms {len(errors)}_grades")
            emit(f"result {key}.grade_worst {max(errors) if errors else float('nan'):.1f} ms {len(errors)}_grades")
            within = sum(1 for e in errors if e <= 10)
            emit(f"result {key}.grade_within10 {within} grades of_{len(errors)}")
        readers = ["fretwise"] + AUBIO_METHODS
        for reader in readers:
            for condition in NOTE_CONDITIONS:
                errors, octaves, names, unheard, settles, worst = [], [], [], [], [], (0.0, "")
                for note_id, midi, truth, results in measured:
                    result = results[(reader, condition)]
                    if result["error"] is None:
                        unheard.append(note_id)
                        continue
                    error = result["error"]
                    semitones = round(error / 100)
                    if semitones != 0 and semitones % 12 == 0:
                        octaves.append(note_id)
                    elif semitones != 0:
                        names.append(note_id)
                    else:
                        errors.append(abs(error))
                        worst = max(worst, (abs(error), note_id))
                    settles.append(result["settle"] if result["settle"] is not None else float("inf"))
                key = f"{reader}.{condition}"
                emit(f"result {key}.median {percentile(errors, 50):.3f} cents")
                emit(f"result {key}.p95 {percentile(errors, 95):.3f} cents")
                emit(f"result {key}.worst {worst[0]:.3f} cents {worst[1] or '-'}")
                emit(f"result {key}.octave_errors {len(octaves)} notes {','.join(octaves) or '-'}")
                emit(f"result {key}.name_errors {len(names)} notes {','.join(names) or '-'}")
                emit(f"result {key}.unheard {len(unheard)} notes {','.join(unheard[:12]) or '-'}")
                finite = [s for s in settles if s != float("inf")]
                never = len(settles) - len(finite)
                emit(f"result {key}.settle_median {percentile(settles, 50) * 1000:.0f} ms {never}_never")
                emit(f"result {key}.settle_p90 {percentile(settles, 90) * 1000:.0f} ms {never}_never")
            for condition, path in alone.items():
                if reader == "fretwise":
                    looks = fretwise_frequencies(fretwise_readings(headless, path.parent, path), MARKERS)
                    looks = [(s, f if f is not None else 1.0) for s, f, _ in looks]
                else:
                    looks = [(s, f) for s, f, _ in aubio_frequencies(reader, path)]
                shown = sum(1 for s, f in looks if f > 0 and s <= NOTE_SECONDS)
                total = sum(1 for s, _ in looks if s <= NOTE_SECONDS)
                emit(f"result {reader}.alone_{condition} {shown} looks of_{total}")
        if arguments.table:
            print_table(quick)
        return 0
    finally:
        if not arguments.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
