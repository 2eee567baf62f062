#!/usr/bin/env bash
# Installs the Debian packages Corvane needs to build, test and run, skipping what is there.
set -euo pipefail

packages=(build-essential cmake qt6-base-dev libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev clang libclang-rt-14-dev fonts-dejavu-core)
# sox, Xvfb, ImageMagick, xdotool and ffmpeg only serve the side-by-side measurements and
# screenshots.
if [[ "${CORVANE_SETUP_EXTRA:-}" == "1" ]]; then
  packages+=(sox xvfb x11-apps imagemagick xdotool ffmpeg)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installazione dei pacchetti mancanti: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
