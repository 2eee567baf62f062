#!/usr/bin/env bash
# Builds Corvane's Windows installer and zip from a Windows build folder (scripts/test-windows.sh
# makes one; build-win unless given) and prints their paths: the MSI, then the zip. Installs
# what is missing first (scripts/setup.sh windows).
#   packaging/windows/package-windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
dir=${1:-build-win}
jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh windows
# A folder whose configure stopped half way has a cache but nothing to build with: configure
# it again with its own settings.
if [[ -f $dir/CMakeCache.txt && ! -f $dir/Makefile && ! -f $dir/build.ninja ]]; then
  cmake -S "$root" -B "$dir" >/dev/null
elif [[ ! -f $dir/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$dir" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$dir" -j "$jobs" --target windows_packages >&2
# Their names carry the build's version; the build says where they are.
packages=$dir/packaging/windows/packages.txt
[[ -f $packages ]] || { echo "package-windows.sh: $dir is not a Windows build" >&2; exit 1; }
while read -r package; do
  [[ -f $package ]] || { echo "package-windows.sh: $package was not built" >&2; exit 1; }
  echo "$package"
done <"$packages"
