#!/usr/bin/env python3
"""Builds the Debian package from a built tree, unpacks it into a scratch root and tries it there.

It checks what a user's system would get from `apt install ./fretwise_*.deb`: the package's name,
its dependencies, every file and its place and mode, the licences and the changelog, the launcher,
icon and metadata naming each other, and the installed programs running from the scratch root on
the installed files. Given lintian, it also checks the package against Debian's policy: no error
and no warning.
"""

import argparse
import gzip
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ICON_SIZES = (48, 128, 256)
BUNDLED_FILES = ("fretw.sng", "fretw.sup")
# The licence of our own code, as Debian's copyright format names it and as software centres do.
OUR_LICENCE = ("GPL-3+", "GPL-3.0-or-later")

# The libraries each program links, by the Debian package that holds them: dependencies read from
# the programs, not written by hand, must name these.
LINKED_PACKAGES = {
    "fretwise-headless": ("libc6", "libstdc++6", "libpng16-16"),
    "fretwise-import": ("libc6", "libstdc++6", "libsmf0", "libpugixml1v5", "libzip4"),
    "fretwise": ("libc6", "libstdc++6", "libsdl2-2.0-0"),
}

# The About box of the installed program, reached from the main menu with the installed files in its
# folder: when they are missing or broken, start-up shows a message first and "a" never gets there.
ABOUT_SCRIPT = "key esc\nkey a\ntext\nkey q\nkey q y\n"


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, check=False, **options)


def expected_files(prefix, dirs, app_id, window):
    """The package's files, by path in the installed system, with the mode each should have."""
    share = f"{prefix}/{dirs.datadir}"
    files = {f"{prefix}/{dirs.bindir}/fretwise-headless": "rwxr-xr-x",
             f"{prefix}/{dirs.mandir}/man1/fretwise-headless.1.gz": "rw-r--r--",
             f"{prefix}/{dirs.bindir}/fretwise-import": "rwxr-xr-x",
             f"{prefix}/{dirs.mandir}/man1/fretwise-import.1.gz": "rw-r--r--"}
    for name in BUNDLED_FILES:
        files[f"{share}/fretwise/{name}"] = "rw-r--r--"
    for name in ("copyright", "changelog.gz"):
        files[f"{share}/doc/fretwise/{name}"] = "rw-r--r--"
    if window:
        files[f"{prefix}/{dirs.bindir}/fretwise"] = "rwxr-xr-x"
        files[f"{prefix}/{dirs.mandir}/man1/fretwise.1.gz"] = "rw-r--r--"
        files[f"{share}/applications/{app_id}.desktop"] = "rw-r--r--"
        files[f"{share}/metainfo/{app_id}.metainfo.xml"] = "rw-r--r--"
        for size in ICON_SIZES:
            files[f"{share}/icons/hicolor/{size}x{size}/apps/{app_id}.png"] = "rw-r--r--"
    return files


def package_entries(deb):
    """(type and mode, owner, path) of every entry in the package, as dpkg-deb lists them."""
    listing = run(["dpkg-deb", "--contents", str(deb)]).stdout
    entries = []
    for line in listing.splitlines():
        fields = line.split(None, 5)
        path = fields[5].split(" -> ")[0].removeprefix(".")
        entries.append((fields[0], fields[1], path.rstrip("/") or "/"))
    return entries


def png_size(path):
    with open(path, "rb") as file:
        head = file.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_control(deb, args, window, failures):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Section"):
        fields[name] = run(["dpkg-deb", "--field", str(deb), name]).stdout.strip()
    architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
    failures.check(fields["Package"] == "fretwise", f"package name {fields['Package']!r}")
    failures.check(fields["Version"] == args.version, f"package version {fields['Version']!r}, not {args.version}")
    failures.check(fields["Architecture"] == architecture, f"architecture {fields['Architecture']!r}")
    failures.check(deb.name == f"fretwise_{args.version}_{architecture}.deb", f"package file named {deb.name}")
    depends = {re.split(r"[ (]", item.strip())[0] for item in fields["Depends"].split(",") if item.strip()}
    programs = ["fretwise-headless", "fretwise-import"] + (["fretwise"] if window else [])
    for program in programs:
        for package in LINKED_PACKAGES[program]:
            failures.check(package in depends, f"Depends lacks {package} ({program} links it): {fields['Depends']!r}")
    print(f"Depends: {fields['Depends']}")


