"""The song tools' one vocabulary of pitch, the same as the program's (src/platform/pitch.h).

A note is a number: semitones from the guitar's open low E (E2), note 1, so C3 is note 9 and the
notes below E2 number 0 down. Its name and octave and its frequency follow from that number and one
reference pitch, A4 (note 30).

  python3 pitch.py --table    each note number from B1 (-4) to B8 (80): number, name, letter,
                              accidental, octave and frequency, the lines the program's tests
                              compare with its own module

Standard library only.
"""

import sys

A4_NOTE = 30
STANDARD_A4_HZ = 440.0
OCTAVE = 12

NOTE_NAMES = ("C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B")
PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
ACCIDENTALS = {"#": 1, "b": -1, "": 0}

# Note 1 is E, four semitones above the C that starts its octave, octave 2.
_NOTE_0_ABOVE_C2 = 3

LOWEST_TABLE_NOTE = -4
HIGHEST_TABLE_NOTE = 80


def pitch_class(number):
    return (number + _NOTE_0_ABOVE_C2) % OCTAVE


def octave(number):
    return (number + _NOTE_0_ABOVE_C2) // OCTAVE + 2


def name(number):
    """'F#' for 15."""
    return NOTE_NAMES[pitch_class(number)]


def name_with_octave(number):
    """'E2' for 1, 'C4' for 21."""
    return name(number) + str(octave(number))


def number_of(letter, accidental, octave_number):
    """The note of a letter 'A'..'G', an accidental '#', 'b' or '' and an octave: ('C', '', 3) is 9."""
    pitch = PITCH_CLASSES[letter] + ACCIDENTALS[accidental]
    return OCTAVE * (octave_number - 2) + pitch - _NOTE_0_ABOVE_C2


def frequency_hz(number, a4_hz=STANDARD_A4_HZ):
    """Equal temperament from A4."""
    return a4_hz * 2 ** ((number - A4_NOTE) / OCTAVE)


def table_lines():
    for n in range(LOWEST_TABLE_NOTE, HIGHEST_TABLE_NOTE + 1):
        full = name(n)
        yield f"{n} {full} {full[0]} {full[1:] or '-'} {octave(n)} {frequency_hz(n):.9f}"


if __name__ == "__main__":
    if sys.argv[1:] != ["--table"]:
        sys.exit(__doc__)
    for line in table_lines():
        print(line)
