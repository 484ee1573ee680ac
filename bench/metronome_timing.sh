#!/usr/bin/env bash
# The metronome's ticks on the window program's host, measured: runs it under a virtual display with
# SDL's disk audio driver for SECONDS at SPEED, then finds every tick in the sound file and compares
# it with the beat grid and with the flashes of the bob. With a METER or a SUBDIVISION (the names of
# the metronome's menu, "-" for none) every tick, between the beats too, is compared with the grid
# of the subdivided beat, and each tick's pitch and length with what its place in the bar asks for.
#
# usage: bench/metronome_timing.sh [SPEED [SECONDS [METER [SUBDIVISION]]]]   (default 97 for 600 s;
#        build with make bench)
# FRETWISE_XVFB_SERVER: the first X server number to try, for runs that start side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/disk_audio.sh
speed=${1:-97}
seconds=${2:-600}
meter=${3:--}
subdivision=${4:--}
binary=${BUILD_DIR:-build}/bench/fretwise_metronome_timing
[[ -x $binary ]] || { echo "build it first: make bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $meter == - && $subdivision == - ]]; then
  run_with_disk_audio "$binary" "$speed" "$seconds" >"$work/flashes.txt"
  tail -n 1 "$work/flashes.txt"
  python3 bench/sound_analysis.py onsets "$work/sound.raw" "$speed" "$work/flashes.txt"
else
  run_with_disk_audio "$binary" "$speed" "$seconds" "$meter" "$subdivision" >"$work/flashes.txt"
  tail -n 1 "$work/flashes.txt"
  python3 bench/metronome_accents.py "$work/sound.raw" "$speed" "$meter" "$subdivision"
fi
