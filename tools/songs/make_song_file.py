#!/usr/bin/env python3
"""Writes the song file from the song blocks of a songbook page (data/songs.md).

  make_song_file.py data/songs.md data/fretw.sng

The file is the program's DOS-style text file: ten quoted titles, then one record a line,
`slot,code,value`, every line ending in CR LF. Each song starts with its header `0,-8,N` and fills
slots from 1. A separator is written either through the slot-number gap (a record whose slot number
is one more than the next free slot makes the reader put a separator in front of it) or as a record
of its own, as the block asks. A repeated stretch ends with `p,-7,target` and its pass counter
`p+1,0,count`; the song ends with `slot,-1,0`.

Standard library only.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from songbook import SongbookError, join_ties, parse_songbook  # noqa: E402

SONG_COUNT = 10
LAST_SLOT = 995
TITLE_WIDTH = 21

CODE_END, CODE_REST, CODE_SEPARATOR, CODE_REPEAT, CODE_HEADER = -1, -4, -5, -7, -8


class SlotWriter:
    """Records of one song, with the reader's slot arithmetic."""

    def __init__(self, gap_separators):
        self.gap_separators = gap_separators
        self.next_free = 1
        self.separator_pending = False
        self.records = []

    def put(self, code, value):
        slot = self.next_free
        if self.separator_pending:
            slot += 1  # the reader fills the free slot with a separator
            self.separator_pending = False
        self.records.append((slot, code, value))
        self.next_free = slot + 1
        return slot

    def separator(self, where):
        if not self.gap_separators:
            self.put(CODE_SEPARATOR, 0)
        elif self.separator_pending:
            raise SongbookError(f"{where}: two separators in a row")
        else:
            self.separator_pending = True

    def first_slot_of_next_record(self):
        return self.next_free + (1 if self.separator_pending else 0)


def write_items(writer, items, where):
    for item in items:
        kind = item[0]
        if kind == "note":
            writer.put(item[1], item[2])
        elif kind == "rest":
            writer.put(CODE_REST, item[1])
        elif kind == "sep":
            writer.separator(where)
        elif kind == "repeat":
            body, count = item[1], item[2]
            if not body:
                raise SongbookError(f"{where}: empty repeated stretch")
            target = writer.first_slot_of_next_record()
            write_items(writer, body, where)
            mark = writer.put(CODE_REPEAT, target)
            counter = writer.put(0, count)  # passes made so far: 0 in a file
            assert counter == mark + 1
        else:
            raise SongbookError(f"{where}: unexpected item {item!r}")


def song_records(song):
    where = f"song {song.number} ({song.title})"
    writer = SlotWriter(song.separators == "gap")
    write_items(writer, join_ties(song.items, where), where)
    if writer.separator_pending:
        raise SongbookError(f"{where}: a separator at the very end")
    end = writer.put(CODE_END, 0)
    if end > LAST_SLOT:
        raise SongbookError(f"{where}: needs {end} slots, a song has {LAST_SLOT}")
    return writer.records


def song_file_text(songs):
    by_number = {}
    for song in songs:
        if not 0 <= song.number < SONG_COUNT:
            raise SongbookError(f"song number {song.number} is not 0 to {SONG_COUNT - 1}")
        if song.number in by_number:
            raise SongbookError(f"song number {song.number} is given twice")
        if len(song.title) > TITLE_WIDTH or not song.title.isascii() or '"' in song.title:
            raise SongbookError(f"title {song.title!r}: at most {TITLE_WIDTH} ASCII characters, "
                                "no double quote")
        by_number[song.number] = song
    lines = [f'"{by_number[n].title if n in by_number else ""}"' for n in range(SONG_COUNT)]
    for n in sorted(by_number):
        lines.append(f"0,{CODE_HEADER},{n}")
        lines.extend(f"{slot},{code},{value}" for slot, code, value in song_records(by_number[n]))
    return "".join(line + "\r\n" for line in lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("songbook", help="page with the song blocks (data/songs.md)")
    parser.add_argument("song_file", help="song file to write (data/fretw.sng)")
    args = parser.parse_args()
    try:
        with open(args.songbook, encoding="utf-8") as f:
            songs = parse_songbook(f.read())
        text = song_file_text(songs)
    except SongbookError as e:
        print(f"make_song_file: {e}", file=sys.stderr)
        return 1
    with open(args.song_file, "wb") as f:
        f.write(text.encode("ascii"))
    print(f"wrote {len(songs)} songs to {args.song_file}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
