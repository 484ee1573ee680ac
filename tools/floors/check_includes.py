#!/usr/bin/env python3
"""Checks that every #include under a source tree goes to its own floor or a floor below.

The program is built in floors; a file may include only headers of its own floor and the floors
beneath it, so calls run one way and no circle of includes can form:

    platform < shell < options < screen < music < practice < top

Every quoted include must name its floor ("shell/clock.h"); system headers in angle brackets are
left alone. Prints one line per wrong include, naming the file and the line, and exits 1 if there
is any.

usage: check_includes.py SOURCE_DIR
"""

import pathlib
import re
import sys

FLOORS = ["platform", "shell", "options", "screen", "music", "practice", "top"]
LEVEL = {name: level for level, name in enumerate(FLOORS)}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def problems(source_dir):
    root = pathlib.Path(source_dir)
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or not path.is_file():
            continue
        relative = path.relative_to(root)
        own = relative.parts[0] if len(relative.parts) > 1 else None
        if own not in LEVEL:
            yield f"{relative}: lies in no floor (floors: {', '.join(FLOORS)})"
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            floor = target.split("/", 1)[0] if "/" in target else None
            if floor not in LEVEL:
                # Generated sources of the build sit beside no floor; everything else must name one.
                yield f"{relative}:{number}: includes \"{target}\", which names no floor"
            elif LEVEL[floor] > LEVEL[own]:
                yield (f"{relative}:{number}: includes \"{target}\" from floor {floor} above its own "
                       f"floor {own} ({' < '.join(FLOORS)})")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    found = list(problems(argv[1]))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the floors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
