#!/usr/bin/env python3
"""Checks a manual page: it formats without a warning, it documents what the program's --help
names (every --option, and every script command the help lists), so the two cannot drift apart,
and its SEE ALSO names the pages it is given to name."""

import argparse
import re
import subprocess
import sys

# In --help: an option anywhere, and a command where a line starts with two blanks and a word.
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*")
COMMAND = re.compile(r"^  ([a-z]+)\b", re.MULTILINE)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--groff", required=True)
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("--see-also", nargs="*", default=[], help="pages SEE ALSO must name, as NAME(1)")
    args = parser.parse_args()

    faults = []
    formatted = subprocess.run([args.groff, "-man", "-Tutf8", "-ww", "-z", args.page], capture_output=True,
                               text=True, check=False)
    if formatted.returncode != 0 or formatted.stderr:
        faults.append(f"groff: {formatted.stderr.strip() or formatted.returncode}")

    help_text = subprocess.run([args.program, "--help"], capture_output=True, text=True, check=False).stdout
    # Roff writes a hyphen as \- so that it is not broken or turned into a dash.
    with open(args.page, encoding="utf-8") as page:
        page_text = page.read().replace("\\-", "-")
    for option in sorted(set(OPTION.findall(help_text))):
        if not re.search(re.escape(option) + r"(?![\w-])", page_text):
            faults.append(f"{option} is in --help but not in the page")
    for command in sorted(set(COMMAND.findall(help_text))):
        if not re.search(r"^\.(B|BI|BR) " + command + r"\b", page_text, re.MULTILINE):
            faults.append(f"the command {command} is in --help but not in the page")

    see_also = page_text.partition("\n.SH SEE ALSO\n")[2].partition("\n.SH ")[0]
    for name in args.see_also:
        if not re.search(r"^\.BR " + re.escape(name) + r" \(1\)", see_also, re.MULTILINE):
            faults.append(f"SEE ALSO does not name {name}(1)")

    for fault in faults:
        print(f"{args.page}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
