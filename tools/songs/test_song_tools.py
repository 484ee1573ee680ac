#!/usr/bin/env python3
"""Cases for the song-file tools: note names, the reader's slot arithmetic, the player's repeats,
the bar check, and a songbook block written out and played back.

  python3 -m unittest discover -s tools/songs
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_song_file as check  # noqa: E402
import make_song_file as make  # noqa: E402
import songbook  # noqa: E402

TITLES = '"Scale study"\r\n' + '""\r\n' * 9


def heard(file_text, song=0):
    _, _, slots, filled = check.read_song_file(file_text)
    return check.play(slots[song], filled[song])


class NoteNames(unittest.TestCase):
    def test_names_and_numbers(self):
        for name, number in [("E2", 1), ("A2", 6), ("C3", 9), ("C#3", 10), ("E3", 13), ("F#3", 15),
                             ("Bb3", 19), ("C4", 21), ("E4", 25), ("A4", 30), ("C5", 33),
                             ("E5", 37)]:
            with self.subTest(name=name):
                self.assertEqual(songbook.note_number(name), number)
                if "b" not in name:
                    self.assertEqual(songbook.note_name(number), name)


class Reader(unittest.TestCase):
    def test_slots_and_separators(self):
        cases = [
            # records after the header, the slots they leave
            ("1,9,4\r\n2,11,4\r\n", {1: (9, 4), 2: (11, 4)}),
            ("1,9,4\r\n3,11,4\r\n", {1: (9, 4), 2: (-5, 0), 3: (11, 4)}),  # the gap: a separator
            ("1 9 4\r\n2, 11 ,4\r\n", {1: (9, 4), 2: (11, 4)}),  # blanks separate numbers too
            ("1,9,4\n2,x,4\r", {1: (9, 4), 2: (0, 4)}),  # a field that is no number reads as 0
        ]
        for records, expected in cases:
            with self.subTest(records=records):
                _, present, slots, filled = check.read_song_file(TITLES + "0,-8,0\r\n" + records)
                self.assertTrue(present[0])
                self.assertEqual({s: slots[0][s] for s in range(1, filled[0] + 1)}, expected)

    def test_corrupt_files(self):
        for records in ["1,9,4\r\n1,11,4\r\n",  # slot number below the next free slot
                        "1,9,4\r\n2,11\r\n",  # a record cut off
                        "".join(f"{s},9,1\r\n" for s in range(1, 997))]:  # past slot 995
            with self.subTest(records=records[:20]):
                with self.assertRaises(check.SongFileError):
                    check.read_song_file(TITLES + "0,-8,0\r\n" + records)

    def test_layout(self):
        good = (TITLES + "0,-8,0\r\n1,-1,0\r\n").encode()
        self.assertEqual(check.layout_faults(good), [])
        # The screen's letters above ASCII, as fretwise-import writes them (the PC character set).
        self.assertEqual(check.layout_faults(good.replace(b"Scale study", b"F\x81r Elise")), [])
        for bad in [good.replace(b"\r\n", b"\n"), good[:-2], good.replace(b'"Scale study"', b"Scale"),
                    good.replace(b"1,-1,0", b"1, -1, 0")]:
            with self.subTest(bad=bad[-30:]):
                self.assertNotEqual(check.layout_faults(bad), [])


class Player(unittest.TestCase):
    def test_example_file_plays_its_line_twice(self):
        text = TITLES + "0,-8,0\r\n1,9,4\r\n2,11,4\r\n3,13,4\r\n5,14,8\r\n6,-4,4\r\n7,-7,1\r\n" \
                        "8,0,1\r\n9,-1,0\r\n"
        line = [("note", 9, 4), ("note", 11, 4), ("note", 13, 4), ("sep",), ("note", 14, 8),
                ("rest", 4)]
        self.assertEqual(heard(text), line + line)

    def test_repeats(self):
        def slots(*codes):
            return [(0, 0)] + list(codes) + [(0, 0)] * (check.SLOT_COUNT - 1 - len(codes))

        a, b, end = (9, 1), (11, 1), (-1, 0)
        cases = [
            ("count 0 does nothing", slots(a, (-7, 1), (0, 0), end), [9]),
            ("count 2 plays three times", slots(a, (-7, 1), (0, 2), end), [9, 9, 9]),
            # inner a repeated once inside an outer stretch a a b, played twice
            ("nested", slots(a, (-7, 1), (0, 1), b, (-7, 1), (0, 1), end), [9, 9, 11] * 2),
            ("inner starts later", slots(b, a, (-7, 2), (0, 1), (-7, 1), (0, 1), end),
             [11, 9, 9] * 2),
        ]
        for name, song, notes in cases:
            with self.subTest(name):
                last = next(s for s in range(1, check.SLOT_COUNT) if song[s] == end)
                self.assertEqual(check.static_faults(song, last), [])
                events = check.play(song, last)
                self.assertEqual([e[1] for e in events], notes)

    def test_faults_before_play(self):
        cases = [
            ("counter not 0 in the file", [(9, 1), (-7, 1), (1, 1), (-1, 0)]),
            ("target after the mark", [(9, 1), (-7, 3), (0, 1), (-1, 0)]),
            ("no end mark", [(9, 1), (11, 1)]),
            ("unused code", [(-3, 0), (-1, 0)]),
        ]
        for name, codes in cases:
            with self.subTest(name):
                song = [(0, 0)] + codes + [(0, 0)] * (check.SLOT_COUNT - 1 - len(codes))
                self.assertNotEqual(check.static_faults(song, len(codes)), [])

    def test_low_notes_are_reported(self):
        self.assertNotEqual(check.note_faults([("note", 9, 4)]), [])
        self.assertEqual(check.note_faults([("note", 10, 4), ("note", 37, 1)]), [])
        # Any song file: the neck's whole range; the bundled songs keep above every capo.
        self.assertEqual(check.note_faults([("note", 1, 4), ("note", 9, 4)], check.FILE_LOWEST_NOTE), [])
        self.assertNotEqual(check.note_faults([("note", 38, 4)], check.FILE_LOWEST_NOTE), [])


def block(bars, metre="4/4", separators="gap"):
    return songbook.parse_songbook(f"```song\nnumber = 0\ntitle = T\nmetre = {metre}\n"
                                   f"separators = {separators}\n{bars}\n```\n")[0]


class Bars(unittest.TestCase):
    def test_bar_check(self):
        cases = [
            ("C4:4 C4:4 C4:8 | C4:16", "4/4", True),
            ("C4:4 C4:4 C4:4 | C4:16", "4/4", True),  # a pickup and a full last bar
            ("C4:4 C4:4 C4:4 | C4:8", "4/4", False),  # a last bar that does not complete it
            ("C4:4 | C4:16 | C4:12", "4/4", True),  # pickup and a last bar that completes it
            ("C4:4 | C4:8 C4:4 | C4:6 | C4:8", "3/4", False),  # a middle bar short
            ("[: C4:2 | C4:6 | C4:4 :]", "3/8", True),  # pickup inside the repeat
            ("C4:12~ | C4:4 C4:12", "4/4", True),  # a tie across the bar line
        ]
        for bars, metre, good in cases:
            with self.subTest(bars=bars):
                self.assertEqual(songbook.bar_faults(block(bars, metre)) == [], good)


class RoundTrip(unittest.TestCase):
    def test_written_file_plays_the_bars(self):
        bars = "C4:4 D4:4 / [: E4:4 [: F4:2 G4:2 / :] :]x2 A4:12~ | A4:4 r:4 / B4:4"
        for separators in ("gap", "records"):
            with self.subTest(separators=separators):
                song = block(bars, separators=separators)
                text = make.song_file_text([song])
                self.assertEqual(check.layout_faults(text.encode()), [])
                self.assertEqual(heard(text), songbook.heard_events(song))

    def test_gap_rule_is_used(self):
        records = make.song_records(block("C4:4 / D4:4", separators="gap"))
        self.assertEqual(records, [(1, 21, 4), (3, 23, 4), (4, -1, 0)])
        records = make.song_records(block("C4:4 / D4:4", separators="records"))
        self.assertEqual(records, [(1, 21, 4), (2, -5, 0), (3, 23, 4), (4, -1, 0)])


if __name__ == "__main__":
    unittest.main()
