#!/usr/bin/env bash
# Renders the benchmark's ten-minute 44100 Hz stereo signal through the block processor and
# times sox filtering the same samples, in one run, so both figures share the machine's state.
#   usage: bench/signal/compare.sh BUILD_DIR      (a build with CORVANE_BUILD_BENCH=ON)
# On a shared machine run it under the build lock: flock /tmp/corvane-build.lock compare.sh ...
set -euo pipefail

build=${1:?usage: compare.sh BUILD_DIR}
bench="$build/bench/signal/signal_bench"
writer="$build/bench/signal/signal_bench_wave"
wave=$(mktemp /tmp/corvane-signal-XXXXXX.wav)
trap 'rm -f "$wave"' EXIT

"$writer" "$wave"
cat "$wave" > /dev/null  # read from the page cache from here on, as the player reads memory

# Five runs of each, the median of each compared.
sox_times=()
for _ in 1 2 3 4 5; do
  TIMEFORMAT=%3R
  sox_times+=("$( { time sox -V1 "$wave" -n lowpass -1 94; } 2>&1 )")
done
sox_s=$(printf '%s\n' "${sox_times[@]}" | sort -n | sed -n 3p)

render_ms=$("$bench" --benchmark_filter=BM_TenMinuteFile --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median/ {print $3}')

awk -v sox="$sox_s" -v ms="$render_ms" -v frames=$((10 * 60 * 44100)) 'BEGIN {
  render = ms / 1000
  printf "block processor, whole file: %.3f s: %.2f ns/frame, %.0fx real time\n",
         render, render * 1e9 / frames, 600 / render
  printf "sox lowpass -1 94, same file: %.3f s: %.2f ns/frame, %.0fx real time\n",
         sox, sox * 1e9 / frames, 600 / sox
  printf "block processor time / sox time: %.2f (medians of 5 runs each)\n", render / sox
}'
