#!/usr/bin/env bash
# Cross-builds Corvane for Windows with MinGW-w64, runs its tests under wine, and builds the
# installer and installs it under wine and out again (packaging/windows/check-msi.sh).
#   scripts/test-windows.sh [BUILD_DIR]      (build-win unless given)
# With CORVANE_LINUX_PROGRAM set to a Linux build's corvane, also checks that both render the
# same bytes (tests/app/render-matches.sh).
# Installs what is missing (scripts/setup.sh windows), builds libsndfile for Windows from
# Debian's sources once per build folder (scripts/build-sndfile-windows.sh), builds the core alone
# as another project's subdirectory (tests/subproject), and runs every Windows program through
# scripts/wine-run.sh in a wine prefix of its own (WINEPREFIX, /tmp/corvane-wine-UID unless set).
# GoogleTest for Windows is built with the project from Debian's sources (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build-win}
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS

scripts/setup.sh windows

werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

export WINEPREFIX=${WINEPREFIX:-/tmp/corvane-wine-$(id -u)}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$dir" "$WINEPREFIX"  # the server starts in the prefix: it must exist
# One wineserver for the whole run, its output (and that of the system processes the first
# program starts) in files: a server that inherits a pipe keeps it open after everything ends.
wineserver -p </dev/null >"$dir/wineserver.log" 2>&1
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
timeout 300 wine wineboot -i </dev/null >"$dir/wineboot.log" 2>&1

toolchain=$root/cmake/mingw-w64-x86_64.cmake
scripts/build-sndfile-windows.sh "$dir" "$toolchain"

echo "== Windows (MinGW-w64, tests under wine)"
cmake -S "$root" -B "$dir" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCORVANE_WERROR=$werror -DSndFile_DIR="$root/$dir/sndfile/lib/cmake/SndFile" >/dev/null
cmake --build "$dir" -j "$jobs"
echo "== The core alone, as another project's subdirectory"
cmake -S tests/subproject -B "$dir/subproject" --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR=$werror >/dev/null
cmake --build "$dir/subproject" -j "$jobs" >/dev/null
built=$SECONDS
# A private PulseAudio server with a null sink, so that wine's winmm has a device and the
# winmm backend's test plays through it rather than skipping.
sound=$root/$dir/sound-server
if tests/support/sound-server.sh available pulse; then
  rm -rf "$sound" && mkdir -p "$sound"
  trap 'tests/support/sound-server.sh stop "$sound" >/dev/null 2>&1 || true
        wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
  tests/support/sound-server.sh start pulse "$sound" >/dev/null
  eval "$(tests/support/sound-server.sh env "$sound")"
fi
# Under load, wine now and then fails to start a program at all (it ends at once, having printed
# nothing); such a test is run once more, and one that fails twice fails the stage.
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2
if [[ -n "${CORVANE_LINUX_PROGRAM:-}" ]]; then
  echo "== The render, Linux against Windows"
  tests/app/render-matches.sh "$CORVANE_LINUX_PROGRAM" "$root/scripts/wine-run.sh $root/$dir/src/app/corvane.exe"
fi
tested=$SECONDS
echo "== The installer, installed under wine and uninstalled"
packages=$(packaging/windows/package-windows.sh "$dir")  # the MSI, then the zip
packaging/windows/check-msi.sh "${packages%%$'\n'*}"
echo "== Windows stage: $((built - started)) s to build, $((tested - built)) s to test," \
  "$((SECONDS - tested)) s for the installer"