def check_entries(deb, expected, failures):
    entries = package_entries(deb)
    files = {path: mode for mode, _, path in entries if not mode.startswith("d")}
    for path in sorted(expected.keys() - files.keys()):
        failures.check(False, f"missing from the package: {path}")
    for path in sorted(files.keys() - expected.keys()):
        failures.check(False, f"not meant to be in the package: {path}")
    for path, mode in sorted(files.items()):
        if path in expected:
            failures.check(mode == "-" + expected[path], f"{path} has mode {mode}, not -{expected[path]}")
    for mode, owner, path in entries:
        failures.check(owner == "root/root", f"{path} is owned by {owner}")
        if mode.startswith("d"):
            failures.check(mode == "drwxr-xr-x", f"folder {path} has mode {mode}")


def check_documents(root, args, failures):
    """The changelog's newest entry is this version; the licence of our code is GPL-3.0-or-later."""
    doc = root / args.prefix.lstrip("/") / args.datadir / "doc" / "fretwise"
    newest = ""
    if failures.check((doc / "changelog.gz").is_file(), "the package holds no changelog"):
        with gzip.open(doc / "changelog.gz", "rt") as file:
            newest = file.readline()
    failures.check(newest.startswith(f"fretwise ({args.version}) "),
                   f"the changelog's newest entry is {newest.strip()!r}, not version {args.version}: "
                   "packaging/debian/changelog needs an entry for it")
    copyright_file = doc / "copyright"
    if not failures.check(copyright_file.is_file(), "the package holds no copyright file"):
        return
    paragraphs = copyright_file.read_text().split("\n\n")
    ours = [p for p in paragraphs if p.startswith("Files: *\n")]
    failures.check(len(ours) == 1 and f"\nLicense: {OUR_LICENCE[0]}" in ours[0],
                   f"the copyright file does not give {OUR_LICENCE[0]} for Files: *")


def check_lintian(lintian, deb, failures):
    """Debian's own checks of a package: its output in full, and no E: or W: line in it."""
    checked = run([lintian, "--tag-display-limit", "0", str(deb)])
    print(f"lintian {deb.name} (status {checked.returncode}):\n{checked.stdout}{checked.stderr}", end="")
    tagged = [line for line in checked.stdout.splitlines() if line.startswith(("E:", "W:"))]
    for line in tagged:
        failures.check(False, f"lintian: {line}")
    # It fails on an error tag; failing without one, it did not check the package at all.
    failures.check(checked.returncode == 0 or bool(tagged),
                   f"lintian exited {checked.returncode}: {checked.stderr.strip()}")


