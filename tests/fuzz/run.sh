#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time: the loader's on a
# copy of its seed corpus (the seeds stay as committed), the signal path's from nothing.
# Usage: tests/fuzz/run.sh <build dir> <seconds>
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tests/fuzz/run.sh <build dir> <seconds>}
seconds=${2:?usage: tests/fuzz/run.sh <build dir> <seconds>}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCORVANE_BUILD_FUZZ=ON -DCORVANE_BUILD_APP=OFF \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target wave_fuzzer signal_fuzzer

corpus="$build/fuzz-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp tests/fuzz/corpus/* "$corpus"/

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1
echo "== the loader"
"$build/tests/fuzz/wave_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=20 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/" "$corpus"

echo "== the signal path"
signal_corpus="$build/fuzz-signal-corpus"
rm -rf "$signal_corpus"
mkdir -p "$signal_corpus"
"$build/tests/fuzz/signal_fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/signal-" "$signal_corpus"
