#!/usr/bin/env bash
# Builds the Debian package of a Release build into dist/ and prints its path on the last line.
# Installs what is missing first (scripts/setup.sh package).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-package
jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh package

# Debian's hardening (fortified calls, stack protector, relocations read-only and bound at
# start) and no compiler ident section: what lintian looks for in a package's program.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCORVANE_BUILD_APP=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fno-ident" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
cmake --build "$build" -j "$jobs"

# A package left from an earlier run must not be taken for this one.
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "package.sh: cpack did not leave exactly one .deb in $build" >&2
  exit 1
fi
mkdir -p dist
mv -f "${debs[0]}" dist/
echo "$root/dist/$(basename "${debs[0]}")"
