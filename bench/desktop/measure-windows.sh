#!/usr/bin/env bash
# The Windows program's scope under wine beside the Linux program's, in the same run: on one
# Xvfb (no window manager) and one private PulseAudio server with a null sink, each program
# opens the same generated 44.1 kHz stereo WAV (named on its command line), Play is clicked,
# and over SECONDS of play at the window's starting size the share of one core taken by the
# program, by the X server and (under wine) by the wineserver is reported. One after the
# other: Linux first, then Windows, then scope-gdi.exe (bench/desktop/scope-gdi.cpp, built here
# with MinGW-w64): the same picture at the same rate with the same GDI calls and nothing else,
# which shows what wine itself costs for it.
#
#   usage: bench/desktop/measure-windows.sh [BUILD_DIR] [WIN_BUILD_DIR] [SECONDS] [--shot PNG]
#     BUILD_DIR       the Linux build (default: build)
#     WIN_BUILD_DIR   the Windows build (default: build-win)
#     SECONDS         length of each measured window (default: 20)
#     --shot PNG      both windows after Pausa, at the starting size, side by side (Linux left)
#
# Wine runs in the prefix WINEPREFIX names (by default one of the bench's own,
# /tmp/corvane-bench-wine-UID), whose wineserver it starts and ends, so that the server measured
# serves this program alone: give each concurrent run a prefix of its own. It asserts nothing;
# on a shared machine run it under the build lock.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=processes.sh
. "$here/processes.sh"
args=()
shot=""
while (($#)); do
  case $1 in
    --shot) shot=${2:?--shot needs a path}; shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
build=${args[0]:-build}
winbuild=${args[1]:-build-win}
seconds=${args[2]:-20}
corvane=$(realpath "$build/src/app/corvane")
exe=$(realpath "$winbuild/src/app/corvane.exe")
for tool in Xvfb xdotool sox wine wineserver import convert x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { echo "measure-windows.sh: $tool is missing" >&2; exit 1; }
done

hz=$(getconf CLK_TCK)
tmp=$(mktemp -d /tmp/corvane-winbench-XXXXXX)
server=$repo/tests/support/sound-server.sh
export WINEPREFIX=${WINEPREFIX:-/tmp/corvane-bench-wine-$(id -u)} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid="" player_pid="" wineserver_pid=""

cleanup() {
  set +e
  stop_pid "$player_pid"
  wineserver -k </dev/null >/dev/null 2>&1
  stop_pid "$wineserver_pid"
  "$server" stop "$tmp/sound" >/dev/null 2>&1
  stop_pid "$xvfb_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT
die() { echo "measure-windows.sh: $*" >&2; exit 1; }
ticks() {  # utime + stime of a process, in clock ticks
  local stat
  read -r stat <"/proc/$1/stat"
  local fields=(${stat##*) })
  echo $((fields[11] + fields[12]))
}
title='^Corvane$'
find_window() { xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1; }

x86_64-w64-mingw32-g++-posix -O2 -std=c++20 -static -mwindows -municode \
  "$here/scope-gdi.cpp" -o "$tmp/scope-gdi.exe" || die "scope-gdi.exe did not build"
wave=$tmp/tones.wav
sox -n -r 44100 -c 2 -b 16 "$wave" synth 120 sine 220 sine 330

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 test -s "$tmp/display" || die "Xvfb did not start"
export DISPLAY=:$(head -1 "$tmp/display")
mkdir -p "$tmp/sound"
"$server" start pulse "$tmp/sound" >/dev/null
eval "$("$server" env "$tmp/sound")"

mkdir -p "$WINEPREFIX"
wineserver -f -p </dev/null >"$tmp/wineserver.log" 2>&1 &
wineserver_pid=$!
timeout 300 wine wineboot -i </dev/null >"$tmp/wineboot.log" 2>&1 || die "wineboot failed"

# name, program's pid: Play, SECONDS of play, Pausa (and the shot)
measure() {
  local name=$1 pid=$2 window="" t0 t1 p0 p1 x0 x1 w0 w1
  wait_for 60 eval 'window=$(find_window); [[ -n $window ]]' || die "$name: no window"
  sleep 2  # the file loads
  xdotool mousemove --window "$window" 360 24 click 1  # Play
  # The pointer leaves the window: under wine a pointer resting on a button keeps a mouse
  # tracking timer polling it 200 times a second, which no user's play depends on.
  xdotool mousemove 1900 1060
  sleep 2
  t0=$EPOCHREALTIME; p0=$(ticks "$pid"); x0=$(ticks "$xvfb_pid"); w0=$(ticks "$wineserver_pid")
  sleep "$seconds"
  t1=$EPOCHREALTIME; p1=$(ticks "$pid"); x1=$(ticks "$xvfb_pid"); w1=$(ticks "$wineserver_pid")
  awk -v n="$name" -v wall="$(echo "$t1 - $t0" | bc)" -v hz="$hz" -v dp=$((p1 - p0)) \
      -v dx=$((x1 - x0)) -v dw=$((w1 - w0)) 'BEGIN {
        printf "%-9s program %5.1f %%   X server %5.1f %%   wineserver %5.1f %%\n", n,
               100 * dp / hz / wall, 100 * dx / hz / wall, 100 * dw / hz / wall }'
  xdotool mousemove --window "$window" 456 24 click 1  # Pausa
  sleep 0.5
  [[ -z $shot ]] || import -window "$window" "$tmp/$name.png"
}

echo "CPU, 100 = one core, over $seconds s of play at 704 x 391:"
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=pulseaudio "$corvane" "$wave" >"$tmp/linux.log" 2>&1 &
player_pid=$!
measure linux "$player_pid"
stop_pid "$player_pid"

timeout 600 wine "$exe" "Z:${wave//\//\\}" >"$tmp/windows.log" 2>&1 &
player_pid=$!
wait_for 30 eval '[[ -n $(ps -o pid= --ppid "$player_pid") ]]' || die "wine did not start"
measure windows "$(ps -o pid= --ppid "$player_pid" | head -1 | tr -d ' ')"
stop_pid "$player_pid"

# It plays from the start: the click on Play lands on nothing.
title='^Scope GDI$'
timeout 600 wine "$tmp/scope-gdi.exe" >"$tmp/scope-gdi.log" 2>&1 &
player_pid=$!
wait_for 30 eval '[[ -n $(ps -o pid= --ppid "$player_pid") ]]' || die "wine did not start"
measure scope-gdi "$(ps -o pid= --ppid "$player_pid" | head -1 | tr -d ' ')"
stop_pid "$player_pid"

if [[ -n $shot ]]; then
  convert "$tmp/linux.png" -bordercolor white -border 0x0 "$tmp/windows.png" -splice 8x0 +append \
    -colors 64 "PNG8:$shot"
  echo "side by side: $shot"
fi
