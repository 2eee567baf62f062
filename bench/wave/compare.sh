#!/usr/bin/env bash
# LoadWave, sox and cat side by side in MB/s on the same generated files (8-bit mono, 16-bit
# stereo, 32-bit stereo, ten minutes at 44100 Hz each).
# Usage: bench/wave/compare.sh [build dir]   (default: build-wave; configured with
# -DCORVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-wave}
cmake --build "$build" -j2 --target wave_bench >/dev/null
output=$("$build/bench/wave/wave_bench" --benchmark_counters_tabular=false 2>/dev/null)
echo "$output"
echo
echo "$output" | awk '
  /^(LoadWave|Sox|Cat)\// {
    split($1, name, "/"); tool = name[1]; format = name[2]
    rate = ""
    for (i = 1; i <= NF; ++i) if ($i ~ /^bytes_per_second=/) rate = substr($i, 18)
    if (rate == "") for (i = 1; i < NF; ++i) if ($(i + 1) ~ /\/s$/) rate = $i $(i + 1)
    sub(/\/s$/, "", rate)
    value = rate + 0
    if (rate ~ /Gi?$/) value *= 1024
    if (rate ~ /ki?$/) value /= 1024
    mbps[format, tool] = value * 1.048576
    if (!(format in seen)) { seen[format] = 1; order[++n] = format }
  }
  END {
    printf "%-10s %12s %12s %12s %12s\n", "format", "LoadWave", "sox", "cat", "load/sox time"
    for (k = 1; k <= n; ++k) {
      f = order[k]
      printf "%-10s %9.0f MB/s %7.0f MB/s %7.0f MB/s %11.2f\n", f, mbps[f, "LoadWave"],
             mbps[f, "Sox"], mbps[f, "Cat"], mbps[f, "Sox"] ? mbps[f, "Sox"] / mbps[f, "LoadWave"] : 0
    }
  }'
