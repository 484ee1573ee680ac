#!/usr/bin/env bash
# Notes as the window program's host sounds them, measured: plays COUNT quarter notes at TEMPO
# (notes 1 to 37 over and over) under a virtual display with SDL's disk audio driver, then finds
# every onset in the sound file and compares it with the grid of quarter notes, and measures the
# pitch of every note against equal temperament.
#
# usage: bench/note_timing.sh [TEMPO [COUNT]]   (default 97 for 1000 notes; build with make bench)
# FRETWISE_XVFB_SERVER: the first X server number to try, for runs that start side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/disk_audio.sh
tempo=${1:-97}
count=${2:-1000}
binary=${BUILD_DIR:-build}/bench/fretwise_note_timing
[[ -x $binary ]] || { echo "build it first: make bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_with_disk_audio "$binary" "$tempo" "$count"
# A quarter note lasts one beat of the tempo.
python3 bench/sound_analysis.py onsets "$work/sound.raw" "$tempo"
python3 bench/sound_analysis.py pitches "$work/sound.raw"
