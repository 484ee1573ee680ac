#!/usr/bin/python3
"""The ear training's played-back answers on sampled real guitars.

  ear_training_guitars.py FRETWISE_HEADLESS [--keep FOLDER]

For every interval, rising and falling, and every chord quality, one at a time (a setup file that
asks only that one), the headless driver opens the ear training's first question and "l"; the note
it gives is read off the screen, and the rest of the answer, played right, is rendered by fluidsynth
on each of the four General MIDI guitars of bench/real_guitars.py (the notes 0.6 s apart, each
ringing 0.1 s into the next, -6 dBFS peak) and heard through the driver's input. The screen then
says right or wrong: a right answer told wrong is a false "wrong". Each is played again with its
first note a semitone sharp (another interval; a chord with its third, fourth or fifth moved), which
must be told wrong.

Prints one line a question, answer and guitar, then "result KEY VALUE UNIT" lines: the right
answers told right and the false "wrong"s, the answers off told wrong and the false "right"s.
"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import real_guitars  # noqa: E402  (its guitars, MIDI writer, renderer settings and WAV helpers)

NINE = real_guitars.SETUP
INTERVALS = ["m2", "M2", "m3", "M3", "P4", "TT", "P5", "m6", "M6", "m7", "M7", "P8"]
CHORDS = {"maj": [4, 7], "min": [3, 7], "dim": [3, 6], "aug": [4, 8], "7": [4, 7, 10], "maj7": [4, 7, 11],
          "m7": [3, 7, 10]}
NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
GIVEN_ROW = re.compile(r"more notes? after ([A-G]#?)(-?\d)")
NOTE_APART, RING = 0.6, 0.1


def midi_of(name, octave):
    return (octave + 1) * 12 + NAMES.index(name)


def driver(headless, folder, setup, round_key, hear=None, seconds=0.0):
    (folder / "fretw.sup").write_text(setup)
    (folder / "fretw.sng").write_text(real_guitars.SONGS)
    script = f"key esc\nzero\nkey h\nkey {round_key}\nwait 3\nkey l\nwait 1.5\n"
    if hear is not None:
        script += f"hear {hear}\nwait {seconds + 1.5}\n"
    script += "text\n"
    return subprocess.run([headless, "--dir", str(folder)], input=script, text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, check=True).stdout


def row(out, number):
    for line in out.splitlines():
        if line.startswith(f"{number:02d} "):
            return line[3:]  # the 80 cells
    return ""


def render(work, stem, program, notes):
    on = [0.3 + k * NOTE_APART for k in range(len(notes))]
    events = [(t, (on[k + 1] if k + 1 < len(on) else t + 1.0) + RING, note) for k, (t, note) in
              enumerate(zip(on, notes))]
    seconds = on[-1] + 1.5
    midi = work / f"{stem}.mid"
    real_guitars.midi_events(midi, program, events, seconds)
    rendered = work / f"{stem}.render.wav"
    real_guitars.run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r",
                      str(real_guitars.RATE), "-O", "s16", "-T", "wav", "-F", str(rendered),
                      str(real_guitars.SOUNDFONT), str(midi)])
    samples = real_guitars.read_wav(rendered)
    path = work / f"{stem}.wav"
    real_guitars.write_wav(path, samples / np.max(np.abs(samples)) * 10 ** (-6 / 20))
    return path, seconds


def off_by_a_semitone(notes):
    """The answer played with its first note a semitone sharp: another interval, another chord."""
    return [notes[0] + 1] + notes[1:]


def questions():
    """(name, setup lines, round key, the notes played after the one given, from its MIDI number)."""
    for i, symbol in enumerate(INTERVALS):
        for direction, sign in (("rising", 1), ("falling", -1)):
            lines = f'"Ear intervals","{symbol}"\r\n' + (f'"Ear direction","{direction}"\r\n' if sign < 0 else "")
            yield f"{symbol} {direction}", lines, "i", lambda given, s=(i + 1) * sign: [given + s]
    for symbol, above in CHORDS.items():
        yield f"{symbol} chord", f'"Ear chords","{symbol}"\r\n', "c", lambda given, a=above: [given + x for x in a]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("headless")
    parser.add_argument("--keep")
    args = parser.parse_args()
    work = pathlib.Path(args.keep or tempfile.mkdtemp(prefix="fretwise-ear-"))
    work.mkdir(parents=True, exist_ok=True)
    folder = work / "run"
    folder.mkdir(exist_ok=True)
    right = false_wrong = wrong = false_right = 0
    for name, lines, key, played in questions():
        setup = NINE + lines
        match = GIVEN_ROW.search(row(driver(args.headless, folder, setup, key), 10))
        if not match:
            print(f"{name}: no question read", flush=True)
            false_wrong += 1
            continue
        given = midi_of(match.group(1), int(match.group(2)))
        for answer, notes in (("right", played(given)), ("off", off_by_a_semitone(played(given)))):
            for guitar, program in real_guitars.GUITARS.items():
                stem = f"{name.replace(' ', '-')}-{answer}-{guitar}"
                sound, seconds = render(work, stem, program, notes)
                out = driver(args.headless, folder, setup, key, sound.resolve(), seconds)
                verdict, heard = row(out, 21)[17:65].strip(), row(out, 10)[17:65].strip()
                told_right = verdict.startswith("Right")
                if answer == "right":
                    right += told_right
                    false_wrong += not told_right
                else:
                    wrong += not told_right
                    false_right += told_right
                print(f"{name:14} {answer:5} {guitar:9} {heard:24} {verdict}", flush=True)
    print(f"result ear_right_told_right {right} of {right + false_wrong}")
    print(f"result ear_false_wrong {false_wrong} answers")
    print(f"result ear_off_told_wrong {wrong} of {wrong + false_right}")
    print(f"result ear_false_right {false_right} answers")


if __name__ == "__main__":
    main()
