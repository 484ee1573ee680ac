#!/usr/bin/env bash
# The metronome's ticks on the window program's host, measured: runs it under a virtual display with
# SDL's disk audio driver for SECONDS at SPEED, then finds every tick in the sound file and compares
# it with the beat grid and with the flashes of the bob.
#
# usage: bench/metronome_timing.sh [SPEED [SECONDS]]   (default 97 for 600 s; build with make bench)
# FRETWISE_XVFB_SERVER: the first X server number to try, for runs that start side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
speed=${1:-97}
seconds=${2:-600}
binary=${BUILD_DIR:-build}/bench/fretwise_metronome_timing
[[ -x $binary ]] || { echo "build it first: make bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# SDL warns on stderr that its disk driver is in use, which is the point here: shown only on failure.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  xvfb-run -a -n "${FRETWISE_XVFB_SERVER:-99}" -s "-screen 0 1920x1080x24" "$binary" "$speed" "$seconds" \
  >"$work/flashes.txt" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
grep -v '^CRITICAL: ' "$work/stderr.txt" >&2 || true
tail -n 1 "$work/flashes.txt"
python3 bench/sound_analysis.py onsets "$work/sound.raw" "$speed" "$work/flashes.txt"
