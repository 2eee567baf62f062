#!/usr/bin/env bash
# Times the whole program rendering a ten-minute 44.1 kHz stereo file without a window
# (corvane --render: load, the block processor over every block, the WAV written) beside sox
# filtering the same file into a WAV, alternately in one run, so that both share the
# machine's state. Reports the median of five runs of each. It asserts nothing.
#   usage: bench/render/compare.sh [BUILD_DIR]      (default: build)
# On a shared machine run it under the build lock: flock /tmp/corvane-build.lock compare.sh ...
set -euo pipefail

build=${1:-build}
corvane=$build/src/app/corvane
[[ -x $corvane ]] || { echo "compare.sh: no program at $corvane" >&2; exit 1; }
command -v sox >/dev/null || { echo "compare.sh: sox is missing" >&2; exit 1; }

tmp=$(mktemp -d /tmp/corvane-render-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 2 -b 16 "$tmp/in.wav" synth 600 sine 220 sine 330
cat "$tmp/in.wav" >/dev/null  # from the page cache from here on, for both

corvane_times=() sox_times=()
TIMEFORMAT=%3R
for _ in 1 2 3 4 5; do
  corvane_times+=("$( { time "$corvane" --render "$tmp/in.wav" "$tmp/corvane.wav"; } 2>&1 )")
  sox_times+=("$( { time sox -V1 "$tmp/in.wav" "$tmp/sox.wav" lowpass -1 94; } 2>&1 )")
  rm -f "$tmp/corvane.wav" "$tmp/sox.wav"
done
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
awk -v c="$(median "${corvane_times[@]}")" -v s="$(median "${sox_times[@]}")" 'BEGIN {
  printf "corvane --render, 10 min 44.1 kHz stereo: %.3f s, %.0fx real time\n", c, 600 / c
  printf "sox FILE OUT.wav lowpass -1 94, same file: %.3f s, %.0fx real time\n", s, 600 / s
  printf "corvane time / sox time: %.2f (medians of 5 runs each)\n", c / s
}'
