#!/usr/bin/env python3
"""The C++ files' layout against the repository's .clang-format: clang-format --dry-run --Werror over
every tracked .cpp and .h file (every one under the source tree when it is no git checkout). Names
each file that clang-format would change, with clang-format's own account of where.

    check_format.py CLANG_FORMAT SOURCE_DIR
"""
import concurrent.futures
import os
import subprocess
import sys

SUFFIXES = (".cpp", ".h")
# The tests' fixtures are no source of ours (the include-floor checker's tree is laid out to be read).
FIXTURES = os.path.join("tests", "data")


def tracked_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--", "*.cpp", "*.h"], check=True,
                                capture_output=True).stdout.decode().split("\0")
        files = [name for name in listed if name]
    except (OSError, subprocess.CalledProcessError):
        # No checkout: every file of the tree but the builds', the npm packages' and git's.
        files = []
        for folder, subfolders, names in os.walk(root):
            subfolders[:] = [s for s in subfolders
                             if not s.startswith(("build", ".")) and s != "node_modules"]
            relative = os.path.relpath(folder, root)
            files += [os.path.normpath(os.path.join(relative, n)) for n in names if n.endswith(SUFFIXES)]
    return sorted(set(f for f in files if not f.startswith(FIXTURES + os.sep)))


def check(clang_format, root, name):
    result = subprocess.run([clang_format, "--dry-run", "--Werror", "--style=file", name], cwd=root,
                            capture_output=True, text=True)
    return name, result.returncode, result.stderr


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    clang_format, root = sys.argv[1], sys.argv[2]
    files = tracked_files(root)
    if not files:
        print("check_format: no C++ files found under " + root, file=sys.stderr)
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda name: check(clang_format, root, name), files))
    drifted = [(name, errors) for name, status, errors in results if status != 0]
    for name, errors in drifted:
        print(errors, end="" if errors.endswith("\n") else "\n")
    if drifted:
        print(f"check_format: {len(drifted)} of {len(files)} files are not laid out as .clang-format says; "
              f"clang-format -i {' '.join(name for name, _ in drifted)}")
        return 1
    print(f"check_format: {len(files)} files laid out as .clang-format says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
