#!/usr/bin/env bash
# Cross-builds libsndfile for Windows with MinGW-w64 from Debian's source package, as a static
# library without its external libraries (so: the WAV family, AIFF, AU, CAF, W64 and the other
# built-in formats), and installs it in DIR/sndfile for the Windows build to find.
#   scripts/build-sndfile-windows.sh DIR TOOLCHAIN_FILE
# The source comes through an apt configuration of its own under DIR/sndfile-apt, holding a
# deb-src entry for the suites of the machine's own sources: the machine's /etc/apt stays as it is.
set -euo pipefail
dir=$1
toolchain=$2
jobs=$(nproc 2>/dev/null || echo 2)
prefix=$dir/sndfile
[[ -f $prefix/lib/cmake/SndFile/SndFileConfig.cmake ]] && exit 0

echo "== libsndfile for Windows, from Debian's sources"
apt=$PWD/$dir/sndfile-apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/source"
# The machine's first Debian archive and its suites, from deb822 or one-line sources.
uri=http://deb.debian.org/debian
suites=
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  suites=$(awk '/^Suites:/ {$1 = ""; print; exit}' /etc/apt/sources.list.d/debian.sources)
elif [[ -f /etc/apt/sources.list ]]; then
  uri=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list)
  suites=$(awk '$1 == "deb" {print $3; exit}' /etc/apt/sources.list)
fi
[[ -z $suites ]] && suites=$(. /etc/os-release && echo "$VERSION_CODENAME")
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
{
  echo "Types: deb-src"
  echo "URIs: $uri"
  echo "Suites:$suites" | sed 's/^Suites:\([^ ]\)/Suites: \1/'
  echo "Components: main"
  [[ -f $keyring ]] && echo "Signed-By: $keyring"
} >"$apt/corvane.sources"
cat >"$apt/apt.conf" <<CONF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt/none";
Dir::Etc::main "/dev/null";
Dir::Etc::parts "$apt/none";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::archives "$apt/archives";
Dir::State::status "/var/lib/dpkg/status";
CONF
mkdir -p "$apt/none" "$apt/cache"
cp "$apt/corvane.sources" "$apt/none/corvane.sources"
export APT_CONFIG=$apt/apt.conf
apt-get -qq update
(cd "$apt/source" && apt-get -qq source libsndfile1 >/dev/null)
src=$(find "$apt/source" -maxdepth 1 -mindepth 1 -type d -name 'libsndfile-*' | head -n 1)
[[ -n $src ]] || { echo "build-sndfile-windows.sh: no libsndfile source unpacked" >&2; exit 1; }

cmake -S "$src" -B "$dir/sndfile-build" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
  -DENABLE_PACKAGE_CONFIG=ON -DCMAKE_INSTALL_PREFIX="$PWD/$prefix" >"$dir/sndfile-build.log" 2>&1
cmake --build "$dir/sndfile-build" -j "$jobs" >>"$dir/sndfile-build.log" 2>&1
cmake --install "$dir/sndfile-build" >>"$dir/sndfile-build.log" 2>&1
