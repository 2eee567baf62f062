#!/usr/bin/env bash
# Installs the Debian packages Corvane needs, skipping what is there.
#   scripts/setup.sh [run|test|package]
#     run      build and run the program (the default)
#     test     also the test, benchmark and fuzzing tools
#     package  also what builds and checks the Debian package
#     windows  the MinGW-w64 cross compiler, wine, GoogleTest's sources and what fetches
#              libsndfile's (scripts/test-windows.sh), wixl and zip
#              (packaging/windows/package-windows.sh), msitools' msiinfo and msiextract
#              (packaging/windows/check-msi.sh)
set -euo pipefail

purpose=${1:-run}
packages=(build-essential cmake pkg-config qt6-base-dev libsdl2-dev libsndfile1-dev
          qt6-translations-l10n fonts-dejavu-core)
case $purpose in
  run) ;;
  test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
                   clang-format desktop-file-utils
                   # the sound servers the sound tests run, and the real window they drive
                   pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus
                   xvfb xdotool python3
                   # the desktop's real-time kit, which grants the window thread its priority
                   rtkit python3-dbus python3-gi) ;;
  package) packages+=(dpkg-dev file appstream desktop-file-utils lintian) ;;
  # The -posix compilers: the -win32 ones have no std::thread, and would take over the
  # unsuffixed names once installed.
  # dpkg-dev unpacks the libsndfile source package that apt-get source fetches.
  windows) packages=(cmake make googletest g++-mingw-w64-x86-64-posix mingw-w64-tools wine
                    wixl zip msitools dpkg-dev debian-archive-keyring ca-certificates) ;;
  *) echo "setup.sh: unknown purpose '$purpose' (run, test, package or windows)" >&2; exit 2 ;;
esac
# sox, Xvfb, ImageMagick, xdotool, ffmpeg and espeak-ng only serve the side-by-side measurements and
# screenshots.
if [[ "${CORVANE_SETUP_EXTRA:-}" == "1" ]]; then
  packages+=(sox xvfb x11-apps imagemagick xdotool ffmpeg espeak-ng)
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
