#!/usr/bin/env bash
# The tuner's six strings as the window program sounds them: runs it under a virtual display with
# SDL's disk audio driver, picks each string in turn with xdotool, and measures the pitch of every
# note in the sound file against equal temperament. Leaves a screenshot of the tuner in SHOT_DIR
# when that is set.
#
# usage: bench/tuner_pitch.sh   (after make)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(pwd)/${BUILD_DIR:-build}/fretwise
[[ -x $binary ]] || { echo "build it first: make" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$work/drive.sh
cat >"$script" <<SCRIPT
set -e
cd "$work"
"$binary" 2>"$work/stderr.txt" &
program=\$!
window=\$(timeout 20 xdotool search --sync --onlyvisible --name '^Fretwise' | head -n 1)
press() { xdotool windowfocus --sync "\$window" key "\$1"; }
# Past start-up: a message about a missing file takes a key, and the title ends at the first key it
# reads, a few seconds in; in the main menu Escape only draws the menu again.
for i in 1 2 3 4 5 6; do sleep 1; press Escape; done
press t; sleep 0.5
for string in 1 2 3 4 5 6; do
  press \$string; sleep 2.2
  if [[ \$string == 1 && -n "${SHOT_DIR:-}" ]]; then import -window "\$window" "${SHOT_DIR:-.}/tuner_window.png"; fi
done
press s; sleep 1.2; press e; sleep 0.3; press q; press y
wait \$program
SCRIPT
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" xvfb-run -a -s "-screen 0 1920x1080x24" bash "$script"
python3 bench/sound_analysis.py pitches "$work/sound.raw"
