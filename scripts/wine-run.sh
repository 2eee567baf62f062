#!/usr/bin/env bash
# Runs a Windows program under wine the way the tests need it: quiet, bounded in time, in a
# prefix of Corvane's own, and with no mono or gecko installer popping up on the first run.
# Used as CMAKE_CROSSCOMPILING_EMULATOR by cmake/mingw-w64-x86_64.cmake.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-/tmp/corvane-wine-$(id -u)}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# A wineserver started by this call would inherit (and keep open) the caller's pipes; start one
# of its own with its output elsewhere. It lingers a few seconds after the last program ends.
wineserver -p5 </dev/null >/dev/null 2>&1 || true
exec timeout --kill-after=10 "${CORVANE_WINE_TIMEOUT:-300}" wine "$@"
