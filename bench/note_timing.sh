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
tempo=${1:-97}
count=${2:-1000}
binary=${BUILD_DIR:-build}/bench/fretwise_note_timing
[[ -x $binary ]] || { echo "build it first: make bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# SDL warns on stderr that its disk driver is in use, which is the point here: shown only on failure.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  xvfb-run -a -n "${FRETWISE_XVFB_SERVER:-99}" -s "-screen 0 1920x1080x24" "$binary" "$tempo" "$count" \
  2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
grep -v '^CRITICAL: ' "$work/stderr.txt" >&2 || true
# A quarter note lasts one beat of the tempo.
python3 bench/sound_analysis.py onsets "$work/sound.raw" "$tempo"
python3 bench/sound_analysis.py pitches "$work/sound.raw"
