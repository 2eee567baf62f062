#!/usr/bin/env bash
# Builds the loader's libFuzzer target with clang and runs it for a bounded time on a copy of
# the seed corpus (the seeds stay as committed).
# Usage: tests/fuzz/run.sh <build dir> <seconds>
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tests/fuzz/run.sh <build dir> <seconds>}
seconds=${2:?usage: tests/fuzz/run.sh <build dir> <seconds>}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCORVANE_BUILD_FUZZ=ON -DCORVANE_BUILD_APP=OFF \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target wave_fuzzer

corpus="$build/fuzz-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp tests/fuzz/corpus/* "$corpus"/

ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1 \
  "$build/tests/fuzz/wave_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=20 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
