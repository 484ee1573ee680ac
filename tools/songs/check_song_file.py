#!/usr/bin/env python3
"""Reads a song file the way the program does, plays every song through the way the song player
does, and prints what would be heard.

  check_song_file.py data/fretw.sng
  check_song_file.py data/fretw.sng --notes data/songs.md --wav /tmp/songs

For each song it prints the notes as heard (sounding names with octave, a colon and the length in
sixteenths; `r` a rest, `/` a separator), with bar lines when the songbook gives the metre, and the
duration at 120 quarter notes a minute. It checks what holds for every song file, whoever wrote
it (by hand, with make_song_file.py or with fretwise-import):

  - the layout: ten quoted titles of at most 21 characters (printable ASCII, or the PC character
    set's letters above it, which the screen draws), then records `slot,code,value`, every line
    ending in CR LF;
  - the reading: the reader's field rules, headers, the slot-number gap that puts a separator in
    front of a record, no slot number below the next free slot, nothing past slot 995;
  - at least one song present (the song list calls a file without one corrupt); a song that is
    present ends with its end mark, with no slots after it; a song without a header is left out;
  - repeat marks: a counter slot after each, with 0 passes in the file, a target earlier in the
    song; play of the song ends (pass counters as the player keeps them);
  - every note heard is a note from 0 to 37 (the neck's open low E is 1, its E three octaves up
    37) with a length above 0.

With --notes it checks the bundled songbook's own demands as well: all ten songs present, every
note from 10 to 37, so that no capo from 0 to 9 passes one over, the same titles as the songbook,
bars that add up to the metre, and exactly the notes, rests and separators of its bars, repeats
played out.

With --wav DIR it also writes one WAV a song (sine tone, 44.1 kHz) for listening.
Exit status 0 when every check holds. Standard library only.
"""

import argparse
import math
import os
import re
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pitch  # noqa: E402
import songbook  # noqa: E402

SONG_COUNT = 10
LAST_READ_SLOT = 995
SLOT_COUNT = 1000
TITLE_WIDTH = 21
# The note codes a song file holds (0 sounds only when a keyshift lifts it onto the neck).
FILE_LOWEST_NOTE, HIGHEST_NOTE = 0, 37
# The bundled songs keep above every capo the program offers.
LOWEST_NOTE = 10
CODE_END, CODE_REST, CODE_SEPARATOR, CODE_REPEAT, CODE_HEADER = -1, -4, -5, -7, -8
UNUSED_CODES = (-2, -3, -6)

LEADING_NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")
RECORD_LINE = re.compile(r"^(0|[1-9]\d*),(0|-?[1-9]\d*),(0|-?[1-9]\d*)$")
# A title's characters: printable ASCII but the double quote (which ends the field), and the PC
# character set above 127, as the screen draws it.
TITLE_LINE = re.compile(rb'^"([ !#-~\x80-\xff]*)"$')


class FieldReader:
    """The program's field rules: fields end at a comma or a line end (CR, LF or CR LF), numbers also
    at a blank; blanks in front of a field are skipped; the separator after a field is consumed with
    the blanks around it; a quoted text runs to the next quote; a number field is its longest leading
    number, or 0."""

    def __init__(self, text):
        self.text = text
        self.pos = 0

    def at_end(self):
        return self.pos >= len(self.text)

    def _skip_blanks(self):
        while self.pos < len(self.text) and self.text[self.pos] == " ":
            self.pos += 1

    def _take_separator(self):
        self._skip_blanks()
        if self.pos < len(self.text):
            c = self.text[self.pos]
            if c == ",":
                self.pos += 1
            elif c == "\r":
                self.pos += 1
                if self.pos < len(self.text) and self.text[self.pos] == "\n":
                    self.pos += 1
            elif c == "\n":
                self.pos += 1
        self._skip_blanks()

    def text_field(self):
        """The text, or None when the file has ended before the field."""
        self._skip_blanks()
        if self.at_end():
            return None
        if self.text[self.pos] == '"':
            end = self.text.find('"', self.pos + 1)
            if end < 0:
                end = len(self.text)
            value = self.text[self.pos + 1:end][:255]
            self.pos = min(end + 1, len(self.text))
        else:
            start = self.pos
            while self.pos < len(self.text) and self.text[self.pos] not in ",\r\n":
                self.pos += 1
            if self.at_end():
                return None  # an unquoted text cut off by the end of the file
            value = self.text[start:self.pos][:255]
        self._take_separator()
        return value

    def number_field(self):
        """The number, or None when the file has ended before the field."""
        self._skip_blanks()
        if self.at_end():
            return None
        start = self.pos
        while self.pos < len(self.text) and self.text[self.pos] not in ", \r\n":
            self.pos += 1
        m = LEADING_NUMBER.match(self.text[start:self.pos])
        value = float(m.group(0)) if m else 0.0
        self._take_separator()
        return int(value) if value == int(value) else value


