#!/usr/bin/env bash
# Sets up, builds and launches Corvane.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target corvane
exec build/src/app/corvane "$@"
