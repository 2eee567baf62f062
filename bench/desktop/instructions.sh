#!/usr/bin/env bash
# Counts the instructions the real program takes per block while it plays, every thread
# together, under callgrind: on an Xvfb of its own (1920x1080x24, no window manager) it starts
# Corvane with FILE under valgrind, sizes the window (or unmaps it, as a minimised window is),
# presses Play, lets SETTLE seconds pass, counts for SECONDS, and divides the instructions by
# the blocks the device took in that time (SDL's disk driver: 2,048 bytes a block).
#
#   usage: bench/desktop/instructions.sh PROGRAM FILE SIZE [SECONDS] [SETTLE]
#     SIZE  WIDTHxHEIGHT of the window, or "unmapped"
#   CORVANE_CALLGRIND_KEEP=PATH keeps the counted dump there, for callgrind_annotate.
#
# Under callgrind the program runs some fifty times slower than it does, so it may fall behind
# the device; the figure is instructions per block processed, comparable between builds run
# the same way, not a share of a core. It asserts nothing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=processes.sh
. "$here/processes.sh"

program=$(realpath "${1:?usage: instructions.sh PROGRAM FILE SIZE [SECONDS] [SETTLE]}")
wave=$(realpath "${2:?a WAV file to play}")
size=${3:?a window size, WIDTHxHEIGHT or unmapped}
seconds=${4:-20}
settle=${5:-10}
for tool in Xvfb xdotool valgrind callgrind_control; do
  command -v "$tool" >/dev/null || { echo "instructions.sh: $tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d /tmp/corvane-instructions-XXXXXX)
xvfb_pid="" player_pid=""
cleanup() {
  set +e
  stop_pid "$player_pid"
  stop_pid "$xvfb_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT
die() {
  echo "instructions.sh: $*" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 test -s "$tmp/display" || die "Xvfb did not start"
export DISPLAY=:$(head -1 "$tmp/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME

capture=$tmp/played.raw
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$capture \
  valgrind --tool=callgrind --callgrind-out-file="$tmp/callgrind.out" \
  "$program" "$wave" >"$tmp/program.log" 2>&1 &
player_pid=$!
main=""
wait_for 120 eval 'main=$(xdotool search --onlyvisible --name "^Corvane$" 2>/dev/null | head -1); [[ -n $main ]]' ||
  die "the window did not show (see $tmp/program.log)"
sleep 5  # the file loads
xdotool mousemove --window "$main" 360 24 click 1  # Play
if [[ $size == unmapped ]]; then
  xdotool windowunmap "$main"
else
  xdotool windowmove "$main" 0 0 windowsize "$main" "${size%x*}" "${size#*x}"
fi
sleep "$settle"
bytes() { stat -c %s "$capture" 2>/dev/null || echo 0; }
callgrind_control -z "$player_pid" >/dev/null 2>&1
before=$(bytes)
sleep "$seconds"
after=$(bytes)
callgrind_control -d "$player_pid" >/dev/null 2>&1
sleep 1
dump=$(ls -t "$tmp"/callgrind.out.* 2>/dev/null | head -1)
[[ -n $dump ]] || die "callgrind wrote no dump"
ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$dump")
blocks=$(((after - before) / 2048))
((blocks > 0)) || die "no block played in $seconds s"
[[ -n ${CORVANE_CALLGRIND_KEEP:-} ]] && cp "$dump" "$CORVANE_CALLGRIND_KEEP"
echo "size $size: $blocks blocks in $seconds s, $ir instructions, $((ir / blocks)) a block"