class SongFileError(Exception):
    pass


def layout_faults(data):
    """The file as the program writes its files: DOS lines, quoted titles, plain records."""
    faults = []
    if not data.endswith(b"\r\n"):
        faults.append("the last line does not end with CR LF")
    if re.search(rb"(?<!\r)\n|\r(?!\n)", data):
        faults.append("a line end other than CR LF")
    if any(b == 127 or (b < 32 and b not in (10, 13)) for b in data):
        faults.append("a control character")
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for i, line in enumerate(lines):
        if i < SONG_COUNT:
            m = TITLE_LINE.match(line)
            if not m:
                faults.append(f"line {i + 1}: a title must be text between two double quotes")
            elif len(m.group(1)) > TITLE_WIDTH:
                faults.append(f"line {i + 1}: title longer than {TITLE_WIDTH} characters")
        elif not RECORD_LINE.match(line.decode("ascii", "replace")):
            faults.append(f"line {i + 1}: {line.decode('ascii', 'replace')!r} is not a record slot,code,value")
    return faults


def read_song_file(text):
    """Titles, present flags and slots as the program's reader leaves them. Raises SongFileError
    where the program would report the file as corrupt."""
    reader = FieldReader(text)
    titles = []
    for _ in range(SONG_COUNT):
        titles.append(reader.text_field())
    present = [False] * SONG_COUNT
    slots = [[(0, 0)] * SLOT_COUNT for _ in range(SONG_COUNT)]
    filled = [0] * SONG_COUNT  # highest slot the file filled
    song, next_free = None, None
    record = 0
    while not reader.at_end():
        record += 1
        fields = [reader.number_field() for _ in range(3)]
        if None in fields:
            raise SongFileError(f"record {record} is cut off by the end of the file")
        slot, code, value = fields
        if code == CODE_HEADER:
            if value not in range(SONG_COUNT):
                raise SongFileError(f"record {record}: header for song {value}")
            if present[value]:
                raise SongFileError(f"record {record}: song {value} is given twice")
            song, next_free = value, 1
            present[song] = True
            continue
        if song is None:
            raise SongFileError(f"record {record} comes before the first header")
        if next_free > LAST_READ_SLOT or next_free > slot:
            raise SongFileError(f"record {record} (slot {slot}, next free slot {next_free}): "
                                "the program reports the file as corrupt")
        if next_free < slot:
            if slot > next_free + 1:
                raise SongFileError(f"record {record}: slot {slot} leaves a gap of more than one")
            slots[song][next_free] = (CODE_SEPARATOR, slots[song][next_free][1])
            next_free += 1
        slots[song][next_free] = (code, value)
        filled[song] = next_free
        next_free += 1
    return titles, present, slots, filled


def static_faults(slots, last):
    """Faults visible without playing: end marks, repeat marks and their counters, codes."""
    faults = []
    ends = [s for s in range(1, last + 1) if slots[s][0] == CODE_END]
    if not ends:
        faults.append("no end mark")
    elif ends[0] != last:
        faults.append(f"slots after the end mark in slot {ends[0]}")
    counters = set()
    for s in range(1, last + 1):
        code, value = slots[s]
        if s in counters:
            continue
        if code != int(code) or value != int(value):
            faults.append(f"slot {s}: code and value must be whole numbers")
        elif code in UNUSED_CODES or code < CODE_HEADER or code == CODE_HEADER:
            faults.append(f"slot {s}: code {code} is not used by the player")
        elif code == CODE_REPEAT:
            counters.add(s + 1)
            if s + 1 > last:
                faults.append(f"slot {s}: repeat mark without a counter slot")
                continue
            passes, count = slots[s + 1]
            if passes != 0:
                faults.append(f"slot {s + 1}: pass counter is {passes} in the file, not 0")
            if count < 0:
                faults.append(f"slot {s + 1}: repeat count {count}")
            if not 1 <= value < s:
                faults.append(f"slot {s}: repeat target {value} is not an earlier slot of the song")
        elif code == CODE_REST and value <= 0:
            faults.append(f"slot {s}: rest of length {value}")
    return faults


