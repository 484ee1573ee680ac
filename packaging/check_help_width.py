#!/usr/bin/env python3
"""Checks that no line of a program's --help is wider than a terminal of 80 columns, where it would
wrap in the middle of a word, and that --help says something and succeeds."""

import subprocess
import sys

COLUMNS = 80


def main(programs):
    faults = []
    for program in programs:
        shown = subprocess.run([program, "--help"], capture_output=True, check=False)
        text = shown.stdout.decode("utf-8", "replace")
        if shown.returncode != 0 or not text.strip():
            faults.append(f"{program} --help exited {shown.returncode} with {len(text)} characters")
        for number, line in enumerate(text.splitlines(), start=1):
            if len(line.expandtabs()) > COLUMNS:
                faults.append(f"{program} --help, line {number}, is {len(line.expandtabs())} columns wide: {line}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
