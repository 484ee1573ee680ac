"""The song blocks of data/songs.md: melodies written as note names, bar by bar.

A block is a fenced code block with the info string `song`. It starts with `name = value` lines
(number, title, metre, separators) and goes on with tokens separated by white space:

  B3:4      note B3 (sounding pitch), a quarter long; lengths are in sixteenths
  A4:12~    tied to the next note, which must have the same pitch
  r:4       rest
  |         bar line (only checked, never written to the song file)
  /         end of a phrase: a separator
  [: ... :] a stretch played twice; :]x3 plays it four times

Standard library and pitch.py only; shared by make_song_file.py and check_song_file.py.
"""

import re

import pitch

NOTE_TOKEN = re.compile(r"^([A-G])(#|b)?([2-5]):(\d+)(~?)$")
REST_TOKEN = re.compile(r"^r:(\d+)$")
REPEAT_END = re.compile(r"^:\](?:x(\d+))?$")
FIELD_LINE = re.compile(r"^(number|title|metre|separators)\s*=\s*(.*?)\s*$")


class SongbookError(Exception):
    pass


def note_number(name):
    """Note number of a sounding pitch such as 'E2' (1), 'C4' (21) or 'F#3' (15)."""
    m = re.match(r"^([A-G])(#|b)?(\d)$", name)
    if not m:
        raise SongbookError(f"not a note name: {name!r}")
    letter, accidental, octave = m.groups()
    return pitch.number_of(letter, accidental or "", int(octave))


def note_name(number):
    """Sounding pitch of a note number: 1 is 'E2', 21 is 'C4'."""
    return pitch.name_with_octave(number)


class Song:
    def __init__(self, number, title, bar_length, separators, items, source_line):
        self.number = number
        self.title = title
        self.bar_length = bar_length  # in sixteenths
        self.separators = separators  # "gap" or "records"
        self.items = items  # list of ("note", n, len, tied), ("rest", len), ("sep",), ("bar",),
        #                     ("repeat", items, count)
        self.source_line = source_line


def bar_length_of(metre):
    m = re.match(r"^(\d+)/(1|2|4|8|16)$", metre)
    if not m:
        raise SongbookError(f"metre {metre!r} is not of the form beats/unit")
    beats, unit = int(m.group(1)), int(m.group(2))
    return beats * 16 // unit


def parse_tokens(tokens, where):
    """Turns the tokens of one block into its item tree."""
    stack = [[]]
    for token in tokens:
        if m := NOTE_TOKEN.match(token):
            letter, accidental, octave, length, tie = m.groups()
            n = note_number(letter + (accidental or "") + octave)
            stack[-1].append(("note", n, int(length), tie == "~"))
        elif m := REST_TOKEN.match(token):
            stack[-1].append(("rest", int(m.group(1))))
        elif token == "|":
            stack[-1].append(("bar",))
        elif token == "/":
            stack[-1].append(("sep",))
        elif token == "[:":
            stack.append([])
        elif m := REPEAT_END.match(token):
            if len(stack) == 1:
                raise SongbookError(f"{where}: ':]' without '[:'")
            body = stack.pop()
            stack[-1].append(("repeat", body, int(m.group(1) or 1)))
        else:
            raise SongbookError(f"{where}: cannot read token {token!r}")
    if len(stack) != 1:
        raise SongbookError(f"{where}: '[:' without ':]'")
    return stack[0]


def parse_songbook(text):
    """All song blocks of the text, in the order they appear."""
    songs = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].strip() != "```song":
            i += 1
            continue
        start = i + 1
        i += 1
        fields, tokens = {}, []
        while i < len(lines) and lines[i].strip() != "```":
            line = lines[i]
            if (m := FIELD_LINE.match(line.strip())) and not tokens:
                fields[m.group(1)] = m.group(2)
            else:
                tokens.extend(line.split())
            i += 1
        if i == len(lines):
            raise SongbookError(f"line {start}: song block is not closed")
        i += 1
        where = f"song block at line {start}"
        missing = {"number", "title", "metre", "separators"} - fields.keys()
        if missing:
            raise SongbookError(f"{where}: missing {', '.join(sorted(missing))}")
        if fields["separators"] not in ("gap", "records"):
            raise SongbookError(f"{where}: separators must be 'gap' or 'records'")
        songs.append(Song(int(fields["number"]), fields["title"], bar_length_of(fields["metre"]),
                          fields["separators"], parse_tokens(tokens, where), start))
    return songs


def unroll(items):
    """The items as they are heard, repeats played out: notes (still with their tie flags), rests,
    separators and bar lines."""
    out = []
    for item in items:
        if item[0] == "repeat":
            body = unroll(item[1])
            for _ in range(item[2] + 1):
                out.extend(body)
        else:
            out.append(item)
    return out


def join_ties(items, where="song"):
    """Tied notes become one note with the summed length. Bar lines between them are dropped, and
    so are all bar lines: what remains is what a song file can hold. Works on one level of the tree;
    a tie may not reach into or out of a repeated stretch."""
    out = []
    pending = None  # a tied note waiting for its continuation
    for item in items:
        kind = item[0]
        if kind == "bar":
            continue
        if pending is not None:
            if kind != "note" or item[1] != pending[1]:
                raise SongbookError(f"{where}: a tie from {note_name(pending[1])} does not reach "
                                    "a note of the same pitch")
            pending = ("note", item[1], pending[2] + item[2], item[3])
            if not item[3]:
                out.append(("note", pending[1], pending[2], False))
                pending = None
            continue
        if kind == "note" and item[3]:
            pending = item
        elif kind == "repeat":
            out.append(("repeat", join_ties(item[1], where), item[2]))
        else:
            out.append(item)
    if pending is not None:
        raise SongbookError(f"{where}: a tie from {note_name(pending[1])} leads nowhere")
    return out


def heard_events(song):
    """What is heard, in order: ("note", n, len), ("rest", len), ("sep",)."""
    events = []
    for item in join_ties(unroll(song.items), f"song {song.number}"):
        events.append(item[:3] if item[0] == "note" else item)
    return events


def bar_faults(song):
    """Bar lines checked against the metre on the music as heard (repeats played out), so that a
    pickup before a repeated stretch and a short last bar before the repeat mark count right.
    The first bar line sets the phase: it may come early (a pickup); every later bar line must
    fall a whole number of bars after it, and the song must end on a bar line's phase or a full
    bar before it (a last bar that completes the pickup)."""
    faults = []
    length = song.bar_length
    time, phase = 0, None
    for item in unroll(song.items):
        if item[0] == "bar":
            if phase is None:
                if time == 0 or time > length:
                    faults.append(f"first bar line at {time} sixteenths, the bar is {length}")
                phase = time % length
            elif time % length != phase:
                faults.append(f"bar line at {time} sixteenths is {(time - phase) % length} "
                              f"past a bar of {length}")
        elif item[0] == "note":
            time += item[2]
        elif item[0] == "rest":
            time += item[1]
    if phase is None:
        faults.append("no bar lines")
    elif time % length not in (0, phase):
        faults.append(f"the song ends {(time - phase) % length} sixteenths into a bar")
    return faults


def pickup_of(song):
    """Length of the pickup before the first bar line (0 when the song starts on a bar line)."""
    time = 0
    for item in unroll(song.items):
        if item[0] == "bar":
            return time % song.bar_length
        if item[0] == "note":
            time += item[2]
        elif item[0] == "rest":
            time += item[1]
    return 0
