# Sourced by the sound benchmarks: runs one of their programs under a virtual display with SDL's
# disk audio driver writing to "$work/sound.raw". Its standard output is the caller's.
#
# usage: run_with_disk_audio BINARY ARGUMENTS...
# FRETWISE_XVFB_SERVER: the first X server number to try, for runs that start side by side.
run_with_disk_audio() {
  # SDL warns on stderr that its disk driver is in use, which is the point here: shown only on failure.
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
    xvfb-run -a -n "${FRETWISE_XVFB_SERVER:-99}" -s "-screen 0 1920x1080x24" "$@" \
    2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; return 1; }
  grep -v '^CRITICAL: ' "$work/stderr.txt" >&2 || true
}
