#!/usr/bin/env python3
"""Runs the examples of a manual page as a user would type them, and checks that each does what the
page says, so that the examples cannot go stale.

Every example is an .EX/.EE block of the EXAMPLES section. Its lines are read as the page shows
them (\\- is -, \\(aq is ', \\e is a backslash) and run as one shell script, with sh -e, in a fresh
empty folder, with the given programs first on PATH. The folder where the bundled files are
installed is named on the page as it is installed; it is read from a copy of the bundled files.

The roff comments right after .EE say what the example must do; a reader of the page never sees
them, and an example without them is a fault:

    .\\" example: given NAME             the folder holds this sample file first (see SAMPLES)
    .\\" example: status N               the exit status (0 unless one is given)
    .\\" example: stdout REGEX           standard output holds a match (a line: ^ and $)
    .\\" example: stderr REGEX           standard error, likewise
    .\\" example: file NAME REGEX        the file NAME, made or left in the folder, likewise
    .\\" example: png NAME               NAME is a PNG picture of the screen, 640 by 480
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

# What a roff escape in an example shows on the page. Any other escape is refused, since the
# command run might then differ from the one a reader sees.
ESCAPES = {"\\-": "-", "\\(aq": "'", "\\(dq": '"', "\\e": "\\", "\\\\": "\\", "\\&": ""}
ESCAPE = re.compile(r"\\(\(..|\[[^]]*\]|.)")
MARK = re.compile(r'^\.\\"\s*example:\s*(\S+)\s*(.*)$')


def midi_file():
    """tune.mid: a standard MIDI file in 3/4 of three tracks, as a notation program exports one: the
    piece's name and time signature, a melody in the middle of the neck, and a bass line."""

    def number(value):  # a variable-length quantity
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.insert(0, (value & 0x7F) | 0x80)
            value >>= 7
        return bytes(out)

    def track(events):
        data = b"".join(number(delta) + event for delta, event in events) + b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(data)) + data

    def name(text):
        return b"\xff\x03" + number(len(text)) + text.encode()

    quarter = 96

    def notes(channel, keys_and_eighths):
        events = []
        for key, eighths in keys_and_eighths:
            events.append((0, bytes([0x90 | channel, key, 90])))
            events.append((eighths * quarter // 2, bytes([0x80 | channel, key, 0])))
        return events

    conductor = [(0, name("Greensleeves")), (0, b"\xff\x58\x04\x03\x02\x18\x08")]
    melody = [(0, name("Melody"))] + notes(0, [(57, 2), (60, 4), (62, 2), (64, 3), (66, 1), (64, 2),
                                                (62, 4), (59, 2)])
    bass = [(0, name("Bass"))] + notes(1, [(45, 6), (43, 6), (41, 6), (40, 6)])
    return (b"MThd" + struct.pack(">IHHH", 6, 1, 3, quarter) + track(conductor) + track(melody)
            + track(bass))


def musicxml_score():
    """score.musicxml: one part of four bars in 4/4, G4 to E5: on the neck at its own pitch and an
    octave lower."""
    bars = [["G4", "C5", "E5", "C5"], ["D5", "D5", "E5", "D5"], ["E5", "D5", "C5", "D5"], ["C5", "C5"]]
    measures = []
    for number, bar in enumerate(bars, start=1):
        attributes = ("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                      "</time></attributes>" if number == 1 else "")
        length = 4 // len(bar)
        notes = "".join(f"<note><pitch><step>{pitch[0]}</step><octave>{pitch[1]}</octave></pitch>"
                        f"<duration>{length}</duration></note>" for pitch in bar)
        measures.append(f'<measure number="{number}">{attributes}{notes}</measure>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="4.0">'
            "<work><work-title>Evening Hymn</work-title></work>"
            '<part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>'
            f'<part id="P1">{"".join(measures)}</part></score-partwise>\n').encode()


# The sample files an example may be given, by the name the page calls them.
SAMPLES = {"tune.mid": midi_file, "score.musicxml": musicxml_score}


class Example:
    def __init__(self, line):
        self.line = line  # its first line on the page
        self.commands = []
        self.marks = []


def page_examples(page_text, faults):
    section = re.search(r"^\.SH EXAMPLES\n(.*?)(?=^\.SH |\Z)", page_text, re.MULTILINE | re.DOTALL)
    if not section:
        faults.append("the page has no EXAMPLES section")
        return []
    first_line = page_text[:section.start(1)].count("\n") + 1
    examples = []
    current = None
    inside = False
    for number, line in enumerate(section.group(1).splitlines(), start=first_line):
        if line == ".EX":
            current = Example(number + 1)
            inside = True
        elif line == ".EE":
            inside = False
            examples.append(current)
        elif inside:
            if line.startswith((".", "'")):
                faults.append(f"line {number}: a request inside an example: {line}")
            current.commands.append(as_shown(line, number, faults))
        elif mark := MARK.match(line):
            if current is None:
                faults.append(f"line {number}: a mark that follows no example directly: {line}")
            else:
                current.marks.append((number, mark.group(1), mark.group(2)))
        elif line.startswith('.\\"') and "example" in line:
            faults.append(f"line {number}: not a mark of the form '.\\\" example: WHAT ...': {line}")
        elif not line.startswith('.\\"'):
            current = None  # marks follow their example directly
    if not examples:
        faults.append("the EXAMPLES section holds no .EX/.EE block")
    return examples


def as_shown(line, number, faults):
    def shown(match):
        escape = match.group(0)
        if escape not in ESCAPES:
            faults.append(f"line {number}: the example uses {escape}, which this check does not read")
            return escape
        return ESCAPES[escape]

    return ESCAPE.sub(shown, line)


def png_size(path):
    head = path.read_bytes()[:24] if path.is_file() else b""
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_example(example, args, faults):
    where = f"the example at line {example.line}"
    script = "\n".join(example.commands)
    if not example.marks:
        faults.append(f"{where} says nothing of what it does (no '.\\\" example:' line after it)")
    with tempfile.TemporaryDirectory(prefix="fretwise-example-") as scratch_name:
        scratch = Path(scratch_name)
        programs = scratch / "bin"
        programs.mkdir()
        for program in args.program:
            (programs / Path(program).name).symlink_to(Path(program).resolve())
        installed = scratch / "installed"
        installed.mkdir()
        for bundled in args.bundled:
            shutil.copy(bundled, installed)
        if args.data_dir:
            script = script.replace(args.data_dir, str(installed))
        folder = scratch / "folder"
        folder.mkdir()

        expected_status = 0
        for number, what, rest in example.marks:
            if what == "given":
                if rest not in SAMPLES:
                    faults.append(f"line {number}: no sample file {rest!r} (there are {', '.join(SAMPLES)})")
                else:
                    (folder / rest).write_bytes(SAMPLES[rest]())
            elif what == "status":
                expected_status = int(rest)

        environment = dict(os.environ, PATH=f"{programs}{os.pathsep}{os.environ.get('PATH', '')}")
        ran = subprocess.run(["sh", "-e", "-c", script], cwd=folder, env=environment, capture_output=True,
                             text=True, check=False, timeout=60)
        told = f"{where}:\n{script}\nexited {ran.returncode}\n--- stdout\n{ran.stdout}--- stderr\n{ran.stderr}"
        print(told)
        if ran.returncode != expected_status:
            faults.append(f"{where} exited {ran.returncode}, not {expected_status}: {ran.stderr.strip()}")
        for number, what, rest in example.marks:
            if what in ("given", "status"):
                continue
            if what in ("stdout", "stderr"):
                text, name, pattern = (ran.stdout if what == "stdout" else ran.stderr), what, rest
            elif what == "file":
                name, _, pattern = rest.partition(" ")
                path = folder / name
                # As bytes: the line ends are part of what a file is (the song file's are CR LF).
                text = path.read_bytes().decode("utf-8", "replace") if path.is_file() else None
                if text is None:
                    faults.append(f"line {number}: {where} left no file {name}")
                    continue
            elif what == "png":
                size = png_size(folder / rest)
                if size != (640, 480):
                    faults.append(f"line {number}: {where} left {rest} as {size or 'no PNG'}, not a 640x480 PNG")
                continue
            else:
                faults.append(f"line {number}: no such mark: {what}")
                continue
            if not re.search(pattern, text, re.MULTILINE):
                faults.append(f"line {number}: {where}: {name} has nothing that matches {pattern!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("page", help="the manual page as built (its version and folders filled in)")
    parser.add_argument("--program", action="append", default=[], help="a program the examples run")
    parser.add_argument("--data-dir", help="the folder of the bundled files as the page names it")
    parser.add_argument("--bundled", nargs="*", default=[], help="the bundled files")
    args = parser.parse_args()

    faults = []
    page_text = Path(args.page).read_text(encoding="utf-8")
    for example in page_examples(page_text, faults):
        check_example(example, args, faults)
    for fault in faults:
        print(f"{args.page}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