def play(slots, last, step_limit=200000):
    """The song player's slot loop at keyshift 0: ("note", n, len), ("rest", len), ("sep",).
    Pass counters are changed on a copy, as the player changes them in the table."""
    slots = list(slots)
    events = []
    p = 1
    for _ in range(step_limit):
        if not 1 <= p <= last:
            raise SongFileError(f"play reaches slot {p}, outside the song's slots 1 to {last}")
        code, value = slots[p]
        if code == CODE_END:
            return events
        if code == CODE_REST:
            events.append(("rest", value))
            p += 1
        elif code == CODE_REPEAT:
            passes, count = slots[p + 1]
            if passes == count:
                slots[p + 1] = (0, count)
                p += 2
            else:
                slots[p + 1] = (passes + 1, count)
                p = value
        elif code < 0:
            events.append(("sep",))
            p += 1
        else:
            events.append(("note", code, value))
            p += 1
    raise SongFileError(f"play does not end within {step_limit} slots")


def note_faults(events, lowest=LOWEST_NOTE):
    """Notes heard outside `lowest` to 37, or without a length: by default the bundled songs' range,
    FILE_LOWEST_NOTE for any song file."""
    faults = []
    for i, event in enumerate(events):
        if event[0] == "note":
            _, n, length = event
            if not lowest <= n <= HIGHEST_NOTE:
                faults.append(f"heard note {i + 1}: note {n} is outside {lowest} to "
                              f"{HIGHEST_NOTE}")
            if length <= 0:
                faults.append(f"heard note {i + 1}: length {length}")
    return faults


def event_text(event):
    if event[0] == "note":
        return f"{songbook.note_name(event[1])}:{event[2]}"
    if event[0] == "rest":
        return f"r:{event[1]}"
    return "/"


