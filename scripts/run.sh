#!/usr/bin/env bash
# Sets up, builds and launches Corvane. Run from any folder: the arguments are passed on as
# they were typed, so a relative FILE means the file in the folder the script was started in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc 2>/dev/null || echo 2)" --target corvane
exec "$root/build/src/app/corvane" "$@"