def check_desktop_files(root, args, failures):
    """The launcher names a program and an icon of the package; the metadata names the launcher."""
    share = root / args.prefix.lstrip("/") / args.datadir
    entry = (share / "applications" / f"{args.app_id}.desktop").read_text()
    keys = dict(line.split("=", 1) for line in entry.splitlines() if "=" in line)
    program = keys.get("Exec", "").split()[0] if keys.get("Exec") else ""
    failures.check((root / args.prefix.lstrip("/") / args.bindir / program).is_file(),
                   f"the launcher runs {program!r}, which the package does not hold")
    failures.check(keys.get("Icon") == args.app_id, f"the launcher's icon is {keys.get('Icon')!r}")
    for size in ICON_SIZES:
        icon = share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{args.app_id}.png"
        failures.check(png_size(icon) == (size, size), f"{icon.name} at {size}: {png_size(icon)}")

    component = ElementTree.parse(share / "metainfo" / f"{args.app_id}.metainfo.xml").getroot()
    failures.check(component.findtext("id") == args.app_id, f"metadata id {component.findtext('id')!r}")
    failures.check(component.findtext("launchable") == f"{args.app_id}.desktop",
                   f"metadata launches {component.findtext('launchable')!r}")
    failures.check(component.findtext("project_license") == OUR_LICENCE[1],
                   f"metadata project_license {component.findtext('project_license')!r}")
    release = component.find("releases/release")
    newest = release.get("version") if release is not None else None
    failures.check(newest == args.version, f"the metadata's newest release is {newest!r}, not {args.version}")


def check_programs(root, args, window, failures, scratch):
    bindir = root / args.prefix.lstrip("/") / args.bindir
    folder = scratch / "folder"
    shutil.copytree(root / args.prefix.lstrip("/") / args.datadir / "fretwise", folder)
    about = run([str(bindir / "fretwise-headless"), "--dir", str(folder)], input=ABOUT_SCRIPT)
    lines = about.stdout.splitlines()
    failures.check(about.returncode == 0, f"fretwise-headless exited {about.returncode}: {about.stderr.strip()}")
    title = f"  Fretwise {args.version} "
    failures.check(any(line.startswith("12 ") and title in line for line in lines),
                   "the installed headless driver did not show the About box:\n" + about.stdout)
    failures.check(lines[-1:] and lines[-1].endswith(" end quit"), f"the run ended with {lines[-1:]}")
    importer = run([str(bindir / "fretwise-import"), "--help"])
    failures.check(importer.returncode == 0 and "fretwise-import" in importer.stdout,
                   f"fretwise-import --help exited {importer.returncode}: {importer.stderr.strip()}")
    if window:
        version = run([str(bindir / "fretwise"), "--version"])
        failures.check(version.stdout == f"Fretwise {args.version}\n" and version.returncode == 0,
                       f"fretwise --version said {version.stdout!r} ({version.returncode})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True, help="CPackConfig.cmake of the built tree")
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--bindir", required=True)
    parser.add_argument("--datadir", required=True)
    parser.add_argument("--mandir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--window", action="store_true", help="the window program is built")
    parser.add_argument("--lintian", help="lintian, to check the package with")
    args = parser.parse_args()

    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="fretwise-package-") as scratch_name:
        scratch = Path(scratch_name)
        built = run([args.cpack, "-G", "DEB", "--config", args.config, "-B", str(scratch / "out")])
        debs = sorted((scratch / "out").glob("*.deb"))
        if built.returncode != 0 or len(debs) != 1:
            print(built.stdout, built.stderr, sep="\n")
            print(f"cpack exited {built.returncode} and made {[deb.name for deb in debs]}")
            return 1
        deb = debs[0]
        check_control(deb, args, args.window, failures)
        check_entries(deb, expected_files(args.prefix, args, args.app_id, args.window), failures)
        if args.lintian:
            check_lintian(args.lintian, deb, failures)
        else:
            print("lintian is not installed (scripts/install-deps installs it): the package is not checked with it")

        root = scratch / "root"
        unpacked = run(["dpkg", "--extract", str(deb), str(root)])
        if not failures.check(unpacked.returncode == 0, f"dpkg --extract: {unpacked.stderr.strip()}"):
            print("\n".join(failures.messages))
            return 1
        check_documents(root, args, failures)
        if args.window:
            check_desktop_files(root, args, failures)
        check_programs(root, args, args.window, failures, scratch)

    for message in failures.messages:
        print(message)
    print("package: " + ("fine" if not failures.messages else f"{len(failures.messages)} faults"))
    return 1 if failures.messages else 0


if __name__ == "__main__":
    sys.exit(main())