def listing(events, bar_length=None, pickup=0, width=96):
    """The heard sequence as text lines, with bar lines where the bars fall."""
    tokens = []
    time = 0
    next_bar = pickup if pickup else bar_length
    for event in events:
        if bar_length and event[0] != "sep" and time >= next_bar:
            # A bar line that falls inside a held note is not shown; the length says it.
            if (time - next_bar) % bar_length == 0:
                tokens.append("|")
            next_bar += ((time - next_bar) // bar_length + 1) * bar_length
        tokens.append(event_text(event))
        if event[0] != "sep":
            time += event[1 if event[0] == "rest" else 2]
    lines, line = [], ""
    for token in tokens:
        if line and len(line) + 1 + len(token) > width and token == "|":
            lines.append(line + " |")
            line = ""
            continue
        line = f"{line} {token}" if line else token
    if line:
        lines.append(line)
    return lines


def duration_sixteenths(events):
    return sum(e[1] if e[0] == "rest" else e[2] for e in events if e[0] != "sep")


def compare(heard, written):
    """The first difference between what the file plays and what the songbook's bars say."""
    for i, (a, b) in enumerate(zip(heard, written)):
        if tuple(a) != tuple(b):
            before = " ".join(event_text(e) for e in heard[max(0, i - 4):i])
            return (f"event {i + 1} is {event_text(a)}, the bars say {event_text(b)} "
                    f"(after {before or 'the start'})")
    if len(heard) != len(written):
        return f"{len(heard)} events heard, the bars have {len(written)}"
    return None


def write_wav(path, events, tempo=120, rate=44100):
    """Sine tones with a short fade at both ends of every note, so that repeated notes stay apart."""
    sixteenth = 15.0 / tempo
    frames = bytearray()
    fade = int(0.006 * rate)
    for event in events:
        if event[0] == "sep":
            continue
        length = event[1] if event[0] == "rest" else event[2]
        count = int(round(length * sixteenth * rate))
        if event[0] == "rest":
            frames += b"\0\0" * count
            continue
        hz = pitch.frequency_hz(event[1])
        release = min(int(0.03 * rate), count // 3)
        for i in range(count):
            gain = min(1.0, i / fade, (count - i) / release if release else 1.0)
            frames += struct.pack("<h", int(9000 * gain * math.sin(2 * math.pi * hz * i / rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def wav_name(number, title):
    return f"{number}_{re.sub(r'[^A-Za-z0-9]+', '_', title).strip('_').lower()}.wav"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("song_file")
    parser.add_argument("--notes", help="songbook page to compare with (data/songs.md)")
    parser.add_argument("--wav", metavar="DIR", help="write one WAV a song into DIR")
    parser.add_argument("--tempo", type=int, default=120, help="quarter notes a minute (120)")
    args = parser.parse_args()

    faults = []
    with open(args.song_file, "rb") as f:
        data = f.read()
    faults += layout_faults(data)
    try:
        titles, present, slots, filled = read_song_file(data.decode("latin-1"))
    except SongFileError as e:
        print(f"FAULT: {e}")
        return 1

    book = {}
    if args.notes:
        with open(args.notes, encoding="utf-8") as f:
            book = {s.number: s for s in songbook.parse_songbook(f.read())}
    if args.wav:
        os.makedirs(args.wav, exist_ok=True)

    for n in range(SONG_COUNT):
        # The title's bytes in the PC character set the screen draws them in.
        title = titles[n] if titles[n] is None else titles[n].encode("latin-1").decode("cp437")
        where = f"song {n}"
        if title is None:
            faults.append(f"{where}: title field missing")
            continue
        if not present[n]:
            if args.notes:
                faults.append(f"{where} ({title}): no header in the file")
            continue
        last = filled[n]
        song_faults = static_faults(slots[n], last)
        heard = []
        if not song_faults:
            try:
                heard = play(slots[n], last)
            except SongFileError as e:
                song_faults.append(str(e))
        song_faults += note_faults(heard, LOWEST_NOTE if args.notes else FILE_LOWEST_NOTE)
        notes = [e[1] for e in heard if e[0] == "note"]
        written = book.get(n)
        if args.notes:
            if written is None:
                song_faults.append("not in the songbook")
            else:
                if written.title != title:
                    song_faults.append(f"title {title!r}, the songbook says {written.title!r}")
                song_faults += [f"bars: {f}" for f in songbook.bar_faults(written)]
                difference = compare(heard, songbook.heard_events(written))
                if difference:
                    song_faults.append(difference)

        sixteenths = duration_sixteenths(heard)
        seconds = sixteenths * 15.0 / args.tempo
        repeats = sum(1 for s in range(1, last + 1) if slots[n][s][0] == CODE_REPEAT)
        separators = sum(1 for e in heard if e[0] == "sep")
        rests = sum(1 for e in heard if e[0] == "rest")
        span = f"notes {min(notes)} to {max(notes)}" if notes else "no notes"
        print(f"Song {n}: {title}")
        print(f"  slots 1 to {last}, {span}, {len(notes)} notes, {rests} rests and "
              f"{separators} separators heard, {repeats} repeat marks; "
              f"{int(seconds // 60)}:{seconds % 60:04.1f} at {args.tempo} quarters a minute")
        bar_length = written.bar_length if written else None
        pickup = songbook.pickup_of(written) if written else 0
        for line in listing(heard, bar_length, pickup):
            print(f"    {line}")
        for fault in song_faults:
            print(f"  FAULT: {fault}")
        faults += [f"{where}: {f}" for f in song_faults]
        if args.wav and heard:
            write_wav(os.path.join(args.wav, wav_name(n, title)), heard, args.tempo)

    if not any(present):
        faults.append("no song has a header: the song list reports the file as corrupt")
    for fault in faults:
        if not fault.startswith("song "):
            print(f"FAULT: {fault}")
    print(f"{len(faults)} faults" if faults else "all checks hold")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
